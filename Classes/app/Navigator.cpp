/*
 * Forwards each request to the static scene() of one screen class and returns its result
 * unchanged, keeping no state of its own.
 */
#include "app/Navigator.h"

#include "level/Game.h"
#include "screens/ChooseG.h"
#include "screens/Loading.h"
#include "screens/Logo.h"
#include "screens/Menu.h"

namespace Navigator {

engine::Scene* logo() { return Logo::scene(); }
engine::Scene* menu() { return Menu::scene(); }
engine::Scene* levelSelect() { return ChooseG::scene(); }
engine::Scene* loading() { return Loading::scene(); }
engine::Scene* level() { return Game::scene(); }

}  // namespace Navigator
