// The level teaches itself: what opens a level (daily reward, hazard introduction, shop), the
// intro chain's numbered steps (glow rings, pans, arrows, the pointer hand), the three tutorial
// stages with their dialogues and checkpoints, and the one-time explanations.
#include <algorithm>
#include <iterator>

#include "screens/AwardsLayer.h"
#include "state/ControlMode.h"
#include "level/NinjaActions.h"
#include "state/Data.h"
#include "level/Game.h"
#include "level/GameQueries.h"
#include "controls/HRocker.h"
#include "controls/XControlLayer.h"
#include "ui/XDialogueLayer.h"
#include "engine/actions.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace {

using engine::Point;
using game_queries::figure;
using game_queries::tutorialStage;

ActionManager* glowRing(int action) {
    ActionManager* ring = ActionManager::create("guangquan.ani", engine::TextureCache::load("guangquan.png"), action);
    if (ring) ring->setActionSpeed(0.05f);
    return ring;
}

ActionManager* arrowFigure(float interval) {
    ActionManager* arrow = ActionManager::create("jiantou.ani", engine::TextureCache::load("jiantou.png"), 0);
    if (!arrow) return nullptr;
    arrow->setLoops(-1);
    arrow->setActionSpeed(interval);
    return arrow;
}

// The boss arrow hangs this far over the first boss.
constexpr float kBossArrowLift = 50;

// Where the tutorial's skill arrow points, per control mode (tap mode first).
struct ButtonSpot {
    Point tap, joystick;
};

// The timed steps of the intro and the tutorial, in the order of Game::IntroStep: timer name,
// delay, what runs, and whether it repeats (the wait for the daily reward, until it closes).
struct IntroStepTimer {
    const char* name;
    float delay;
    void (*run)(Game&);
    bool repeats = false;
};
const IntroStepTimer kIntroSteps[] = {
    {"Game::deluIsshow", 0.1f, [](Game& g) { g.deluIsshow(0); }, true},
    {"Game::callback1", 1.0f, [](Game& g) { g.callback1(); }},
    {"Game::callback2", 1.0f, [](Game& g) { g.callback2(); }},
    {"Game::callback3", 1.0f, [](Game& g) { g.callback3(); }},
    {"Game::addGuangquan", 1.0f, [](Game& g) { g.addGuangquan(); }},
    {"Game::removeJiguanGuangquan", 1.0f, [](Game& g) { g.removeJiguanGuangquan(0); }},
    {"Game::jiaoxueCallback1", 0.5f, [](Game& g) { g.jiaoxueCallback1(0); }},
    {"Game::changemodel", 0.5f, [](Game& g) { g.changemodel(0); }},
    {"Game::cszdialogue", 0.5f, [](Game& g) { g.cszdialogue(0); }},
};
static_assert(std::size(kIntroSteps) == static_cast<std::size_t>(Game::IntroStep::kCszdialogue) + 1);

const IntroStepTimer& timerOf(Game::IntroStep step) { return kIntroSteps[static_cast<std::size_t>(step)]; }

// Stage 3's checkpoints, in the order they are tested.
bool inCheckpoint1(Point p) { return 150 < p.x && p.x < 220 && p.y < 180; }
bool inCheckpoint2(Point p) { return 330 < p.x && p.x < 380 && p.y > 300; }
bool inCheckpoint3(Point p) { return 310 < p.x && p.x < 420 && p.y < 200; }
bool inCheckpoint4(Point p) { return p.x > 565 && p.y > 320; }

// Where the pointer hand shows each checkpoint (see addjiaoxueJiantou).
constexpr Point kHandCheckpoint1(180, 120);
constexpr Point kHandCheckpoint2(340, 350);
constexpr Point kHandCheckpoint3(380, 130);
constexpr Point kHandCheckpoint4(590, 340);

}  // namespace

// --- What opens the level ------------------------------------------------------------------------

// The daily reward (tutorial), the intro (tutorial), or the shop.
void Game::openLevel() {
    Data& data = *Data::shareData();
    if (data.isJiaoxue) {
        if (data.isAwardsDay) {
            gotoAwards();
            data.isAwardsShow = true;
            startIntroStep(IntroStep::kAwaitReward);
        } else {
            deluIsshow(0);
        }
    } else {
        data.isPreShop = true;
        gotoShaop();
    }
}

void Game::addJiaoxueStart() {
    const Data& data = *Data::shareData();
    if (!data.isJiaoxue) return;
    addjiaoxueJiantou();
    if (data.jiaoxueStep == 1) {
        if (engine::Layer* controls = controlLayer()) controls->setTouchEnabled(true);
        openDialogue(0, 1);
        begintouch = true;
    } else if (data.jiaoxueStep == 3) {
        schedule(ENGINE_METHOD(Game, updateplayer), 0.01f);
        point1 = point2 = point3 = point4 = true;
        dimControlButtons();
        mMap->addChild(engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}), 49, kTagJiaoxueMask);
    }
}

// The pointer hand of the tutorial waits hidden on the map, first over checkpoint 1. Each of its
// points lies inside the checkpoint it shows, and so does the centre of the tile under it: a tap
// on the hand walks her to that centre (tap mode), and she may stop right on it (joystick mode).
void Game::addjiaoxueJiantou() {
    ActionManager* hand = ActionManager::create("zhishi.ani", engine::TextureCache::load("zhishi.png"), 0);
    if (!hand) return;
    hand->setLoops(-1);
    hand->setActionSpeed(0.05f);
    hand->setPosition(kHandCheckpoint1);
    hand->setVisible(false);
    mMap->addChild(hand, 1, kTagJiaoxueArrow);
}

// Tutorial stage 3 starts with every skill button but the revive pack dimmed (dimmed buttons
// ignore touches).
void Game::dimControlButtons() {
    XControlLayer* controls = controlLayer();
    if (!controls) return;
    for (engine::Sprite* button :
         {controls->canyingBtn, controls->yinshenBtn, controls->hudunBtn, controls->feibiaoBtn, controls->bishaBtn})
        if (button) button->setOpacity(100);
}

// The daily reward over the level (it takes touches at -2, ahead of the controls).
void Game::gotoAwards() { addChild(AwardsLayer::create(), 100); }

// A tutorial dialogue over the level; it swallows every touch while it is up, so the joystick
// lets go of the finger it was following.
void Game::openDialogue(int first, int second) {
    XDialogueLayer* dialogue = XDialogueLayer::CreateXDialogue(first, second);
    if (!dialogue) {
        engine::log("Game: dialogue (%d, %d) could not be opened", first, second);
        return;
    }
    dialogue->setDelegate(this);
    addChild(dialogue, 1);
    if (mControlModel == kJoystickMode && mRocker) mRocker->stoptouch();
}

// Waits for the daily reward to close, then opens a due hazard introduction or the level intro.
void Game::deluIsshow(float dt) {
    (void)dt;
    if (Data::shareData()->isAwardsShow) return;
    unschedule("Game::deluIsshow");
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    const int due = store.getInteger("JGDia", 3);
    if (due == curguan && (due == 3 || due == 4 || due == 10 || due == 15)) {
        store.setInteger("JGDia", due == 3 ? 4 : due == 4 ? 8 : due == 10 ? 13 : 0);
        addGuangquan();
    } else if (due == curguan && (due == 8 || due == 13) && mMap) {
        store.setInteger("JGDia", due == 8 ? 10 : 15);
        isjiguanMove = true;
        // The outward hazard pan always goes to the top of the map; the point is informative.
        const engine::RefVector<ActionManager>& hazards = due == 8 ? jianArray : dianliuArray;
        moveMapview(hazards.empty() ? Point() : hazards.front()->position());
        startIntroStep(IntroStep::kAddGuangquan);
    } else {
        dialogueOver(1);
    }
}

// --- Hazard introductions ------------------------------------------------------------------------

ActionManager* Game::introducedHazard() const {
    switch (curguan) {
        case 3: return jiankongArray.at(0);
        case 4: return chongluanArray.at(1);
        case 8: return jianArray.at(0);
        case 10: return zhuziArray.at(0);
        case 13: return dianliuArray.at(0);
        case 15: return jiguangArray.at(1);
        default: return nullptr;
    }
}

void Game::addGuangquan() {
    if (ActionManager* hazard = introducedHazard()) {
        if (ActionManager* ring = glowRing(1)) {
            ring->setLoops(-1);
            hazard->addChild(ring, 1, kTagHazardRing);
        }
    } else {
        engine::log("Game: level %d has no hazard for its introduction; the dialogue explains it alone", curguan);
    }
    startIntroStep(IntroStep::kRemoveJiguanGuangquan);
}

void Game::removeJiguanGuangquan(float dt) {
    (void)dt;
    switch (curguan) {
        case 3: openDialogue(0, 7); break;
        case 4: openDialogue(0, 8); break;
        case 8: openDialogue(0, 12); break;
        case 10: openDialogue(0, 10); break;
        case 13: openDialogue(0, 9); break;
        case 15: openDialogue(0, 11); break;
        default: dialogueJiguanOver(); break;  // nothing to explain: go on with the intro
    }
}

// A tap on the hazard dialogue: pan back first when the introduction panned away (the pan's end
// comes here again), then the level's intro.
void Game::dialogueJiguanOver() {
    if (isjiguanMove) {
        moveMapview(mapPoint);
        return;
    }
    if (ActionManager* hazard = introducedHazard()) hazard->removeChildByTag(kTagHazardRing);
    dialogueOver(1);
}

// --- Pending steps across a pause -----------------------------------------------------------------

void Game::startIntroStep(IntroStep step) {
    const IntroStepTimer& timer = timerOf(step);
    void (*run)(Game&) = timer.run;
    if (timer.repeats)
        schedule(timer.name, [this, run](float) { run(*this); }, timer.delay);
    else
        scheduleOnce(timer.name, [this, run](float) { run(*this); }, timer.delay);
}

void Game::holdIntroSteps() {
    for (std::size_t i = 0; i < std::size(kIntroSteps); ++i) {
        const auto step = static_cast<IntroStep>(i);
        if (isScheduled(kIntroSteps[i].name) &&
            std::find(mHeldIntroSteps.begin(), mHeldIntroSteps.end(), step) == mHeldIntroSteps.end())
            mHeldIntroSteps.push_back(step);
    }
}

// Each held step runs its whole delay again after the resume.
void Game::releaseIntroSteps() {
    for (IntroStep step : mHeldIntroSteps) startIntroStep(step);
    mHeldIntroSteps.clear();
}

// --- The intro chain's continuations -------------------------------------------------------------

void Game::callback1() {
    if (tutorialStage() != 1) dialogueOver(2);
}

void Game::callback2() {
    for (ActionManager* boss : bossArray) boss->removeChildByTag(kTagBossRing);
    const Data& data = *Data::shareData();
    if (data.isJiaoxue) {
        if (data.jiaoxueStep != 1) dialogueOver(5);
    } else if (!mapCanmove) {
        moveMapTo = false;
        startgame();
    }
}

void Game::callback3() {
    for (ActionManager* guard : baobiaoArray) guard->removeChildByTag(kTagGuardRing);
    const int stage = tutorialStage();
    if (stage == 2) {
        openDialogue(0, 3);
    } else if (stage == 3) {
        if (mMap) {
            if (engine::Node* hand = mMap->childByTag(kTagJiaoxueArrow)) hand->setVisible(true);
        }
        dialogueOver(3);
        dialogueOver(6);
    }
}

void Game::callback4(float dt) {
    (void)dt;
    dialogueOver(13);
}

// --- The numbered steps --------------------------------------------------------------------------

void Game::dialogueOver(int step) {
    ActionManager* hero = player();
    if (!hero) return;
    const float w = size.width;
    const float h = size.height;
    const bool tapMode = mControlModel == kTapMode;
    ActionManager* hand = mMap ? figure(mMap->childByTag(kTagJiaoxueArrow)) : nullptr;
    switch (step) {
        case 1: {
            // Her glow ring, and the pan to the boss when it stands on the other half of a tall map.
            if (ActionManager* ring = glowRing(0)) hero->addChild(ring, 1, kTagPlayerRing);
            const std::optional<Point> boss = firstBossPosition();
            constexpr float kHalf = 480;  // the pan goes to the bottom or the top of the map
            if (boss && (hero->position().y < kHalf) != (boss->y < kHalf)) {
                moveMapview(*boss);  // ends with callback1 and startgame
                return;
            }
            startIntroStep(IntroStep::kCallback1);
            mapCanmove = false;
            break;
        }
        case 2:
            hero->removeChildByTag(kTagPlayerRing);
            for (ActionManager* boss : bossArray) {
                if (ActionManager* ring = glowRing(1)) boss->addChild(ring, 1, kTagBossRing);
            }
            startIntroStep(IntroStep::kCallback2);
            break;
        case 3:
            if (ActionManager* boss = bossArray.at(0); boss && mMap) {
                if (mBossArrow) mBossArrow->removeFromParent();  // one arrow per level
                mBossArrow = arrowFigure(0.03f);
                if (mBossArrow) {
                    mBossArrow->setScale(0.4f);
                    mBossArrow->setPosition(boss->position() + Point(0, kBossArrowLift));
                    mMap->addChild(mBossArrow, 3, kTagBossArrow);
                }
            }
            schedule(ENGINE_METHOD(Game, callback4), 0.1f);
            break;
        case 4:
            if (!Data::shareData()->isJiaoxue) break;
            if (Data::shareData()->jiaoxueStep != 4 && mBossArrow) {
                mBossArrow->removeFromParent();
                mBossArrow = nullptr;
            }
            unschedule("Game::callback4");
            break;
        case 5:
            for (ActionManager* guard : baobiaoArray) {
                if (ActionManager* ring = glowRing(1)) guard->addChild(ring, 1, kTagGuardRing);
            }
            startIntroStep(IntroStep::kCallback3);
            break;
        case 6:
            if (engine::Layer* controls = controlLayer()) controls->setTouchEnabled(true);
            begintouch = true;
            break;
        case 7:
            slideSkillArrow(tapMode ? Point(w * 0.8f, 80) : Point(w - 60, 80), 0.2f);
            break;
        case 8:
            resumeGame();
            break;
        case 9:
            mSkillArrow = arrowFigure(0.05f);
            if (mSkillArrow) {
                mSkillArrow->setPosition(tapMode ? Point(155, 70) : Point(w - 35, h * 0.3f + 40));
                addChild(mSkillArrow, 2, kTagSkillArrow);
            }
            break;
        case 10:
            slideSkillArrow(tapMode ? Point(515, 75) : Point(w * 0.82f, 90), 0.3f);
            break;
        case 11:
            slideSkillArrow(tapMode ? Point(275, 70) : Point(w - 120, h * 0.25f + 40), 0.3f);
            break;
        case 12:
            slideSkillArrow(tapMode ? Point(395, 80) : Point(380, 80), 0.2f);
            break;
        case 13:
            // The arrow follows the boss; before this level's arrow exists (a resume during the
            // opening pan reschedules this step) there is nothing to move.
            if (ActionManager* boss = bossArray.at(0); boss && mBossArrow)
                mBossArrow->setPosition(boss->position() + Point(0, kBossArrowLift));
            break;
        case 14:
            if (hand) hand->setVisible(false);
            break;
        case 15: pointHandAt(kHandCheckpoint2, true); break;
        case 16: pointHandAt(kHandCheckpoint3, true); break;
        case 20: pointHandAt(kHandCheckpoint4, true); break;
        case 17:
            if (mSkillArrow) {
                jiaoxuezhezhao(6);
                mSkillArrow->setVisible(false);
            }
            break;
        case 19: pointHandAt(Point(300, 250), false); break;
        default:
            break;  // every other number does nothing
    }
}

void Game::pointHandAt(Point point, bool hideTapMarker) {
    if (!mMap) return;
    if (hideTapMarker && mControlModel == kTapMode) {
        if (engine::Node* marker = mMap->childByTag(kTagZhishi)) marker->setVisible(false);
    }
    ActionManager* hand = figure(mMap->childByTag(kTagJiaoxueArrow));
    if (!hand) return;
    hand->setPosition(point);
    hand->setVisible(true);
    hand->playActionIndex(0, -1);
}

void Game::slideSkillArrow(Point point, float duration) {
    if (!mSkillArrow) return;
    mSkillArrow->setVisible(true);
    mSkillArrow->runAction(engine::MoveTo::create(duration, point));
}

// One control button usable (1 afterimage, 2 shield, 3 stealth, 4 dart, 5 thunder), the others
// dimmed and the mask up; 6 dims all five skills, brightens the revive pack and drops the mask.
void Game::jiaoxuezhezhao(int button) {
    if (mMap) {
        if (auto* mask = dynamic_cast<engine::LayerColor*>(mMap->childByTag(kTagJiaoxueMask)))
            mask->setOpacity(button == 6 ? 0 : 150);
    }
    XControlLayer* controls = controlLayer();
    if (!controls) return;
    const engine::Sprite* bright = nullptr;
    switch (button) {
        case 1: bright = controls->canyingBtn; break;
        case 2: bright = controls->hudunBtn; break;
        case 3: bright = controls->yinshenBtn; break;
        case 4: bright = controls->feibiaoBtn; break;
        case 5: bright = controls->bishaBtn; break;
        case 6: bright = controls->renshuBtn; break;
        default: engine::log("Game: no control button %d to light", button); return;
    }
    for (engine::Sprite* b : {controls->canyingBtn, controls->yinshenBtn, controls->hudunBtn, controls->feibiaoBtn,
                              controls->bishaBtn, controls->renshuBtn})
        if (b) b->setOpacity(b == bright ? 255 : 100);
}

// --- The stages' follow-ups ----------------------------------------------------------------------

// A tap that a tutorial dialogue passes on.
void Game::zhishiPosition(Point point) {
    const int stage = tutorialStage();
    if (stage == 1 && mMap) {
        if (engine::Node* hand = mMap->childByTag(kTagJiaoxueArrow)) hand->setVisible(false);
    }
    if (mControlModel == kTapMode) walkToScreenPoint(point);
    if (stage == 1 && jiaoxueFollowUpDue) {
        jiaoxueFollowUpDue = false;
        startIntroStep(IntroStep::kJiaoxueCallback1);
    } else if (stage == 2 && modelchange) {
        modelchange = false;
        startIntroStep(IntroStep::kChangemodel);
    }
}

// Stage 1, after her first walk: she stops and looks up, and the next explanation opens.
void Game::jiaoxueCallback1(float dt) {
    (void)dt;
    if (ActionManager* hero = player()) {
        hero->stopAllActions();
        hero->playActionIndex(NinjaActions::action(NinjaActions::Facing::Left, NinjaActions::Pose::Stand), 1);
    }
    openDialogue(3, 0);
}

// Stage 2, after the first tap-to-move: she stops while the control modes are explained.
void Game::changemodel(float dt) {
    (void)dt;
    if (ActionManager* hero = player()) hero->stopAllActions();
    openDialogue(0, 6);
}

// Each checkpoint of the skills stage fires once, the first one she stands in per call; every one
// holds her still while its dialogue is up.
void Game::updateplayer(float dt) {
    (void)dt;
    Data& data = *Data::shareData();
    ActionManager* hero = player();
    if (!data.isJiaoxue || !hero) return;
    if (data.jiaoxueStep == 3) {
        const Point at = hero->position();
        auto clearCooldown = [](engine::ProgressNode* overlay) {
            if (!overlay) return;
            overlay->stopAllActions();
            overlay->setPercentage(0);
        };
        if (point1 && inCheckpoint1(at)) {
            point1 = false;
            playerMoveFlag = false;
            if (data.jiasuNum == 0) clearCooldown(canyingCd);
            jiaoxuezhezhao(1);
            openDialogue(0, 4);
            dialogueOver(9);
        } else if (point2 && inCheckpoint2(at)) {
            point2 = false;
            playerMoveFlag = false;
            if (data.huNum == 0) clearCooldown(hudunCd);
            jiaoxuezhezhao(2);
            openDialogue(4, 0);
            dialogueOver(10);
        } else if (point3 && inCheckpoint3(at)) {
            point3 = false;
            playerMoveFlag = false;
            if (data.yinNum == 0) clearCooldown(yinshenCd);
            jiaoxuezhezhao(3);
            if (ActionManager* guard = baobiaoArray.at(1)) guard->stopAllActions();
            openDialogue(0, 5);
            dialogueOver(11);
        } else if (point4 && inCheckpoint4(at)) {
            point4 = false;
            playerMoveFlag = false;
            jiaoxueER3 = true;
            if (data.feibNum == 0) {
                data.feibNum = 1;
                if (feibiaoLabel) feibiaoLabel->setString("1");
            }
            hero->stopAllActions();
            hero->playActionIndex(NinjaActions::action(NinjaActions::Facing::Down, NinjaActions::Pose::Stand), 1);
            hero->setPosition(585, at.y);
            if (ActionManager* boss = bossArray.at(0)) {
                boss->stopAllActions();
                boss->playActionIndex(4, -1);
                boss->setPosition(585, boss->position().y + 50);
            }
            jiaoxuezhezhao(4);
            dialogueOver(7);
            openDialogue(0, 15);
        }
    }
    if (!playerMoveFlag) hero->stopAllActions();
}

// --- The teleport door's one-time explanation ----------------------------------------------------

void Game::cszdialogue(float dt) {
    (void)dt;
    openDialogue(0, 13);
}
