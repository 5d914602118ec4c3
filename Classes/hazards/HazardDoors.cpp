/*
 * Sets up and polls the cameras, the exit figure and the teleport doors as free functions over
 * lists and nodes that the caller passes in. turnNextCamera changes where a camera looks, and
 * checkLevelJiankong then tests her against that direction and calls a guard. A teleport runs in
 * two halves: checkLevelCsdoor sets the flags and queues the arrival on the ninja, then
 * completeTeleport or cancelTeleport clears them. The flags cszCanuse and ischuansong live outside
 * these functions, so both ways out must leave them consistent.
 */
#include "hazards/HazardDoors.h"
#include "level/NinjaActions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "level/LevelTags.h"
#include "state/Data.h"
#include "state/GameState.h"
#include "opponents/GuardSquad.h"
#include "engine/actions.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/texture.h"

int jiankongTurn = 0;

namespace {

using engine::Point;

constexpr float kFrameInterval = 0.05f;
// She faces up going in and coming out of door 1, down at door 2.
constexpr int kActionFromDoor1 = NinjaActions::action(NinjaActions::Facing::Up, NinjaActions::Pose::Stand);
constexpr int kActionFromDoor2 = NinjaActions::action(NinjaActions::Facing::Down, NinjaActions::Pose::Stand);

std::string objectName(const char* prefix, int i) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%d", prefix, i);
    return name;
}

// An object's "x" and "y": reals, or their integer parts. Missing: (0, 0), logged.
Point objectPoint(const engine::TmxMapNode& map, const std::string& name, bool integers) {
    const engine::TmxProperties object = map.objectNamed("player", name);
    if (object.empty()) engine::log("Hazards: the map has no object \"%s\"; placed at (0, 0)", name.c_str());
    const std::string& x = engine::tmxValue(object, "x");
    const std::string& y = engine::tmxValue(object, "y");
    // Cameras ask for reals and doors for integers: an x of "120.5" places a camera at 120.5 and a
    // door at 120.
    if (integers) return Point(static_cast<float>(engine::tmxInt(x)), static_cast<float>(engine::tmxInt(y)));
    return Point(static_cast<float>(engine::tmxReal(x)), static_cast<float>(engine::tmxReal(y)));
}

bool usableMap(const engine::TmxMapNode* map, const char* what) {
    if (map && !map->isEmpty()) return true;
    engine::log("Hazards: no map, no %s", what);
    return false;
}

// Positions are compared as they stand, so she and the door must share the map's coordinates. With
// a door at (100, 100), (124, 110) is inside, while (125, 100) is not, because the limits are
// strict.
bool insideWindow(Point ninja, const engine::Node* door) {
    if (!door) return false;
    const Point d = ninja - door->position();
    return std::fabs(d.x) < kTeleportHalfWidth && std::fabs(d.y) < kTeleportHalfHeight;
}

}  // namespace

// --- Cameras -----------------------------------------------------------------------------------------

int addLevelShexiangtou(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& cameras) {
    engine::log("%d", data.jiankongNum);
    if (!usableMap(map, "cameras")) return 0;
    int count = data.jiankongNum;
    if (count > kMaxHazardsPerKind) {
        engine::log("Hazards: %d cameras asked for; only %d are made", count, kMaxHazardsPerKind);
        count = kMaxHazardsPerKind;
    }
    // A camera that cannot be made is skipped, so the list may be shorter than the count and its
    // indexes need not follow the object numbers.
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string name = objectName("shexiangtou", i);
        ActionManager* camera =
            ActionManager::create("shexiangtou.ani", engine::TextureCache::load("shexiangtou.png"), 0);
        if (!camera) {
            engine::log("Hazards: shexiangtou.ani could not be made; %s is left out", name.c_str());
            continue;
        }
        map->addChild(camera, 1);
        camera->setActionSpeed(kFrameInterval);
        camera->setScale(0.8f);
        engine::log("创建第%d个摄像头：%s", i, name.c_str());
        const Point at = objectPoint(*map, name, false);
        engine::log("%f,%f", static_cast<double>(at.x), static_cast<double>(at.y));
        camera->setPosition(at);
        cameras.pushBack(camera);
        ++made;
    }
    return made;
}

// The actions are not numbered in turning order. By the sectors in cameraSectorSees, 3 looks down
// and 2 to the left, so 0, 1, 3, 2 goes round clockwise.
int nextCameraAction(int action) {
    switch (action) {
        case 0: return 1;
        case 1: return 3;
        case 3: return 2;
        default: return 0;
    }
}

void turnNextCamera(const engine::RefVector<ActionManager>& cameras) {
    if (cameras.empty()) return;
    // One call turns one camera. The counter moves before it is used, so with three cameras and a
    // start at 0 the turns go to indexes 1, 2, 0.
    ++jiankongTurn;
    // The counter outlives the level: one left over from a level with more cameras wraps too.
    if (jiankongTurn < 0 || jiankongTurn >= static_cast<int>(cameras.size())) jiankongTurn = 0;
    ActionManager* camera = cameras[static_cast<std::size_t>(jiankongTurn)];
    camera->playActionIndex(nextCameraAction(camera->getActionIndex()), 1);
}

// Angles are in radians from straight up. Someone 60 to the right and 30 below gives atan2(60,
// -30), about 2.03, which action 1 sees; someone exactly level to the right gives 1.57, just
// outside it. The sectors leave gaps, so at 1.0 or 2.5 no direction sees her.
bool cameraSectorSees(int action, double a) {
    switch (action) {
        case 0: return std::fabs(a) < 0.46;
        case 1: return a > 1.61 && a < 2.43;
        case 2: return a > -2.43 && a < -1.6;
        case 3: return std::fabs(a) > 2.55;
        default: return false;
    }
}

HazardEvent checkLevelJiankong(const engine::RefVector<ActionManager>& cameras, const engine::Node* ninja,
                               const engine::RefVector<ActionManager>& guards, bool& isFind, bool isWudi,
                               Point* alarmAt) {
    if (isFind || isYinshen || isLeijie || !ninja) return HazardEvent::kNothing;
    const Point at = ninja->position();
    for (ActionManager* camera : cameras) {
        const Point d = at - camera->position();
        if (std::sqrt(d.x * d.x + d.y * d.y) >= kCameraRange) continue;
        const double angle = std::atan2(static_cast<double>(d.x), static_cast<double>(d.y));
        if (!cameraSectorSees(camera->getActionIndex(), angle)) continue;
        // Set before returning, so the next call leaves at the first test and one sighting summons
        // a guard once. The first matching camera in list order ends the search.
        isFind = true;
        if (alarmAt) *alarmAt = at;
        GuardSquad::baobiaoxunluo(guards, at, isWudi);
        return HazardEvent::kAlarm;
    }
    return HazardEvent::kNothing;
}

// --- Exit -------------------------------------------------------------------------------------------------

ActionManager* addLevelDoor(engine::TmxMapNode* map, std::vector<Point>& doorPoints) {
    if (!usableMap(map, "exit")) return nullptr;
    // The points are appended before the figure is tried, so doorPoints has both entries even when
    // null is returned for the figure.
    for (int i = 1; i <= 2; ++i) doorPoints.push_back(objectPoint(*map, objectName("jing", i), true));
    ActionManager* door = ActionManager::create("taijie.ani", engine::TextureCache::load("taijie.png"), 0);
    if (!door) {
        engine::log("Hazards: taijie.ani could not be made; the level has no exit");
        return nullptr;
    }
    map->addChild(door, 1, LevelTags::kTagDoor);
    map->reorderChild(door, 0);
    door->setVisible(false);
    door->setPosition(-200, -200);
    return door;
}

// --- Teleport doors ---------------------------------------------------------------------------------

int addLevelCsdoor(engine::TmxMapNode* map) {
    if (!usableMap(map, "teleport doors")) return 0;
    int made = 0;
    for (int i = 1; i <= 2; ++i) {
        ActionManager* door = ActionManager::create("csz.ani", engine::TextureCache::load("csz.png"), 0);
        if (!door) {
            engine::log("Hazards: csz.ani could not be made; teleport door %d is missing", i);
            continue;
        }
        // The sum needs kTagCsdoor2 to be kTagCsdoor1 + 1, because checkLevelCsdoor and
        // completeTeleport look the second door up by its own name.
        map->addChild(door, 0, LevelTags::kTagCsdoor1 + i - 1);
        door->setPosition(objectPoint(*map, objectName("men", i), true));
        door->setVisible(false);
        ++made;
    }
    return made;
}

HazardEvent checkLevelCsdoor(engine::TmxMapNode* map, ActionManager* ninja, int& chuansongDoor,
                             std::function<void()> arrive) {
    if (!cszCanuse || !map || !ninja) return HazardEvent::kNothing;
    const Point at = ninja->position();
    int door = 0;
    int action = 0;
    if (insideWindow(at, map->childByTag(LevelTags::kTagCsdoor1))) {
        door = 1;
        action = kActionFromDoor1;
    } else if (insideWindow(at, map->childByTag(LevelTags::kTagCsdoor2))) {
        door = 2;
        action = kActionFromDoor2;
    } else {
        return HazardEvent::kNothing;
    }
    // Closing the doors here keeps the next check from starting a second transit. completeTeleport
    // does not open them again, so a finished trip uses the teleport up; cancelTeleport does.
    cszCanuse = false;
    ischuansong = true;
    // Must come before runAction below, or it would remove the arrival that was just queued.
    ninja->stopAllActions();
    ninja->playActionIndex(action, 1);
    ninja->setOpcity(125);
    chuansongDoor = door;
    // The fallback holds chuansongDoor by reference and the nodes as plain pointers, so the
    // caller's variable must outlive the 0.6 s transit.
    if (!arrive) arrive = [map, ninja, &chuansongDoor] { completeTeleport(map, ninja, chuansongDoor); };
    ninja->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kTeleportTransit), engine::CallFunc::create(std::move(arrive), "Game::chuansongPlayer")}));
    return HazardEvent::kTeleportStarted;
}

void completeTeleport(engine::TmxMapNode* map, ActionManager* ninja, int& chuansongDoor) {
    ischuansong = false;
    // Copied first because the reference is reset on the next line; both flags are cleared even
    // when the map or the ninja is missing.
    const int from = chuansongDoor;
    chuansongDoor = 0;
    if (!map || !ninja) return;
    if (from != 1 && from != 2) {
        engine::log("teleport: no door in use (%d); she stays", from);
        return;
    }
    if (from == 1) {
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        // The default true makes a store without this entry count as the first use.
        if (store.getBool("CSJIAOXUE", true)) {
            store.setBool("CSJIAOXUE", false);
            map->removeChildByTag(LevelTags::kTagCszArrow);
        }
    }
    const engine::Node* exit = map->childByTag(from == 1 ? LevelTags::kTagCsdoor2 : LevelTags::kTagCsdoor1);
    ninja->setOpcity(255);
    ninja->stopAllActions();
    ninja->playActionIndex(from == 1 ? kActionFromDoor1 : kActionFromDoor2, 1);
    // She lands on the other door's very point, well inside its window. Only cszCanuse being false
    // stops the next check from sending her straight back.
    if (exit) ninja->setPosition(exit->position());
    else engine::log("teleport: the other door is missing; she stays");
}

void cancelTeleport(ActionManager* ninja, int& chuansongDoor) {
    if (!ischuansong) return;
    ischuansong = false;
    chuansongDoor = 0;
    cszCanuse = true;
    if (ninja) {
        // Takes the queued arrival away; otherwise it could still move her after the state was
        // reset.
        ninja->stopAllActions();
        ninja->setOpcity(255);
    }
    engine::log("teleport: cut short; the door can be used again");
}

void panToSecondBoss(engine::TmxMapNode* map, const engine::RefVector<ActionManager>& bosses,
                     std::function<void()> addGboss, std::function<void()> removeGboss) {
    // Wraps a callback that may be empty, since calling an empty std::function throws.
    auto guarded = [](std::function<void()> call) {
        return [call = std::move(call)] {
            if (call) call();
        };
    };
    const ActionManager* second = bosses.at(1);
    if (!map || !second) {
        engine::log("openCszCallback: no second boss to show");
        if (removeGboss) removeGboss();
        return;
    }
    // Read before the pan starts, as the return move needs the place the map had then. For a boss
    // at y 900 the map goes to (0, -600), which at scale 1 shows the boss 300 above the parent's
    // origin. The whole trip takes 4 s.
    const Point back = map->position();
    map->runAction(engine::Sequence::create({
        engine::MoveTo::create(1.0f, Point(0, 300 - second->position().y)),
        engine::CallFunc::create(guarded(std::move(addGboss)), "Game::addGboss"),
        engine::DelayTime::create(2.0f),
        engine::MoveTo::create(1.0f, back),
        engine::CallFunc::create(guarded(std::move(removeGboss)), "Game::removeGboss"),
    }));
}
