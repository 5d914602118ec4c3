// Where the screens go next. A screen asks for the scene of the screen it leaves to and wraps it
// in its own transition; only this file knows the screens' classes, so no screen includes another
// to change scene.
#pragma once

namespace engine {
class Scene;
}

namespace Navigator {

engine::Scene* logo();
engine::Scene* menu();
engine::Scene* levelSelect();
// The loading scene of the level (or tutorial stage) `Data` names; it goes on to the level.
engine::Scene* loading();
// The level scene itself, once loaded.
engine::Scene* level();

}  // namespace Navigator
