// What the level does with its bosses and its dart, kept out of Game so the level only makes thin
// calls: building them at construction, moving the bosses from the main tick, launching the dart,
// the dart's hit on the target boss and the kill's bookkeeping.
#pragma once

#include "animation/ActionManager.h"
#include "opponents/Biao.h"
#include "opponents/Boss.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/tmx_node.h"

class Data;

// The boss kind of the level: the level table's bossKind at column `curGuan` (column 1 in the
// tutorial). Whatever the cell holds; only 1 ... 4 are usable.
int bossKindForLevel(const Data& data);

// Game::addBoss: creates the level's bosses (one at the object "boss", or "boss1" ... at "boss%d"),
// adds them to the map, appends them to `bossArray` in creation order and starts their timers.
// A kind outside 1 ... 4 creates none (logged). Returns how many were created.
int addLevelBosses(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& bossArray);

// The bosses' share of Game::allMove: one movement pass for every living boss, except while an
// assassination or the thunder strike runs, while the tutorial's stage 3 holds the bosses
// (jiaoxueER3) and in tutorial stage 1.
void moveLevelBosses(const engine::RefVector<ActionManager>& bossArray);

// The boss the ninja is after: the only one, or on two-boss levels the first until one is killed,
// then the second. Null when there is none.
Boss* targetBoss(const engine::RefVector<ActionManager>& bossArray, int bossNum);

// Game::addFeibiao: the ninja's dart, hidden off the map at z 49 with tag kTagFeibiao, bound to the map
// and to mFeibz. Null (logged) when it cannot be made.
Biao* addPlayerDart(engine::TmxMapNode* map);

// A trap's projectile (kind 2): hidden at (-50, -50) on the map at `z` (with `tag` when not
// engine::kNoTag), at `scale`, bound to the map and to mFeibz.
Biao* addTrapBiao(engine::TmxMapNode* map, const char* aniFile, const char* textureFile, int z, int tag, float scale);

// Game::fasheFeibiao: starts the dart's flight towards its flying action's direction
// (0 right, 1 left, 2 down, 3 up). The caller has placed it and set its action.
void launchPlayerDart(ActionManager* dart, int flightAction);

// The dart kill test of the combat check: the dart's box (at the dart's scale) against the boss;
// a hit kills the boss (Boss::checkDead). A hit does not stop the dart.
bool dartHitsBoss(ActionManager* boss, ActionManager* dart);

// Game::markBossDead: the boss counts as dead from now on (no more passes, no more "!" marks).
void setBossDead(ActionManager* boss);

// The contact zones of the combat check: the boss's see flags from the ninja's position.
void updateBossSeeFlags(ActionManager* boss, engine::Point ninja);
