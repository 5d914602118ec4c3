// The level scene built from the real level 1 (map from "GameData.csv"), as the loading scene
// hands it over: the scene tree, the HUD, the clock, the progress checks, the back key, leaving,
// and a level whose map is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "opponents/Baobiao.h"
#include "state/Data.h"
#include "level/Game.h"
#include "state/GameDumpHooks.h"
#include "tables/XCSVParse.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/dump_hooks.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "game/level/pre_level_shop.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {

using engine::Point;

// Counts the time-outs the clock asks for.
class ProbeGame : public Game {
public:
    int timeOuts = 0;
    void timeOut() override { ++timeOuts; }
};

// Level 1 as the loading scene leaves the record: its map and patrol count from the level table.
void levelOneRecord(Data& data) {
    XCSVParse table;
    table.openFile("GameData.csv");
    data.curGuan = 1;
    data.isJiaoxue = false;
    data.mapName = std::string(table.getData(0, 1)) + ".tmx";
    data.baobiaoNum = csvCellToInt(table.getData(1, 1));
    data.xunluoNum = csvCellToInt(table.getData(2, 1));
}

class GameLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        store_ = std::filesystem::temp_directory_path() / ("sp_game_level_" + std::to_string(getpid()));
        std::filesystem::remove_all(store_);
        engine::KeyValueStore::shared().open(store_.string());
        Data::shareData()->init();
        levelOneRecord(*Data::shareData());
        engine::Audio::instance().clearCalls();
    }
    void TearDown() override {
        runtime_.shutdown();
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(store_);
    }

    // Builds the level scene (tag 1000) around a Game and runs it for one frame. A level already
    // running leaves first, as it would for the loading scene, so its exit cannot touch the new one.
    template <class Layer = Game>
    Layer* enterLevel() {
        if (runtime_.runningScene()) {
            runtime_.director().replaceScene(engine::Scene::create());
            runtime_.stepFrame();
        }
        Layer* layer = engine::createNode<Layer>();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer, 0, Game::kTagGame);
        scene->setTag(1000);
        if (runtime_.runningScene())
            runtime_.director().replaceScene(scene);
        else
            runtime_.director().runWithScene(scene);
        runtime_.stepFrame();
        return layer;
    }

    engine::Runtime runtime_;
    std::filesystem::path store_;
};

TEST_F(GameLevelTest, LevelOneReachesTheSceneTreeInBothControlModes) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Data::shareData()->controlModel = mode;
        enterLevel();

        ASSERT_EQ(runtime_.runningScene()->tag(), 1000);
        auto* game = dynamic_cast<Game*>(runtime_.nodeByTags({1010}));
        ASSERT_NE(game, nullptr);
        engine::Node* controls = runtime_.nodeByTags({1010, 2020});
        ASSERT_NE(controls, nullptr);
        EXPECT_EQ(controls->zOrder(), 10);
        bool heard = false;  // the level takes every touch, multi-touch at -1
        for (const engine::TouchReceiverInfo& r : engine::touchDispatcher().receivers())
            if (r.node == runtime_.nodeByTags({1010})) heard = !r.targeted && r.priority == -1;
        EXPECT_TRUE(heard);
        EXPECT_FALSE(dynamic_cast<engine::Layer*>(controls)->isTouchEnabled());

        ASSERT_NE(game->mMap, nullptr);
        EXPECT_EQ(game->mMap->parent(), game);
        EXPECT_EQ(game->mMap->zOrder(), -1);
        ASSERT_NE(game->mLuoji, nullptr);
        EXPECT_EQ(game->mLuoji->layerName(), "luoji");
        EXPECT_FALSE(game->mLuoji->isVisible());

        // She stands on her mark, facing right, in front of the scenery, with the camera on her.
        ActionManager* she = game->player();
        ASSERT_NE(she, nullptr);
        const engine::TmxProperties mark = game->mMap->objectNamed("player", "zhujue");
        EXPECT_EQ(she->position(), Point(static_cast<float>(engine::tmxReal(engine::tmxValue(mark, "x"))),
                                         static_cast<float>(engine::tmxReal(engine::tmxValue(mark, "y")))));
        EXPECT_EQ(she->getFileName(), "zhujiao.ani");
        EXPECT_EQ(she->getActionIndex(), 0);
        EXPECT_TRUE(she->getIsPlay());
        EXPECT_EQ(she->zOrder(), 50);
        EXPECT_FLOAT_EQ(she->scale(), 0.8f);
        EXPECT_EQ(she->blood, 100);
        EXPECT_EQ(game->mMap->position(), viewPoint);

        ActionManager* dart = game->feibiao();
        ASSERT_NE(dart, nullptr);
        EXPECT_EQ(dart->zOrder(), 49);
        EXPECT_EQ(dart->position(), Point(-50, -50));
        EXPECT_FALSE(dart->isVisible());
        EXPECT_EQ(pa.size(), 3u);
        EXPECT_EQ(game->mTipLabel->text(), "点击继续");
        EXPECT_FALSE(game->mTipLabel->isVisible());
        EXPECT_EQ(game->childByTag(Game::kTagTipLabel), game->mTipLabel.get());

        // Tap mode plans paths and shows a marker; the joystick mode walks at a speed.
        engine::Node* marker = game->mMap->childByTag(Game::kTagZhishi);
        if (mode == 1) {
            EXPECT_EQ(game->mAstar.get(), nullptr);
            EXPECT_FLOAT_EQ(game->mSpeed, 6.5f);
            EXPECT_EQ(marker, nullptr);
        } else {
            EXPECT_NE(game->mAstar.get(), nullptr);
            EXPECT_FLOAT_EQ(game->mSpeed, 0.07f);
            ASSERT_NE(marker, nullptr);
            EXPECT_FALSE(marker->isVisible());
        }

        // Clock at 2:00 and full; empty alert bar; outside the tutorial the shop opens first.
        ASSERT_NE(game->clockNode(), nullptr);
        EXPECT_FLOAT_EQ(game->clockNode()->percentage(), 100);
        EXPECT_TRUE(game->clockNode()->isReverseDirection());
        EXPECT_NE(game->childByTag(Game::kTagClockFrame), nullptr);
        EXPECT_EQ(game->mMinuteLabel->text(), "2");
        EXPECT_EQ(game->mSecondLabel->text(), "00");
        ASSERT_NE(game->alertBar(), nullptr);
        EXPECT_FLOAT_EQ(game->alertBar()->percentage(), 0);
        EXPECT_NE(game->childByTag(Game::kTagAlertIcon), nullptr);
        EXPECT_TRUE(Data::shareData()->isPreShop);
        EXPECT_FALSE(beginMove);
        EXPECT_FALSE(game->isScheduled("Game::mUpdate"));

        // The level music starts once the level is on screen.
        const std::vector<std::string> music = engine::Audio::instance().musicStarted();
        ASSERT_FALSE(music.empty());
        EXPECT_EQ(music.back(), "bgmusic1.mp3");
        EXPECT_TRUE(engine::Audio::instance().isMusicLooping());
    }
}

TEST_F(GameLevelTest, StockCountsSitBesideTheButtonsAndGiveOneUseOfEachTimedSkill) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        Data& data = *Data::shareData();
        data.controlModel = mode;
        data.bishaNum = 7;
        data.feibNum = 15;
        data.jiasuNum = 0;
        data.yinNum = 0;
        data.huNum = 2;
        data.relive = 4;
        Game* game = enterLevel();

        const bool rocker = mode == 1;
        struct Count {
            engine::LabelAtlas* label;
            const char* text;
            Point at;
            float scale;
            int z;
        };
        const Count counts[] = {
            {game->bishaLabel, "7", rocker ? Point(432, 20) : Point(400, 5), rocker ? 1.0f : 0.7f, 50},
            {game->feibiaoLabel, "15", rocker ? Point(740, 15) : Point(660, 0), 0.7f, 50},
            {game->canyingLabel, "1", rocker ? Point(775, 104) : Point(170, 0), 0.7f, 50},
            {game->yinshenLabel, "1", rocker ? Point(690, 80) : Point(290, 0), 0.7f, 50},
            {game->hudunLabel, "2", rocker ? Point(666, 10) : Point(530, 0), 0.7f, 50},
            {game->reliveLabel, "4", rocker ? Point(576, 0) : Point(95, 0), 0.7f, 2},
        };
        for (const Count& c : counts) {
            ASSERT_NE(c.label, nullptr);
            EXPECT_EQ(c.label->parent(), game);
            EXPECT_EQ(c.label->text(), c.text);
            EXPECT_NEAR(c.label->position().x, c.at.x, 1e-3) << c.text;
            EXPECT_NEAR(c.label->position().y, c.at.y, 1e-3) << c.text;
            EXPECT_FLOAT_EQ(c.label->scale(), c.scale) << c.text;
            EXPECT_EQ(c.label->zOrder(), c.z);
        }
        EXPECT_EQ(data.jiasuNum, 1);
        EXPECT_EQ(data.yinNum, 1);
        EXPECT_EQ(data.huNum, 2);

        // The cooldown overlays lie over the skill buttons of this mode, empty.
        const struct {
            engine::ProgressNode* overlay;
            Point at;
        } overlays[] = {
            {game->canyingCd, rocker ? Point(765, 144) : Point(160, 30)},
            {game->yinshenCd, rocker ? Point(680, 120) : Point(280, 30)},
            {game->hudunCd, rocker ? Point(656, 50) : Point(520, 30)},
            {game->bishaCd, rocker ? Point(360, 35) : Point(400, 30)},
        };
        for (const auto& o : overlays) {
            ASSERT_NE(o.overlay, nullptr);
            EXPECT_NEAR(o.overlay->position().x, o.at.x, 1e-3);
            EXPECT_NEAR(o.overlay->position().y, o.at.y, 1e-3);
            EXPECT_EQ(o.overlay->zOrder(), 11);
            EXPECT_FLOAT_EQ(o.overlay->percentage(), 0);
        }
    }
}

// The clock counts 2:00 down from the start of play; the pie runs 121 s, the star for time is lost
// below 75 %, the warning shows in the last ten seconds and the clock stops itself at 0:00.
// The level builds its map's walls once and every path-finder of the level searches that one grid:
// her tap-to-move and each guard's patrol, search after search.
TEST_F(GameLevelTest, TheLevelAndItsGuardsSearchOneWalkGrid) {
    Data::shareData()->controlModel = 2;
    Game* game = enterLevel();
    ASSERT_NE(game->mWalkGrid, nullptr);
    const WalkGrid* grid = game->mWalkGrid.get();
    EXPECT_EQ(grid->width(), game->mMap->map().width());
    ASSERT_TRUE(closePreLevelShop(runtime_, *game));
    game->startPlay();
    begintouch = true;
    ASSERT_FALSE(game->baobiaoArray.empty());
    for (int walk = 0; walk < 3; ++walk) {
        const engine::Point her = game->player()->position();
        runtime_.tap(her.x + (walk % 2 ? -80 : 80), her.y);
        runtime_.stepSeconds(2.5);
        ASSERT_NE(game->mAstar, nullptr);
        EXPECT_EQ(game->mAstar->walkGrid(), grid);
        for (ActionManager* figure : game->baobiaoArray) {
            const auto* guard = dynamic_cast<Baobiao*>(figure);
            ASSERT_NE(guard, nullptr);
            ASSERT_NE(guard->astar, nullptr);
            EXPECT_EQ(guard->astar->walkGrid(), grid);
        }
    }
    EXPECT_EQ(game->mWalkGrid.get(), grid);
}

TEST_F(GameLevelTest, ClockRunsFromTheStartOfPlayToTheTimeOut) {
    ProbeGame* game = enterLevel<ProbeGame>();
    engine::Node* warning = game->childByTag(Game::kTagWarningLayer);
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->isVisible());

    game->startPlay();
    EXPECT_TRUE(beginMove);
    EXPECT_TRUE(game->isScheduled("Game::mUpdate"));
    EXPECT_TRUE(game->isScheduled("Game::playerjiguan"));
    EXPECT_TRUE(game->isScheduled("Game::movetoBoss"));
    runtime_.stepFrames(59);
    EXPECT_EQ(game->mSecondLabel->text(), "00");
    runtime_.stepFrame();
    EXPECT_EQ(game->mMinuteLabel->text(), "1");
    EXPECT_EQ(game->mSecondLabel->text(), "59");

    runtime_.stepSeconds(29);  // 0:30 played: the pie is still above 75 %
    EXPECT_TRUE(Data::shareData()->starInTime);
    runtime_.stepSeconds(1);
    EXPECT_FALSE(Data::shareData()->starInTime);

    runtime_.stepSeconds(20);  // 0:51 played
    EXPECT_EQ(game->mMinuteLabel->text(), "1");
    EXPECT_EQ(game->mSecondLabel->text(), "09");

    runtime_.stepSeconds(58);  // 1:49 played
    EXPECT_EQ(game->mMinuteLabel->text(), "0");
    EXPECT_EQ(game->mSecondLabel->text(), "11");
    EXPECT_FALSE(warning->isVisible());
    runtime_.stepSeconds(1);
    EXPECT_EQ(game->mSecondLabel->text(), "10");
    EXPECT_TRUE(warning->isVisible());

    runtime_.stepSeconds(9);
    EXPECT_EQ(game->mSecondLabel->text(), "01");
    EXPECT_TRUE(game->isScheduled("Game::changetime"));
    EXPECT_EQ(game->timeOuts, 0);
    runtime_.stepSeconds(1);
    EXPECT_EQ(game->mSecondLabel->text(), "00");
    EXPECT_FALSE(game->isScheduled("Game::changetime"));
    EXPECT_EQ(game->timeOuts, 1);
    EXPECT_GT(game->clockNode()->percentage(), 0);  // the pie has one second left
    runtime_.stepSeconds(2);
    EXPECT_EQ(game->timeOuts, 1);
}

// In the last ten seconds the clock shows the warning every second; with no alarm the next
// progress check hides it again (a flash a second), while the alert bar runs it stays up.
TEST_F(GameLevelTest, TheWarningFlashesEachSecondOfTheLastTenAndStaysDuringAnAlarm) {
    ProbeGame* game = enterLevel<ProbeGame>();
    engine::Node* warning = game->childByTag(Game::kTagWarningLayer);
    game->startPlay();
    runtime_.stepSeconds(109.5);  // 0:11 on the clock
    ASSERT_EQ(game->mSecondLabel->text(), "11");
    EXPECT_FALSE(warning->isVisible());

    // Frames shown per clock second, with the alert bar empty.
    std::vector<int> shown;
    for (int second = 0; second < 4; ++second) {
        int frames = 0;
        for (int f = 0; f < 60; ++f) {
            runtime_.stepFrame();
            frames += warning->isVisible() ? 1 : 0;
        }
        shown.push_back(frames);
    }
    for (int frames : shown) {
        EXPECT_GE(frames, 1);
        EXPECT_LE(frames, 2);
    }

    // An alarm: the bar above 0 % keeps it shown through the next seconds.
    game->alertBar()->setPercentage(60);
    runtime_.stepSeconds(1);
    int hidden = 0;
    for (int f = 0; f < 120; ++f) {
        runtime_.stepFrame();
        hidden += warning->isVisible() ? 0 : 1;
    }
    EXPECT_EQ(hidden, 0);
}

TEST_F(GameLevelTest, TheTutorialHasNoClockAndKeepsTheStarForTime) {
    Data::shareData()->isJiaoxue = true;
    Data::shareData()->jiaoxueStep = 2;
    Game* game = enterLevel();
    EXPECT_FALSE(game->clockNode()->isVisible());
    EXPECT_FALSE(game->childByTag(Game::kTagClockFrame)->isVisible());
    EXPECT_FALSE(Data::shareData()->isPreShop);
    game->startPlay();
    EXPECT_FALSE(game->isScheduled("Game::changetime"));
    runtime_.stepSeconds(40);
    EXPECT_LT(game->clockNode()->percentage(), 75);
    EXPECT_TRUE(Data::shareData()->starInTime);
    EXPECT_EQ(game->mSecondLabel->text(), "00");
}

// A used-up timed skill comes back with one use once its cooldown has run down and it is over;
// while there is stock the overlay is kept empty.
TEST_F(GameLevelTest, SpentSkillsRechargeOneUseAfterTheirCooldown) {
    Game* game = enterLevel();
    Data& data = *Data::shareData();
    struct Skill {
        int& stock;
        engine::ProgressNode* overlay;
        bool& active;
        engine::LabelAtlas* label;
    };
    const Skill skills[] = {
        {data.jiasuNum, game->canyingCd, isCanying, game->canyingLabel},
        {data.yinNum, game->yinshenCd, isYinshen, game->yinshenLabel},
        {data.huNum, game->hudunCd, isHudun, game->hudunLabel},
    };
    struct Case {
        int stock;
        float overlay;
        bool active;
        int stockAfter;
        float overlayAfter;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, false, 1, 0, "cooled down: one use back"},
        {0, 30, false, 0, 30, "still cooling down"},
        {0, 0, true, 0, 0, "still running"},
        {2, 40, false, 2, 0, "stock left: overlay cleared"},
    };
    for (const Skill& skill : skills) {
        for (const Case& c : cases) {
            skill.stock = c.stock;
            skill.overlay->setPercentage(c.overlay);
            skill.active = c.active;
            skill.label->setString(std::to_string(c.stock));
            game->checkProgress();
            EXPECT_EQ(skill.stock, c.stockAfter) << c.what;
            EXPECT_FLOAT_EQ(skill.overlay->percentage(), c.overlayAfter) << c.what;
            EXPECT_EQ(skill.label->text(), std::to_string(c.stockAfter)) << c.what;
            skill.active = false;
        }
    }

    // The star for time is lost below 75 % of the clock, not at 75 %.
    game->clockNode()->setPercentage(75);
    game->checkProgress();
    EXPECT_TRUE(data.starInTime);
    game->clockNode()->setPercentage(74.9f);
    game->checkProgress();
    EXPECT_FALSE(data.starInTime);
}

TEST_F(GameLevelTest, LeavingSavesTheRecordAndStopsTheLevel) {
    Data::shareData()->controlModel = 2;
    engine::RefPtr<Game> game = enterLevel();
    game->startPlay();
    runtime_.stepSeconds(1);
    Data::shareData()->neili = 4321;
    Data::shareData()->feibNum = 9;
    ASSERT_FALSE(pa.empty());
    ASSERT_NE(game->mAstar.get(), nullptr);

    runtime_.director().replaceScene(engine::Scene::create());
    runtime_.stepFrame();
    EXPECT_EQ(engine::KeyValueStore::shared().getInteger("NEILI", 0), 4321);
    EXPECT_EQ(engine::KeyValueStore::shared().getInteger("FEIBNUM", 0), 9);
    EXPECT_TRUE(pa.empty());
    EXPECT_TRUE(runtime_.director().scheduler().timersOf(game.get()).empty());
    EXPECT_EQ(game->mAstar.get(), nullptr);
}

TEST_F(GameLevelTest, BackKeyPushesTheMainMenuOnlyWhenAllowed) {
    enterLevel();
    keybackcanuse = false;
    runtime_.keyBack();
    runtime_.stepFrame();
    EXPECT_EQ(runtime_.director().activeTransition(), nullptr);

    keybackcanuse = true;
    runtime_.keyBack();
    runtime_.stepFrame();
    engine::TransitionScene* fade = runtime_.director().activeTransition();
    ASSERT_NE(fade, nullptr);
    EXPECT_STREQ(fade->kind(), "fade");
    EXPECT_FLOAT_EQ(fade->duration(), 0.8f);
    runtime_.stepSeconds(0.8);
    ASSERT_EQ(runtime_.director().sceneStack().size(), 2u);  // the level stays below the menu
    EXPECT_EQ(runtime_.director().sceneStack().at(0)->tag(), 1000);
}

TEST_F(GameLevelTest, MissingOrRefusedMapReturnsToTheMainMenu) {
    for (const char* name : {"map_none.tmx", "../resources/map_1.tmx"}) {
        SCOPED_TRACE(name);
        engine::clearCapturedLog();
        Data::shareData()->mapName = name;
        enterLevel();  // the level hands over at once, so it is gone after this frame
        EXPECT_TRUE(engine::logContains(name));
        runtime_.stepFrame();
        engine::Scene* running = runtime_.runningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->children().empty());
        EXPECT_EQ(running->children().front()->className(), "Menu");
    }
}

// Each tick: a throw lets the dart go on its third frame, from her hand in the throw's direction,
// and once the throw has played she stands again facing the same way; the alert icon follows the
// alert bar and her health comes back when the alarm is over.
TEST_F(GameLevelTest, EveryTickReleasesTheDartAndEndsTheThrow) {
    Game* game = enterLevel();
    ActionManager* she = game->player();
    ActionManager* dart = game->feibiao();
    ASSERT_TRUE(she && dart);
    struct Case {
        int throwAction;
        int flight;
        Point offset;
        int stand;
    };
    const Case cases[] = {
        {4, 0, {15, 10}, 0}, {10, 2, {0, -15}, 6}, {15, 3, {0, 45}, 11}, {20, 1, {-15, 10}, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.throwAction);
        she->setPosition(400, 240);
        she->playActionIndex(c.throwAction, 1);
        playerMoveFlag = false;
        game->setTouchEnabled(false);
        ASSERT_TRUE(runtime_.stepUntil([&] { return she->getCurrentFrame() == 3; }, 120));
        engine::Audio::instance().clearCalls();
        game->everyShiji();
        EXPECT_EQ(dart->getActionIndex(), c.flight);
        EXPECT_EQ(dart->getLoops(), -1);
        EXPECT_EQ(dart->position(), Point(400, 240) + c.offset);
        EXPECT_EQ(engine::Audio::instance().effectsPlayed(), std::vector<std::string>{"feibiao.mp3"});
        EXPECT_FALSE(playerMoveFlag);

        ASSERT_TRUE(runtime_.stepUntil([&] { return !she->getIsPlay(); }, 600));
        game->everyShiji();
        EXPECT_TRUE(playerMoveFlag);
        EXPECT_TRUE(game->isTouchEnabled());
        EXPECT_EQ(she->getActionIndex(), c.stand);
        EXPECT_EQ(she->getLoops(), -1);
    }

    auto* icon = dynamic_cast<engine::Sprite*>(game->childByTag(Game::kTagAlertIcon));
    ASSERT_NE(icon, nullptr);
    game->alertBar()->setPercentage(40);
    game->everyShiji();
    ASSERT_NE(icon->texture(), nullptr);
    EXPECT_EQ(icon->texture()->name(), "04.png");
    she->blood = 12;
    game->alertBar()->setPercentage(0);
    game->everyShiji();
    EXPECT_EQ(icon->texture()->name(), "03.png");
    EXPECT_EQ(she->blood, 100);
}

// The host's dump carries the record, the level-wide values and each figure's playback.
TEST_F(GameLevelTest, DumpHasTheRecordTheLevelValuesAndTheFigures) {
    Game* game = enterLevel();
    registerGameDumpHooks();
    engine::JsonWriter out;
    out.beginObject();
    ASSERT_TRUE(engine::DumpHooks::writeSection("state", out));
    ASSERT_TRUE(engine::DumpHooks::writeSection("level", out));
    out.key("player");
    out.beginObject();
    engine::DumpHooks::writeNodeFields(*game->player(), out);
    out.endObject();
    const std::string json = out.finish();
    for (const char* fragment : {"\"mapName\": \"map_1.tmx\"", "\"curGuan\": 1", "\"playerLive\": true",
                                 "\"pa\": [", "\"viewPoint\": [", "\"action\": 0", "\"isPlay\": true"})
        EXPECT_NE(json.find(fragment), std::string::npos) << fragment << "\n" << json;
}

}  // namespace
