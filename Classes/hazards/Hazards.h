// The level's side of its hazards, kept out of Game so the level only makes thin calls: building
// the laser gates and the floor traps from the map's objects, the trap clock's moves, the per-tick
// tests, and the trap death sequence that every deadly trap ends in.
//
// The tests report what happened (HazardEvent) and leave the reaction to the level: a kill means
// the level runs playTrapDeath once, however many traps hit in that pass.
//
// Cameras, the exit and the teleport doors are in HazardDoors.h.
#pragma once

#include <functional>
#include <vector>

#include "animation/ActionManager.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/tmx_node.h"

class Data;

// What a hazard test found.
enum class HazardEvent {
    kNothing = 0,
    kTrapKill,          // a trap touched her: the level runs the trap death sequence
    kAlarm,             // a camera or an egg raised the alarm (isFind is set, a guard summoned)
    kTeleportStarted,   // she stepped on a teleport door; the transit runs as an action on her
};

// One hazard family's map objects are "<prefix>1" ... "<prefix><count>"; a damaged table must not
// flood the map, so at most this many of a family are made.
constexpr int kMaxHazardsPerKind = 100;

// Trap bodies' actions.
enum TrapAction { kTrapRest = 0, kTrapTrigger = 1, kTrapDeadly = 2 };

// --- Construction (level construction) ------------------------------------------------------------

// Game::addjiguang: jiguangNum gates from "jiguang.ani" at "jiguang%d" (map z 10, 0.05 s frames),
// each with its hidden beam, appended to `gates`. Returns how many were made.
int addLevelJiguang(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& gates);
// Game::addDianliu: emitters "dianjiu.ani" at "dianliu%d" (z 49) and their bolts "dianliu.ani"
// (z 49, scale 1), parked; index i of `bolts` belongs to emitter i.
int addLevelDianliu(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& emitters,
                    engine::RefVector<ActionManager>& bolts);
// Game::addjian: launchers "jiang.ani" at "jian%d" (z 20) and their arrows "qiang1.ani" (z 1, tag
// kTagTrapArrow, scale 0.8), parked.
int addLevelJian(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& launchers,
                 engine::RefVector<ActionManager>& arrows);
// Game::addzhuzi: spikes "zhuzi.ani" at "zhuqian%d" (z 49).
int addLevelZhuzi(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& spikes);
// Game::addchongluan: eggs "chongluan.ani" at "chongluan%d" (z 1).
int addLevelChongluan(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& eggs);

// --- Laser gates -----------------------------------------------------------------------------------

// Game::startJiguang: every gate starts its cycle on the map (the first tap of play).
void startLevelJiguang(const engine::RefVector<ActionManager>& gates, engine::TmxMapNode* map);
// Game::paseJiguang / Game::resumeJigung: every gate's timers and animation, beam included.
void pauseLevelJiguang(const engine::RefVector<ActionManager>& gates);
void resumeLevelJiguang(const engine::RefVector<ActionManager>& gates);
// Game::checkjiguang: a kill when any gate's beam holds her point or her head; nothing while she
// is invincible after a revive. The shield does not help.
HazardEvent checkLevelJiguang(const engine::RefVector<ActionManager>& gates, const engine::Node* ninja, bool isWudi);

// --- The trap clock's moves (every 4.0 s) --------------------------------------------------------

// Game::playdianliu: every emitter plays its trigger action three times.
void playLevelDianliu(const engine::RefVector<ActionManager>& emitters);
// Game::playjian: every launcher plays its trigger action once.
void playLevelJian(const engine::RefVector<ActionManager>& launchers);
// Game::playzhuzi: every spike plays its warning action three times.
void playLevelZhuzi(const engine::RefVector<ActionManager>& spikes);

// The lists the trap clock drives (null: none of that kind).
struct TrapClockLists {
    const engine::RefVector<ActionManager>* dianliu = nullptr;
    const engine::RefVector<ActionManager>* jiankong = nullptr;
    const engine::RefVector<ActionManager>* jian = nullptr;
    const engine::RefVector<ActionManager>* zhuzi = nullptr;
};
// Game::playerjiguan: currents, cameras (one turns), arrows and spikes, each when its count in
// the record is above 0.
void trapClockTick(const Data& data, const TrapClockLists& lists);

// --- Floor trap tests (every main tick) ---------------------------------------------------------

// Game::checkdianliu: emitters that finished their three triggers drop their bolt from 50 below;
// then every bolt is tested against her box. Nothing while invincible.
HazardEvent checkLevelDianliu(const engine::RefVector<ActionManager>& emitters,
                              const engine::RefVector<ActionManager>& bolts, ActionManager* ninja, bool isWudi);
// Game::checkjian: a visible arrow on her box kills (the pass ends there); otherwise launchers that
// finished their trigger shoot their arrow from (x + 7, y - 45). Nothing while invincible.
HazardEvent checkLevelJian(const engine::RefVector<ActionManager>& launchers,
                           const engine::RefVector<ActionManager>& arrows, ActionManager* ninja, bool isWudi);
// Game::checkzhuzi: warning -> spikes up -> down; spikes up hold the point 20 below her: a kill.
// Nothing (not even the animation steps) while invincible.
HazardEvent checkLevelZhuzi(const engine::RefVector<ActionManager>& spikes, const engine::Node* ninja, bool isWudi);
// Game::checkchongluan: the first armed egg on her box bursts, leaves the list, sets isFind and
// summons the nearest free guard to her (GuardSquad::baobiaoxunluo); one egg per pass. Runs while
// invincible too (the summons then does not). `alarmAt` (may be null) gets her position.
HazardEvent checkLevelChongluan(engine::RefVector<ActionManager>& eggs, ActionManager* ninja,
                                const engine::RefVector<ActionManager>& guards, bool& isFind, bool isWudi,
                                engine::Point* alarmAt = nullptr);

// --- The trap death sequence ---------------------------------------------------------------------

// What the trap death touches. Pointers are the level's own (not owned) and may be null.
struct TrapDeathScene {
    engine::Node* layer = nullptr;                              // the level layer (timers, clock, death particles)
    engine::TmxMapNode* map = nullptr;                          // holds the ninja; gets the death overlay
    const engine::RefVector<ActionManager>* guards = nullptr;
    const engine::RefVector<ActionManager>* gates = nullptr;    // paused when not empty
    engine::Node* hudunAni = nullptr;                           // the shield effect
    engine::Node* yinshenAni = nullptr;                         // the stealth effect
    engine::Node* yinBar = nullptr;                             // the stealth bar (its actions stop)
    engine::Node* yinBarBg = nullptr;                           // and its frame
    int* chuansongDoor = nullptr;                               // a transit under way is cancelled
    // Game::playerDieAction (scheduled every 0.1 s) and Game::popFailLayer (once after 2.0 s), under
    // those names on the layer.
    std::function<void(float)> playerDieAction;
    std::function<void(float)> popFailLayer;
};
// Runs the sequence: she dies at once and the failure screen follows. Does nothing when she is
// already dead (several traps in one tick die once).
void playTrapDeath(const TrapDeathScene& scene);
