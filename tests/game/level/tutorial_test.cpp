// The tutorial as a player meets it: the three stages played to their wins through the real
// application with taps where the dialogues point, the numbered steps' arrows and buttons, the
// hazard introductions by "JGDia", and the one-time explanations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "state/Data.h"
#include "level/Game.h"
#include "state/GameState.h"
#include "opponents/GuardVision.h"
#include "hazards/HazardDoors.h"
#include "screens/SuccessLayer.h"
#include "controls/XControlLayer.h"
#include "ui/XDialogueLayer.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "game/level/pre_level_shop.h"

namespace {

using engine::Point;

constexpr engine::Date kToday{2026, 3, 14};
const Point kContinueButton{580, 360};

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        engine::Audio::setInstance(nullptr);
        dir_ = std::filesystem::temp_directory_path() /
               ("sp_tutorial_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        store.open(dir_.string());
        // Checked in today already: no daily reward over the first stage.
        engine::Calendar::setFixedDate(kToday);
        store.setInteger("YEAR", kToday.year);
        store.setInteger("MONTH", kToday.month);
        store.setInteger("DAY", kToday.day);
        store.setInteger("dd", 1);
        engine::Random::seedAll(11);
    }
    void TearDown() override {
        runtime_.reset();
        engine::Calendar::clearFixedDate();
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(dir_);
    }

    void launch(const LaunchRequest& request, int controlModel) {
        engine::KeyValueStore::shared().setInteger("PCONTROLMODEL", controlModel);
        Data::shareData()->init();
        runtime_ = std::make_unique<engine::Runtime>();
        AppDelegate::setLaunchRequest(request);
        ASSERT_TRUE(runtime_->startRenderer(800, 480, createGameApplication));
        ASSERT_TRUE(runtime_->stepUntil([&] { return game() && game()->player(); }, 1200)) << "no level";
    }

    Game* game() const {
        engine::Node* node = runtime_->nodeByTags({Game::kTagGame});
        return dynamic_cast<Game*>(node);
    }
    XDialogueLayer* dialogue() const {
        if (Game* level = game())
            for (engine::Node* child : level->children())
                if (auto* d = dynamic_cast<XDialogueLayer*>(child)) return d;
        return nullptr;
    }
    SuccessLayer* success() const {
        if (Game* level = game())
            for (engine::Node* child : level->children())
                if (auto* s = dynamic_cast<SuccessLayer*>(child)) return s;
        return nullptr;
    }
    Point heroAt() const { return game()->player()->position(); }

    bool waitFor(const std::function<bool()>& condition, double seconds) {
        return runtime_->stepUntil(condition, static_cast<int>(seconds * 60));
    }
    bool waitForDialogue(double seconds = 5) {
        // One frame more: some dialogues switch a portrait on their first update.
        const bool up = waitFor([&] { return dialogue() != nullptr; }, seconds);
        runtime_->stepFrame();
        return up && dialogue() != nullptr;
    }
    void tapScreen(Point p) {
        runtime_->tap(p.x, p.y);
        runtime_->stepFrame();
    }
    // A map point as the screen shows it now.
    Point onScreen(Point mapPoint) const { return mapPoint + game()->mMap->position(); }
    void tapMap(Point mapPoint) { tapScreen(onScreen(mapPoint)); }
    // Tap-to-move ignores the HUD strips (below 75 and from 420 up) and the pause button sits in
    // the top-left corner; a tap just inside the strips still lands on the tile under them.
    void tapReachable(Point mapPoint) {
        Point p = onScreen(mapPoint);
        p.y = std::clamp(p.y, 76.0f, 405.0f);
        tapScreen(p);
    }
    static Point centre(const engine::Sprite* button) {
        const engine::Rect box = button->boundingBox();
        return Point(box.midX(), box.midY());
    }
    // Taps the dialogue's lit button and waits for the dialogue to close.
    void pressLitButton(engine::Sprite* XControlLayer::*button) {
        ASSERT_TRUE(waitForDialogue()) << "no dialogue waits for the button";
        tapScreen(centre(game()->controlLayer()->*button));
        EXPECT_EQ(dialogue(), nullptr) << "the dialogue waited on";
    }
    bool spottedDialogueUp() const {
        const XDialogueLayer* d = dialogue();
        return d && d->femaleAction() == 0 && d->maleAction() == 14;
    }
    // Walks (tap mode) to a map point; true when she got within a tile of it or a dialogue other
    // than the first-spotted one opened. The first-spotted explanation takes two taps, the second
    // one sends her on.
    bool walkTo(Point mapPoint, double seconds = 15) {
        tapReachable(mapPoint);
        for (;;) {
            if (!waitFor([&] { return heroAt().distance(mapPoint) < 20 || dialogue() != nullptr; }, seconds))
                return false;
            if (!spottedDialogueUp()) return true;
            ++spotted_;
            runtime_->stepFrame();
            tapScreen(Point(400, 240));
            tapMap(mapPoint);  // the dialogue passes this tap on
            if (dialogue()) return false;
        }
    }
    // Follows the first boss (tap mode: a tap on it every half second) until the escape door shows.
    bool hunt(double seconds) {
        Game* level = game();
        engine::Node* door = level->mMap->childByTag(Game::kTagDoor);
        for (int i = 0; i < seconds * 2; ++i) {
            if (door->isVisible()) return true;
            if (spottedDialogueUp()) {
                ++spotted_;
                tapScreen(Point(400, 240));
            }
            if (dialogue()) return false;
            tapMap(level->bossArray.at(0)->position());
            runtime_->stepFrames(29);
        }
        return door->isVisible();
    }
    int opacityOf(engine::Sprite* XControlLayer::*button) const {
        return (game()->controlLayer()->*button)->opacity();
    }
    // The next stage's level is up (the old level leaves with its success screen).
    bool nextStageRuns() {
        return waitFor([&] { return game() && game()->player() && !success(); }, 10);
    }
    // The success screen, then its continue button.
    void continueAfterWin() {
        ASSERT_TRUE(waitFor([&] { return success() && success()->huoquBtn; }, 20)) << "no success screen";
        tapScreen(kContinueButton);
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> runtime_;
    int spotted_ = 0;  // first-spotted explanations met
};

TEST_F(TutorialTest, ThreeStagesPlayedToTheirWinsEndWithTheStartingStockAndTheTutorialOff) {
    launch(LaunchRequest{0, 1}, 2);
    Data& data = *Data::shareData();
    ASSERT_TRUE(data.isJiaoxue);

    // --- Stage 1: walking, the kill, the exit.
    ASSERT_EQ(data.jiaoxueStep, 1);
    ASSERT_TRUE(waitForDialogue());
    Game* level = game();
    auto* hand = dynamic_cast<ActionManager*>(level->mMap->childByTag(Game::kTagJiaoxueArrow));
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->isVisible());
    tapScreen(Point(400, 240));  // rings on the bosses
    EXPECT_NE(level->bossArray.at(0)->childByTag(Game::kTagBossRing), nullptr);
    tapScreen(Point(400, 240));  // the boss arrow and the hand at (300, 250)
    ASSERT_NE(level->mMap->childByTag(Game::kTagBossArrow), nullptr);
    EXPECT_EQ(level->mMap->childByTag(Game::kTagBossArrow)->position(),
              level->bossArray.at(0)->position() + Point(0, 50));
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->position(), Point(300, 250));
    tapMap(Point(300, 250));  // where the hand points: the dialogue closes and she walks there
    EXPECT_EQ(dialogue(), nullptr);
    EXPECT_FALSE(hand->isVisible());
    // Half a second later she stops for the follow-up, which a tap closes.
    ASSERT_TRUE(waitForDialogue(2));
    EXPECT_EQ(dialogue()->femaleAction(), 3);
    tapScreen(Point(400, 240));
    EXPECT_EQ(dialogue(), nullptr);

    // To the boss: the kill opens the exit, the dialogue and the hand on the door.
    const Point boss = level->bossArray.at(0)->position();
    ASSERT_TRUE(walkTo(boss, 20));
    ASSERT_TRUE(waitFor([&] { return dialogue() != nullptr; }, 10)) << "no dialogue after the kill";
    EXPECT_EQ(level->mMap->childByTag(Game::kTagBossArrow), nullptr);
    engine::Node* door = level->mMap->childByTag(Game::kTagDoor);
    ASSERT_TRUE(door->isVisible());
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->position(), door->position());
    tapMap(door->position());  // the dialogue passes the tap on: she walks to the door
    EXPECT_EQ(dialogue(), nullptr);
    ASSERT_NO_FATAL_FAILURE(continueAfterWin());

    // --- Stage 2: tap-to-move. The chain runs on to the guards' rings and the stage's dialogue.
    ASSERT_TRUE(nextStageRuns());
    ASSERT_EQ(data.jiaoxueStep, 2);
    level = game();
    ASSERT_TRUE(waitForDialogue(8));
    const Point boss2 = level->bossArray.at(0)->position();
    tapMap(Point(260, 200));  // controls on, the boss arrow, and the first walk
    EXPECT_EQ(dialogue(), nullptr);
    EXPECT_NE(level->mMap->childByTag(Game::kTagBossArrow), nullptr);
    ASSERT_TRUE(waitForDialogue(2));  // the control modes explained; its tap walks her on
    tapMap(boss2);
    EXPECT_EQ(dialogue(), nullptr);
    ASSERT_TRUE(hunt(30)) << "the boss did not die";
    door = level->mMap->childByTag(Game::kTagDoor);
    EXPECT_EQ(level->mMap->childByTag(Game::kTagBossArrow), nullptr);
    ASSERT_TRUE(walkTo(door->position(), 20));
    ASSERT_NO_FATAL_FAILURE(continueAfterWin());

    // --- Stage 3: the five skills, checkpoint by checkpoint.
    ASSERT_TRUE(nextStageRuns());
    ASSERT_EQ(data.jiaoxueStep, 3);
    level = game();
    hand = dynamic_cast<ActionManager*>(level->mMap->childByTag(Game::kTagJiaoxueArrow));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(opacityOf(&XControlLayer::canyingBtn), 100);
    ASSERT_TRUE(waitFor([&] { return begintouch; }, 8)) << "the intro chain did not hand over";
    // Checkpoint 1: the afterimage, its button the only bright one under the mask.
    ASSERT_TRUE(walkTo(Point(180, 140)));
    ASSERT_TRUE(waitForDialogue());
    EXPECT_EQ(opacityOf(&XControlLayer::canyingBtn), 255);
    EXPECT_EQ(opacityOf(&XControlLayer::hudunBtn), 100);
    auto* mask = dynamic_cast<engine::LayerColor*>(level->mMap->childByTag(Game::kTagJiaoxueMask));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->opacity(), 150);
    ASSERT_NE(level->childByTag(Game::kTagSkillArrow), nullptr);
    ASSERT_NO_FATAL_FAILURE(pressLitButton(&XControlLayer::canyingBtn));
    EXPECT_EQ(opacityOf(&XControlLayer::canyingBtn), 100);
    EXPECT_EQ(opacityOf(&XControlLayer::renshuBtn), 255);
    EXPECT_EQ(mask->opacity(), 0);
    // The afterimage's follow-up points at checkpoint 2; the shield is taught there.
    ASSERT_TRUE(waitFor([&] { return hand->position() == Point(340, 350); }, 3));
    ASSERT_TRUE(walkTo(Point(340, 340)));
    ASSERT_NO_FATAL_FAILURE(pressLitButton(&XControlLayer::hudunBtn));
    ASSERT_TRUE(waitFor([&] { return hand->position() == Point(380, 130); }, 3));
    ASSERT_TRUE(walkTo(Point(380, 140)));
    ASSERT_NO_FATAL_FAILURE(pressLitButton(&XControlLayer::yinshenBtn));
    EXPECT_EQ(hand->position(), Point(590, 340));
    // Checkpoint 4: she is placed over the boss's column and throws the dart down at it.
    ASSERT_TRUE(waitFor([&] { return playerMoveFlag; }, 3));
    ASSERT_TRUE(walkTo(Point(580, 340), 20));
    ASSERT_TRUE(waitForDialogue());
    EXPECT_TRUE(jiaoxueER3);
    EXPECT_EQ(heroAt().x, 585);
    ASSERT_NO_FATAL_FAILURE(pressLitButton(&XControlLayer::feibiaoBtn));
    // The dart's kill teaches the thunder strike.
    ASSERT_TRUE(waitForDialogue(5)) << "the dart did not kill the boss";
    EXPECT_EQ(opacityOf(&XControlLayer::bishaBtn), 255);
    ASSERT_NO_FATAL_FAILURE(pressLitButton(&XControlLayer::bishaBtn));
    door = level->mMap->childByTag(Game::kTagDoor);
    ASSERT_TRUE(door->isVisible());
    // The strike's announcement plays over a mask that takes every touch; then she may walk.
    ASSERT_TRUE(waitFor([&] { return !level->mMap->childByTag(Skills::kTagLeijieMark); }, 3));
    ASSERT_TRUE(walkTo(door->position(), 25));
    ASSERT_NO_FATAL_FAILURE(continueAfterWin());

    // The tutorial is over: the level select, the starting stock, saved.
    ASSERT_TRUE(waitFor([&] { return runtime_->runningScene() && !game(); }, 5));
    EXPECT_FALSE(data.isJiaoxue);
    EXPECT_EQ(data.jiaoxueStep, 1);
    EXPECT_EQ(data.relive, 2);
    EXPECT_EQ(data.bishaNum, 2);
    EXPECT_EQ(data.feibNum, 2);
    EXPECT_EQ(data.jiasuNum, 1);
    EXPECT_EQ(data.yinNum, 1);
    EXPECT_EQ(data.huNum, 1);
    EXPECT_FALSE(engine::KeyValueStore::shared().getBool("ISJIAOXUE", true));
}

}  // namespace

namespace {

// What a level opens with, by the hazard introduction due ("JGDia") and the level played.
TEST_F(TutorialTest, HazardIntroductionsShowOnceEachInTheirOrder) {
    struct Case {
        int due, level;
        int dialogue;     // the portrait action the introduction's dialogue settles on; 0: none
        int dueAfter;
        bool pans;        // the view goes to the top of the map and back
    };
    const Case cases[] = {
        {3, 3, 6, 4, false},    // the first camera
        {4, 3, 0, 4, false},    // not due on level 3 any more
        {4, 4, 11, 8, false},   // the second insect egg
        {8, 8, 10, 10, true},   // the first arrow launcher, at the top of a tall map
        {0, 15, 0, 0, false},   // all shown: never again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("JGDia " + std::to_string(c.due) + ", level " + std::to_string(c.level));
        engine::KeyValueStore::shared().setInteger("JGDia", c.due);
        launch(LaunchRequest{c.level, 0}, 2);
        Game* level = game();
        ASSERT_TRUE(closePreLevelShop(*runtime_, *level));
        EXPECT_EQ(engine::KeyValueStore::shared().getInteger("JGDia", -1), c.dueAfter);
        ActionManager* hero = level->player();
        if (c.dialogue == 0) {
            EXPECT_NE(hero->childByTag(Game::kTagPlayerRing), nullptr) << "the intro starts at once";
            runtime_->stepSeconds(2);
            EXPECT_EQ(dialogue(), nullptr);
            continue;
        }
        EXPECT_EQ(hero->childByTag(Game::kTagPlayerRing), nullptr) << "the introduction comes first";
        const Point home = level->mMap->position();
        if (c.pans) {
            runtime_->stepSeconds(0.5);
            EXPECT_NE(level->mMap->position(), home) << "no pan to the hazard";
        }
        ASSERT_TRUE(waitForDialogue(c.pans ? 4 : 2));
        ActionManager* hazard = level->introducedHazard();
        ASSERT_NE(hazard, nullptr);
        EXPECT_NE(hazard->childByTag(Game::kTagHazardRing), nullptr);
        EXPECT_EQ(dialogue()->femaleAction(), c.dialogue);
        tapScreen(Point(400, 240));
        EXPECT_EQ(dialogue(), nullptr);
        if (c.pans) {
            EXPECT_NE(hazard->childByTag(Game::kTagHazardRing), nullptr) << "the ring stays while the view goes back";
            ASSERT_TRUE(waitFor([&] { return level->mMap->position() == home; }, 5)) << "no pan back";
            runtime_->stepFrame();
        }
        EXPECT_EQ(hazard->childByTag(Game::kTagHazardRing), nullptr);
        EXPECT_NE(hero->childByTag(Game::kTagPlayerRing), nullptr) << "the level's intro follows";
    }
}

// Outside the tutorial the intro is her ring, then the bosses' rings, then play waits for a tap;
// the guards get no rings and no tutorial arrow appears.
TEST_F(TutorialTest, OutsideTheTutorialTheIntroRingsHerThenTheBossesThenHandsOver) {
    engine::KeyValueStore::shared().setInteger("JGDia", 0);
    launch(LaunchRequest{1, 0}, 1);
    Game* level = game();
    ASSERT_TRUE(closePreLevelShop(*runtime_, *level));
    ActionManager* hero = level->player();
    ActionManager* boss = level->bossArray.at(0);
    EXPECT_NE(hero->childByTag(Game::kTagPlayerRing), nullptr);
    runtime_->stepSeconds(1.05);
    EXPECT_EQ(hero->childByTag(Game::kTagPlayerRing), nullptr);
    EXPECT_NE(boss->childByTag(Game::kTagBossRing), nullptr);
    runtime_->stepSeconds(1.0);
    EXPECT_EQ(boss->childByTag(Game::kTagBossRing), nullptr);
    EXPECT_TRUE(begintouch);
    for (ActionManager* guard : level->baobiaoArray) EXPECT_EQ(guard->childByTag(Game::kTagGuardRing), nullptr);
    EXPECT_EQ(level->mMap->childByTag(Game::kTagBossArrow), nullptr);
    EXPECT_EQ(level->mMap->childByTag(Game::kTagJiaoxueArrow), nullptr);
}

// Sent to the background during the opening of a tutorial stage: the level pauses, and the
// resume reschedules the boss arrow's follower before the arrow exists (nothing moves, nothing
// breaks) and picks the intro chain up where it stopped, so the stage can still be played; play
// waits for the start tap as it would have without the pause.
TEST_F(TutorialTest, APauseDuringTheOpeningLosesNoStepAndTheArrowFollowerWaitsForItsArrow) {
    const Point kContinue(280, 227);
    launch(LaunchRequest{0, 2}, 2);
    Game* level = game();
    runtime_->stepSeconds(0.5);  // her ring is up, the bosses' rings are due
    runtime_->background();
    runtime_->foreground();
    runtime_->stepFrame();
    ASSERT_TRUE(level->mIsPause);
    runtime_->stepSeconds(3);
    EXPECT_EQ(dialogue(), nullptr) << "the chain runs on under the pause layer";
    tapScreen(kContinue);
    ASSERT_FALSE(level->mIsPause);
    runtime_->stepSeconds(0.5);  // the arrow's follower runs with no arrow yet
    EXPECT_EQ(level->mMap->childByTag(Game::kTagBossArrow), nullptr);
    ASSERT_TRUE(waitForDialogue(4)) << "the intro chain stopped at the pause";
    tapMap(Point(260, 200));
    engine::Node* arrow = level->mMap->childByTag(Game::kTagBossArrow);
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(beginMove) << "the pause must not have started play";
    tapMap(heroAt());  // the start tap, as without the pause
    ASSERT_TRUE(beginMove);
    const Point made = arrow->position();
    runtime_->stepSeconds(1.0);
    // It is put over the walking boss ten times a second.
    ActionManager* boss = level->bossArray.at(0);
    EXPECT_NE(arrow->position(), made);
    EXPECT_LT(arrow->position().distance(boss->position() + Point(0, 50)), 10);
}

}  // namespace

namespace {

// A thunder strike pressed while a dart throw still plays cuts the throw short; the level must
// still hear taps afterwards (the throw switches them off until its picture ends).
TEST_F(TutorialTest, AThrowCutShortByTheThunderGivesTheTapsBack) {
    engine::KeyValueStore::shared().setInteger("JGDia", 0);
    launch(LaunchRequest{1, 0}, 2);
    Game* level = game();
    ASSERT_TRUE(closePreLevelShop(*runtime_, *level));
    ASSERT_TRUE(waitFor([&] { return begintouch; }, 5));
    tapMap(heroAt());  // starts play
    runtime_->stepFrames(10);
    tapScreen(centre(level->controlLayer()->feibiaoBtn));
    runtime_->stepFrames(2);
    ASSERT_FALSE(level->isTouchEnabled()) << "no tap-to-move during the throw";
    // The thunder button's release also stands her up, which ends the throw's picture early.
    tapScreen(centre(level->controlLayer()->bishaBtn));
    ASSERT_TRUE(waitFor([&] { return !level->mMap->childByTag(Skills::kTagLeijieMark); }, 3));
    runtime_->stepFrames(30);
    EXPECT_TRUE(level->isTouchEnabled());
    const Point from = heroAt();
    tapMap(from + Point(80, 0));
    runtime_->stepSeconds(1);
    EXPECT_GT(heroAt().distance(from), 20) << "the tap did not walk her";
}

}  // namespace

namespace {

// Each checkpoint of the skills stage fires where the pointer hand points: in tap mode a tap on the
// hand (she walks to that tile's centre), in joystick mode standing on the hand's point.
TEST_F(TutorialTest, EveryHandPointOfTheSkillsStageFiresItsCheckpointInBothModes) {
    struct Checkpoint {
        bool* armed;
        engine::Sprite* XControlLayer::*button;
    };
    const Checkpoint checkpoints[] = {{&point1, &XControlLayer::canyingBtn},
                                      {&point2, &XControlLayer::hudunBtn},
                                      {&point3, &XControlLayer::yinshenBtn},
                                      {&point4, &XControlLayer::feibiaoBtn}};
    for (const int mode : {2, 1}) {
        SCOPED_TRACE(mode == 2 ? "tap mode" : "joystick mode");
        launch(LaunchRequest{0, 3}, mode);
        Game* level = game();
        auto* hand = dynamic_cast<ActionManager*>(level->mMap->childByTag(Game::kTagJiaoxueArrow));
        ASSERT_NE(hand, nullptr);
        ASSERT_TRUE(waitFor([&] { return begintouch && hand->isVisible(); }, 8));
        Point last(-1, -1);
        for (std::size_t k = 0; k < std::size(checkpoints); ++k) {
            SCOPED_TRACE("checkpoint " + std::to_string(k + 1));
            ASSERT_TRUE(waitFor([&] { return hand->isVisible() && hand->position() != last && playerMoveFlag; }, 5));
            const Point at = hand->position();
            last = at;
            if (mode == 2) {
                walkTo(at);  // the first tap also starts play
                waitFor([&] { return !*checkpoints[k].armed; }, 3);
            } else {
                if (k == 0) tapMap(heroAt());  // starts play
                level->player()->setPosition(at);
                ASSERT_TRUE(waitForDialogue(1));
            }
            EXPECT_FALSE(*checkpoints[k].armed) << "nothing fired at the hand (" << at.x << ", " << at.y << ")";
            if (*checkpoints[k].armed) break;
            ASSERT_NO_FATAL_FAILURE(pressLitButton(checkpoints[k].button));
        }
        runtime_.reset();
    }
}

// What lasts for a program run (the camera turn counter, the alert icon's picture, the stage-1
// follow-up and the first-spotted explanation being due) starts afresh with every launch.
TEST_F(TutorialTest, EveryLaunchStartsLikeAFreshProgram) {
    jiankongTurn = 3;
    jingIconCalm = false;
    jiaoxueFollowUpDue = false;
    GuardVision::tutorialSightingPending = false;
    launch(LaunchRequest{1, 0}, 1);
    EXPECT_EQ(jiankongTurn, 0);
    EXPECT_TRUE(jingIconCalm);
    EXPECT_TRUE(jiaoxueFollowUpDue);
    EXPECT_TRUE(GuardVision::tutorialSightingPending);
}

}  // namespace

namespace {

// Sent to the background while the daily reward is over a tutorial stage: after the reward and the
// pause layer are closed, the wait for the reward picks up again and the stage's intro runs.
TEST_F(TutorialTest, APauseUnderTheDailyRewardStillLetsTheStageBegin) {
    const Point kCollect(400, 80);
    const Point kContinue(280, 227);
    engine::KeyValueStore::shared().setInteger("DAY", kToday.day - 1);  // last seen yesterday
    launch(LaunchRequest{0, 2}, 2);
    Game* level = game();
    ASSERT_TRUE(Data::shareData()->isAwardsShow) << "no daily reward over the stage";
    runtime_->background();
    runtime_->foreground();
    runtime_->stepFrame();
    ASSERT_TRUE(level->mIsPause);
    tapScreen(kCollect);
    runtime_->stepSeconds(1.5);  // the reward closes itself after the collect
    ASSERT_FALSE(Data::shareData()->isAwardsShow);
    tapScreen(kContinue);
    ASSERT_FALSE(level->mIsPause);
    EXPECT_TRUE(waitForDialogue(6)) << "the stage never began";
}

}  // namespace
