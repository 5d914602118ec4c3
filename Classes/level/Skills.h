// The ninja's skills and consumables: afterimage (speed-up), stealth, shield, thunder strike and the
// dart, with their charges, grades, durations, cooldown overlays, HUD counts, effect figures and
// sounds, and the refills.
//
// The level layer owns every node, flag and timer used here. For each call it builds a SkillContext
// from its own state (as it builds a GuardLevel for the vision); the functions keep nothing between
// calls. Timers go on the level layer under the level's own names (kTimer...), so the pause, which
// unschedules everything, and the resume, which schedules the level's members again, meet the same
// timers.
#pragma once

#include <functional>

#include "state/ControlMode.h"
#include "level/LevelTags.h"
#include "animation/ActionManager.h"
#include "engine/geometry.h"
#include "engine/label_atlas.h"
#include "engine/layer.h"
#include "engine/node.h"
#include "engine/progress.h"
#include "engine/ref.h"

class Data;

// Tick counters of the running skills; each start sets its own to 0.
extern int moveCount;   // afterimage ticks (tenths of jiasuTime)
extern int hudunCount;  // shield ticks (tenths of huTime)
extern int leijietime;  // whole seconds of thunder so far

// The effect figures, made once per level (not owned here; the level keeps them).
struct SkillEffects {
    ActionManager* jinengPre = nullptr;   // thunder announcement: level layer z 1, tag 111
    ActionManager* canyingAni = nullptr;  // afterimage: the ninja's child z 102
    ActionManager* leijieAni = nullptr;   // thunder: level layer z 1
    ActionManager* cishaAni = nullptr;    // assassination slash: level layer z 1
    ActionManager* hudunAni = nullptr;    // shield: the ninja's child z 0
    ActionManager* yinshenAni = nullptr;  // stealth: the ninja's child z 0
    ActionManager* longAni = nullptr;     // grade-5 flourish: the ninja's child z 1
};

// The level's timer callbacks the skills start (each scheduled on the level layer under the
// matching kTimer... name). An empty one is not scheduled.
struct SkillTimers {
    engine::Node::TimerCallback canyingChixu;     // every jiasuTime / 10
    engine::Node::TimerCallback huduChixu;        // every huTime / 10
    engine::Node::TimerCallback yinshenChixu;     // once, yinTime
    engine::Node::TimerCallback leijieChixu;      // every 1.0 s
    engine::Node::TimerCallback jiasuCallback;    // grade 5: once, 0.6 s after the press
    engine::Node::TimerCallback yinshenCallback;  // grade 5
    engine::Node::TimerCallback hudunCallback;    // grade 5
    engine::Node::TimerCallback playXuanyun;      // once, 0.2 s after the stars were placed
    engine::Node::TimerCallback baobiaoresume;    // tutorial: the second guard walks on, 1.5 s after stealth
};

// What the skills need of the level. Pointers are the level's own (not owned); any may be null,
// which skips the part that needs it. The callbacks are the level's operations and may be empty.
struct SkillContext {
    engine::Layer* layer = nullptr;  // timers, its own touch flag, the shake; the warning layer
    engine::Node* map = nullptr;     // the ninja, tap marker, thunder mask, stun stars
    int controlModel = kJoystickMode;  // anything but the joystick walks by taps
    float* speed = nullptr;          // the ninja's speed value in force
    bool* isWudi = nullptr;          // protected after a revive (until cancleWudi)

    engine::LabelAtlas* feibiaoLabel = nullptr;
    engine::LabelAtlas* bishaLabel = nullptr;
    engine::LabelAtlas* canyingLabel = nullptr;
    engine::LabelAtlas* yinshenLabel = nullptr;
    engine::LabelAtlas* hudunLabel = nullptr;
    engine::LabelAtlas* reliveLabel = nullptr;
    engine::ProgressNode* canyingCd = nullptr;
    engine::ProgressNode* yinshenCd = nullptr;
    engine::ProgressNode* hudunCd = nullptr;
    engine::ProgressNode* yinBar = nullptr;  // stealth bar over her head
    engine::Node* yinBarBg = nullptr;        // and its frame

    SkillEffects effects;
    const engine::RefVector<ActionManager>* guards = nullptr;
    const engine::RefVector<ActionManager>* bosses = nullptr;
    engine::RefVector<ActionManager>* xuanyuns = nullptr;  // the stun stars on the map

    std::function<void()> stopGuards;     // freeze every guard
    std::function<void()> resumeGuards;   // and let them go again
    std::function<void(int)> dialogueOver;     // tutorial step machine
    std::function<void(int)> jiaoxuezhezhao;   // tutorial: one control button usable
    SkillTimers timers;
};

class Skills : public LevelTags {
public:
    // The depths of the skills' figures (the tags come from LevelTags).
    static constexpr int kZLeijieMask = 49;
    static constexpr int kZXuanyun = 49;

    // The level's timer names.
    static constexpr const char* kTimerCanying = "Game::canyingChixu";
    static constexpr const char* kTimerHudun = "Game::huduChixu";
    static constexpr const char* kTimerYinshen = "Game::yinshenChixu";
    static constexpr const char* kTimerLeijie = "Game::leijieChixu";
    static constexpr const char* kTimerJiasuCallback = "Game::JiasuCallback";
    static constexpr const char* kTimerYinshenCallback = "Game::yinshenCallback";
    static constexpr const char* kTimerHudunCallback = "Game::hudunCallback";
    static constexpr const char* kTimerPlayXuanyun = "Game::playXuanyun";
    static constexpr const char* kTimerBaobiaoresume = "Game::baobiaoresume";

    // The grade whose effect starts late, after the flourish.
    static constexpr int kFlourishGrade = 5;
    static constexpr float kFlourishDelay = 0.6f;
    static constexpr int kDartPrice = 2500;

    // buyJineng types.
    enum Refill { kRefillCanying = 1, kRefillYinshen, kRefillHudun, kRefillBisha, kRefillFeibiao, kRefillRelive };

    // --- Building -----------------------------------------------------------------------------------
    // The seven effect figures, hidden, in their places: the announcement, thunder and slash on the
    // layer at the centre of `visible`, the others on the ninja (skipped without her).
    static SkillEffects addJineng(engine::Node* layer, ActionManager* ninja, engine::Size visible);
    // Durations and cooldowns from the grades (a grade outside 2..5 keeps its pair).
    static void updatejineng(Data& data);

    // --- The three timed skills -----------------------------------------------------------------------
    static void playCanying(const SkillContext& ctx);
    static void playYinshen(const SkillContext& ctx);
    static void playHudun(const SkillContext& ctx);
    // Applied at once, or 0.6 s after the press at grade 5.
    static void jiasuCallback(const SkillContext& ctx);
    static void yinshenCallback(const SkillContext& ctx);
    static void hudunCallback(const SkillContext& ctx);
    static void canyingChixu(const SkillContext& ctx);
    static void huduChixu(const SkillContext& ctx);
    static void yinshenChixu(const SkillContext& ctx);

    // --- Thunder strike ---------------------------------------------------------------------------------
    static void playBisha(const SkillContext& ctx);
    static void leijieChixu(const SkillContext& ctx);
    static void addXuanyun(const SkillContext& ctx);
    static void playXuanyun(const SkillContext& ctx);
    static void removeXuanyun(const SkillContext& ctx);
    // The end of the protection after a revive: stars off, guards free.
    static void cancleWudi(const SkillContext& ctx);

    // --- Dart and refills -----------------------------------------------------------------------------------
    static void prePlayFeibiao(const SkillContext& ctx);
    static void playFeibiao(const SkillContext& ctx);
    // The throw action for the ninja's action (right 4, down 10, up 15, left 20), or -1.
    static int throwActionFor(int action);
    static void buyJineng(const SkillContext& ctx, int type);
    static void relifecallback(const SkillContext& ctx) { buyJineng(ctx, kRefillRelive); }

    // --- Every main tick ----------------------------------------------------------------------------------
    // A used-up skill gets one charge back once its cooldown has run down and it has ended.
    static void recharge(const SkillContext& ctx);
    // The one-shot effects hide when played; after the announcement the thunder shows (sound,
    // shake) and the mask goes.
    static void updateEffects(const SkillContext& ctx);

    // --- Assassination sounds -------------------------------------------------------------------------------
    static void playcisha1();
    static void playcisha2();

    // A HUD count: "%d".
    static void setCount(engine::LabelAtlas* label, int value);
};
