/*
 * Runs the ninja's special skills in a level: three timed ones described by one table type, a
 * thunder strike and a dart throw, plus their refills, cooldowns and visual effects. A press
 * spends a charge from the shared Data record and sets a global flag, then named timers on the
 * layer call back in here to wear the effect down and clear the flag. recharge and updateEffects
 * are polled every main tick: the first turns a finished cooldown sweep into a new charge, the
 * second shows or hides figures once their animation stops. Level objects arrive through
 * SkillContext, and many of its pointers and callbacks may be empty.
 */
#include "level/Skills.h"
#include "state/ControlMode.h"
#include "level/NinjaActions.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "opponents/Baobiao.h"
#include "opponents/Boss.h"
#include "state/Data.h"
#include "state/GameState.h"
#include "state/StockCount.h"
#include "ui/ZheZhaoLayer.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/texture.h"

// Tenths of the afterimage's duration gone by; jiasuCallback resets it and canyingChixu counts it
// up to 10.
int moveCount = 0;
// The same count for the shield, reset by hudunCallback and raised by huduChixu.
int hudunCount = 0;
// Ticks of the running thunder strike, set to 0 both when it starts and when leijieChixu finds it
// over.
int leijietime = 0;

namespace {

using engine::Point;

// The three timed skills differ only in these.
struct TimedSkill {
    const char* name;
    // Pointers to members, not to values: the record and the context are supplied at each use, so
    // one constant table entry serves whatever level is running.
    int Data::*stock;
    int Data::*grade;
    float Data::*duration;
    float Data::*cooldown;
    // This and the next two point at global flags, so a change made through the table is seen at
    // once by code that reads the flag by name.
    bool* active;
    bool* checkpoint;       // its tutorial checkpoint has not been reached yet
    bool* dialoguePending;  // its tutorial follow-up has not been fired yet
    int dialogue;
    int refill;
    const char* sound;
    engine::LabelAtlas* SkillContext::*label;
    engine::ProgressNode* SkillContext::*overlay;
    const char* callbackTimer;
    engine::Node::TimerCallback SkillTimers::*callback;
};

const TimedSkill kCanying = {"afterimage", &Data::jiasuNum, &Data::jiasuGrade, &Data::jiasuTime, &Data::jiasuCd,
                             &isCanying, &point1, &diaSuctr, 15, Skills::kRefillCanying, "canying.mp3",
                             &SkillContext::canyingLabel, &SkillContext::canyingCd, Skills::kTimerJiasuCallback,
                             &SkillTimers::jiasuCallback};
const TimedSkill kYinshen = {"stealth", &Data::yinNum, &Data::yinGrade, &Data::yinTime, &Data::yinCd,
                             &isYinshen, &point3, &diaYinctr, 17, Skills::kRefillYinshen, "yinshen.mp3",
                             &SkillContext::yinshenLabel, &SkillContext::yinshenCd, Skills::kTimerYinshenCallback,
                             &SkillTimers::yinshenCallback};
const TimedSkill kHudun = {"shield", &Data::huNum, &Data::huGrade, &Data::huTime, &Data::huCd,
                           &isHudun, &point2, &diaHuctr, 16, Skills::kRefillHudun, "hudun.mp3",
                           &SkillContext::hudunLabel, &SkillContext::hudunCd, Skills::kTimerHudunCallback,
                           &SkillTimers::hudunCallback};

// The tutorial stealth follow-up lets the second guard walk on this much later.
constexpr float kGuardRestartDelay = 1.5f;
// leijieChixu compares leijieTime with a number of ticks, so changing this value stretches or
// shortens the whole strike.
constexpr float kLeijieTick = 1.0f;
constexpr float kXuanyunDelay = 0.2f;

// Looks her up by tag on each call instead of keeping a pointer. The result is null without a map,
// without such a child, or when the child is no ActionManager, so callers test it.
ActionManager* ninjaOf(const SkillContext& ctx) {
    return ctx.map ? dynamic_cast<ActionManager*>(ctx.map->childByTag(Skills::kTagPlayer)) : nullptr;
}

void hide(engine::Node* node) {
    if (node) node->setVisible(false);
}

// A time from the record that a timer or an overlay can use: a negative or non-number value would
// make a timer fire every frame for ever, so it becomes 0 with a log line.
float usableSeconds(float seconds, const char* what) {
    // isfinite turns away infinities as well as non-numbers; 0 itself passes unchanged and without
    // a log line.
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    engine::log("Skills: %s of %g s is not usable; 0 s instead", what, static_cast<double>(seconds));
    return 0;
}

void startTimer(const SkillContext& ctx, const char* name, const engine::Node::TimerCallback& callback,
                float seconds, bool once) {
    // A missing layer or an empty callback is logged and nothing is scheduled, so an effect that
    // relies on the timer for its end would then stay on.
    if (!ctx.layer || !callback) {
        engine::log("Skills: the level has no timer %s", name);
        return;
    }
    if (once) {
        // A stale one-shot of an earlier use must not end this one early.
        ctx.layer->unschedule(name);
        ctx.layer->scheduleOnce(name, callback, seconds);
    } else {
        ctx.layer->schedule(name, callback, seconds);
    }
}

void stopTimer(const SkillContext& ctx, const char* name) {
    if (ctx.layer) ctx.layer->unschedule(name);
}

// Plays an action from its first slot, also when the figure is already running that action (then
// only the loop count is new).
void playFromStart(ActionManager* figure, int action, int loops) {
    if (!figure) return;
    // The short way needs all three: same action, horizontal scale of exactly 1 and still playing.
    // A stopped or mirrored figure goes through playActionIndex even for the same action.
    if (figure->getActionIndex() == action && figure->getMyScaleX() == 1 && figure->getIsPlay())
        figure->setLoops(loops);
    else
        figure->playActionIndex(action, loops);
}

void runCooldown(engine::ProgressNode* overlay, float seconds) {
    if (!overlay) return;
    // A sweep still under way would otherwise go on writing the same percentage as the new one.
    // The sweep runs down to 0 because applyTimed and recharge read 0 as "cooldown over".
    overlay->stopAllActions();
    overlay->runAction(engine::ProgressFromTo::create(seconds, 100, 0));
}

void setSpeed(const SkillContext& ctx, double value) {
    if (ctx.speed) *ctx.speed = static_cast<float>(value);
}

// Order matters here: a press that is refused costs nothing, an empty stock leads to buyJineng and
// ends the press, and only then is a charge taken. The active flag goes up before the callback, so
// a second press during the flourish is turned away.
void startTimed(const SkillContext& ctx, const TimedSkill& skill, void (*callback)(const SkillContext&)) {
    if (*skill.checkpoint || *skill.active || !playerLive) return;
    Data& data = *Data::shareData();
    int& stock = data.*skill.stock;
    if (stock <= 0) {
        Skills::buyJineng(ctx, skill.refill);
        return;
    }
    --stock;
    Skills::setCount(ctx.*skill.label, stock);
    *skill.active = true;
    // Below the flourish grade the effect starts within this same call. At that grade it waits for
    // a one-shot timer, and applyTimed checks again then, since she may have died in between.
    if (data.*skill.grade != Skills::kFlourishGrade) {
        callback(ctx);
        return;
    }
    if (ActionManager* flourish = ctx.effects.longAni) {
        flourish->setVisible(true);
        playFromStart(flourish, 0, 1);
    }
    startTimer(ctx, skill.callbackTimer, ctx.timers.*skill.callback, Skills::kFlourishDelay, true);
}

// The common part of the three callbacks; true when the skill's own effect is to be applied.
bool applyTimed(const SkillContext& ctx, const TimedSkill& skill) {
    Data& data = *Data::shareData();
    const engine::ProgressNode* overlay = ctx.*skill.overlay;
    // A missing overlay counts as no cooldown.
    const bool ready = playerLive && (!overlay || overlay->percentage() == 0);
    if (ready) {
        engine::Audio::instance().playEffect(skill.sound);
        // The cooldown starts only with the last charge. With two in stock the first use leaves 1
        // and no sweep; the second leaves 0 and starts it, and recharge later brings the stock
        // back to 1.
        if (data.*skill.stock == 0)
            runCooldown(ctx.*skill.overlay, usableSeconds(data.*skill.cooldown, "a cooldown"));
    } else {
        // Nothing runs, so nothing may count as running: the flag would block the skill for good.
        *skill.active = false;
    }
    return ready;
}

// Runs after each callback whether or not the effect was applied, so movement is given back in
// both cases. The pending flag is cleared before the dialogue call, which keeps the follow-up from
// firing twice.
void followUp(const SkillContext& ctx, const TimedSkill& skill) {
    playerMoveFlag = true;
    if (Data::shareData()->jiaoxueStep != 3 || !*skill.dialoguePending) return;
    *skill.dialoguePending = false;
    if (ctx.dialogueOver) ctx.dialogueOver(skill.dialogue);
    // Compares addresses, so the entry must be passed by reference; a copy of kYinshen would not
    // restart the guard.
    if (&skill == &kYinshen)
        startTimer(ctx, Skills::kTimerBaobiaoresume, ctx.timers.baobiaoresume, kGuardRestartDelay, true);
}

void refill(int& stock, int amount, engine::LabelAtlas* label) {
    stock = StockCount::add(stock, amount);
    Skills::setCount(label, stock);
}

}  // namespace

// --- Building ---------------------------------------------------------------------------------------

SkillEffects Skills::addJineng(engine::Node* layer, ActionManager* ninja, engine::Size visible) {
    // Creates the effect figures hidden. Three sit in the middle of the layer; the other four are
    // children of the ninja and move with her, so without a ninja the function returns with only
    // the first three made.
    SkillEffects fx;
    const Point centre(visible.width / 2, visible.height / 2);
    // A figure that cannot be created comes back null and place skips it, so one failure leaves
    // out only that effect.
    auto make = [](const char* file, const char* texture, int action) {
        ActionManager* figure = ActionManager::create(file, engine::TextureCache::load(texture), action);
        if (figure) figure->setVisible(false);
        return figure;
    };
    auto place = [](engine::Node* parent, ActionManager* figure, Point at, int z, int tag) {
        if (!parent || !figure) return;
        figure->setPosition(at);
        parent->addChild(figure, z, tag);
    };

    // The announcement draws from two textures, which is why it does not go through make.
    engine::RefVector<engine::Texture> flash;
    flash.pushBack(engine::TextureCache::load("jineng_1.png"));
    flash.pushBack(engine::TextureCache::load("jineng_2.png"));
    fx.jinengPre = ActionManager::create("jineng.ani", flash, 0);
    if (fx.jinengPre) {
        fx.jinengPre->setVisible(false);
        fx.jinengPre->setLoops(1);
    }
    place(layer, fx.jinengPre, centre, 1, kTagJinengPre);
    fx.leijieAni = make("leijie.ani", "leijie.png", 0);
    place(layer, fx.leijieAni, centre, 1, engine::kNoTag);
    fx.cishaAni = make("cisha.ani", "cisha.png", 0);
    if (fx.cishaAni) fx.cishaAni->setLoops(1);
    place(layer, fx.cishaAni, centre, 1, engine::kNoTag);

    if (!ninja) {
        engine::log("Skills: no ninja to carry the skill effects");
        return fx;
    }
    fx.canyingAni = make("canying.ani", "canying.png", 2);
    place(ninja, fx.canyingAni, Point(), 102, engine::kNoTag);
    fx.hudunAni = make("hudun.ani", "hudun.png", 1);
    place(ninja, fx.hudunAni, Point(), 0, engine::kNoTag);
    fx.yinshenAni = make("yingshen.ani", "yingshen.png", 0);
    place(ninja, fx.yinshenAni, Point(), 0, engine::kNoTag);
    fx.longAni = make("long.ani", "long.png", 0);
    place(ninja, fx.longAni, Point(), 1, engine::kNoTag);
    return fx;
}

void Skills::updatejineng(Data& data) {
    struct Values {
        float time, cd;
    };
    // Grades 2 to 5; grade 1 keeps the record's own values.
    static const Values kJiasu[] = {{8, 40}, {8, 20}, {15, 20}, {30, 15}};
    static const Values kYin[] = {{6, 30}, {6, 20}, {12, 20}, {24, 15}};
    static const Values kHu[] = {{6, 80}, {6, 60}, {10, 40}, {20, 20}};
    auto apply = [](int grade, const Values (&table)[4], float& time, float& cd) {
        // Keeps the row index inside the four-row table. For example, jiasuGrade 4 picks row 2 and
        // gives 15 s of afterimage with a 20 s cooldown.
        if (grade < 2 || grade > 5) return;
        time = table[grade - 2].time;
        cd = table[grade - 2].cd;
    };
    apply(data.jiasuGrade, kJiasu, data.jiasuTime, data.jiasuCd);
    apply(data.yinGrade, kYin, data.yinTime, data.yinCd);
    apply(data.huGrade, kHu, data.huTime, data.huCd);
}

// --- The three timed skills -----------------------------------------------------------------------------

void Skills::playCanying(const SkillContext& ctx) { startTimed(ctx, kCanying, &Skills::jiasuCallback); }
void Skills::playYinshen(const SkillContext& ctx) { startTimed(ctx, kYinshen, &Skills::yinshenCallback); }
void Skills::playHudun(const SkillContext& ctx) { startTimed(ctx, kHudun, &Skills::hudunCallback); }

void Skills::jiasuCallback(const SkillContext& ctx) {
    if (applyTimed(ctx, kCanying)) {
        const Data& data = *Data::shareData();
        // The two values run in opposite directions: the joystick uses a speed, where more is
        // faster, and tapping uses the time of a step, where less is faster.
        setSpeed(ctx, ctx.controlModel == kJoystickMode ? data.rockerSpeedJiasu : data.tapStepTimeJiasu);
        isCanying = true;
        moveCount = 0;
        // A repeating timer of one tenth of the duration: 8 s gives a tick every 0.8 s, and
        // canyingChixu ends the skill on the tenth.
        startTimer(ctx, kTimerCanying, ctx.timers.canyingChixu,
                   usableSeconds(data.jiasuTime, "the afterimage's duration") / 10, false);
    }
    followUp(ctx, kCanying);
}

void Skills::yinshenCallback(const SkillContext& ctx) {
    if (applyTimed(ctx, kYinshen)) {
        const Data& data = *Data::shareData();
        const float seconds = usableSeconds(data.yinTime, "the stealth's duration");
        // In the tutorial the warning layer is hidden too, and the tap marker as well when she is
        // not steered by joystick.
        if (data.isJiaoxue) {
            if (ctx.layer) hide(ctx.layer->childByTag(kTagWarningLayer));
            if (ctx.controlModel != kJoystickMode && ctx.map) hide(ctx.map->childByTag(kTagZhishi));
        }
        isYinshen = true;
        if (ctx.guards) {
            // Clears the pursuit, alert and call flags of each guard, so a chase begun before the
            // stealth does not carry on through it. Entries that are not Baobiao are passed over.
            for (ActionManager* figure : *ctx.guards) {
                if (auto* guard = dynamic_cast<Baobiao*>(figure)) {
                    guard->isZhuisha = false;
                    guard->isAlert = false;
                    guard->isCalled = false;
                }
            }
        }
        if (ctx.yinBarBg) ctx.yinBarBg->setVisible(true);
        if (ctx.yinBar) {
            ctx.yinBar->setVisible(true);
            ctx.yinBar->stopAllActions();
            // The bar empties over the same number of seconds as the one-shot timer below, so it
            // reaches 0 as the stealth ends.
            ctx.yinBar->runAction(engine::ProgressFromTo::create(seconds, 100, 0));
        }
        if (ActionManager* effect = ctx.effects.yinshenAni) {
            effect->setVisible(true);
            playFromStart(effect, 0, 1);
        }
        if (ActionManager* ninja = ninjaOf(ctx)) {
            // Half opacity marks the stealth; yinshenChixu sets it back to 255.
            ninja->setOpcity(128);
            ninja->stopAllActions();
        }
        startTimer(ctx, kTimerYinshen, ctx.timers.yinshenChixu, seconds, true);
    }
    followUp(ctx, kYinshen);
}

void Skills::hudunCallback(const SkillContext& ctx) {
    // Unlike the other two callbacks this one does not set its flag itself. It relies on
    // startTimed having raised isHudun; otherwise the first tick of huduChixu would just stop the
    // timer.
    if (applyTimed(ctx, kHudun)) {
        const Data& data = *Data::shareData();
        if (ActionManager* shield = ctx.effects.hudunAni) {
            shield->setVisible(true);
            playFromStart(shield, 1, -1);
        }
        hudunCount = 0;
        startTimer(ctx, kTimerHudun, ctx.timers.huduChixu, usableSeconds(data.huTime, "the shield's duration") / 10,
                   false);
    }
    followUp(ctx, kHudun);
}

// Nine tenths at full speed, the last three tenths slowing down, then her own speed again.
void Skills::canyingChixu(const SkillContext& ctx) {
    if (!isCanying) {  // ended elsewhere (a death)
        stopTimer(ctx, kTimerCanying);
        return;
    }
    const Data& data = *Data::shareData();
    const bool rocker = ctx.controlModel == kJoystickMode;
    const int n = ++moveCount;
    // Full speed lasts through the sixth tick. Ticks 7, 8 and 9 give 7.6, 7.4 and 7.2 by joystick,
    // or step times of 0.061, 0.064 and 0.067 by tapping. With a duration of 8 s the slowing
    // begins at 5.6 s.
    if (n >= 7 && n <= 9) {
        setSpeed(ctx, rocker ? 9 - 0.2 * n : 0.04 + 0.003 * n);
    } else if (n >= 10) {
        stopTimer(ctx, kTimerCanying);
        isCanying = false;
        setSpeed(ctx, rocker ? data.rockerSpeed : data.tapStepTime);
        hide(ctx.effects.canyingAni);
    }
}

// The shield fades in two steps over its last tenths, then finishes its pass hidden.
void Skills::huduChixu(const SkillContext& ctx) {
    if (!isHudun) {
        stopTimer(ctx, kTimerHudun);
        return;
    }
    ActionManager* shield = ctx.effects.hudunAni;
    ++hudunCount;
    // The higher limit is tested first because a count of 9 also passes the lower one. Ticks 7 and
    // 8 give opacity 128, tick 9 gives 80; with a 6 s shield that is from 4.2 s and from 5.4 s.
    if (shield && hudunCount > 8)
        shield->setOpcity(80);
    else if (shield && hudunCount > 6)
        shield->setOpcity(128);
    if (hudunCount < 10) return;
    stopTimer(ctx, kTimerHudun);
    isHudun = false;
    if (shield) {
        shield->setLoops(1);
        // Without this the next shield would start out as faint as this one ended.
        shield->setOpcity(255);
        shield->setVisible(false);
    }
}

void Skills::yinshenChixu(const SkillContext& ctx) {
    stopTimer(ctx, kTimerYinshen);  // also when the resume ends it early
    isYinshen = false;
    hide(ctx.yinBar);
    hide(ctx.yinBarBg);
    if (ActionManager* ninja = ninjaOf(ctx)) ninja->setOpcity(255);
}

// --- Thunder strike ------------------------------------------------------------------------------------------

void Skills::playBisha(const SkillContext& ctx) {
    Data& data = *Data::shareData();
    // While the stealth checkpoint of tutorial step 3 is still open the press does nothing at all,
    // not even the steps at the end of the method.
    if (data.jiaoxueStep == 3 && point3) return;
    const bool announcing = ctx.effects.jinengPre && ctx.effects.jinengPre->getIsPlay();
    const bool protectedNow = ctx.isWudi && *ctx.isWudi;
    // isLeijie blocks a second strike until leijieChixu clears it, and a missing isWudi pointer
    // counts as unprotected.
    if (playerLive && !announcing && !isLeijie && !protectedNow) {
        if (data.bishaNum < 1) {
            buyJineng(ctx, kRefillBisha);
        } else {
            if (ActionManager* ninja = ninjaOf(ctx)) ninja->stopAllActions();
            --data.bishaNum;
            setCount(ctx.bishaLabel, data.bishaNum);
            isLeijie = true;
            // The announcement swallows every touch until it has played (updateEffects removes it).
            if (ctx.map && !ctx.map->childByTag(kTagLeijieMark)) {
                if (ZheZhaoLayer* mask = ZheZhaoLayer::create()) ctx.map->addChild(mask, kZLeijieMask, kTagLeijieMark);
            }
            if (ActionManager* announcement = ctx.effects.jinengPre) {
                announcement->setVisible(true);
                playFromStart(announcement, 0, 1);
            }
            // Starts now but stays hidden. updateEffects reveals it after the announcement, and
            // only if it is still playing by then.
            playFromStart(ctx.effects.leijieAni, 0, 2);  // shown once the announcement is over
            // The guards halt before the stars are placed, because addXuanyun reads each position
            // only once and the stars do not follow.
            if (ctx.stopGuards) ctx.stopGuards();
            addXuanyun(ctx);
            leijietime = 0;
            startTimer(ctx, kTimerLeijie, ctx.timers.leijieChixu, kLeijieTick, false);
        }
    }
    // Reached also when the strike was refused or only a refill was made, so movement comes back
    // and the tutorial follow-up can fire in those cases too.
    playerMoveFlag = true;
    if (data.jiaoxueStep == 3 && diaBishactr) {
        diaBishactr = false;
        if (ctx.dialogueOver) ctx.dialogueOver(17);
    }
}

// leijieTime + 1 ticks of a second; in tutorial stages 1 to 3 the tutorial lifts the stun itself.
void Skills::leijieChixu(const SkillContext& ctx) {
    const Data& data = *Data::shareData();
    // With leijieTime 3 the first three ticks raise the count from 0 to 3 and the fourth ends the
    // strike, 4 s after its start.
    if (static_cast<float>(leijietime) < data.leijieTime) {
        ++leijietime;
        return;
    }
    leijietime = 0;
    stopTimer(ctx, kTimerLeijie);
    const bool tutorialHolds = data.isJiaoxue && data.jiaoxueStep != 4;
    // In the held tutorial steps the timer is already stopped, but isLeijie, the stars and the
    // halted guards stay as they are.
    if (tutorialHolds || !isLeijie) return;
    isLeijie = false;
    removeXuanyun(ctx);
    if (ctx.resumeGuards) ctx.resumeGuards();
}

void Skills::addXuanyun(const SkillContext& ctx) {
    if (!ctx.map || !ctx.xuanyuns) return;
    engine::Texture* texture = engine::TextureCache::load("yun.png");
    // Makes one hidden star as a child of the map and also lists it in xuanyuns, which is how
    // playXuanyun and removeXuanyun reach it.
    auto star = [&](Point at, int tag) {
        ActionManager* marker = ActionManager::create("yun.ani", texture, 0);
        if (!marker) return;
        marker->setScale(0.5f);
        marker->setActionSpeed(0.05f);
        marker->setVisible(false);
        marker->setPosition(at);
        ctx.map->addChild(marker, kZXuanyun, tag);
        ctx.xuanyuns->pushBack(marker);
    };
    if (ctx.guards) {
        for (ActionManager* guard : *ctx.guards) star(guard->position() + Point(0, 15), engine::kNoTag);
    }
    const bool protectedNow = ctx.isWudi && *ctx.isWudi;
    // Dead bosses get no star, and neither does any boss while isWudi is set.
    if (ctx.bosses && !protectedNow) {
        for (ActionManager* entry : *ctx.bosses) {
            const auto* boss = dynamic_cast<Boss*>(entry);
            if (boss && !boss->isDead) star(boss->position() + Point(0, 25), kTagBossXuanyun);
        }
    }
    startTimer(ctx, kTimerPlayXuanyun, ctx.timers.playXuanyun, kXuanyunDelay, true);
}

void Skills::playXuanyun(const SkillContext& ctx) {
    if (!ctx.xuanyuns) return;
    for (ActionManager* marker : *ctx.xuanyuns) {
        marker->setVisible(true);
        marker->playActionIndex(0, -1);
    }
}

void Skills::removeXuanyun(const SkillContext& ctx) {
    if (!ctx.xuanyuns) return;
    // The stars leave the map while the list still names them; the list is emptied only after the
    // loop, as changing it during the loop would upset the iteration.
    for (ActionManager* marker : *ctx.xuanyuns) marker->removeFromParent();
    ctx.xuanyuns->clear();
}

// Clears the whole star list, whoever filled it, before the guards are let go.
void Skills::cancleWudi(const SkillContext& ctx) {
    removeXuanyun(ctx);
    if (ctx.isWudi) *ctx.isWudi = false;
    if (ctx.resumeGuards) ctx.resumeGuards();
}

// --- Dart and refills -----------------------------------------------------------------------------------------

void Skills::prePlayFeibiao(const SkillContext& ctx) {
    // isplayfeibiao keeps a second dart from being spent while one throw is under way.
    if (point4 || !playerLive || isplayfeibiao) return;
    Data& data = *Data::shareData();
    // An empty stock only leads to a refill; the throw itself takes another press.
    if (data.feibNum < 1) {
        buyJineng(ctx, kRefillFeibiao);
        return;
    }
    isplayfeibiao = true;
    if (ctx.layer) ctx.layer->setTouchEnabled(false);  // no tap-to-move during the throw
    playerMoveFlag = false;
    if (ActionManager* ninja = ninjaOf(ctx)) ninja->stopAllActions();
    --data.feibNum;
    setCount(ctx.feibiaoLabel, data.feibNum);
    playFeibiao(ctx);
}

void Skills::playFeibiao(const SkillContext& ctx) {
    if (ctx.controlModel != kJoystickMode && ctx.map) hide(ctx.map->childByTag(kTagZhishi));
    ActionManager* ninja = ninjaOf(ctx);
    // Without a ninja the action is -1, which throwActionFor also answers with -1, so both cases
    // end in the branch that returns the controls.
    const int action = ninja ? ninja->getActionIndex() : -1;
    const int throwAction = throwActionFor(action);
    if (ninja && throwAction >= 0) {
        ninja->playActionIndex(throwAction, 1);
    } else {
        // Only a finished throw gives the controls back; without one she would stay frozen.
        engine::log("Skills: no dart throw from action %d; the controls stay hers", action);
        playerMoveFlag = true;
        if (ctx.layer) ctx.layer->setTouchEnabled(true);
    }
    if (Data::shareData()->jiaoxueStep == 3 && ctx.jiaoxuezhezhao) ctx.jiaoxuezhezhao(6);
}

int Skills::throwActionFor(int action) {
    using NinjaActions::Pose;
    // Walking down is action 7 and becomes 10, the throw in the same facing. A throw already
    // playing, revive and death give -1.
    return NinjaActions::turnTo(action, Pose::Throw, {Pose::Stand, Pose::Walk, Pose::Strike});
}

void Skills::buyJineng(const SkillContext& ctx, int type) {
    Data& data = *Data::shareData();
    // The check relies on kRefillCanying being the lowest type and kRefillRelive the highest; a
    // new type outside them would be refused here.
    if (type < kRefillCanying || type > kRefillRelive) {
        engine::log("Skills: no refill of type %d", type);
        return;
    }
    if (!data.isJiaoxue) {
        // Outside the tutorial only darts can be bought here, with inner force.
        if (type == kRefillFeibiao && data.neili >= kDartPrice) {
            data.neili -= kDartPrice;
            refill(data.feibNum, 4, ctx.feibiaoLabel);
        }
        return;
    }
    // Tutorial refills cost nothing. The default branch serves kRefillRelive, the range check
    // above having removed numbers outside the known span.
    switch (type) {
        case kRefillCanying: refill(data.jiasuNum, 4, ctx.canyingLabel); break;
        case kRefillYinshen: refill(data.yinNum, 4, ctx.yinshenLabel); break;
        case kRefillHudun: refill(data.huNum, 4, ctx.hudunLabel); break;
        case kRefillBisha: refill(data.bishaNum, 2, ctx.bishaLabel); break;
        case kRefillFeibiao: refill(data.feibNum, 4, ctx.feibiaoLabel); break;
        default: refill(data.relive, 2, ctx.reliveLabel); break;
    }
}

// --- Every main tick ------------------------------------------------------------------------------------------------

void Skills::recharge(const SkillContext& ctx) {
    for (const TimedSkill* skill : {&kCanying, &kYinshen, &kHudun}) {
        engine::ProgressNode* overlay = ctx.*skill->overlay;
        if (!overlay) continue;
        int& stock = Data::shareData()->*skill->stock;
        if (stock > 0) {
            // A refill that arrives during a cooldown ends it at once.
            overlay->stopAllActions();
            overlay->setPercentage(0);
        } else if (overlay->percentage() == 0 && !*skill->active) {
            stock = 1;
            setCount(ctx.*skill->label, stock);
        }
    }
}

void Skills::updateEffects(const SkillContext& ctx) {
    const SkillEffects& fx = ctx.effects;
    if (fx.longAni && fx.longAni->isVisible() && !fx.longAni->getIsPlay()) fx.longAni->setVisible(false);
    if (isYinshen && fx.yinshenAni && !fx.yinshenAni->getIsPlay()) fx.yinshenAni->setVisible(false);

    // The announcement is over: the thunder shows (once) with its sound and a shake of the level.
    if (!fx.jinengPre || fx.jinengPre->getIsPlay()) return;
    fx.jinengPre->setVisible(false);
    if (ActionManager* thunder = fx.leijieAni) {
        if (!thunder->getIsPlay()) thunder->setVisible(false);
        // Being still invisible is what limits the sound and shake to once; on the next tick the
        // thunder is visible and the test fails.
        if (isLeijie && thunder->getIsPlay() && !thunder->isVisible()) {
            thunder->setVisible(true);
            engine::Audio::instance().playEffect("leijie.mp3");
            // Three hops of height 30 within 0.3 s, ending at the origin, so the layer is expected
            // to rest at (0, 0).
            if (ctx.layer) ctx.layer->runAction(engine::JumpTo::create(0.3f, Point(0, 0), 30, 3));
        }
        if (!isLeijie) thunder->setVisible(false);
    }
    if (ctx.map) ctx.map->removeChildByTag(kTagLeijieMark);
}

// --- Assassination sounds --------------------------------------------------------------------------------------------

void Skills::playcisha1() { engine::Audio::instance().playEffect("m_cisha.mp3"); }
void Skills::playcisha2() { engine::Audio::instance().playEffect("m_zhansha.mp3"); }

void Skills::setCount(engine::LabelAtlas* label, int value) {
    // Callers hand over labels unchecked, so a level without one is dealt with here.
    if (!label) return;
    // The longest int, -2147483648, needs 11 characters and the closing zero, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    label->setString(text);
}
