// The watching and carrying parts of the level: surveillance cameras, the exit figure and the
// pair of teleport doors of the two-boss levels, plus the camera pan that shows the second boss.
// Thin calls from Game, like Hazards.h.
#pragma once

#include <functional>
#include <vector>

#include "animation/ActionManager.h"
#include "hazards/Hazards.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/tmx_node.h"


// Cameras see this far (strictly less) in the sector of their direction.
constexpr float kCameraRange = 130;
// The teleport window around a door's point (strictly less on both axes) and the transit.
constexpr float kTeleportHalfWidth = 25;
constexpr float kTeleportHalfHeight = 15;
constexpr float kTeleportTransit = 0.6f;

// Process: which camera turns next. Starts at 0 with the program and is kept across levels.
extern int jiankongTurn;

// --- Cameras -----------------------------------------------------------------------------------

// Game::addShexiangtou: jiankongNum cameras "shexiangtou.ani" at "shexiangtou%d" (z 1, scale 0.8,
// 0.05 s frames) facing 0, appended to `cameras`.
int addLevelShexiangtou(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& cameras);
// Game::changejiankong: the turn counter moves on (wrapping at the camera count) and that camera
// turns 0 -> 1 -> 3 -> 2 -> 0.
void turnNextCamera(const engine::RefVector<ActionManager>& cameras);
// The direction after `action` (an unknown one turns to 0).
int nextCameraAction(int action);
// Whether a camera showing `action` sees along the angle atan2(dx, dy) (0 up, positive right).
bool cameraSectorSees(int action, double angle);
// Game::checkjiankong: the first camera that has her within 130 points in its sector sets isFind
// and summons the nearest free guard to her. Nothing while an alarm runs, in stealth or while the
// thunder strike runs (it blinds guards and cameras alike).
// `alarmAt` (may be null) gets her position.
HazardEvent checkLevelJiankong(const engine::RefVector<ActionManager>& cameras, const engine::Node* ninja,
                               const engine::RefVector<ActionManager>& guards, bool& isFind, bool isWudi,
                               engine::Point* alarmAt = nullptr);

// --- Exit ------------------------------------------------------------------------------------------

// Game::addDoor: the integer points of "jing1" and "jing2" appended to `doorPoints`, and the hidden
// exit figure "taijie.ani" at (-200, -200), map z 0, tag kTagDoor. The figure, or null.
ActionManager* addLevelDoor(engine::TmxMapNode* map, std::vector<engine::Point>& doorPoints);

// --- Teleport doors ----------------------------------------------------------------------------

// Game::addCsdoor: the hidden doors "csz.ani" at "men1" and "men2" (map z 0, tags kTagCsdoor1, kTagCsdoor2).
// Returns how many were made.
int addLevelCsdoor(engine::TmxMapNode* map);
// Game::checkCsdoor: with cszCanuse, her point inside a door's window starts the transit: the
// door's action (11 from door 1, 6 from door 2), opacity 125, ischuansong, `chuansongDoor`, and
// `arrive` (Game::chuansongPlayer) after 0.6 s as an action on her, so stopping her actions
// cancels it.
HazardEvent checkLevelCsdoor(engine::TmxMapNode* map, ActionManager* ninja, int& chuansongDoor,
                             std::function<void()> arrive);
// Game::chuansongPlayer: she comes out of the other door; the first use of door 1 retires the
// "CSJIAOXUE" hint and its arrow (map child kTagCszArrow).
void completeTeleport(engine::TmxMapNode* map, ActionManager* ninja, int& chuansongDoor);
// A death (or a time-out) during the transit: the state goes with it. ischuansong clears, her
// opacity returns, the door number is 0 and the unused teleport is available again, so a revive
// can still reach the other half. Nothing when no transit runs.
void cancelTeleport(ActionManager* ninja, int& chuansongDoor);

// Game::openCszCallback: the map pans to (0, 300 - the second boss's y) in 1 s, `addGboss`, 2 s,
// back in 1 s, `removeGboss`. Without a second boss there is nothing to show: `removeGboss` at once.
void panToSecondBoss(engine::TmxMapNode* map, const engine::RefVector<ActionManager>& bosses,
                     std::function<void()> addGboss, std::function<void()> removeGboss);
