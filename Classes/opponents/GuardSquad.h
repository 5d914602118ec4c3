// The level's operations on its guards as a whole: creating them at their map objects, starting
// their patrols, freezing and unfreezing them, summoning the nearest free one to a point, and the
// tutorial's scripted walk back. The level layer keeps the list (creation order) and calls these.
#pragma once

#include <vector>

#include "level/LevelTags.h"
#include "animation/ActionManager.h"
#include "opponents/Baobiao.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/tmx_node.h"

class GuardSquad : public LevelTags {
public:
    // Map tags (from LevelTags): kTagGuard on every guard, kTagGuardCandidate on the candidate
    // while the nearest guard to a point is picked.
    // A damaged level table must not flood the map or the memory: at most this many guards are
    // made and this many patrol points read (the maps hold far fewer).
    static constexpr int kMaxGuards = 100;
    static constexpr int kMaxPatrolPoints = 100;

    // The guard behind a list entry, or null when the entry is not a guard.
    static Baobiao* guard(ActionManager* figure);

    // For i = 1 ... baobiaoNum: a guard from "baobiao.ani" at the object "baobiao%d" of the map's
    // group "player" (z 2, tag kTagGuard, scale 0.7, 0.05 s frames, baobiaoSpeed per step), with its cones
    // and "!" mark, appended to `guards`. Logs "创建第%d个保镖：%s" for each.
    static void addBaobiao(engine::TmxMapNode* map, engine::RefVector<ActionManager>& guards);
    // Every guard starts patrolling the level's points.
    static void startBaobiaoXunluo(const engine::RefVector<ActionManager>& guards,
                                   const std::vector<engine::Point>& points, engine::TmxMapNode* map);
    // Baobiao::stopBaobiao / resumeBaobiao for every guard.
    static void stopBaobiao(const engine::RefVector<ActionManager>& guards);
    static void resumeBaobiao(const engine::RefVector<ActionManager>& guards);

    // The guard nearest to `point`: the first one, replaced by every later one at the same or a
    // smaller distance (ties go to the later guard). The candidate carries kTagGuardCandidate while the list
    // is walked; the chosen one ends with kTagGuard. Null for a list without guards.
    static Baobiao* nearestGuard(const engine::RefVector<ActionManager>& guards, engine::Point point);
    // Summons the nearest guard to `point` (a camera or insect-egg alarm). Nothing during the
    // thunder strike, while she is invincible after a revive, or while any guard chases or is
    // already summoned.
    static void baobiaoxunluo(const engine::RefVector<ActionManager>& guards, engine::Point point, bool isWudi);
    // Tutorial: the second guard walks back to the object "baobiao2" in 2 s, walking up twice.
    static void baobiaoresume(const engine::RefVector<ActionManager>& guards, engine::TmxMapNode* map);
};
