// Combat and the level's outcome on the small map "duel.tmx" (800 x 480, the screen's size, so the
// camera stays put; one wall), with the real figures, tables and screens: kills by contact and by
// dart, the doors they open, guard fire and the shield, the deaths and the failure screen, the
// revive, sending guards to the boss, and the escape.
//
// Most cases run the main tick by hand (Game::mUpdate every 0.02 s) without the start of play, so
// nothing patrols or wanders unless a case asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "opponents/Baobiao.h"
#include "opponents/Boss.h"
#include "opponents/BossDart.h"
#include "state/Data.h"
#include "screens/FaildLayer.h"
#include "controls/HRocker.h"
#include "screens/PauseLayer.h"
#include "level/Game.h"
#include "opponents/GuardSquad.h"
#include "screens/SuccessLayer.h"
#include "controls/XControlLayer.h"
#include "ui/XDialogueLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particle_node.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "game/level/pre_level_shop.h"

namespace {

namespace fs = std::filesystem;
using engine::Point;

constexpr Point kYes(320, 96);  // the failure screen's "yes"
const Point kEscapeA(100, 420);
const Point kEscapeB(740, 60);

ActionManager* figure(engine::Node* node) { return dynamic_cast<ActionManager*>(node); }

class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::Random::seedAll(7);
        // The real resources with the fixture map under "fixture_combat/".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        const std::string tag = std::to_string(getpid()) + "_" + name;
        root_ = fs::temp_directory_path() / ("sp_combat_root_" + tag);
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const fs::directory_entry& entry : fs::directory_iterator(SP_RESOURCE_ROOT))
            fs::create_symlink(entry.path(), root_ / entry.path().filename());
        fs::create_directory_symlink(fs::path(SP_TEST_FIXTURES) / "combat", root_ / "fixture_combat");
        engine::Files::setResourceRoot(root_.string());

        store_ = fs::temp_directory_path() / ("sp_combat_store_" + tag);
        fs::remove_all(store_);
        engine::KeyValueStore::shared().open(store_.string());
        Data& data = *Data::shareData();
        data.init();
        data.curGuan = 1;
        data.isJiaoxue = false;
        data.controlModel = 1;
        data.mapName = "fixture_combat/duel.tmx";
        data.baobiaoNum = 2;
        data.xunluoNum = 3;
        data.bossNum = 1;
        data.relive = 2;
        engine::Audio::instance().clearCalls();
        GuardVision::tutorialSightingPending = false;
    }
    void TearDown() override {
        runtime_.shutdown();
        engine::KeyValueStore::shared().close();
        fs::remove_all(store_);
        fs::remove_all(root_);
    }

    // The level scene around a new Game, one frame in, with the pre-level shop closed.
    Game* enterLevel() {
        if (runtime_.runningScene()) {
            runtime_.director().replaceScene(engine::Scene::create());
            runtime_.stepFrame();
        }
        game_ = engine::createNode<Game>();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(game_, 0, Game::kTagGame);
        scene->setTag(1000);
        if (runtime_.runningScene())
            runtime_.director().replaceScene(scene);
        else
            runtime_.director().runWithScene(scene);
        runtime_.stepFrame();
        EXPECT_NE(game_->mMap, nullptr);
        if (!Data::shareData()->isJiaoxue) {
            EXPECT_TRUE(closePreLevelShop(runtime_, *game_));
        }
        return game_;
    }

    // Figures start by playing their first action once, hidden; a kill waits until the strike
    // effect has finished that pass, as any kill in play does.
    void settle() { runtime_.stepSeconds(3.0); }

    // The main tick alone: no patrols, no wandering bosses (beginMove stays false), no clock.
    void runMainTick() { game_->schedule(ENGINE_METHOD(Game, mUpdate), 0.02f); }

    ActionManager* she() const { return game_->player(); }
    Boss* boss(std::size_t i = 0) const { return dynamic_cast<Boss*>(game_->bossArray.at(i)); }
    Baobiao* guard(std::size_t i) const { return GuardSquad::guard(game_->baobiaoArray.at(i)); }
    ActionManager* door() const { return figure(game_->mMap->childByTag(Game::kTagDoor)); }

    // Her box on the boss's: she stands just left of it, facing right.
    void touchBoss(Boss* target) {
        she()->setPosition(target->position() - Point(20, 0));
        she()->playActionIndex(0, -1);
    }

    // The dart over the boss, flying right, with a frame on show so its box is there.
    void dartOnBoss(Boss* target) {
        ActionManager* dart = game_->feibiao();
        dart->setPosition(target->position());
        dart->playActionIndex(0, -1);
        dart->setVisible(true);
        runtime_.stepFrame();
        dart->setPosition(target->position());
    }

    // A guard bound to the map, in its alert walk to the right, its cones grown, with her in its
    // right cone 60 points ahead.
    Baobiao* alertGuardBeforeHer(std::size_t i, Point at) {
        Baobiao* g = guard(i);
        g->tileMap = game_->mMap;
        g->luojiLayer = game_->mLuoji;
        g->setPosition(at);
        g->playActionIndex(Baobiao::kWalkRight, -1);  // the normal walk turns the cones
        for (int n = 0; n < 30; ++n) g->updateShiye();
        g->playActionIndex(Baobiao::kAlertRight, -1);
        she()->setPosition(at + Point(60, 0));
        return g;
    }

    std::vector<FaildLayer*> failLayers() const {
        std::vector<FaildLayer*> found;
        for (engine::Node* child : game_->children())
            if (auto* layer = dynamic_cast<FaildLayer*>(child)) found.push_back(layer);
        return found;
    }

    int effectCount(const std::string& file) const {
        int count = 0;
        for (const std::string& played : engine::Audio::instance().effectsPlayed()) count += played == file;
        return count;
    }

    // Dies now, waits for the failure screen and its buttons, and presses "yes"; then waits for
    // her to be back on her feet.
    void dieAndRevive() {
        game_->playerDie();
        ASSERT_TRUE(runtime_.stepUntil([&] { return !failLayers().empty(); }, 200));
        FaildLayer* fail = failLayers().front();
        ASSERT_TRUE(runtime_.stepUntil([&] { return fail->yesBtn.get() != nullptr; }, 600));
        runtime_.tap(kYes.x, kYes.y);
        runtime_.stepFrame();
        ASSERT_TRUE(failLayers().empty());
        ASSERT_TRUE(runtime_.stepUntil([] { return playerLive; }, 1200));
    }

    engine::Runtime runtime_;
    fs::path root_;
    fs::path store_;
    Game* game_ = nullptr;
};

// --- Kills ------------------------------------------------------------------------------------------------

// Touching the boss starts the kill (her strike by the way she faces, the boss marked 999); the
// strike effect plays with the guards frozen, then the boss dies, is counted, and the escape door
// shows at whichever candidate is farther from her.
TEST_F(CombatTest, AssassinationByContactKillsTheBossAndShowsTheFartherDoor) {
    const struct {
        Point bossAt;
        Point doorAt;
    } cases[] = {
        {Point(200, 360), kEscapeB},  // near the first candidate: the door is the other one
        {Point(620, 120), kEscapeA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bossAt.x);
        Game* game = enterLevel();
        Boss* target = boss();
        ASSERT_NE(target, nullptr);
        ASSERT_NE(door(), nullptr);
        EXPECT_FALSE(door()->isVisible());
        EXPECT_EQ(door()->position(), Point(-200, -200));
        target->setPosition(c.bossAt);
        settle();
        touchBoss(target);
        runMainTick();
        runtime_.stepFrames(2);
        EXPECT_TRUE(isJisha);
        EXPECT_EQ(target->tag(), Game::kTagBossInKill);
        EXPECT_EQ(she()->getActionIndex(), 3);
        EXPECT_TRUE(game->cishaAni->isVisible());
        EXPECT_TRUE(guard(0)->isStop);
        EXPECT_FALSE(target->isDead);

        ASSERT_TRUE(runtime_.stepUntil([] { return killBossNum == 1; }, 600));
        EXPECT_FALSE(isJisha);
        EXPECT_TRUE(target->isDead);
        EXPECT_EQ(target->tag(), Game::kTagBossKilled);
        EXPECT_EQ(target->getActionIndex(), Boss::kDie);
        EXPECT_TRUE(target->childByTag(Game::kTagBossBlood)->isVisible());
        EXPECT_FALSE(game->cishaAni->isVisible());
        EXPECT_FALSE(guard(0)->isStop);
        EXPECT_EQ(effectCount("m_cisha.mp3"), 1);
        EXPECT_EQ(effectCount("m_zhansha.mp3"), 1);
        EXPECT_EQ(effectCount("bossDie.mp3"), 1);
        EXPECT_EQ(effectCount("jisha.mp3"), 1);
        EXPECT_TRUE(door()->isVisible());
        EXPECT_EQ(door()->position(), c.doorAt);
        EXPECT_EQ(door()->getLoops(), -1);
        engine::Audio::instance().clearCalls();
    }
}

// A kill only starts where the point between them is walkable for her, and never in the skills
// stage of the tutorial.
TEST_F(CombatTest, ContactAcrossAWallOrInTheSkillsStageStartsNoKill) {
    const struct {
        const char* what;
        Point herAt, bossAt;
        int stage;  // 0: outside the tutorial
        bool kills;
    } cases[] = {
        {"open ground", Point(300, 240), Point(320, 240), 0, true},
        {"across the wall", Point(396, 240), Point(416, 240), 0, false},  // the middle at x 406
        {"skills stage", Point(300, 240), Point(320, 240), 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Data& data = *Data::shareData();
        data.isJiaoxue = c.stage != 0;
        data.jiaoxueStep = c.stage != 0 ? c.stage : 1;
        Game* game = enterLevel();
        Boss* target = boss();
        target->setPosition(c.bossAt);
        she()->setPosition(c.herAt);
        she()->playActionIndex(16, -1);  // facing left: her strike would be 19
        runtime_.stepFrame();
        const engine::Rect a = she()->getBodyRect(she()->scale()), b = target->getBodyRect(target->scale());
        ASSERT_TRUE(a.intersectsRect(b)) << a.origin.x << "," << a.origin.y << " " << a.size.width << "x" << a.size.height << " / " << b.origin.x << "," << b.origin.y << " " << b.size.width << "x" << b.size.height;
        game->checkAttack();
        EXPECT_EQ(isJisha, c.kills);
        EXPECT_EQ(target->tag() == Game::kTagBossInKill, c.kills);
        EXPECT_EQ(she()->getActionIndex(), c.kills ? 19 : 16);
        isJisha = false;
    }
}

// The dart kills the only boss at once: the door shows, the count stays 0, the alarm starts and
// the guards run; the guard nearest the door heads there, once.
TEST_F(CombatTest, DartHitKillsTheOnlyBossAndRaisesTheAlarm) {
    Game* game = enterLevel();
    Data& data = *Data::shareData();
    Boss* target = boss();
    she()->setPosition(300, 100);
    dartOnBoss(target);
    game->checkAttack();
    EXPECT_TRUE(target->isDead);
    EXPECT_EQ(target->getActionIndex(), Boss::kDie);
    EXPECT_EQ(killBossNum, 0);
    EXPECT_TRUE(engine::logContains("飞镖杀死了boss，保镖加速了！"));
    EXPECT_EQ(effectCount("bossDie.mp3"), 1);
    EXPECT_TRUE(door()->isVisible());
    EXPECT_EQ(door()->position(), kEscapeB);  // (740, 60) is farther from (300, 100)

    EXPECT_FLOAT_EQ(game->alertBar()->percentage(), 100);
    EXPECT_TRUE(zhuimusic);
    EXPECT_EQ(engine::Audio::instance().currentMusic(), "jinzBackMusic.mp3");
    EXPECT_TRUE(movetodoor);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(guard(i)->moveTime, data.baoZhuiSpeed);
    // Guard 1 at (700, 420) is the nearer to the boss at (600, 300) and goes there; guard 2 at
    // (740, 200) is the nearer to the door.
    EXPECT_TRUE(guard(0)->isCalled);
    EXPECT_TRUE(guard(1)->isCalled);

    // The bar restarts whenever it has run out; the door is sent to only once.
    guard(0)->isCalled = guard(1)->isCalled = false;
    runMainTick();
    runtime_.stepSeconds(jingTimer + 0.1);
    EXPECT_GT(game->alertBar()->percentage(), 90);
    EXPECT_FALSE(guard(0)->isCalled);
    EXPECT_FALSE(guard(1)->isCalled);
    EXPECT_TRUE(movetodoor);
}

// On a two-boss level the first kill (dart or strike) opens both teleport doors and, the first
// time ever, stops the level to explain them; the second kill shows the escape door.
TEST_F(CombatTest, TwoBossLevelsOpenTheTeleportDoorsAfterTheFirstKill) {
    for (bool byDart : {true, false}) {
        SCOPED_TRACE(byDart ? "dart" : "strike");
        Data& data = *Data::shareData();
        data.bossNum = 2;
        data.baobiaoNum = 4;
        engine::KeyValueStore::shared().setBool("CSJIAOXUE", true);
        Game* game = enterLevel();
        ASSERT_EQ(game->bossArray.size(), 2u);
        ActionManager* csdoor1 = figure(game->mMap->childByTag(Game::kTagCsdoor1));
        ActionManager* csdoor2 = figure(game->mMap->childByTag(Game::kTagCsdoor2));
        ASSERT_TRUE(csdoor1 && csdoor2);
        EXPECT_EQ(csdoor1->position(), Point(300, 60));
        EXPECT_EQ(csdoor2->position(), Point(520, 420));
        EXPECT_FALSE(csdoor1->isVisible());

        settle();
        runMainTick();
        if (byDart) {
            dartOnBoss(boss(0));
            game->checkAttack();
        } else {
            touchBoss(boss(0));
            ASSERT_TRUE(runtime_.stepUntil([] { return killBossNum == 1; }, 600));
        }
        EXPECT_EQ(killBossNum, 1);
        EXPECT_TRUE(cszCanuse);
        EXPECT_TRUE(csdoor1->isVisible());
        EXPECT_TRUE(csdoor2->isVisible());
        EXPECT_EQ(csdoor1->getLoops(), -1);
        EXPECT_FALSE(door()->isVisible());
        ActionManager* arrow = figure(game->mMap->childByTag(Game::kTagCszArrow));
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->position(), Point(300, 70));
        EXPECT_TRUE(game->mIsPause);
        EXPECT_FALSE(game->isTouchEnabled());
        EXPECT_FALSE(game->isScheduled("Game::mUpdate"));
        runtime_.stepSeconds(0.55);
        bool dialogue = false;
        for (engine::Node* child : game->children())
            if (auto* d = dynamic_cast<XDialogueLayer*>(child)) dialogue = d->femaleAction() == 0 && d->maleAction() == 13;
        EXPECT_TRUE(dialogue);

        // The second boss is the target now.
        EXPECT_EQ(targetBoss(game->bossArray, 2), boss(1));
        she()->setPosition(300, 240);
        dartOnBoss(boss(1));
        game->checkAttack();
        EXPECT_EQ(killBossNum, 2);
        EXPECT_TRUE(door()->isVisible());
    }
}

// A death while the teleport carries her leaves nothing of it behind: she is visible and free to
// move again after the revive, the door comes back for one use, and the cancelled arrival never
// happens.
TEST_F(CombatTest, ADeathInTheTeleportCancelsTheTransit) {
    Data& data = *Data::shareData();
    data.bossNum = 2;
    data.baobiaoNum = 4;
    engine::KeyValueStore::shared().setBool("CSJIAOXUE", false);  // no hint: the level runs on
    Game* game = enterLevel();
    settle();
    runMainTick();
    she()->setPosition(300, 240);
    dartOnBoss(boss(0));
    game->checkAttack();
    ASSERT_TRUE(cszCanuse);
    ASSERT_FALSE(game->mIsPause);
    ActionManager* csdoor1 = figure(game->mMap->childByTag(Game::kTagCsdoor1));
    she()->setPosition(csdoor1->position());
    runtime_.stepFrames(2);
    ASSERT_TRUE(ischuansong);
    EXPECT_EQ(game->chuansongDoor, 1);
    EXPECT_EQ(she()->opcity, 125);
    EXPECT_FALSE(cszCanuse);

    const Point diedAt = she()->position();
    game->playerDie();
    EXPECT_FALSE(ischuansong);
    EXPECT_EQ(game->chuansongDoor, 0);
    EXPECT_EQ(she()->opcity, 255);
    EXPECT_TRUE(cszCanuse);
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(she()->position(), diedAt);  // not carried to the other door
}

// --- Guard fire and death -------------------------------------------------------------------------------

// An alerted guard that sees her fires on its second slot: 20 a shot, 10 under the shield; the
// warning shows; she dies on the tick after her health falls below 1.
TEST_F(CombatTest, GuardShotsLowerHerHealthAndTheShieldHalvesThem) {
    for (bool shield : {false, true}) {
        SCOPED_TRACE(shield ? "shield" : "no shield");
        Game* game = enterLevel();
        Data& data = *Data::shareData();
        // No automatic skills: both used up and cooling down, so they do not come back either.
        data.jiasuNum = data.huNum = 0;
        game->canyingCd->setPercentage(50);
        game->hudunCd->setPercentage(50);
        engine::Node* warning = game->childByTag(Game::kTagWarningLayer);
        ASSERT_NE(warning, nullptr);
        EXPECT_FALSE(warning->isVisible());
        alertGuardBeforeHer(0, Point(200, 240));
        isHudun = shield;
        engine::clearCapturedLog();
        runMainTick();
        ASSERT_TRUE(runtime_.stepUntil([&] { return she()->blood < 100; }, 120));
        const int shot = shield ? 10 : 20;
        EXPECT_EQ(she()->blood, 100 - shot);
        EXPECT_TRUE(engine::logContains("~~~~~blood:" + std::to_string(100 - shot) + "~~"));
        EXPECT_EQ(effectCount("gun.mp3"), 1);
        runtime_.stepFrame();
        EXPECT_TRUE(warning->isVisible()) << guard(0)->getActionIndex() << " bar " << game->alertBar()->percentage();
        EXPECT_FALSE(Data::shareData()->starUnseen);

        ASSERT_TRUE(runtime_.stepUntil([&] { return !playerLive; }, 60 * 60));
        EXPECT_LE(she()->blood, 0);
        EXPECT_EQ(she()->blood % shot, 0);
        EXPECT_EQ(she()->getActionIndex(), 24);
        EXPECT_EQ(playerdieindex, 1);
        EXPECT_TRUE(engine::logContains("忍者死亡了，游戏失败。"));
        isHudun = false;
        engine::Audio::instance().clearCalls();
    }
}

// Two guards shooting in the tick she dies, then a second death and a trap in the same tick: one
// death, one failure screen, exactly 2.0 s later. The overlay darkens in ten steps; petals fall from the top.
TEST_F(CombatTest, DeathOpensTheFailureScreenOnceAfterTwoSeconds) {
    Game* game = enterLevel();
    alertGuardBeforeHer(0, Point(200, 240));
    Baobiao* second = guard(1);
    second->playActionIndex(Baobiao::kAlertLeft, -1);
    she()->blood = 0;
    game->checkAttack();
    game->playerDie();
    game->trapDeath();  // a trap in the same tick finds her dead already
    EXPECT_FALSE(playerLive);
    EXPECT_EQ(effectCount("fail2.mp3"), 1);
    EXPECT_FALSE(game->isScheduled("Game::mUpdate"));
    EXPECT_TRUE(game->isScheduled("Game::popFailLayer"));
    EXPECT_TRUE(guard(0)->isStop);
    EXPECT_EQ(she()->zOrder(), 50);
    EXPECT_TRUE(engine::Audio::instance().isMusicPaused());

    engine::Node* overlay = game->mMap->childByTag(Game::kTagDeathOverlay);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->zOrder(), 49);
    EXPECT_EQ(overlay->contentSize(), engine::Size(800, 960));
    EXPECT_EQ(overlay->opacity(), 0);
    auto* petals = dynamic_cast<engine::ParticleNode*>(game->childByTag(Game::kTagDeathParticles));
    ASSERT_NE(petals, nullptr);
    EXPECT_EQ(petals->position(), Point(800.0f / 3, 480));
    EXPECT_EQ(petals->zOrder(), 2);

    const double start = runtime_.time();
    ASSERT_TRUE(runtime_.stepUntil([&] { return overlay->opacity() == 250; }, 120));
    EXPECT_NEAR(runtime_.time() - start, 1.0, 0.02);
    EXPECT_FALSE(game->isScheduled("Game::playerDieAction"));
    EXPECT_TRUE(failLayers().empty());

    ASSERT_TRUE(runtime_.stepUntil([&] { return !failLayers().empty(); }, 120));
    EXPECT_NEAR(runtime_.time() - start, 2.0, 0.02);
    runtime_.stepSeconds(3);
    const std::vector<FaildLayer*> layers = failLayers();
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->tag(), Game::kTagFailLayer);
    EXPECT_EQ(layers[0]->zOrder(), 50);
    EXPECT_EQ(playerdieindex, 2);
    EXPECT_TRUE(isfaillayer);
    EXPECT_TRUE(game->mIsPause);
    EXPECT_EQ(effectCount("fail2.mp3"), 1);
    ASSERT_NE(layers[0]->text, nullptr);
    EXPECT_EQ(layers[0]->text->text(), FaildLayer::failText(false));
}

// The clock at 0:00: the same death with the time-out text; the revive gives back the whole clock.
TEST_F(CombatTest, TimeOutOpensTheFailureScreenWithItsTextAndTheReviveResetsTheClock) {
    Game* game = enterLevel();
    game->startPlay();
    game->mMinute = 0;
    game->mSecond = 1;
    runtime_.stepSeconds(1.0);
    EXPECT_FALSE(playerLive);
    EXPECT_TRUE(Data::shareData()->isTimeOut);
    EXPECT_TRUE(engine::logContains("时间到，游戏失败。"));
    EXPECT_EQ(she()->getActionIndex(), 24);
    ASSERT_TRUE(runtime_.stepUntil([&] { return !failLayers().empty(); }, 200));
    FaildLayer* fail = failLayers().front();
    ASSERT_TRUE(runtime_.stepUntil([&] { return fail->text != nullptr; }, 600));
    EXPECT_EQ(fail->text->text(), FaildLayer::failText(true));

    runtime_.tap(kYes.x, kYes.y);
    runtime_.stepFrame();
    ASSERT_TRUE(runtime_.stepUntil([] { return playerLive; }, 1200));
    EXPECT_FALSE(Data::shareData()->isTimeOut);
    EXPECT_EQ(game->mMinuteLabel->text(), "2");
    EXPECT_EQ(game->mSecondLabel->text(), "00");
    EXPECT_NEAR(game->clockNode()->percentage(), 100, 0.5);
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(game->mSecondLabel->text(), "59");
}

// --- Revive --------------------------------------------------------------------------------------------------

// "Yes" spends a revive: the flash, the flying spirit, her revive; she is back with full health,
// protected for one second with the guards stunned, and the level runs on from where it stopped.
TEST_F(CombatTest, ReviveRestoresHerAndProtectsHerForOneSecond) {
    Data& data = *Data::shareData();
    data.relive = 2;
    Game* game = enterLevel();
    game->startPlay();
    runtime_.stepSeconds(3.0);
    ASSERT_TRUE(playerLive);
    EXPECT_EQ(game->mSecondLabel->text(), "57");
    she()->blood = 0;
    engine::Audio::instance().clearCalls();
    dieAndRevive();

    EXPECT_EQ(data.relive, 1);
    EXPECT_EQ(game->reliveLabel->text(), "1");
    EXPECT_EQ(effectCount("fuhuo.wav"), 1);
    EXPECT_EQ(she()->blood, 100);
    EXPECT_EQ(she()->getActionIndex(), 0);
    EXPECT_EQ(she()->getLoops(), -1);
    EXPECT_EQ(playerdieindex, 0);
    EXPECT_EQ(game->mMap->childByTag(Game::kTagDeathOverlay), nullptr);
    EXPECT_EQ(game->childByTag(Game::kTagDeathParticles), nullptr);
    EXPECT_FALSE(game->fsAni->isVisible());
    EXPECT_FALSE(game->fuhuoAni->isVisible());
    EXPECT_EQ(game->mSecondLabel->text(), "57");  // the clock waited
    for (const char* timer : {"Game::mUpdate", "Game::playerjiguan", "Game::changetime", "Game::movetoBoss"})
        EXPECT_TRUE(game->isScheduled(timer)) << timer;
    EXPECT_TRUE(begintouch);

    // Stunned guards with stars over them; the boss gets none.
    EXPECT_TRUE(game->mIsWudi);
    EXPECT_EQ(game->mXuanyuns.size(), game->baobiaoArray.size());
    for (ActionManager* g : game->baobiaoArray) EXPECT_TRUE(GuardSquad::guard(g)->isStop);
    runtime_.stepSeconds(0.3);
    for (ActionManager* star : game->mXuanyuns) EXPECT_TRUE(star->isVisible());
    runtime_.stepSeconds(0.75);
    EXPECT_FALSE(game->mIsWudi);
    EXPECT_TRUE(game->mXuanyuns.empty());
    for (ActionManager* g : game->baobiaoArray) EXPECT_FALSE(GuardSquad::guard(g)->isStop);
    EXPECT_EQ(game->mSecondLabel->text(), "56");
}

// In the tutorial she revives by herself, without the failure screen; an empty stock becomes 10
// first and ends at 9.
TEST_F(CombatTest, TutorialDeathRevivesByItselfAndCostsOneOfTen) {
    Data& data = *Data::shareData();
    data.isJiaoxue = true;
    data.jiaoxueStep = 2;
    data.relive = 0;
    Game* game = enterLevel();
    game->startPlay();
    runtime_.stepFrame();
    game->playerDie();
    EXPECT_EQ(data.relive, 10);
    EXPECT_EQ(playerdieindex, 0);
    EXPECT_TRUE(game->isScheduled("Game::prefuhuoAction"));
    ASSERT_TRUE(runtime_.stepUntil([] { return playerLive; }, 1200));
    EXPECT_TRUE(failLayers().empty());
    EXPECT_EQ(data.relive, 9);
    EXPECT_EQ(game->reliveLabel->text(), "9");
    EXPECT_TRUE(game->isScheduled("Game::callback4"));
    EXPECT_FALSE(game->isScheduled("Game::changetime"));
}

// --- Sending guards to the boss ---------------------------------------------------------------------------

// Every 10 s the guard nearest the boss is sent there (the later one on a tie, ending with tag
// 555); nobody while a called guard chases; once the boss is dead the timer stops after one more.
TEST_F(CombatTest, MovetoBossSendsTheNearestGuardLaterOnTies) {
    Data::shareData()->baobiaoNum = 3;
    Game* game = enterLevel();
    Boss* target = boss();
    target->setPosition(400, 100);
    for (std::size_t i = 0; i < 3; ++i) {
        guard(i)->tileMap = game->mMap;
        guard(i)->luojiLayer = game->mLuoji;
    }
    const struct {
        const char* what;
        Point at[3];
        int chosen;  // -1: nobody
        bool chaseCalled;
    } cases[] = {
        {"nearest", {Point(300, 300), Point(480, 140), Point(700, 400)}, 1, false},
        {"tie goes to the later", {Point(300, 100), Point(500, 100), Point(700, 400)}, 1, false},
        {"three-way tie", {Point(300, 100), Point(500, 100), Point(400, 200)}, 2, false},
        {"a called guard chases", {Point(300, 300), Point(480, 140), Point(700, 400)}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < 3; ++i) {
            guard(i)->setPosition(c.at[i]);
            guard(i)->isCalled = false;
            guard(i)->isZhuisha = false;
        }
        if (c.chaseCalled) guard(2)->isCalled = guard(2)->isZhuisha = true;
        game->movetoBoss(0);
        for (int i = 0; i < 3; ++i) {
            const bool called = guard(static_cast<std::size_t>(i))->isCalled;
            EXPECT_EQ(called && !(c.chaseCalled && i == 2), i == c.chosen) << i;
            EXPECT_EQ(guard(static_cast<std::size_t>(i))->tag(), GuardSquad::kTagGuard) << i;
        }
    }

    // Nothing during a kill or the thunder strike.
    for (bool* flag : {&isJisha, &isLeijie}) {
        guard(0)->isCalled = guard(1)->isCalled = guard(2)->isCalled = false;
        guard(2)->isZhuisha = false;
        *flag = true;
        game->movetoBoss(0);
        *flag = false;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(guard(i)->isCalled);
    }

    game->startPlay();
    EXPECT_TRUE(game->isScheduled("Game::movetoBoss"));
    target->isDead = true;
    guard(0)->isCalled = guard(1)->isCalled = guard(2)->isCalled = false;
    game->movetoBoss(0);
    EXPECT_FALSE(game->isScheduled("Game::movetoBoss"));
    EXPECT_TRUE(guard(0)->isCalled || guard(1)->isCalled || guard(2)->isCalled);
}

// --- Pause ----------------------------------------------------------------------------------------------------

// The pause button stops the level under the pause layer; "continue" starts it again, in the
// control mode chosen meanwhile.
TEST_F(CombatTest, PauseStopsTheLevelAndContinueResumesItInTheChosenMode) {
    Game* game = enterLevel();
    game->startPlay();
    game->controlLayer()->setTouchEnabled(true);  // as the tap that starts play does
    runtime_.stepSeconds(2.0);
    ASSERT_EQ(game->mSecondLabel->text(), "58");
    runtime_.tap(45, 445);  // pause
    runtime_.stepFrame();
    EXPECT_TRUE(game->mIsPause);
    EXPECT_FALSE(beginMove);
    EXPECT_FALSE(game->isScheduled("Game::mUpdate"));
    EXPECT_FALSE(game->isScheduled("Game::changetime"));
    EXPECT_TRUE(guard(0)->isStop);
    PauseLayer* pause = nullptr;
    for (engine::Node* child : game->controlLayer()->children())
        if (auto* p = dynamic_cast<PauseLayer*>(child)) pause = p;
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(runtime_.stepUntil([&] { return pause->hasButtons(); }, 600));
    runtime_.stepSeconds(3.0);
    EXPECT_EQ(game->mSecondLabel->text(), "58");  // the clock waits

    runtime_.tap(441, 227);  // control mode: to tap-to-move
    runtime_.stepFrame();
    runtime_.tap(280, 227);  // continue
    runtime_.stepFrame();
    EXPECT_FALSE(game->mIsPause);
    EXPECT_TRUE(beginMove);
    EXPECT_TRUE(game->isScheduled("Game::mUpdate"));
    EXPECT_FALSE(guard(0)->isStop);
    EXPECT_EQ(game->mControlModel, 2);
    EXPECT_EQ(game->mRocker, nullptr);
    EXPECT_EQ(game->childByTag(Game::kTagRocker), nullptr);
    EXPECT_NE(game->mAstar.get(), nullptr);
    EXPECT_NE(game->mMap->childByTag(Game::kTagZhishi), nullptr);
    ASSERT_NE(game->controlLayer(), nullptr);
    EXPECT_TRUE(game->controlLayer()->children().end() ==
                std::find_if(game->controlLayer()->children().begin(), game->controlLayer()->children().end(),
                             [](engine::Node* n) { return dynamic_cast<PauseLayer*>(n) != nullptr; }));
    EXPECT_FLOAT_EQ(game->mSpeed, Data::shareData()->tapStepTime);
    EXPECT_EQ(game->canyingCd->position(), Point(160, 30));
    EXPECT_EQ(game->hudunLabel->position(), Point(530, 0));
    runtime_.stepSeconds(1.0);
    EXPECT_EQ(game->mSecondLabel->text(), "57");
}

// --- The escape ---------------------------------------------------------------------------------------------

// The door does nothing while hidden; shown, touching it wins: the level stops under the success
// screen, deaf, and the back key no longer leaves.
TEST_F(CombatTest, TouchingTheOpenDoorOpensTheSuccessScreen) {
    Game* game = enterLevel();
    runMainTick();
    she()->setPosition(door()->position());
    runtime_.stepFrames(3);
    EXPECT_TRUE(game->isScheduled("Game::mUpdate"));

    boss()->isDead = true;
    she()->setPosition(300, 100);
    game->showEscapeDoor();
    ASSERT_TRUE(door()->isVisible());
    she()->setPosition(door()->position() + Point(3, 3));
    runtime_.stepFrames(2);
    EXPECT_TRUE(engine::logContains("~~~碰到逃生门，过关页面"));
    EXPECT_TRUE(game->mIsPause);
    EXPECT_FALSE(game->isScheduled("Game::mUpdate"));
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FALSE(game->controlLayer()->isTouchEnabled());
    EXPECT_FALSE(keybackcanuse);
    int screens = 0;
    for (engine::Node* child : game->children())
        if (dynamic_cast<SuccessLayer*>(child)) {
            ++screens;
            EXPECT_EQ(child->zOrder(), SuccessLayer::kZOrder);
        }
    EXPECT_EQ(screens, 1);
}

}  // namespace
