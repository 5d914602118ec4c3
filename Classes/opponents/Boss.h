// The boss: the target of a level. It wanders the map on its own, one small straight step per main
// tick, turns at random every 3 s, when a step is blocked and now and then on turning tiles, runs
// away from the ninja when she enters one of its four eye zones (showing a "!" for a second), and
// dies when the dart's box touches its own.
//
// The level drives the steps (Game::allMove calls mubiaoMove every 0.02 s, see BossDart.h); the
// random turn and the flee check are the boss's own timers, started by preAiWalk.
#pragma once

#include <string>

#include "animation/ActionManager.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/tmx_node.h"

class Boss : public ActionManager {
public:
    // Walking actions of "boss1.ani" ... "boss4.ani" (looping, unmirrored) and the death (once).
    enum Action { kWalkDown = 0, kDie = 3, kWalkLeft = 4, kWalkUp = 7, kWalkRight = 10 };
    // The blood-splash child shown at the end of an assassination.

    // Null when initialisation fails.
    static Boss* create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction);
    using ActionManager::init;
    ~Boss() override;
    std::string className() const override { return "Boss"; }

    // Binds the boss to its map and starts the random turn (3 s) and the flee check (0.01 s).
    // `extra` is unused (callers pass null).
    void preAiWalk(engine::TmxMapNode* map, void* extra);

    // One movement pass: eye zones, the step(s) of the set direction flags, the tutorial limits,
    // the drawing order.
    void mubiaoMove();
    void mubiaotoleft();
    void mubiaotoright();
    void mubiaotoup();
    void mubiaotodown();
    // The boss's own tile rule on "luoji"; also sets zBase (1 on cover, 50 off any tile).
    bool isCanMove(engine::Point tile);
    engine::Point changePointToMap(engine::Point point) const;

    void changeFangx(float dt);
    void checkEye(float dt);
    // Hit by `rect` (the dart's box): dies, plays action 3 once, drawn low. True on a hit.
    bool checkDead(const engine::Rect& rect);

    void addwarning();
    void updatewarning();
    void warningCallBack(float dt);

    // The level's contact test: each see flag becomes whether its eye zone holds `ninja`.
    void updateSeeFlags(engine::Point ninja);

    // --- Fields, in this order -------------------------------------------------------------------
    engine::TmxMapNode* tileMap = nullptr;        // the level map (the boss's parent); not retained
    engine::TmxLayerNode* luojiLayer = nullptr;   // its "luoji" layer
    float moveStep = 3.5f;
    bool isLeft = true, isRight = false, isDown = false, isUp = false;
    bool isDead = false;
    int zBase = 50;
    engine::Rect eyeLeft, eyeRight, eyeDown, eyeUp;
    bool seeLeft = false, seeRight = false, seeDown = false, seeUp = false;
    bool isShowWarning = false;
    engine::RefPtr<engine::Sprite> warningSprite;

private:
    enum class Dir { Left, Right, Down, Up };
    // The point moved by moveStep in `dir`, pulled back inside the map.
    engine::Point stepTarget(Dir dir) const;
    // A regular step: moves and keeps only this flag, or turns at random when refused.
    void step(Dir dir);
    // The tutorial's replacement step: moves when the tile allows it, never touches the flags.
    void stepKeepingFlags(Dir dir);
    void setOnly(Dir dir);
    void updateDepth();
};
