#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "state/Data.h"
#include "screens/FaildLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/transition.h"

namespace {

constexpr engine::Date kToday{2026, 5, 10};
// Both points serve as tap targets and as the expected button positions, so a moved button must be
// changed here too.
const engine::Point kYes{320, 96};
const engine::Point kNo{480, 96};

// Stands in for the level: takes multi-touches at -1 like the level layer and receives the revive.
class LevelStandIn : public engine::Layer {
public:
    ENGINE_CREATE(LevelStandIn)
    bool init() override {
        if (!Layer::init()) return false;
        setTouchEnabled(true);
        return true;
    }
    // Lower numbers are served first, so a screen registered at -128 gets each touch before this
    // layer does.
    void registerTouchReceivers() override { engine::touchDispatcher().addMulti(this, -1); }
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override { touchesSeen += touches.size(); }

    // The tree is inspected inside the call because the order matters: the screen has to be
    // detached before the callback runs, and a check made afterwards could not tell the two orders
    // apart.
    void failCallback(engine::Node* sender) {
        ++revives;
        lastSender = sender;
        senderStillAttached = sender->parent() != nullptr;
        layersLeft = childByTag(1240) != nullptr;
    }

    std::size_t touchesSeen = 0;
    int revives = 0;
    engine::Node* lastSender = nullptr;
    // This flag and the next start as true, so the EXPECT_FALSE checks fail if the callback never
    // runs.
    bool senderStillAttached = true;
    bool layersLeft = true;
};

class FailureTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Already checked in today: the level select opens without its reward layer.
        checkedInOn(kToday, 9);
        freshRuntime();
    }
    void TearDown() override {
        runtime_.reset();
        GameTest::TearDown();
    }
    void freshRuntime() {
        // Reset first: a plain assignment would construct the new runtime while the old one still
        // existed.
        runtime_.reset();
        runtime_ = std::make_unique<engine::Runtime>();
        // Music has to be playing for the screen to have something to pause; the call record is
        // then cleared so that this start is not in it.
        engine::Audio::instance().playMusic("bgmusic1.mp3", true);
        engine::Audio::instance().clearCalls();
    }
    // The level pops the screen as its failure hand-off does: z 50, tag 1240, itself as callback.
    FaildLayer* open() {
        engine::Scene* scene = engine::Scene::create();
        level_ = LevelStandIn::create();
        scene->addChild(level_);
        runtime_->director().runWithScene(scene);
        FaildLayer* layer = FaildLayer::create();
        level_->addChild(layer, 50, 1240);
        layer->setCallbackFunc(level_, &LevelStandIn::failCallback);
        return layer;
    }
    FaildLayer* openBuilt() {
        FaildLayer* layer = open();
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a
        // failed wait the layer comes back without its buttons.
        EXPECT_TRUE(runtime_->stepUntil([&] { return layer->yesBtn.get() != nullptr; }, 600));
        return layer;
    }
    void tap(engine::Point p) {
        runtime_->tap(p.x, p.y);
        // Touches are dispatched at the start of a frame, so the effect of a tap can be checked
        // only after this step.
        runtime_->stepFrame();
    }
    static std::string textureOf(const engine::Sprite* sprite) {
        // A missing sprite or texture gives an empty name, so the comparison fails instead of
        // crashing.
        return sprite && sprite->texture() ? sprite->texture()->name() : "";
    }

    std::unique_ptr<engine::Runtime> runtime_;
    // Plain pointer that owns nothing; it is stale after freshRuntime() until the next open() sets
    // it.
    LevelStandIn* level_ = nullptr;
};

TEST_F(FailureTest, TellsTheCauseOnceTheScrollHasUnrolled) {
    struct Case {
        bool timeOut;
        const char* text;
    };
    const Case cases[] = {
        {true, "时间用完,任务失败\n是否使用时空转生忍术重\n回战场并重置时间"},
        {false, "忍者死亡,任务失败\n是否使用时空转生忍术\n重回战场"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeOut ? "time-out" : "death");
        freshRuntime();
        Data::shareData()->isTimeOut = c.timeOut;
        // With a revive in stock, the early tap below can fail only for want of buttons, not for
        // want of revives.
        Data::shareData()->relive = 1;
        FaildLayer* layer = open();
        EXPECT_TRUE(engine::Audio::instance().isMusicPaused());
        EXPECT_EQ(layer->fillColor().a, 128);
        EXPECT_EQ(layer->scroll->getActionIndex(), 4);

        // Before the paper is out there are no buttons: a tap on "yes" does nothing.
        EXPECT_EQ(layer->yesBtn.get(), nullptr);
        tap(kYes);
        EXPECT_EQ(level_->revives, 0);
        EXPECT_EQ(layer->text, nullptr);

        ASSERT_TRUE(runtime_->stepUntil([&] { return layer->yesBtn.get() != nullptr; }, 600));
        ASSERT_NE(layer->text, nullptr);
        EXPECT_EQ(layer->text->text(), c.text);
        EXPECT_EQ(layer->text->fontName(), "arial");
        EXPECT_EQ(layer->text->fontSize(), 28);
        EXPECT_EQ(layer->text->textColor(), engine::colors::black);
        EXPECT_EQ(layer->text->position(), engine::Point(400, 240));
        for (const auto& [button, at] : {std::pair{layer->yesBtn.get(), kYes}, std::pair{layer->noBtn.get(), kNo}}) {
            EXPECT_NEAR(button->position().x, at.x, 1e-3f);
            EXPECT_NEAR(button->position().y, at.y, 1e-3f);
        }
        EXPECT_EQ(textureOf(layer->yesBtn), "shi_1.png");
        EXPECT_EQ(textureOf(layer->noBtn), "fou_2.png");
    }
}

TEST_F(FailureTest, YesWithAReviveInStockRemovesTheLayerThenHandsBackOnce) {
    Data::shareData()->relive = 1;
    FaildLayer* layer = openBuilt();
    // Press and release are sent in separate frames so that the pressed picture can be seen in
    // between.
    runtime_->touchDown(0, kYes.x, kYes.y);
    runtime_->stepFrame();
    EXPECT_EQ(textureOf(layer->yesBtn), "shi_2.png");
    runtime_->touchUp(0, kYes.x, kYes.y);
    runtime_->stepFrame();

    EXPECT_EQ(level_->revives, 1);
    // Only addresses are compared; the layer has already left the tree and must not be
    // dereferenced here.
    EXPECT_EQ(level_->lastSender, static_cast<engine::Node*>(layer));
    EXPECT_FALSE(level_->senderStillAttached);
    EXPECT_FALSE(level_->layersLeft);
    // Spending the revive is the level's job.
    EXPECT_EQ(Data::shareData()->relive, 1);
    EXPECT_EQ(runtime_->director().activeTransition(), nullptr);

    // Gone: the level hears the next touches itself, and nothing revives twice.
    tap(kYes);
    EXPECT_EQ(level_->revives, 1);
    EXPECT_EQ(level_->touchesSeen, 1u);
}

TEST_F(FailureTest, WithoutRevivesYesDoesNothingAndNoFadesToTheLevelSelect) {
    Data::shareData()->relive = 0;
    FaildLayer* layer = openBuilt();
    tap(kYes);
    EXPECT_EQ(level_->revives, 0);
    EXPECT_EQ(level_->childByTag(1240), layer);
    EXPECT_EQ(textureOf(layer->yesBtn), "shi_1.png");

    tap(kNo);
    engine::TransitionScene* fade = runtime_->director().activeTransition();
    ASSERT_NE(fade, nullptr);
    EXPECT_STREQ(fade->kind(), "fade");
    EXPECT_FLOAT_EQ(fade->duration(), 0.8f);
    // front() on an empty list is undefined, so the test has to stop here if the new scene has no
    // children.
    ASSERT_FALSE(fade->incoming()->children().empty());
    EXPECT_EQ(fade->incoming()->children().front()->className(), "ChooseG");
    EXPECT_EQ(level_->revives, 0);
}

TEST_F(FailureTest, SwallowsEveryTouchAheadOfTheLevel) {
    // A callback that was never set: "yes" removes the layer and calls nobody.
    Data::shareData()->relive = 2;
    engine::Scene* scene = engine::Scene::create();
    level_ = LevelStandIn::create();
    scene->addChild(level_);
    runtime_->director().runWithScene(scene);
    FaildLayer* layer = FaildLayer::create();
    level_->addChild(layer, 50, 1240);
    runtime_->stepFrame();

    // Without this flag the test would pass unnoticed if the layer were not in the list, as the
    // loop would check nothing.
    bool registered = false;
    for (const engine::TouchReceiverInfo& info : engine::touchDispatcher().receivers()) {
        if (info.node != layer) continue;
        registered = true;
        EXPECT_TRUE(info.targeted);
        EXPECT_EQ(info.priority, -128);
        EXPECT_TRUE(info.swallows);
    }
    EXPECT_TRUE(registered);

    // Before, during and after the unrolling, and on the buttons: the level hears none of it.
    tap(kNo + engine::Point(200, 200));
    ASSERT_TRUE(runtime_->stepUntil([&] { return layer->yesBtn.get() != nullptr; }, 600));
    tap(kNo + engine::Point(200, 200));
    // This tap removes the layer, yet the same touch must not fall through to the level; hence the
    // count of 0 below.
    tap(kYes);
    EXPECT_EQ(level_->touchesSeen, 0u);
    EXPECT_EQ(level_->childByTag(1240), nullptr);
    EXPECT_EQ(level_->revives, 0);
}

}  // namespace
