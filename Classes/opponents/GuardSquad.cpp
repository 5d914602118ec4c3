/*
 * Creates the level's guards and gives orders to them as a group. The class keeps no list of its
 * own: each call walks the one the level passes in, and entries that are not guards are skipped. A
 * summons goes through nearestGuard, which picks one guard, and then marks it with isCalled so
 * that further alarms leave the group alone.
 */
#include "opponents/GuardSquad.h"

#include <cstdio>

#include "state/Data.h"
#include "state/GameState.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace {

using engine::Point;

// The object's "x" and "y" in the group "player"; false (and (0, 0)) when it is missing.
bool objectPoint(const engine::TmxMapNode& map, const char* name, Point& out) {
    const engine::TmxProperties object = map.objectNamed("player", name);
    out = Point(static_cast<float>(engine::tmxReal(engine::tmxValue(object, "x"))),
                static_cast<float>(engine::tmxReal(engine::tmxValue(object, "y"))));
    // Coordinates alone cannot show a missing object, since (0, 0) is also a valid position; the
    // empty property set can.
    return !object.empty();
}

}  // namespace

// A null figure gives null too, so callers need only one test on the result.
Baobiao* GuardSquad::guard(ActionManager* figure) { return dynamic_cast<Baobiao*>(figure); }

void GuardSquad::addBaobiao(engine::TmxMapNode* map, engine::RefVector<ActionManager>& guards) {
    if (!map) return;
    const Data& data = *Data::shareData();
    engine::RefVector<engine::Texture> textures;
    textures.pushBack(engine::TextureCache::load("baobiao.png"));
    char name[32];
    int count = data.baobiaoNum;
    if (count > kMaxGuards) {
        engine::log("GuardSquad: %d guards asked for; only %d are made", count, kMaxGuards);
        count = kMaxGuards;
    }
    for (int i = 1; i <= count; ++i) {
        // Tutorial stage 3 opens with the first guard walking right.
        const int first = (i == 1 && data.jiaoxueStep == 3) ? Baobiao::kWalkRight : Baobiao::kWalkDown;
        Baobiao* baobiao = Baobiao::create("baobiao.ani", textures, first);
        if (!baobiao) {
            engine::log("GuardSquad: guard %d could not be created", i);
            // A guard that fails is left out of the list, so later guards move up one index and no
            // longer sit at i - 1.
            continue;
        }
        guards.pushBack(baobiao);
        map->addChild(baobiao, 2, kTagGuard);
        baobiao->setScale(0.7f);
        baobiao->setActionSpeed(0.05f);
        // This exact value also serves as the mark of a calm guard: GuardVision compares moveTime
        // with baobiaoSpeed to tell patrolling guards from alerted ones.
        baobiao->moveTime = data.baobiaoSpeed;

        std::snprintf(name, sizeof name, "baobiao%d", i);
        engine::log("创建第%d个保镖：%s", i, name);
        Point at;
        if (!objectPoint(*map, name, at)) engine::log("GuardSquad: the map has no object \"%s\"; guard at (0, 0)", name);
        baobiao->setPosition(at);
        baobiao->addShiye();
        baobiao->addwarning();
    }
}

void GuardSquad::startBaobiaoXunluo(const engine::RefVector<ActionManager>& guards, const std::vector<Point>& points,
                                    engine::TmxMapNode* map) {
    for (ActionManager* figure : guards) {
        if (Baobiao* baobiao = guard(figure)) baobiao->preToWalk(points, map);
    }
}

void GuardSquad::stopBaobiao(const engine::RefVector<ActionManager>& guards) {
    for (ActionManager* figure : guards) {
        if (Baobiao* baobiao = guard(figure)) baobiao->stopBaobiao();
    }
}

void GuardSquad::resumeBaobiao(const engine::RefVector<ActionManager>& guards) {
    for (ActionManager* figure : guards) {
        if (Baobiao* baobiao = guard(figure)) baobiao->resumeBaobiao();
    }
}

Baobiao* GuardSquad::nearestGuard(const engine::RefVector<ActionManager>& guards, Point point) {
    Baobiao* choice = nullptr;
    float best = 0;
    for (ActionManager* figure : guards) {
        Baobiao* baobiao = guard(figure);
        if (!baobiao) continue;
        const float distance = engine::distance(baobiao->position(), point);
        // The first guard is taken whatever its distance, as best holds nothing real until then.
        // With distances 80, 50 and 50 the second replaces the first, and the third replaces the
        // second because an equal distance is not skipped.
        if (choice && distance > best) continue;
        // The old candidate gets its normal tag back before the new one is marked, so at most one
        // guard carries the candidate tag.
        if (choice) choice->setTag(kTagGuard);
        baobiao->setTag(kTagGuardCandidate);
        choice = baobiao;
        best = distance;
    }
    if (choice) choice->setTag(kTagGuard);
    return choice;
}

void GuardSquad::baobiaoxunluo(const engine::RefVector<ActionManager>& guards, Point point, bool isWudi) {
    if (isLeijie || isWudi) return;
    // The whole list is checked before anyone is chosen: one guard chasing or already summoned is
    // enough to ignore the alarm.
    for (ActionManager* figure : guards) {
        const Baobiao* baobiao = guard(figure);
        if (baobiao && (baobiao->isZhuisha || baobiao->isCalled)) return;
    }
    Baobiao* chosen = nearestGuard(guards, point);
    if (!chosen) return;
    // Ends the actions still running on the guard, which would otherwise go on moving it during
    // the walk to the point.
    chosen->stopAllActions();
    chosen->setTag(kTagGuard);
    chosen->isCalled = true;
    chosen->movetopoint(point);
}

void GuardSquad::baobiaoresume(const engine::RefVector<ActionManager>& guards, engine::TmxMapNode* map) {
    // Index 1 is the guard of "baobiao2" as long as the first two guards were both created.
    ActionManager* second = guards.at(1);
    if (!second || !map) return;
    Point home;
    if (!objectPoint(*map, "baobiao2", home)) {
        engine::log("GuardSquad: the map has no object \"baobiao2\"; the guard stays");
        return;
    }
    second->playActionIndex(Baobiao::kWalkUp, 2, 1);
    second->runAction(engine::MoveTo::create(2.0f, home));
}
