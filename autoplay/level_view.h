// What the autoplayer sees of a running level: the figures on the map as the scene shows them
// (positions, the pictures they play, the guards' visible cones, the beams and missiles that are
// out), the collision layer "luoji", and the screens over the level (shop, dialogues, tip label,
// outcome screens). Reading only: nothing here changes the game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Node;
class Scene;
class TmxMapNode;
}  // namespace engine
class Game;

namespace autoplay {

// One tile of "luoji" as the ninja meets it.
enum class TileKind {
    Floor,    // no tile: open ground
    Wall,     // blocks everything
    Cover,    // walkable, does not stop sight, stops beams and missiles
    Hideout,  // wall and cover at once: the joystick may enter it, the path-finder may not
    Turn,     // walkable; bosses turn back on it now and then
};

struct Tile {
    int col = 0;
    int row = 0;  // from the top
    bool operator==(const Tile&) const = default;
};

// The collision layer, read once per level.
struct Grid {
    int cols = 0;
    int rows = 0;
    float tile = 40;
    std::vector<TileKind> kinds;  // row-major from the top

    bool inside(Tile t) const { return t.col >= 0 && t.row >= 0 && t.col < cols && t.row < rows; }
    TileKind at(Tile t) const { return inside(t) ? kinds[static_cast<std::size_t>(t.row * cols + t.col)] : TileKind::Wall; }
    // Sight and walls: what a wall tile stops (hideouts included).
    bool blocksSight(Tile t) const { const TileKind k = at(t); return k == TileKind::Wall || k == TileKind::Hideout; }
    float height() const { return static_cast<float>(rows) * tile; }
    float width() const { return static_cast<float>(cols) * tile; }
    // The map conventions: columns from the left, rows from the top, truncating.
    Tile tileOf(engine::Point p) const;
    engine::Point centre(Tile t) const;
};

// Facing of a guard or the ninja, by the four cones.
enum class Facing { None, Left, Right, Up, Down };

struct GuardView {
    engine::Point pos;
    Facing facing = Facing::None;  // from the walk it plays
    bool alert = false;            // one of the alert walks
    std::optional<engine::Rect> cone;  // the cone on screen, when one shows
};

struct BossView {
    engine::Point pos;
    engine::Rect body;
    bool dead = false;
};

struct LaserView {
    engine::Point gate;
    bool beamOn = false;
    bool charging = false;  // the charge plays: the beam comes at the gate's next tick
    engine::Rect beam;      // when on
};

// An emitter that drops a missile (electric current, arrow launcher) with its missile.
struct DropperView {
    engine::Point emitter;
    bool armed = false;                 // plays its trigger: a missile is about to fall
    std::optional<engine::Rect> missile;  // the falling one, when out
    float missileOffsetX = 0;           // where the missile starts, beside the emitter
    float missileOffsetY = 0;
};

struct SpikeView {
    engine::Point pos;
    engine::Rect body;
    bool raised = false;  // trigger or deadly phase shows
};

struct EggView {
    engine::Point pos;
    engine::Rect body;
    bool burst = false;
};

struct CameraView {
    engine::Point pos;
    int direction = 0;  // the picture it shows: 0 up, 1 right, 2 left, 3 down
};

// What is over the level or in front of it.
enum class Screen {
    None,      // no level running (loading, menus)
    Shop,      // the pre-level shop, still unrolling
    ShopReady, // the shop's start button works
    Dialogue,  // a dialogue waits for a tap
    Reward,    // the daily reward waits for its collect button
    Intro,     // the intro runs, nothing to do
    TapToContinue,  // "点击继续"
    TapHer,    // "点击主角开始游戏"
    Playing,   // play has started (the level may wait under a pan or a hint)
    Won,       // the success screen is up
    Lost,      // dying or the failure screen
};

struct LevelView {
    Screen screen = Screen::None;
    Game* game = nullptr;
    engine::Point mapOffset;  // the map's position on the screen
    const Grid* grid = nullptr;

    engine::Point ninja;
    engine::Rect ninjaBody;
    int ninjaAction = 0;
    float ninjaOpacity = 255;

    std::vector<GuardView> guards;
    std::vector<BossView> bosses;
    std::vector<LaserView> lasers;
    std::vector<DropperView> droppers;
    std::vector<SpikeView> spikes;
    std::vector<EggView> eggs;
    std::vector<CameraView> cameras;
    std::optional<engine::Point> exitDoor;       // shown once the last boss is dead
    std::vector<engine::Point> teleportDoors;    // shown ones, door 1 first
    bool stunStars = false;                       // the thunder's stars float over the guards
    bool dartOut = false;                         // her dart is in flight

    // Skill buttons usable (bright) in the order afterimage, stealth, shield, dart, thunder.
    bool skillReady[5] = {false, false, false, false, false};
    int stock[5] = {0, 0, 0, 0, 0};  // the counts beside the buttons
    std::vector<engine::Rect> buttons;  // every on-screen button of the level (screen points)

    // The tutorial's cues: a stage has no shop button on its HUD; the skills stage darkens the map
    // under a mask; the pointer hand shows where to go or tap; while the mask is dark one skill
    // button stays lit and the dialogue waits for a tap on it.
    bool tutorial = false;
    bool skillsLesson = false;
    std::optional<engine::Point> pointerHand;    // map point, when it shows
    std::optional<engine::Rect> litButton;       // screen points
    std::optional<engine::Rect> collectButton;   // the daily reward's, screen points

    engine::Point toScreen(engine::Point mapPoint) const { return mapPoint + mapOffset; }
};

// Reads the running scene; keeps the collision grid of the level it saw last.
class LevelReader {
public:
    // The view of this frame; screen None when no level scene runs.
    LevelView read(const engine::Scene* scene);
    const Grid& grid() const { return grid_; }

private:
    void readGrid(const engine::TmxMapNode& map);
    const engine::TmxMapNode* gridMap_ = nullptr;
    Grid grid_;
};

}  // namespace autoplay
