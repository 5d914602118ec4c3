// Combat and the level's outcome: the per-tick check (dart kills, assassination by contact, the
// alarm after a kill, the escape door, guard fire), sending guards to the boss, the two deaths
// (guard fire and time-out) with the failure screen, the revive and its short protection, and the
// second boss's ring.
#include <cmath>

#include "opponents/Baobiao.h"
#include "state/ControlMode.h"
#include "level/NinjaActions.h"
#include "opponents/BossDart.h"
#include "state/Data.h"
#include "screens/FaildLayer.h"
#include "level/Game.h"
#include "level/GameQueries.h"
#include "opponents/GuardSquad.h"
#include "hazards/HazardDoors.h"
#include "state/StockCount.h"
#include "screens/SuccessLayer.h"
#include "controls/XControlLayer.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/particle_node.h"
#include "engine/texture.h"

namespace {

using engine::Point;
using game_queries::figure;
using game_queries::tutorialRunning;
using game_queries::tutorialStage;

// The death overlay covers a map twice the screen's height.
constexpr float kOverlayWidth = 800;
constexpr float kOverlayHeight = 960;
// Revive effects start in the lower-left corner of the screen.
const Point kReviveCorner(50, 50);

// Steps of the death overlay's fade; a process-wide count like the rest of the level's values.
int dieFadeSteps = 0;

// Her assassination action for the way she faces; -1 keeps the current one.
int killActionFor(int action) {
    using NinjaActions::Pose;
    return NinjaActions::turnTo(action, Pose::Strike, {Pose::Stand, Pose::Walk});
}

// A guard going to a point: stopped, marked as called, sent.
void callGuard(Baobiao* guard, Point to) {
    if (!guard) return;
    guard->stopAllActions();
    guard->isCalled = true;
    guard->movetopoint(to);
}

// Of two guards, the first when strictly nearer to the point, else the second; either may be
// missing on a level with fewer guards than its bosses need.
Baobiao* nearerOfTwo(ActionManager* first, ActionManager* second, Point to) {
    Baobiao* a = GuardSquad::guard(first);
    Baobiao* b = GuardSquad::guard(second);
    if (!a || !b) return b ? b : a;
    return distance(a->position(), to) < distance(b->position(), to) ? a : b;
}

bool anyGuardChasingWhenCalled(const engine::RefVector<ActionManager>& guards) {
    for (ActionManager* entry : guards) {
        const Baobiao* guard = GuardSquad::guard(entry);
        if (guard && guard->isZhuisha && guard->isCalled) return true;
    }
    return false;
}

}  // namespace

// --- The combat check ---------------------------------------------------------------------------------

void Game::checkAttack() {
    ActionManager* hero = player();
    if (!hero) return;
    Data& data = *Data::shareData();
    Boss* boss = targetBoss(bossArray, data.bossNum);

    // 1. The target boss: its contact zones, then a dart hit or her reaching it.
    if (boss && !boss->isDead) {
        updateBossSeeFlags(boss, hero->position());
        if (dartHitsBoss(boss, feibiao())) {
            dartKill();
        } else {
            const engine::Rect her = hero->getBodyRect(hero->scale());
            const engine::Rect its = boss->getBodyRect(boss->scale());
            if (!isJisha && her.intersectsRect(its)) {
                const Point middle = (hero->position() + boss->position()) * 0.5f;
                // Across a wall the kill does not start; nor in the skills stage of the tutorial.
                if (isCanMove(changePointToMap(middle)) && tutorialStage() != 3) {
                    isJisha = true;
                    jinsflag = true;
                    boss->setTag(kTagBossInKill);
                    hero->stopAllActions();
                    const int kill = killActionFor(hero->getActionIndex());
                    if (kill >= 0) hero->playActionIndex(kill, 1);
                }
            }
        }
    }

    // 2. Once a boss is dead the alarm never ends.
    alarmAfterKill();

    // 4. The escape door, once shown.
    if (ActionManager* door = figure(mMap->childByTag(kTagDoor))) {
        if (door->isVisible() && door->getBodyRect(1).containsPoint(hero->position())) {
            escape();
            return;
        }
    }

    // 5. Guard fire (the vision pass deals the damage).
    for (ActionManager* guard : baobiaoArray) {
        if (!playerLive) break;
        if (!Baobiao::isAlertWalk(guard->getActionIndex())) continue;
        if (engine::Node* warning = childByTag(kTagWarningLayer)) {
            if (!warning->isVisible()) warning->setVisible(true);
        }
        if (hero->blood < 1) playerDie();
    }
}

// A dart hit: Boss::checkDead has already marked the boss dead and started its death action.
void Game::dartKill() {
    Data& data = *Data::shareData();
    engine::log("飞镖杀死了boss，保镖加速了！");
    engine::Audio::instance().playEffect("bossDie.mp3");
    if (data.bossNum == 1) {
        ActionManager* door = figure(mMap->childByTag(kTagDoor));
        const bool wasHidden = door && !door->isVisible();
        showEscapeDoor();
        if (wasHidden && tutorialRunning()) {
            dialogueOver(4);
            if (mControlModel == kTapMode) {
                if (engine::Node* marker = mMap->childByTag(kTagZhishi)) marker->setVisible(false);
            }
            if (ActionManager* arrow = figure(mMap->childByTag(kTagJiaoxueArrow))) {
                arrow->setPosition(door->position());
                arrow->setVisible(true);
                arrow->playActionIndex(0, -1);
            }
            if (data.jiaoxueStep == 1) {
                openDialogue(2, 0);
            } else if (data.jiaoxueStep == 3) {
                jiaoxuezhezhao(5);
                if (data.bishaNum == 0) {
                    data.bishaNum = 1;
                    if (bishaLabel) bishaLabel->setString("1");
                }
                openDialogue(5, 0);
                dialogueOver(12);
            }
        }
    } else {
        ++killBossNum;
        cszCanuse = true;
        if (killBossNum == data.bossNum)
            showEscapeDoor();
        else
            openCsdoors();
    }
    if (!mXuanyuns.empty() && !mIsWudi) {
        if (engine::Node* marker = mMap->childByTag(kTagBossXuanyun)) {
            mXuanyuns.eraseObject(figure(marker));
            mMap->removeChild(marker);
        }
    }
}

// The escape door shows at the candidate point farther from her (the second one on a tie).
// True when it was hidden until now.
bool Game::showEscapeDoor() {
    ActionManager* door = figure(mMap->childByTag(kTagDoor));
    ActionManager* hero = player();
    if (!door || door->isVisible()) return false;
    if (mDoorPoints.size() >= 2 && hero) {
        const Point at = hero->position();
        door->setPosition(distance(at, mDoorPoints[0]) > distance(at, mDoorPoints[1]) ? mDoorPoints[0]
                                                                                        : mDoorPoints[1]);
    } else {
        engine::log("Game: the escape door has no candidate points; it shows where it waits");
    }
    door->setVisible(true);
    door->playActionIndex(0, -1);
    return true;
}

// After a kill that leaves a boss alive: both teleport doors open, and the first time ever the
// level stops to explain them.
void Game::openCsdoors() {
    for (int tag : {kTagCsdoor1, kTagCsdoor2}) {
        ActionManager* csdoor = figure(mMap->childByTag(tag));
        if (csdoor && !csdoor->isVisible()) {
            csdoor->setVisible(true);
            csdoor->playActionIndex(0, -1);
        }
    }
    if (!engine::KeyValueStore::shared().getBool("CSJIAOXUE", true)) return;
    ActionManager* arrow = ActionManager::create("jiantou.ani", engine::TextureCache::load("jiantou.png"), 0);
    if (arrow) {
        arrow->setLoops(-1);
        arrow->setActionSpeed(0.05f);
        arrow->setScale(0.8f);
        if (engine::Node* first = mMap->childByTag(kTagCsdoor1)) arrow->setPosition(first->position() + Point(0, 10));
        mMap->addChild(arrow, 5, kTagCszArrow);
    }
    paseGame();
    setTouchEnabled(false);
    startIntroStep(IntroStep::kCszdialogue);
}

// The alert bar restarts whenever it runs out once a boss is dead; the guards speed up and, once
// per level, one of them heads for the escape door.
void Game::alarmAfterKill() {
    Data& data = *Data::shareData();
    engine::ProgressNode* bar = alertBar();
    if (!bar || bar->percentage() != 0) return;
    engine::AudioBackend& audio = engine::Audio::instance();
    ActionManager* door = figure(mMap->childByTag(kTagDoor));
    const Point doorAt = door ? door->position() : Point();
    auto runBar = [&] { bar->runAction(engine::ProgressFromTo::create(jingTimer, 100, 0)); };
    auto chaseMusic = [&] {
        if (zhuimusic) return;
        audio.playMusic("jinzBackMusic.mp3", true);
        zhuimusic = true;
    };
    const bool mayHeadForDoor = !movetodoor && !data.isJiaoxue && !isLeijie;

    if (data.bossNum == 1) {
        Boss* boss = targetBoss(bossArray, data.bossNum);
        if (!boss || !boss->isDead) return;
        runBar();
        if (baobiaoArray.size() == 1) {
            if (!zhuimusic) {
                chaseMusic();
                if (Baobiao* guard = GuardSquad::guard(baobiaoArray.front())) guard->moveTime = data.baoZhuiSpeed;
            }
            movetoBoss(0);
            return;
        }
        for (ActionManager* entry : baobiaoArray) {
            if (Baobiao* guard = GuardSquad::guard(entry)) guard->moveTime = data.baoZhuiSpeed;
        }
        chaseMusic();
        if (mayHeadForDoor) {
            movetoBoss(0);
            movetodoor = true;
            callGuard(GuardSquad::nearestGuard(baobiaoArray, doorAt), doorAt);
        }
        return;
    }

    if (killBossNum <= 0) return;
    runBar();
    chaseMusic();
    if (killBossNum == 1) {
        for (std::size_t i = 0; i < 2; ++i) {
            if (Baobiao* guard = GuardSquad::guard(baobiaoArray.at(i))) guard->moveTime = data.baoZhuiSpeed;
        }
        return;
    }
    for (ActionManager* entry : baobiaoArray) {
        if (Baobiao* guard = GuardSquad::guard(entry)) guard->moveTime = data.baoZhuiSpeed;
    }
    if (mayHeadForDoor) {
        movetodoor = true;
        movetoBoss(0);
        if (Baobiao* guard = nearerOfTwo(baobiaoArray.at(0), baobiaoArray.at(1), doorAt)) guard->movetopoint(doorAt);
    }
}

// She reached the open door: the level stops under the success screen.
void Game::escape() {
    ActionManager* hero = player();
    paseGame();
    if (hero) hero->stopAllActions();
    setTouchEnabled(false);
    if (engine::Layer* controls = controlLayer()) controls->setTouchEnabled(false);
    engine::log("~~~碰到逃生门，过关页面");
    keybackcanuse = false;
    if (SuccessLayer* success = SuccessLayer::create()) addChild(success, SuccessLayer::kZOrder);
}

// --- Sending guards to the boss -----------------------------------------------------------------------

void Game::movetoBoss(float dt) {
    (void)dt;
    const Data& data = *Data::shareData();
    if (isLeijie || tutorialStage() == 1 || isJisha) return;
    if (data.bossNum == 1) {
        Boss* boss = targetBoss(bossArray, data.bossNum);
        if (!boss) return;
        if (boss->isDead) unschedule("Game::movetoBoss");  // this call still sends one
        if (anyGuardChasingWhenCalled(baobiaoArray)) return;
        callGuard(GuardSquad::nearestGuard(baobiaoArray, boss->position()), boss->position());
        return;
    }
    if (anyGuardChasingWhenCalled(baobiaoArray)) return;
    auto* first = dynamic_cast<Boss*>(bossArray.at(0));
    auto* second = dynamic_cast<Boss*>(bossArray.at(1));
    if (!first || !second) return;
    Baobiao* guard = nullptr;
    Point to;
    if (first->isDead) {
        if (second->isDead) unschedule("Game::movetoBoss");
        to = second->position();
        guard = nearerOfTwo(baobiaoArray.at(2), baobiaoArray.at(3), to);
    } else {
        to = first->position();
        guard = nearerOfTwo(baobiaoArray.at(0), baobiaoArray.at(1), to);
    }
    if (!guard) return;
    guard->isCalled = true;
    guard->movetopoint(to);
}

// --- Deaths ---------------------------------------------------------------------------------------------

// What every death does to the running skills: shield and afterimage end, stealth ends, the
// warning and the music stop.
void Game::endSkillsAtDeath() {
    isCanying = false;
    isHudun = false;
    if (engine::Node* warning = childByTag(kTagWarningLayer)) warning->setVisible(false);
    engine::Audio::instance().pauseMusic();
    if (hudunAni && hudunAni->isVisible()) hudunAni->setVisible(false);
    if (canyingAni && canyingAni->isVisible()) canyingAni->setVisible(false);
    if (isYinshen) {
        if (mYinBar) mYinBar->stopAllActions();
        endYinshen();
        if (yinshenAni) yinshenAni->setVisible(false);
    }
}

// A death cuts a teleport short: she must not stay hidden and unable to move.
void Game::cancelTransit() { cancelTeleport(player(), chuansongDoor); }

void Game::addDeathOverlay() {
    if (!mMap->childByTag(kTagDeathOverlay)) {
        engine::LayerColor* overlay =
            engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}, kOverlayWidth, kOverlayHeight);
        mMap->addChild(overlay, 49, kTagDeathOverlay);
    }
    if (ActionManager* hero = player()) mMap->reorderChild(hero, 50);
    if (!childByTag(kTagDeathParticles)) {
        if (engine::ParticleNode* petals = engine::ParticleNode::create("yinghuaParticle.plist")) {
            petals->setPosition(size.width / 3, size.height);
            addChild(petals, 2, kTagDeathParticles);
        } else {
            engine::log("Game: the petals of the death screen could not be made");
        }
    }
}

// Death by guard fire: the tutorial revives her by itself, elsewhere the failure screen follows.
void Game::playerDie() {
    if (!playerLive) return;  // one death at a time
    ActionManager* hero = player();
    Data& data = *Data::shareData();
    playerLive = false;
    engine::Audio::instance().playEffect("fail2.mp3");
    unscheduleAllCallbacks();
    cancelTransit();
    if (hero) {
        hero->stopAllActions();
        hero->playActionIndex(NinjaActions::kDeath, 1);
        mMap->reorderChild(hero, 50);
    }
    endSkillsAtDeath();
    stopBaobiao();
    if (data.jiguangNum > 0) paseJiguang();
    if (engine::Node* clock = clockNode()) clock->pause();
    if (data.isJiaoxue && data.relive == 0) {
        data.relive = StockCount::add(data.relive, 10);
        updateStockLabels();
    }
    addDeathOverlay();
    schedule(ENGINE_METHOD(Game, playerDieAction), 0.1f);
    if (data.isJiaoxue) {
        schedule(ENGINE_METHOD(Game, prefuhuoAction), 0.1f);
    } else {
        engine::log("忍者死亡了，游戏失败。");
        playerdieindex = 1;
        scheduleOnce(ENGINE_METHOD(Game, popFailLayer), 2.0f);
    }
}

// The clock reached 0:00.
void Game::timeOut() {
    if (!playerLive) return;
    ActionManager* hero = player();
    Data& data = *Data::shareData();
    data.isTimeOut = true;
    playerLive = false;
    engine::Audio::instance().playEffect("fail2.mp3");
    unscheduleAllCallbacks();
    cancelTransit();
    endSkillsAtDeath();
    stopBaobiao();
    if (data.jiguangNum > 0) paseJiguang();
    if (engine::Node* clock = clockNode()) clock->pause();
    addDeathOverlay();
    if (hero) {
        hero->stopAllActions();
        mMap->reorderChild(hero, 50);
        hero->playActionIndex(NinjaActions::kDeath, 1);
    }
    schedule(ENGINE_METHOD(Game, playerDieAction), 0.1f);
    engine::log("时间到，游戏失败。");
    playerdieindex = 1;
    scheduleOnce(ENGINE_METHOD(Game, popFailLayer), 2.0f);
}

// The death overlay darkens the map in ten steps of 0.1 s.
void Game::playerDieAction(float dt) {
    (void)dt;
    ++dieFadeSteps;
    if (engine::Node* overlay = mMap ? mMap->childByTag(kTagDeathOverlay) : nullptr)
        overlay->setOpacity(dieFadeSteps * 25 % 256);
    if (dieFadeSteps >= 10) {
        unschedule("Game::playerDieAction");
        dieFadeSteps = 0;
    }
}

void Game::popFailLayer(float dt) {
    (void)dt;
    const Data& data = *Data::shareData();
    isCanying = false;
    isHudun = false;
    mIsPause = true;
    stopBaobiao();
    if (data.jiguangNum > 0) paseJiguang();
    if (engine::Node* petals = childByTag(kTagDeathParticles)) petals->pause();
    isfaillayer = true;
    FaildLayer* fail = FaildLayer::create();
    if (!fail) {
        engine::log("Game: the failure screen could not be built");
        return;
    }
    addChild(fail, 50, kTagFailLayer);
    playerdieindex = 2;
    fail->setCallbackFunc(this, &Game::failCallback);
}

// --- Revive -----------------------------------------------------------------------------------------------

// "Yes" on the failure screen with a revive in stock (the screen has removed itself).
void Game::failCallback(engine::Node* sender) {
    (void)sender;
    updateStockLabels();
    if (engine::Node* petals = childByTag(kTagDeathParticles)) petals->resume();
    playerdieindex = 3;
    mIsPause = false;
    isfaillayer = false;
    schedule(ENGINE_METHOD(Game, prefuhuoAction), 0.1f);
}

// Phase 1 (once her death has played): a revive is spent and the flash in the corner plays.
// Phase 2 (once it has played): the spirit flies from the corner to her.
void Game::prefuhuoAction(float dt) {
    (void)dt;
    ActionManager* hero = player();
    if (!hero || !reliveAni || !fsAni) return;
    Data& data = *Data::shareData();
    if (hero->getActionIndex() == NinjaActions::kDeath && !hero->getIsPlay() && !reliveAni->isVisible()) {
        if (data.isJiaoxue && data.relive == 0) data.relive = 10;
        data.relive -= 1;
        updateStockLabels();
        reliveAni->setVisible(true);
        reliveAni->playActionIndex(0, 1);
    }
    if (reliveAni->isVisible() && reliveAni->getActionIndex() == 0 && !reliveAni->getIsPlay()) {
        reliveAni->setVisible(false);
        engine::Audio::instance().playEffect("fuhuo.wav");
        unschedule("Game::prefuhuoAction");
        fsAni->setVisible(true);
        fsAni->playActionIndex(0, -1);
        const Point q(hero->position().x, hero->position().y + viewPoint.y);
        // Drawn heading right; turned towards her, a little less when she is high on the screen.
        float angle = q.x != 0 ? std::atan(q.y / q.x) : std::copysign(1.5708f, q.y);
        if (angle > 0.55f) angle -= 0.4f;
        fsAni->setRotation(-100 * angle);
        fsAni->setPosition(kReviveCorner);
        fsAni->runAction(engine::Sequence::create({
            engine::MoveTo::create(distance(kReviveCorner, q) / 1000, q),
            engine::CallFunc::create([this] { playerfuhuoAction(0); }, "Game::playerfuhuoAction"),
        }));
    }
}

// The spirit has arrived: she stands up inside the revive effect; when it has played she is back.
void Game::playerfuhuoAction(float dt) {
    (void)dt;
    ActionManager* hero = player();
    if (!hero || !fuhuoAni || !fsAni) return;
    if (fsAni->isVisible()) {
        fsAni->stopAllActions();
        fsAni->setPosition(kReviveCorner);
        fsAni->setVisible(false);
    }
    if (!fuhuoAni->isVisible()) {
        fuhuoAni->setVisible(true);
        hero->playActionIndex(NinjaActions::kRevive, 1);
        fuhuoAni->playActionIndex(0, 1);
        schedule(ENGINE_METHOD(Game, playerfuhuoAction), 0.1f);
        return;
    }
    if (fuhuoAni->getActionIndex() == 0 && !fuhuoAni->getIsPlay()) {
        unschedule("Game::playerfuhuoAction");
        fuhuoAni->setVisible(false);
        hero->playActionIndex(NinjaActions::action(NinjaActions::Facing::Down, NinjaActions::Pose::Stand), 1);
        mMap->removeChildByTag(kTagDeathOverlay);
        removeChildByTag(kTagDeathParticles);
        playerfuhuoCallback();
    }
}

// She lives again, protected for a second, and the level runs on from where it stopped (a
// time-out gives back the whole clock).
void Game::playerfuhuoCallback() {
    Data& data = *Data::shareData();
    ActionManager* hero = player();
    updateStockLabels();
    playerLive = true;
    isLeijie = false;
    playerdieindex = 0;
    mIsWudi = true;
    addXuanyun();
    mSpeed = mControlModel == kTapMode ? data.tapStepTime : data.rockerSpeed;
    scheduleOnce(ENGINE_METHOD(Game, cancleWudi), 1.0f);
    if (hero) {
        hero->playActionIndex(NinjaActions::action(NinjaActions::Facing::Right, NinjaActions::Pose::Stand), -1);
        hero->blood = data.playerBlood;
    }

    engine::ProgressNode* clock = clockNode();
    if (data.isTimeOut) {
        data.isTimeOut = false;
        mSecond = 0;
        mMinute = 2;
        if (mMinuteLabel) mMinuteLabel->setString("2");
        if (mSecondLabel) mSecondLabel->setString("00");
        if (clock) {
            clock->stopAllActions();
            clock->runAction(engine::ProgressFromTo::create(static_cast<float>(mTotalTime), 100, 0));
        }
    }

    begintouch = true;
    if (clock) clock->resume();
    if (engine::ProgressNode* bar = alertBar()) bar->resume();
    engine::Audio::instance().resumeMusic();
    schedule(ENGINE_METHOD(Game, mUpdate), 0.02f);
    schedule(ENGINE_METHOD(Game, playerjiguan), 4.0f);
    const auto* lastBoss = dynamic_cast<Boss*>(data.bossNum == 1 ? bossArray.at(0) : bossArray.at(1));
    if (lastBoss && !lastBoss->isDead) schedule(ENGINE_METHOD(Game, movetoBoss), 10.0f);
    if (!data.isJiaoxue) schedule(ENGINE_METHOD(Game, changetime), 1.0f);
    if (data.jiguangNum > 0) resumeJigung();
    const auto* firstBoss = dynamic_cast<Boss*>(bossArray.at(0));
    if (tutorialRunning() && firstBoss && !firstBoss->isDead) schedule(ENGINE_METHOD(Game, callback4), 0.1f);
    isFind = false;
    baobiaoXun = false;
    yinshenChixu(0);
}

// --- Stun stars and the protection after a revive -----------------------------------------------------

void Game::addXuanyun() { Skills::addXuanyun(skillContext()); }
void Game::playXuanyun(float) { Skills::playXuanyun(skillContext()); }
void Game::removeXuanyun() { Skills::removeXuanyun(skillContext()); }
void Game::cancleWudi(float) { Skills::cancleWudi(skillContext()); }

// --- The second boss's ring -------------------------------------------------------------------------------

void Game::addGboss() {
    ActionManager* boss = bossArray.at(1);
    if (!boss) return;
    ActionManager* ring = ActionManager::create("guangquan.ani", engine::TextureCache::load("guangquan.png"), 1);
    if (!ring) return;
    ring->setActionSpeed(0.05f);
    ring->setPosition(boss->position());
    mMap->addChild(ring, 1, kTagBossRing);
}

void Game::removeGboss() {
    mMap->removeChildByTag(kTagBossRing);
    resumeGame();
    setTouchEnabled(true);
}

// --- The assassination's sounds ---------------------------------------------------

void Game::playcisha1(float) { Skills::playcisha1(); }
void Game::playcisha2(float) { Skills::playcisha2(); }

