// The shop over an owner layer through the headless runtime, with the real resources and a fresh
// store per test. The owner is a swallowing touch receiver at priority 0 registered before the
// shop, so every touch it counts is one that got past the shop's mask. Button centres: tabs (685,
// 300) items / (685, 250) upgrade, buy darts (317, 280), upgrade buttons (190, 270) speed-up,
// (460, 270) stealth, (190, 180) shield, close (720, 400), start (690, 80).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/game_test.h"
#include "state/Data.h"
#include "screens/ShopLayer.h"
#include "state/StockCount.h"
#include "ui/XDialogueLayer.h"
#include "ui/ZheZhaoLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/touch.h"

namespace {

using engine::Point;

constexpr int kShopTag = 50;
constexpr Point kUpgradeTab(685, 250);
constexpr Point kBuyDarts(317, 280);
constexpr Point kClose(720, 400);
constexpr Point kStart(690, 80);
const Point kUpgradeButtons[] = {Point(190, 270), Point(460, 270), Point(190, 180)};  // types 1-3

class Owner : public engine::Layer {
public:
    ENGINE_CREATE(Owner)
    void registerTouchReceivers() override { engine::touchDispatcher().addTargeted(this, 0, true); }
    bool onTouchBegan(engine::Touch&) override {
        ++touches;
        return true;
    }
    // The level select's way: the callback itself takes the shop away.
    void shopClosed() {
        ++closes;
        shopPresentAtClose = childByTag(kShopTag) != nullptr;
        if (removeShopOnClose) removeChildByTag(kShopTag);
    }
    int touches = 0;
    int closes = 0;
    bool shopPresentAtClose = false;
    bool removeShopOnClose = false;
};

std::string imageOf(const engine::Sprite* sprite) {
    return sprite && sprite->texture() ? sprite->texture()->name() : std::string("<none>");
}

// Duration and cooldown of a skill type, as the record holds them.
std::pair<float, float> valuesOf(int type) {
    const Data& d = *Data::shareData();
    if (type == 1) return {d.jiasuTime, d.jiasuCd};
    if (type == 2) return {d.yinTime, d.yinCd};
    return {d.huTime, d.huCd};
}

class ShopTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Audio::setInstance(nullptr);

        engine::Scene* scene = engine::Scene::create();
        owner_ = Owner::create();
        owner_->setTouchEnabled(true);
        scene->addChild(owner_);
        runtime_.director().runWithScene(scene);
        runtime_.stepFrame();
    }
    void TearDown() override {
        runtime_.shutdown();
        GameTest::TearDown();
    }

    // The shop over the owner, unrolled and built.
    ShopLayer* openShop() {
        ShopLayer* shop = ShopLayer::create();
        shop->setCallBack(owner_, &Owner::shopClosed);
        owner_->addChild(shop, 10, kShopTag);
        if (!runtime_.stepUntil([&] { return shop->isBuilt(); }, 600)) return nullptr;
        runtime_.stepFrame();
        return shop;
    }
    ShopLayer* shop() const { return dynamic_cast<ShopLayer*>(owner_->childByTag(kShopTag)); }
    void tap(Point p) {
        runtime_.tap(p.x, p.y);
        runtime_.stepFrame();
    }
    // Whether the shop claimed the last touch that began.
    bool lastTouchClaimed(const ShopLayer* s) const {
        const auto& deliveries = engine::touchDispatcher().deliveries();
        for (auto it = deliveries.rbegin(); it != deliveries.rend(); ++it)
            if (it->node == s && it->phase == engine::TouchPhase::Began) return it->claimed;
        return false;
    }

    engine::Runtime runtime_;
    Owner* owner_ = nullptr;
};

// Each skill climbs from grade 1 to the maximum on exactly the table's prices; the values, pips and
// button images follow; at the maximum ("dc_42.png", reading 满级) its button refuses the touch.
// Closing stores the purchases, runs the callback once, and takes the shop and its mask away.
TEST_F(ShopTest, SkillsClimbTheGradeTableAndPurchasesAreStoredOnClose) {
    struct Step {
        int neiliAfter;
        float time[3], cd[3];  // speed-up, stealth, shield
        const char* image;
    };
    const Step steps[] = {
        {9800, {8, 6, 6}, {40, 30, 80}, "dc_37.png"},
        {8000, {8, 6, 6}, {20, 20, 60}, "dc_39.png"},
        {5000, {15, 12, 10}, {20, 20, 40}, "dc_41.png"},
        {0, {30, 24, 20}, {15, 15, 20}, "dc_42.png"},
    };
    for (int type = 1; type <= 3; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        Data& data = *Data::shareData();
        data.init();
        data.neili = 500 + 1800 + 3000 + 5000;
        engine::Audio::instance().clearCalls();
        ShopLayer* s = openShop();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isDaojuView);
        EXPECT_EQ(s->neiliLabel->text(), "10300");
        tap(kUpgradeTab);
        ASSERT_TRUE(s->isShengjiView);
        EXPECT_TRUE(s->upgradeButtonOf(type)->isVisible());
        EXPECT_EQ(imageOf(s->upgradeButtonOf(type)), "dc_35.png");
        EXPECT_EQ(s->panelOf(type)->childCount(), 1u);

        for (int g = 1; g <= 4; ++g) {
            SCOPED_TRACE("from grade " + std::to_string(g));
            const Step& step = steps[g - 1];
            tap(kUpgradeButtons[type - 1]);
            EXPECT_EQ(ShopLayer::gradeOf(type), g + 1);
            EXPECT_EQ(data.neili, step.neiliAfter);
            EXPECT_EQ(s->neiliLabel->text(), std::to_string(step.neiliAfter));
            EXPECT_EQ(valuesOf(type), std::make_pair(step.time[type - 1], step.cd[type - 1]));
            EXPECT_EQ(imageOf(s->upgradeButtonOf(type)), step.image);
            const engine::Node* pip = s->panelOf(type)->children().back();
            EXPECT_EQ(s->panelOf(type)->childCount(), static_cast<std::size_t>(g + 1));
            EXPECT_EQ(pip->position(), Point(112 + 36.0f * static_cast<float>(g), 72));
            EXPECT_EQ(imageOf(dynamic_cast<const engine::Sprite*>(pip)), "dc_" + std::to_string(13 + g) + ".png");
        }
        const std::vector<std::string> sounds = engine::Audio::instance().effectsPlayed();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "shengji.mp3"), 4);

        data.neili = 99999;
        runtime_.touchDown(0, kUpgradeButtons[type - 1].x, kUpgradeButtons[type - 1].y);
        runtime_.stepFrame();
        EXPECT_FALSE(lastTouchClaimed(s));
        runtime_.touchUp(0, kUpgradeButtons[type - 1].x, kUpgradeButtons[type - 1].y);
        runtime_.stepFrame();
        EXPECT_EQ(ShopLayer::gradeOf(type), 5);
        EXPECT_EQ(data.neili, 99999);
        EXPECT_EQ(s->pressedJineng, 0);
        EXPECT_EQ(imageOf(s->upgradeButtonOf(type)), "dc_42.png");

        const char* gradeKeys[] = {"JIASUGRADE", "YINGRADE", "HUGRADE"};
        engine::KeyValueStore& store = engine::KeyValueStore::shared();
        EXPECT_NE(store.getInteger(gradeKeys[type - 1], 0), 5) << "stored only on close";
        const int flushes = store.flushCount();
        tap(kClose);
        EXPECT_EQ(owner_->closes, 1);
        EXPECT_TRUE(owner_->shopPresentAtClose);  // callback first, then the shop goes
        EXPECT_EQ(shop(), nullptr);
        EXPECT_EQ(store.getInteger(gradeKeys[type - 1], 0), 5);
        EXPECT_EQ(store.getInteger("NEILI", -1), 99999);
        EXPECT_EQ(store.flushCount(), flushes);
        EXPECT_EQ(owner_->touches, 0) << "the mask kept every touch from the owner";

        // Shop and mask gone: the owner hears touches again, and nothing closes twice.
        tap(kClose);
        EXPECT_EQ(owner_->touches, 1);
        EXPECT_EQ(owner_->closes, 1);
        owner_->closes = 0;
        owner_->touches = 0;
    }
}

// One less than the price refuses every step (nothing changes, the shop stays); the darts cost
// 2500 for four.
TEST_F(ShopTest, TooLittleNeiliBuysNothing) {
    struct Case {
        const char* name;
        int grade;  // 0: darts
        int neili;
        bool bought;
    };
    const Case cases[] = {
        {"grade 1 at 499", 1, 499, false}, {"grade 1 at 500", 1, 500, true},
        {"grade 2 at 1799", 2, 1799, false}, {"grade 3 at 2999", 3, 2999, false},
        {"grade 4 at 4999", 4, 4999, false}, {"darts at 2499", 0, 2499, false},
        {"darts at 2500", 0, 2500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data& data = *Data::shareData();
        data.init();
        data.neili = c.neili;
        data.yinGrade = c.grade == 0 ? 1 : c.grade;
        ShopLayer* s = openShop();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->panelOf(2)->childCount(), static_cast<std::size_t>(data.yinGrade));
        const int darts = data.feibNum;
        const float yinTime = data.yinTime;
        if (c.grade == 0) {
            tap(kBuyDarts);
            EXPECT_EQ(imageOf(s->buyFeibiaoBtn), "dc_33.png");
            EXPECT_EQ(data.feibNum, darts + (c.bought ? 4 : 0));
        } else {
            tap(kUpgradeTab);
            tap(kUpgradeButtons[1]);
            EXPECT_EQ(data.yinGrade, c.grade + (c.bought ? 1 : 0));
            EXPECT_EQ(data.yinTime, c.bought ? 6.0f : yinTime);
        }
        EXPECT_EQ(data.neili, c.bought ? 0 : c.neili);
        EXPECT_EQ(s->neiliLabel->text(), std::to_string(data.neili));
        EXPECT_EQ(shop(), s);
        s->removeFromParent();
        runtime_.stepFrame();
    }
    EXPECT_EQ(owner_->touches, 0);
}

// A pack of darts on top of a count near the limit: the count stops there, the price is paid.
TEST_F(ShopTest, DartsStopAtTheCountLimit) {
    Data& data = *Data::shareData();
    data.init();
    data.neili = 2500;
    data.feibNum = StockCount::kMax - 1;
    ShopLayer* s = openShop();
    ASSERT_NE(s, nullptr);
    tap(kBuyDarts);
    EXPECT_EQ(data.feibNum, StockCount::kMax);
    EXPECT_EQ(data.neili, 0);
}

// The upgrade tutorial: upgrade view under the dimmer with dialogue (0, 17); the dialogue's choice
// buys that skill and moves the arrow to the close button; only the close button works, it ends the
// tutorial. A grade above 1 anywhere cancels the tutorial before it starts.
TEST_F(ShopTest, UpgradeTutorialLeadsThroughOneUpgradeToClose) {
    Data& data = *Data::shareData();
    data.isShengjiJx = true;
    data.huGrade = 2;
    ShopLayer* plain = openShop();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(data.isShengjiJx);
    EXPECT_FALSE(plain->isShengjiJiaoxue);
    EXPECT_TRUE(plain->isDaojuView);
    EXPECT_EQ(plain->childByTag(ShopLayer::kDimTag), nullptr);
    plain->removeFromParent();
    runtime_.stepFrame();

    data.init();
    data.isShengjiJx = true;
    data.neili = 600;
    ShopLayer* s = openShop();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->isShengjiJiaoxue);
    EXPECT_TRUE(s->isShengjiView);
    EXPECT_TRUE(s->yinBtn->isVisible());
    ASSERT_NE(s->childByTag(ShopLayer::kDimTag), nullptr);
    EXPECT_EQ(s->childByTag(ShopLayer::kDimTag)->zOrder(), 4);
    engine::Node* arrow = s->childByTag(ShopLayer::kArrowTag);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->position(), s->yinBtn->position() + Point(0, 20));
    XDialogueLayer* dialogue = nullptr;
    for (engine::Node* child : s->children())
        if (auto* d = dynamic_cast<XDialogueLayer*>(child)) dialogue = d;
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(dialogue->zOrder(), 6);
    EXPECT_EQ(dialogue->getDelegate(), s);
    EXPECT_EQ(s->yinBtn->zOrder(), 5);

    tap(kClose);  // the dialogue takes it
    EXPECT_EQ(owner_->closes, 0);
    tap(kUpgradeButtons[1]);  // the dialogue's stealth choice
    EXPECT_EQ(data.yinGrade, 2);
    EXPECT_EQ(data.neili, 100);
    EXPECT_EQ(arrow->position(), s->closeBtn->position() + Point(0, 20));
    EXPECT_EQ(s->closeBtn->zOrder(), 5);
    EXPECT_EQ(s->yinBtn->zOrder(), 3);

    data.neili = 5000;
    tap(kUpgradeButtons[0]);  // refused: only close counts now
    EXPECT_FALSE(lastTouchClaimed(s));
    EXPECT_EQ(data.jiasuGrade, 1);
    tap(kClose);
    EXPECT_EQ(owner_->closes, 1);
    EXPECT_FALSE(data.isShengjiJx);
    EXPECT_EQ(shop(), nullptr);
    EXPECT_EQ(owner_->touches, 0);
}

// Before a level on the first visit only the start button works; without a start button (not
// opened before a level) the shop would be a dead end and opens as a normal shop. A callback that
// removes the shop itself is safe.
TEST_F(ShopTest, FirstBeginShopOnlyTakesTheStartButton) {
    Data& data = *Data::shareData();
    data.isFirstBegin = true;
    data.isPreShop = true;
    ShopLayer* s = openShop();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->kaishiBtn, nullptr);
    EXPECT_EQ(s->kaishiBtn->zOrder(), 5);
    ASSERT_NE(s->childByTag(ShopLayer::kArrowTag), nullptr);
    EXPECT_EQ(s->childByTag(ShopLayer::kArrowTag)->position(), kStart + Point(0, 30));
    for (Point p : {kClose, kUpgradeTab, kBuyDarts}) {
        tap(p);
        EXPECT_FALSE(lastTouchClaimed(s));
    }
    EXPECT_EQ(owner_->closes, 0);
    EXPECT_TRUE(s->isDaojuView);
    tap(kStart);
    EXPECT_EQ(owner_->closes, 1);
    EXPECT_FALSE(data.isFirstBegin);
    EXPECT_EQ(shop(), nullptr);

    data.isFirstBegin = true;
    data.isPreShop = false;
    ShopLayer* plain = openShop();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(engine::logContains("first-begin shop without a start button"));
    EXPECT_EQ(plain->childByTag(ShopLayer::kDimTag), nullptr);
    owner_->removeShopOnClose = true;
    tap(kClose);
    EXPECT_EQ(owner_->closes, 2);
    EXPECT_EQ(shop(), nullptr);
    EXPECT_EQ(engine::KeyValueStore::shared().getInteger("NEILI", -1), data.neili);
    EXPECT_EQ(owner_->touches, 0);
}

}  // namespace
