// Playing a level: the start of play, the main tick, the clock, the intro continuations, the timers
// and leaving the scene.
#include <cmath>
#include <cstdio>

#include "opponents/BossDart.h"
#include "app/Navigator.h"
#include "state/ControlMode.h"
#include "level/NinjaActions.h"
#include "state/Data.h"
#include "level/Game.h"
#include "level/GameQueries.h"
#include "opponents/GuardSquad.h"
#include "hazards/Hazards.h"
#include "hazards/HazardDoors.h"
#include "controls/HRocker.h"
#include "controls/KeyTaps.h"
#include "screens/ShopLayer.h"
#include "ui/TextPlate.h"
#include "app/Texts.h"
#include "controls/XControlLayer.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {

using engine::Point;
using game_queries::figure;

// The leading zero sits in the format string, so 9 becomes "09" and 10 stays "10". A negative
// value would come out as "0-1"; changetime stops at zero and so does not pass one.
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, value > 9 ? "%d" : "0%d", value);
    return text;
}

// True for a throw in whichever direction she faces. everyShiji relies on it to tell a throw that
// has ended from one that was replaced by another action.
bool isThrow(int action) { return NinjaActions::is(action, NinjaActions::Pose::Throw); }

// A throw releases the dart on its third frame: flight action and where it leaves her hand.
struct DartRelease {
    int throwAction;
    int flightAction;  // also the flight direction handed to the launch
    // Added to her map position, so the dart starts at her hand and not at her origin.
    Point offset;
};
// Being constexpr, it lets the table below be built at compile time from the same action numbers
// that NinjaActions uses elsewhere.
constexpr int throwing(NinjaActions::Facing facing) { return NinjaActions::action(facing, NinjaActions::Pose::Throw); }
// One row per facing. The flight actions do not follow the row order: right is 0, left 1, down 2
// and up 3. A throw to the left made at (200, 100) starts the dart at (185, 110) with flight
// action 1.
constexpr DartRelease kDartReleases[] = {
    {throwing(NinjaActions::Facing::Right), 0, Point(15, 10)},
    {throwing(NinjaActions::Facing::Down), 2, Point(0, -15)},
    {throwing(NinjaActions::Facing::Up), 3, Point(0, 45)},
    {throwing(NinjaActions::Facing::Left), 1, Point(-15, 10)},
};

}  // namespace

// --- Nodes by tag -----------------------------------------------------------------------------------

ActionManager* Game::player() const { return mMap ? figure(mMap->childByTag(kTagPlayer)) : nullptr; }
// Null while there is no map, and the result is looked up again on each call, so callers test it
// before use.
ActionManager* Game::feibiao() const { return mMap ? figure(mMap->childByTag(kTagFeibiao)) : nullptr; }
// The cast gives null both for a missing node and for one of another type. Before addProgress has
// run, or after a failed map load, there is no clock, which is why each use tests the result.
engine::ProgressNode* Game::clockNode() const { return dynamic_cast<engine::ProgressNode*>(childByTag(kTagClock)); }
engine::ProgressNode* Game::alertBar() const { return dynamic_cast<engine::ProgressNode*>(childByTag(kTagAlertBar)); }
// Looking the layer up by tag keeps this right after replaceControlLayer has swapped the node; a
// stored pointer would go stale there.
XControlLayer* Game::controlLayer() const { return dynamic_cast<XControlLayer*>(childByTag(kTagControlLayer)); }

// --- Start of play ------------------------------------------------------------------------------------

void Game::startPlay() {
    // beginMove doubles as the "already running" mark. Without this test a second start tap would
    // put another countdown action on the pie.
    if (beginMove || !playerLive || mMapFailed) return;
    const Data& data = *Data::shareData();
    // The same three timers and intervals are set again in resumeGame after a pause, so a changed
    // interval has to be changed in both places.
    schedule(ENGINE_METHOD(Game, mUpdate), 0.02f);
    schedule(ENGINE_METHOD(Game, playerjiguan), 4.0f);
    if (data.jiguangNum != 0) startJiguang();
    // The pie empties evenly over mTotalTime seconds, which comes from levelTime, while the digits
    // count down from 2:00 by themselves. The two agree when levelTime is 120.
    if (engine::ProgressNode* clock = clockNode())
        clock->runAction(engine::ProgressFromTo::create(static_cast<float>(mTotalTime), 100, 0));
    // The tutorial gets no countdown, so it cannot run out of time through changetime.
    if (!data.isJiaoxue) schedule(ENGINE_METHOD(Game, changetime), 1.0f);
    startBaobiaoXunluo();
    schedule(ENGINE_METHOD(Game, movetoBoss), 10.0f);
    beginMove = true;
    // Unlike beginMove, this stays set through a pause. resumeGame uses it to tell a pause during
    // play from one before the start tap.
    mPlayStarted = true;
}

// --- Main tick ------------------------------------------------------------------------------------------

void Game::mUpdate(float dt) {
    (void)dt;
    // The checks below hand mMap on without testing it themselves.
    if (!mMap) return;
    const Data& data = *Data::shareData();
    allMove();
    checkAttack();
    checkBaobShiYe();
    everyShiji();
    playerisfind();
    checkProgress();
    updateZ();
    // These conditions mirror the ones in init, so a check runs just for the hazards and doors
    // that were built. Several traps may report a kill in one pass; trapDeath is written for that.
    if (data.bossNum != 1) checkCsdoor();
    if (data.dianliuNum != 0) checkdianliu();
    if (data.jiankongNum != 0) checkjiankong();
    if (data.mujianNum != 0) checkjian();
    if (data.chongluanNum != 0) checkchongluan();
    if (data.zhuziNum != 0) checkzhuzi();
    if (data.jiguangNum != 0) checkjiguang();
}

// Runs once per main tick and works as a small state machine: it reads the current animation of
// her figure and of the strike effect, and moves throw, assassination and alarm on from there.
// Steps 4 and 5 belong together but run on different ticks, with cishaAni's visibility as the link
// between them.
void Game::everyShiji() {
    ActionManager* hero = player();
    if (!hero) return;
    Data& data = *Data::shareData();
    engine::AudioBackend& audio = engine::Audio::instance();

    // 1. The dart leaves her hand on the third frame of a throw (again on every tick it stays there).
    if (ActionManager* dart = feibiao()) {
        // The table is matched on her current action, so the facing needs no separate test; an
        // action that is no throw matches no row.
        for (const DartRelease& release : kDartReleases) {
            if (hero->getActionIndex() != release.throwAction || hero->getCurrentFrame() != 3) continue;
            dart->playActionIndex(release.flightAction, -1);
            dart->setPosition(hero->position() + release.offset);
            fasheFeibiao(release.flightAction);
            audio.playEffect("feibiao.mp3");
        }
    }

    // 2-3. A finished throw gives her back the controls.
    if (isplayfeibiao && playerMoveFlag) isplayfeibiao = false;
    // The throw animation has run out. playerMoveFlag has to be raised before huifu, which returns
    // early while it is down. huifu then swaps the throw for a standing action, so this branch is
    // not taken again on the next tick.
    if (isThrow(hero->getActionIndex()) && !hero->getIsPlay()) {
        mThrowHoldsTouch = false;
        playerMoveFlag = true;
        setTouchEnabled(true);
        huifu();
    } else if (mThrowHoldsTouch && !isThrow(hero->getActionIndex()) && playerLive) {
        // The throw was cut short (the thunder strike stops her mid-throw): without this the
        // level would never hear a tap again.
        mThrowHoldsTouch = false;
        // huifu is left out here because she is no longer in a throw pose and whatever replaced
        // the throw should keep playing.
        playerMoveFlag = true;
        setTouchEnabled(true);
    }

    // 4. The assassination starts: everything holds still while the strike effect plays.
    if (isJisha && jinsflag) {
        // Dropping jinsflag makes this start a one-time event, while isJisha stays up until the
        // strike effect has ended in step 5.
        jinsflag = false;
        hero->stopAllActions();
        stopBaobiao();
        if (cishaAni && !cishaAni->isVisible()) {
            cishaAni->setScale(2.0f);
            cishaAni->setVisible(true);
            // Tested before playActionIndex restarts the effect, so the two delayed steps are
            // scheduled only from its untouched first frame.
            if (cishaAni->getActionIndex() == 0 && cishaAni->getCurrentFrame() == 0) {
                scheduleOnce(ENGINE_METHOD(Game, playcisha1), 0.5f);
                scheduleOnce(ENGINE_METHOD(Game, playcisha2), 1.6f);
            }
            // Played once and not looped: step 5 waits for getIsPlay to turn false, which a
            // looping effect would not do.
            cishaAni->playActionIndex(0, 1);
            cishaAni->setActionSpeed(0.05f);
        }
    }

    // 5. The strike effect has ended: the boss dies.
    if (cishaAni && !cishaAni->getIsPlay() && cishaAni->isVisible()) {
        // Hiding the effect is also what ends this step, since its condition asks for a visible
        // one. Left visible, it would count another kill on each tick.
        cishaAni->setVisible(false);
        // Counterpart of the stopBaobiao call in step 4.
        resumeBaobiao();
        ActionManager* boss = figure(mMap->childByTag(kTagBossInKill));
        if (boss) {
            boss->resume();
            markBossDead(boss);
        }
        isJisha = false;
        jinsflag = false;
        // Has to come before openDoorsAfterKill, which compares this count with the number of
        // bosses in the level.
        ++killBossNum;
        cszCanuse = true;
        if (boss) {
            boss->setTag(kTagBossKilled);  // frees 999 for the next assassination
            // Whatever the boss was doing is dropped first, so that no leftover movement runs on
            // under the death animation.
            boss->stopAllActions();
            boss->playActionIndex(3, 1);
            if (ActionManager* blood = figure(boss->childByTag(kTagBossBlood))) {
                blood->playActionIndex(0, 1);
                blood->setVisible(true);
            }
        }
        audio.playEffect("bossDie.mp3");
        audio.playEffect("jisha.mp3");
        if (!mXuanyuns.empty() && !mIsWudi) {
            // The marker leaves the array while the map still holds it; the other way round, the
            // pointer would be used after the map had let go of it.
            if (engine::Node* marker = mMap->childByTag(kTagBossXuanyun)) {
                mXuanyuns.eraseObject(figure(marker));
                mMap->removeChild(marker);
            }
        }

        openDoorsAfterKill(hero);
    }

    // 6-7. One-shot skill effects hide when played; after the announcement the thunder shows.
    Skills::updateEffects(skillContext());

    // 8. The alert icon follows the alert bar; when the alarm is over her health comes back.
    engine::ProgressNode* bar = alertBar();
    // Bar and icon are both needed. jingIconCalm remembers the last state, so the texture is
    // changed on a crossing and not on every tick.
    auto* icon = dynamic_cast<engine::Sprite*>(childByTag(kTagAlertIcon));
    if (bar && icon) {
        // Health is refilled at the moment the bar reaches 0, not for as long as it stays there.
        // If the bar goes 0, 40, 0, the icon turns to 04.png, then back to 03.png, and blood is
        // set to playerBlood once.
        if (bar->percentage() == 0 && !jingIconCalm) {
            jingIconCalm = true;
            icon->setTextureFile("03.png");
            hero->blood = data.playerBlood;
        } else if (bar->percentage() > 0 && jingIconCalm) {
            jingIconCalm = false;
            icon->setTextureFile("04.png");
        }
    }
}

// After a kill by assassination: the last kill opens the escape door (in the tutorial with its
// hints), an earlier one the teleport doors to the next boss.
void Game::openDoorsAfterKill(ActionManager* hero) {
    (void)hero;
    // With bossNum 2 the first kill makes killBossNum 1, which opens the teleport doors; the
    // second makes it 2 and leads on to the escape door.
    const Data& data = *Data::shareData();
    if (killBossNum != data.bossNum) {
        openCsdoors();
        return;
    }
    // The order of the two tests matters: showEscapeDoor has to run in ordinary levels as well,
    // and the tutorial flag then decides whether the hints follow.
    if (!showEscapeDoor() || !data.isJiaoxue) return;
    dialogueOver(4);
    // The second dialogue and the arrow belong to tutorial step 1; other steps stop after
    // dialogueOver.
    if (data.jiaoxueStep != 1) return;
    if (mControlModel == kJoystickMode) stopYaogan();
    openDialogue(2, 0);
    if (mControlModel != kJoystickMode) {
        if (engine::Node* marker = mMap->childByTag(kTagZhishi)) marker->setVisible(false);
    }
    // addDoor parks the door at (-200, -200), so its position is read here, after showEscapeDoor,
    // and not earlier.
    ActionManager* arrow = figure(mMap->childByTag(kTagJiaoxueArrow));
    engine::Node* door = mMap->childByTag(kTagDoor);
    if (arrow && door) {
        arrow->setPosition(door->position());
        arrow->setVisible(true);
        arrow->playActionIndex(0, -1);
    }
}

// Runs on each main tick. The bar and the clock are read afresh, so nothing here depends on who
// last changed them.
void Game::checkProgress() {
    Data& data = *Data::shareData();
    engine::ProgressNode* clock = clockNode();
    // The star for time is lost once more than a quarter of the time is gone: with an mTotalTime
    // of 120 that is after 30 seconds. The flag is set to true in init and this check can only
    // take it away.
    if (!data.isJiaoxue && clock && clock->percentage() < 75) data.starInTime = false;
    engine::ProgressNode* bar = alertBar();
    // Both conditions are needed: the bar may still be draining after isFind has dropped, and
    // isFind may be set before the bar has risen.
    if (bar && bar->percentage() == 0 && !isFind) {
        if (engine::Node* warning = childByTag(kTagWarningLayer)) warning->setVisible(false);
    }
    Skills::recharge(skillContext());
}

// --- The clock ---------------------------------------------------------------------------------------------

// Counts down from 2:00 once a second; the clock pie runs on its own over mTotalTime.
void Game::changetime(float dt) {
    (void)dt;
    // The minute is borrowed when the seconds are used up: 2:00 goes to 1:59, and 1:00 to 0:59.
    // The minute label is rewritten on that step alone.
    if (mSecond > 0) {
        --mSecond;
        if (mSecondLabel) mSecondLabel->setString(twoDigits(mSecond));
    } else if (mMinute > 0) {
        --mMinute;
        mSecond = 59;
        if (mMinuteLabel) mMinuteLabel->setString(std::to_string(mMinute));
        if (mSecondLabel) mSecondLabel->setString(twoDigits(mSecond));
    }
    // Covers 0:10 down to 0:00, with one blink per call. checkProgress hides the warning again on
    // a later tick while the alert bar is empty and isFind is false, so in a calm level it shows
    // as a brief flash.
    if (mMinute == 0 && mSecond <= 10) {
        if (engine::Node* clock = clockNode()) clock->runAction(engine::Blink::create(1.0f, 1));
        if (engine::Node* frame = childByTag(kTagClockFrame)) frame->runAction(engine::Blink::create(1.0f, 1));
        if (engine::Node* warning = childByTag(kTagWarningLayer)) warning->setVisible(true);
    }
    if (mMinute == 0 && mSecond == 0) {
        // The string has to match the method scheduled through ENGINE_METHOD. Without this, minute
        // and second would both stay 0 and timeOut would be called again each second.
        unschedule("Game::changetime");
        timeOut();
    }
}

// --- Intro hand-over and continuations -------------------------------------------------------------------

void Game::startgame() {
    // May be reached twice in an opening: with moveMapTo set, the tip is shown and the rest is put
    // off; with it clear, the level is made ready for the start tap.
    if (mTipLabel) mTipLabel->setVisible(true);
    begingame = true;
    if (moveMapTo) return;  // the pan to the boss has just ended: the next tap pans back
    if (mTipLabel) {
        mTipLabel->setText(Texts::get("level.tap_ninja"));
        // The plate was laid under the earlier text in addTipLabel, so it is fitted again after
        // the text changes.
        TextPlate::fit(mTipLabel);
    }
    moveMapTo = false;
    mapCanmove = false;
    begintouch = true;
}

// A boss already built is preferred, because it may have moved from its starting point; the map
// object serves as long as bossArray is empty. No map or no matching object gives nullopt, which
// callers must handle.
std::optional<Point> Game::firstBossPosition() const {
    if (!bossArray.empty()) return bossArray.front()->position();
    if (!mMap) return std::nullopt;
    // One-boss maps name it "boss", the others "boss1" and "boss2".
    const bool single = Data::shareData()->bossNum == 1;
    // The expected name is tried first and the other one second, so a map that uses the other
    // naming still yields a position.
    for (const char* name : {single ? "boss" : "boss1", single ? "boss1" : "boss"}) {
        const engine::TmxProperties object = mMap->objectNamed("player", name);
        // An empty property set means that the map has no object of this name.
        if (object.empty()) continue;
        return Point(static_cast<float>(engine::tmxReal(engine::tmxValue(object, "x"))),
                     static_cast<float>(engine::tmxReal(engine::tmxValue(object, "y"))));
    }
    return std::nullopt;
}

void Game::gotoShaop() {
    if (!playerLive) return;
    // The level is paused before the shop is built, so each way out of here has to end in
    // shopCallback, which resumes it.
    paseGame();
    ShopLayer* shop = ShopLayer::create();
    if (!shop) {
        engine::log("Game: the shop could not be built");
        // Without a shop nobody would call back, and the level would stay paused for good.
        shopCallback();
        return;
    }
    shop->setCallBack(this, &Game::shopCallback);
    addChild(shop, 50);
}

void Game::shopCallback() {
    // The counts in the record may have changed while the shop was open, and the labels do not
    // follow it by themselves.
    updateStockLabels();
    // Has to come before resumeGame, which clears isPreShop.
    if (Data::shareData()->isPreShop) deluIsshow(0);
    resumeGame();
}

// Back to the standing action of the way she faces.
void Game::huifu() {
    // Done ahead of the tests below, so the effect is hidden even when she is dead or not free to
    // move.
    if (canyingAni) canyingAni->setVisible(false);
    ActionManager* hero = player();
    if (!hero || !playerLive || !playerMoveFlag) return;
    using NinjaActions::Pose;
    // Walking, striking and throwing each turn into standing with the same facing: a throw to the
    // left ends in standing left. A result below 0 means there is nothing to switch to, and the
    // current action goes on.
    const int stand = NinjaActions::turnTo(hero->getActionIndex(), Pose::Stand, {Pose::Walk, Pose::Strike, Pose::Throw});
    if (stand >= 0) hero->playActionIndex(stand, -1);
}

// --- Engine notifications ------------------------------------------------------------------------------------

void Game::onEnterTransitionFinished() {
    Layer::onEnterTransitionFinished();
    // The scene change waits until this layer's own scene has fully entered; init, where the
    // failure was noticed, runs before the scene is on screen. The return keeps the level music
    // from starting.
    if (mMapFailed) {
        engine::log("Game: no playable map, back to the main menu");
        engine::Director::instance().replaceScene(Navigator::menu());
        return;
    }
    addBgMusic();
}

// Leaving the level (replaced, or covered by the main menu) keeps the record and stops the level.
void Game::onExit() {
    Layer::onExit();
    Data::shareData()->saveData();
    pa.clear();
    unscheduleAllCallbacks();
    // The path search exists in tap mode alone; with the joystick there is nothing to release.
    if (mControlModel != kJoystickMode) mAstar.reset();
}

void Game::registerTouchReceivers() { engine::touchDispatcher().addMulti(this, -1); }

void Game::onTouchesEnded(const std::vector<engine::Touch*>& touches) { (void)touches; }

void Game::keyBackClicked() {
    if (!keybackcanuse) return;
    // Pushing keeps this scene under the menu instead of replacing it, yet onExit still runs and
    // stops the timers.
    engine::Director::instance().pushScene(engine::FadeTransition::create(0.8f, Navigator::menu()));
}

void Game::keyMenuClicked() {}

bool Game::tapHerForKey() {
    // Open only in the wait for the start tap: startgame has run, but startPlay has not yet set
    // beginMove. The result tells the key handler whether the press was used as a tap on her.
    if (!mMap || !playerLive || isJisha || mIsPause || beginMove || !(begingame || begintouch)) return false;
    return KeyTaps::tapOn(player());
}

// --- Guards, bosses and the dart ---------------------------------------------------------------------------

GuardLevel Game::guardLevel() {
    // Filled in anew for each call, so it should not be kept: isWudi is a copy of the moment,
    // whereas isFind is a pointer and changes made through it reach this object.
    GuardLevel level;
    level.layer = this;
    level.map = mMap;
    level.guards = &baobiaoArray;
    level.bosses = &bossArray;
    level.delegate = this;
    level.isFind = &isFind;
    level.isWudi = mIsWudi;
    // The callbacks capture this layer and must not outlive it.
    level.restoreMusic = [this] { addBgMusic(); };
    level.openDialogue = [this](int first, int second) { openDialogue(first, second); };
    level.quxiaoXunluo = [this] { quxiaoXunluo(); };
    return level;
}

void Game::checkBaobShiYe() { GuardVision::checkBaobShiYe(guardLevel()); }
void Game::playerisfind() { GuardVision::playerisfind(guardLevel()); }
void Game::startBaobiaoXunluo() { GuardSquad::startBaobiaoXunluo(baobiaoArray, pa, mMap); }
void Game::stopBaobiao() { GuardSquad::stopBaobiao(baobiaoArray); }
void Game::resumeBaobiao() { GuardSquad::resumeBaobiao(baobiaoArray); }
void Game::baobiaoxunluo(Point point) { GuardSquad::baobiaoxunluo(baobiaoArray, point, mIsWudi); }
void Game::quxiaoXunluo() { GuardVision::quxiaoXunluo(&isFind); }
void Game::baobiaoresume() { GuardSquad::baobiaoresume(baobiaoArray, mMap); }
void Game::fasheFeibiao(int direction) { launchPlayerDart(feibiao(), direction); }
void Game::markBossDead(ActionManager* boss) { setBossDead(boss); }
void Game::moveBosses() { moveLevelBosses(bossArray); }

// --- Hazards -----------------------------------------------------------------------------------------------------

void Game::checkCsdoor() { checkLevelCsdoor(mMap, player(), chuansongDoor, [this] { chuansongPlayer(); }); }
void Game::chuansongPlayer() { completeTeleport(mMap, player(), chuansongDoor); }
void Game::checkdianliu() {
    // The hazard code reports the kill and the death itself is played here, so all deadly traps
    // share one path through trapDeath.
    if (checkLevelDianliu(dianliuArray, dianliuBiaoArray, player(), mIsWudi) == HazardEvent::kTrapKill) trapDeath();
}
// No kill is reported from here; the guards and isFind are handed over instead, as they are for
// chongluan.
void Game::checkjiankong() { checkLevelJiankong(jiankongArray, player(), baobiaoArray, isFind, mIsWudi); }
void Game::checkjian() {
    if (checkLevelJian(jianArray, jianBiaoArray, player(), mIsWudi) == HazardEvent::kTrapKill) trapDeath();
}
void Game::checkchongluan() { checkLevelChongluan(chongluanArray, player(), baobiaoArray, isFind, mIsWudi); }
void Game::checkzhuzi() {
    if (checkLevelZhuzi(zhuziArray, player(), mIsWudi) == HazardEvent::kTrapKill) trapDeath();
}
void Game::checkjiguang() {
    if (checkLevelJiguang(jiguangArray, player(), mIsWudi) == HazardEvent::kTrapKill) trapDeath();
}

// The trap clock: each hazard kind present fires every 4 s.
void Game::playerjiguan(float dt) {
    (void)dt;
    // jiguang is missing on purpose from this list: startPlay starts it once and it is then paused
    // and resumed by its own calls.
    const Data& data = *Data::shareData();
    if (data.dianliuNum > 0) playdianliu();
    if (data.jiankongNum > 0) changejiankong();
    if (data.mujianNum > 0) playjian();
    if (data.zhuziNum > 0) playzhuzi();
}
void Game::playdianliu() { playLevelDianliu(dianliuArray); }
void Game::changejiankong() { turnNextCamera(jiankongArray); }
void Game::playjian() { playLevelJian(jianArray); }
void Game::playzhuzi() { playLevelZhuzi(zhuziArray); }
void Game::startJiguang() { startLevelJiguang(jiguangArray, mMap); }
void Game::paseJiguang() { pauseLevelJiguang(jiguangArray); }
void Game::resumeJigung() { resumeLevelJiguang(jiguangArray); }
// --- Control delegate ----------------------------------------------------------------------------------------

void Game::prePlayFeibiao() {
    // The state before the call is kept so that only a press that really begins a throw sets
    // mThrowHoldsTouch. A refused press, or one during a running throw, leaves it alone;
    // everyShiji later uses the mark to give touch back.
    const bool throwing = isplayfeibiao;
    Skills::prePlayFeibiao(skillContext());
    if (!throwing && isplayfeibiao) mThrowHoldsTouch = true;
}
void Game::playFeibiao() { Skills::playFeibiao(skillContext()); }
void Game::playCanying() { Skills::playCanying(skillContext()); }
void Game::playYinshen() { Skills::playYinshen(skillContext()); }
void Game::playHudun() { Skills::playHudun(skillContext()); }
void Game::playBisha() { Skills::playBisha(skillContext()); }
void Game::openCszCallback() {
    panToSecondBoss(mMap, bossArray, [this] { addGboss(); }, [this] { removeGboss(); });
}
void Game::relifecallback() { Skills::relifecallback(skillContext()); }
void Game::buyJineng(int type) { Skills::buyJineng(skillContext(), type); }
// The timer methods below ignore the elapsed time and hand each tick to Skills with a fresh
// context, so they act on the current nodes and flags.
void Game::canyingChixu(float) { Skills::canyingChixu(skillContext()); }
void Game::huduChixu(float) { Skills::huduChixu(skillContext()); }
void Game::leijieChixu(float) { Skills::leijieChixu(skillContext()); }
void Game::yinshenChixu(float) { Skills::yinshenChixu(skillContext()); }
void Game::JiasuCallback(float) { Skills::jiasuCallback(skillContext()); }
void Game::yinshenCallback(float) { Skills::yinshenCallback(skillContext()); }
void Game::hudunCallback(float) { Skills::hudunCallback(skillContext()); }

SkillContext Game::skillContext() {
    // A view of the level for one call. Labels, effects and controlModel are taken as they are
    // now, so a context kept over a change of control mode would be out of date.
    SkillContext c;
    c.layer = this;
    c.map = mMap;
    c.controlModel = mControlModel;
    // Speed and isWudi go in by address, because the skills change them and the level has to see
    // the result.
    c.speed = &mSpeed;
    c.isWudi = &mIsWudi;
    c.feibiaoLabel = feibiaoLabel;
    c.bishaLabel = bishaLabel;
    c.canyingLabel = canyingLabel;
    c.yinshenLabel = yinshenLabel;
    c.hudunLabel = hudunLabel;
    c.reliveLabel = reliveLabel;
    c.canyingCd = canyingCd;
    c.yinshenCd = yinshenCd;
    c.hudunCd = hudunCd;
    c.yinBar = mYinBar;
    c.yinBarBg = mYinBarBg;
    // The braces fill the fields by position, so this order has to stay in step with the
    // declaration of SkillEffects.
    c.effects = {jinengPre, canyingAni, leijieAni, cishaAni, hudunAni, yinshenAni, longAni};
    c.guards = &baobiaoArray;
    c.bosses = &bossArray;
    c.xuanyuns = &mXuanyuns;
    c.stopGuards = [this] { stopBaobiao(); };
    c.resumeGuards = [this] { resumeBaobiao(); };
    c.dialogueOver = [this](int step) { dialogueOver(step); };
    c.jiaoxuezhezhao = [this](int button) { jiaoxuezhezhao(button); };
    // Skills reaches the layer's own timer methods through these wrappers, which keeps the
    // scheduled methods members of Game.
    c.timers.canyingChixu = [this](float dt) { canyingChixu(dt); };
    c.timers.huduChixu = [this](float dt) { huduChixu(dt); };
    c.timers.yinshenChixu = [this](float dt) { yinshenChixu(dt); };
    c.timers.leijieChixu = [this](float dt) { leijieChixu(dt); };
    c.timers.jiasuCallback = [this](float dt) { JiasuCallback(dt); };
    c.timers.yinshenCallback = [this](float dt) { yinshenCallback(dt); };
    c.timers.hudunCallback = [this](float dt) { hudunCallback(dt); };
    c.timers.playXuanyun = [this](float dt) { playXuanyun(dt); };
    c.timers.baobiaoresume = [this](float) { baobiaoresume(); };
    return c;
}

// --- Pause -----------------------------------------------------------------------------------------------------

// Everything of the level holds still: guards, her moves, the death or revive step under way, the
// clock and the alert bar, the music and every timer of the layer.
void Game::paseGame() {
    stopBaobiao();
    // With beginMove down, tapHerForKey still needs mIsPause to know that this is a pause and not
    // the wait for the start tap.
    beginMove = false;
    mIsPause = true;
    ActionManager* hero = player();
    // Her move is dropped, not held: after the pause she waits for a new command.
    if (hero) hero->stopAllActions();
    if (!playerLive) {
        // While she is dead, one step of the death or revive sequence is under way. The chain
        // pauses the first that matches, and resumeGame has to pick up that same step.
        if (hero && hero->getActionIndex() == NinjaActions::kDeath && hero->getIsPlay())
            hero->pause();
        else if (fsAni && fsAni->isVisible())
            fsAni->pause();
        else if (reliveAni && reliveAni->isVisible())
            reliveAni->pause();
        else if (fuhuoAni && fuhuoAni->isVisible())
            fuhuoAni->pause();
    }
    if (engine::Node* clock = clockNode()) clock->pause();
    if (engine::Node* bar = alertBar()) bar->pause();
    engine::Audio::instance().pauseMusic();
    holdIntroSteps();
    // This also removes the timers of running skills. resumeGame sets them again one by one from
    // flags such as isCanying and isHudun, so a new timer needs its own line there or it ends with
    // the first pause.
    unscheduleAllCallbacks();
    if (Data::shareData()->jiguangNum > 0) paseJiguang();
}

// A fresh control layer for the current mode; the pause layer, a child of the old one, goes with it.
void Game::replaceControlLayer() {
    // The old layer goes first, so that the tag stands for one control layer and controlLayer
    // finds the new one.
    removeChildByTag(kTagControlLayer);
    XControlLayer* controls = XControlLayer::create();
    if (!controls) {
        engine::log("Game: the control layer could not be rebuilt");
        return;
    }
    // Touch is left as the layer's init set it, unlike in addControlLayer, which starts it deaf.
    controls->setControlDelegate(this);
    addChild(controls, 10, kTagControlLayer);
    // The skills stage keeps its buttons dim across a change of control mode; each checkpoint
    // lights its own button when she reaches it.
    const Data& data = *Data::shareData();
    if (data.isJiaoxue && data.jiaoxueStep == 3) dimControlButtons();
}

void Game::resumeGame() {
    Data& data = *Data::shareData();
    // A control mode changed in the pause layer takes effect now.
    if (data.controlModel != data.lastControlModel) {
        // Both values are brought in line at once, so the switch below happens once per change and
        // not on each resume.
        mControlModel = data.controlModel;
        data.lastControlModel = mControlModel;
        if (mControlModel == kTapMode) {
            if (mRocker) {
                removeChild(mRocker);
                mRocker = nullptr;
            }
            // mSpeed has a different source in each mode, and the path search and the tap marker
            // exist in tap mode alone. All of them must change together with the control layer.
            mSpeed = data.tapStepTime;
            mAstar = xAstar::create();
            replaceControlLayer();
            if (mMap) addZhishi();
        } else {
            mAstar.reset();
            if (mMap) mMap->removeChildByTag(kTagZhishi);
            replaceControlLayer();
            addYaogan();
            mSpeed = data.rockerSpeed;
        }
        // Comes after mControlModel has changed, since the positions and the thunder count's scale
        // depend on it.
        layoutHud();
    }
    // Before the start tap (the pre-level shop, or any pause of the opening) the level goes back to
    // waiting for that tap: no main tick, no clock, no trap clock.
    const bool opening = data.isPreShop || !mPlayStarted;
    // Back in the opening beginMove stays down, which lets startPlay accept the start tap later.
    beginMove = !opening;
    mIsPause = false;
    quxiaoXunluo();
    ActionManager* hero = player();
    engine::ProgressNode* clock = clockNode();
    engine::ProgressNode* bar = alertBar();
    const auto* firstBoss = dynamic_cast<Boss*>(bossArray.at(0));
    engine::AudioBackend& audio = engine::Audio::instance();

    if (playerLive) {
        if (opening) {
            unschedule("Game::mUpdate");
            unschedule("Game::movetoBoss");
            unschedule("Game::playerjiguan");
            // The opening's music plays on; only a trip to the background (also one under the
            // pre-level shop) has paused it.
            if (audio.isMusicPaused()) audio.resumeMusic();
        } else {
            if (clock) clock->resume();
            if (bar) bar->resume();
            audio.resumeMusic();
            schedule(ENGINE_METHOD(Game, mUpdate), 0.02f);
            schedule(ENGINE_METHOD(Game, movetoBoss), 10.0f);
            schedule(ENGINE_METHOD(Game, playerjiguan), 4.0f);
        }
        // The effects a trip to the background paused come back with the level too.
        if (audio.areEffectsPaused()) audio.resumeAllEffects();
        // paseGame stopped the guards, and just one of these three cases applies. While the
        // thunder strike runs its timer goes on and the guards stay still; with mIsWudi set,
        // cancleWudi takes over; otherwise they walk on at once.
        if (isLeijie)
            schedule(ENGINE_METHOD(Game, leijieChixu), 1.0f);
        else if (mIsWudi)
            cancleWudi(0);
        else
            resumeBaobiao();
        // A tenth of the skill's duration per tick: a jiasuTime of 10 gives one tick per second.
        if (isCanying) schedule(ENGINE_METHOD(Game, canyingChixu), data.jiasuTime / 10);
        if (isHudun) schedule(ENGINE_METHOD(Game, huduChixu), data.huTime / 10);
        // Called directly and not scheduled, so the stealth step is taken right away.
        if (isYinshen) yinshenChixu(0);
        if (!data.isJiaoxue) {
            // In the opening the clock waits for the start of play.
            if (opening)
                unschedule("Game::changetime");
            else
                schedule(ENGINE_METHOD(Game, changetime), 1.0f);
        } else {
            // Tutorial only: the 0.1 s check is set again while the first boss lives, except in
            // step 4.
            if (data.jiaoxueStep != 4 && firstBoss && !firstBoss->isDead)
                schedule(ENGINE_METHOD(Game, callback4), 0.1f);
            if (data.jiaoxueStep == 3) schedule(ENGINE_METHOD(Game, updateplayer), 0.01f);
        }
        if (data.jiguangNum > 0) resumeJigung();
    } else {
        // A death or revive paused on its way goes on from where it stopped.
        engine::Node* overlay = mMap ? mMap->childByTag(kTagDeathOverlay) : nullptr;
        if (data.isJiaoxue) {
            // A fade still under way is set straight to 250, and her paused death animation goes
            // on.
            if (overlay && overlay->opacity() <= 250) {
                overlay->setOpacity(250);
                if (hero) hero->resume();
            }
            // Her action tells how far the revival got. Still in the death pose, the stage before
            // it is continued with prefuhuoAction; otherwise the revive effect itself goes on with
            // playerfuhuoAction.
            if (hero && hero->getActionIndex() == NinjaActions::kDeath) {
                if (fsAni && fsAni->isVisible())
                    fsAni->resume();
                else if (reliveAni && reliveAni->isVisible())
                    reliveAni->resume();
                schedule(ENGINE_METHOD(Game, prefuhuoAction), 0.1f);
            } else if (fuhuoAni && fuhuoAni->isVisible()) {
                fuhuoAni->resume();
                schedule(ENGINE_METHOD(Game, playerfuhuoAction), 0.1f);
            }
        } else if (playerdieindex == 1) {
            if (overlay) overlay->setOpacity(250);
            if (hero) hero->resume();
            // paseGame removed the earlier delay with the other timers, so the full 1.5 s start
            // again here.
            scheduleOnce(ENGINE_METHOD(Game, popFailLayer), 1.5f);
        } else if (playerdieindex == 3) {
            // The revive effect is tested before the two that lead up to it, so the sequence
            // continues from its latest stage.
            if (fuhuoAni && fuhuoAni->isVisible()) {
                fuhuoAni->resume();
                schedule(ENGINE_METHOD(Game, playerfuhuoAction), 0.1f);
            } else if (fsAni && fsAni->isVisible()) {
                fsAni->resume();
                schedule(ENGINE_METHOD(Game, prefuhuoAction), 0.1f);
            } else if (reliveAni && reliveAni->isVisible()) {
                reliveAni->resume();
                schedule(ENGINE_METHOD(Game, prefuhuoAction), 0.1f);
            }
        }
    }

    if (data.isPreShop) {
        // The countdown starts with startPlay, which gives the pie a new action from 100 to 0.
        if (clock) clock->stopAllActions();
        if (bar) bar->pause();
        // Cleared near the end because the choice of opening above, and shopCallback before it,
        // still read it.
        data.isPreShop = false;
    }
    // Counterpart of holdIntroSteps in paseGame, called once the timers and flags are back in
    // place.
    releaseIntroSteps();
}

// Every deadly trap ends here; a second trap in the same pass finds her dead already.
void Game::trapDeath() {
    // Gathers what the death scene needs for this one call. The node pointers are borrowed and
    // stay owned by the level; chuansongDoor goes in by address, so a change made there is seen
    // here.
    TrapDeathScene scene;
    scene.layer = this;
    scene.map = mMap;
    scene.guards = &baobiaoArray;
    scene.gates = &jiguangArray;
    scene.hudunAni = hudunAni.get();
    scene.yinshenAni = yinshenAni.get();
    scene.yinBar = mYinBar.get();
    scene.yinBarBg = mYinBarBg.get();
    scene.chuansongDoor = &chuansongDoor;
    // Both callbacks capture this layer, so they are valid for as long as it lives.
    scene.playerDieAction = [this](float dt) { playerDieAction(dt); };
    scene.popFailLayer = [this](float dt) { popFailLayer(dt); };
    playTrapDeath(scene);
}
