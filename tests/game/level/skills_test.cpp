// The skills and consumables on a small stand-in for the level: a layer taking every touch at -1
// like the level's, the open one-screen map of fixtures/skills with the ninja on it, the six HUD
// counts, three cooldown overlays, the stealth bar and the seven effect figures; the skills' timers
// go on the layer under the level's names and a 0.02 s tick runs the recharge and the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "animation/ActionManager.h"
#include "opponents/Baobiao.h"
#include "opponents/Boss.h"
#include "state/Data.h"
#include "state/GameState.h"
#include "opponents/GuardVision.h"
#include "level/Skills.h"
#include "state/StockCount.h"
#include "controls/XControlLayerDelegate.h"
#include "ui/ZheZhaoLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/label_atlas.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/progress.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/tmx.h"
#include "engine/tmx_node.h"
#include "engine/touch.h"

namespace {

using engine::Point;

constexpr int kFps = 60;

// The level as the skills see it. The control layer's buttons call the delegate operations.
class SkillLevel : public engine::Layer, public XControlLayerDelegate {
public:
    ENGINE_CREATE(SkillLevel)
    std::string className() const override { return "SkillLevel"; }

    bool init() override {
        if (!Layer::init()) return false;
        const Data& data = *Data::shareData();
        const std::string file = std::string(SP_TEST_FIXTURES) + "/skills/field.tmx";
        const auto bytes = engine::Files::readPath(file);
        EXPECT_TRUE(bytes.has_value()) << file;
        map = engine::TmxMapNode::createWithMap(engine::TmxMap::parse(bytes ? *bytes : engine::Bytes{}, "skills/field.tmx"));
        addChild(map, -1);

        ninja = ActionManager::create("zhujiao.ani", engine::TextureCache::load("zhujiao.png"), 0);
        ninja->setLoops(-1);
        ninja->setActionSpeed(0.08f);
        ninja->setScale(0.8f);
        ninja->setPosition(400, 240);
        map->addChild(ninja, 50, Skills::kTagPlayer);
        yinBarBg = engine::Sprite::createWithFile("timer_1.png");
        yinBarBg->setPosition(0, 80);
        yinBarBg->setVisible(false);
        ninja->addChild(yinBarBg, 1);
        yinBar = engine::ProgressNode::createWithFile("timer_2.png");
        yinBar->setType(engine::ProgressType::Bar);
        yinBar->setMidpoint(Point(0, 0.5f));
        yinBar->setBarChangeRate(Point(1, 0));
        yinBar->setPosition(0, 80);
        yinBar->setVisible(false);
        ninja->addChild(yinBar, 2);

        zhishi = engine::Node::create();
        map->addChild(zhishi, 1, Skills::kTagZhishi);
        warning = engine::Layer::create();
        addChild(warning, 50, Skills::kTagWarningLayer);

        auto count = [this](int value) {
            engine::LabelAtlas* label = engine::LabelAtlas::create(std::to_string(value), "25.png", 26, 32, '0');
            addChild(label, 50);
            return label;
        };
        feibiaoLabel = count(data.feibNum);
        bishaLabel = count(data.bishaNum);
        canyingLabel = count(data.jiasuNum);
        yinshenLabel = count(data.yinNum);
        hudunLabel = count(data.huNum);
        reliveLabel = count(data.relive);
        for (engine::ProgressNode** overlay : {&canyingCd, &yinshenCd, &hudunCd}) {
            *overlay = engine::ProgressNode::createWithFile("cd_1.png");
            addChild(*overlay, 11);
        }

        effects = Skills::addJineng(this, ninja, engine::Director::instance().visibleSize());
        speed = data.rockerSpeed;
        setTouchEnabled(true);
        schedule("Game::mUpdate", [this](float) {
            const SkillContext c = context();
            Skills::recharge(c);
            Skills::updateEffects(c);
        }, 0.02f);
        return true;
    }

    SkillContext context() {
        SkillContext c;
        c.layer = this;
        c.map = map;
        c.controlModel = controlModel;
        c.speed = &speed;
        c.isWudi = &isWudi;
        c.feibiaoLabel = feibiaoLabel;
        c.bishaLabel = bishaLabel;
        c.canyingLabel = canyingLabel;
        c.yinshenLabel = yinshenLabel;
        c.hudunLabel = hudunLabel;
        c.reliveLabel = reliveLabel;
        c.canyingCd = canyingCd;
        c.yinshenCd = yinshenCd;
        c.hudunCd = hudunCd;
        c.yinBar = yinBar;
        c.yinBarBg = yinBarBg;
        c.effects = effects;
        c.guards = &guards;
        c.bosses = &bosses;
        c.xuanyuns = &xuanyuns;
        c.stopGuards = [this] { ++guardStops; };
        c.resumeGuards = [this] { ++guardResumes; };
        c.dialogueOver = [this](int step) { dialogues.push_back(step); };
        c.jiaoxuezhezhao = [this](int button) { litButtons.push_back(button); };
        c.timers.canyingChixu = [this](float) { Skills::canyingChixu(context()); };
        c.timers.huduChixu = [this](float) { Skills::huduChixu(context()); };
        c.timers.yinshenChixu = [this](float) { Skills::yinshenChixu(context()); };
        c.timers.leijieChixu = [this](float) { Skills::leijieChixu(context()); };
        c.timers.jiasuCallback = [this](float) { Skills::jiasuCallback(context()); };
        c.timers.yinshenCallback = [this](float) { Skills::yinshenCallback(context()); };
        c.timers.hudunCallback = [this](float) { Skills::hudunCallback(context()); };
        c.timers.playXuanyun = [this](float) { Skills::playXuanyun(context()); };
        c.timers.baobiaoresume = [this](float) { ++guardRestarts; };
        return c;
    }

    void prePlayFeibiao() override { Skills::prePlayFeibiao(context()); }
    void playFeibiao() override { Skills::playFeibiao(context()); }
    void playCanying() override { Skills::playCanying(context()); }
    void playYinshen() override { Skills::playYinshen(context()); }
    void playHudun() override { Skills::playHudun(context()); }
    void playBisha() override { Skills::playBisha(context()); }
    void relifecallback() override { Skills::relifecallback(context()); }

    void registerTouchReceivers() override { engine::touchDispatcher().addMulti(this, -1); }
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override {
        touchesSeen += static_cast<int>(touches.size());
    }

    engine::TmxMapNode* map = nullptr;
    ActionManager* ninja = nullptr;
    engine::Node* zhishi = nullptr;
    engine::Layer* warning = nullptr;
    engine::Sprite* yinBarBg = nullptr;
    engine::ProgressNode* yinBar = nullptr;
    engine::LabelAtlas *feibiaoLabel = nullptr, *bishaLabel = nullptr, *canyingLabel = nullptr,
                       *yinshenLabel = nullptr, *hudunLabel = nullptr, *reliveLabel = nullptr;
    engine::ProgressNode *canyingCd = nullptr, *yinshenCd = nullptr, *hudunCd = nullptr;
    SkillEffects effects;
    engine::RefVector<ActionManager> guards, bosses, xuanyuns;
    int controlModel = 1;
    float speed = 0;
    bool isWudi = false;
    int guardStops = 0, guardResumes = 0, guardRestarts = 0, touchesSeen = 0;
    std::vector<int> dialogues, litButtons;
};

class SkillsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        store_ = std::filesystem::temp_directory_path() / ("sp_skills_" + std::to_string(getpid()) + "_" + test);
        std::filesystem::remove_all(store_);
        engine::KeyValueStore::shared().open(store_.string());
        fresh();
    }

    void TearDown() override {
        runtime_.reset();
        engine::KeyValueStore::shared().close();
        std::filesystem::remove_all(store_);
    }

    // The record and the level-wide values as a new level has them.
    static Data& fresh() {
        Data& data = *Data::shareData();
        data.init();
        resetLevelState(data);
        return data;
    }

    // A running level (built from the record as it stands) whose effects have played their first
    // pass: play starts long after a level is built.
    SkillLevel* open(int controlModel = 1) {
        runtime_.reset();
        runtime_ = std::make_unique<engine::Runtime>();
        level_ = SkillLevel::create();
        level_->controlModel = controlModel;
        if (controlModel != 1) level_->speed = Data::shareData()->tapStepTime;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(level_);
        runtime_->director().runWithScene(scene);
        const SkillEffects& fx = level_->effects;
        const bool settled = runtime_->stepUntil([&] {
            for (const ActionManager* figure : {fx.jinengPre, fx.canyingAni, fx.leijieAni, fx.cishaAni, fx.hudunAni,
                                                fx.yinshenAni, fx.longAni})
                if (!figure || figure->getIsPlay()) return false;
            return true;
        }, 10 * kFps);
        EXPECT_TRUE(settled);
        engine::Audio::instance().clearCalls();
        engine::clearCapturedLog();
        return level_;
    }

    void step(int frames = 1) { runtime_->stepFrames(frames); }

    static int effectCount(const std::string& file) {
        const std::vector<std::string> played = engine::Audio::instance().effectsPlayed();
        return static_cast<int>(std::count(played.begin(), played.end(), file));
    }

    std::unique_ptr<engine::Runtime> runtime_;
    SkillLevel* level_ = nullptr;

private:
    std::filesystem::path store_;
};

// The first frame a check failed, for per-frame comparisons over long runs.
struct FirstMismatch {
    std::string what;
    void check(bool ok, int frame, const std::string& name) {
        if (!ok && what.empty()) what = name + " at frame " + std::to_string(frame);
    }
};

// The three timed skills pressed together, frame by frame from the press: speed, flags, the shield's
// fade, the stealth bar and her opacity, the overlays and the charge coming back.
TEST_F(SkillsTest, TimedSkillsRunTheirGradesDurationsAndCooldowns) {
    // Outside 2..5 a grade leaves the record's values.
    for (int grade : {0, 1, 6, -3}) {
        Data& data = fresh();
        data.jiasuGrade = data.yinGrade = data.huGrade = grade;
        Skills::updatejineng(data);
        EXPECT_EQ(data.jiasuTime, 5);
        EXPECT_EQ(data.jiasuCd, 40);
        EXPECT_EQ(data.yinTime, 3);
        EXPECT_EQ(data.yinCd, 30);
        EXPECT_EQ(data.huTime, 3);
        EXPECT_EQ(data.huCd, 80);
    }

    const struct {
        int grade, mode;
        float jiasuTime, jiasuCd, yinTime, yinCd, huTime, huCd;
    } cases[] = {
        {1, 1, 5, 40, 3, 30, 3, 80},   {2, 1, 8, 40, 6, 30, 6, 80},     {3, 1, 8, 20, 6, 20, 6, 60},
        {4, 1, 15, 20, 12, 20, 10, 40}, {5, 1, 30, 15, 24, 15, 20, 20}, {1, 2, 5, 40, 3, 30, 3, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("grade " + std::to_string(c.grade) + ", mode " + std::to_string(c.mode));
        Data& data = fresh();
        data.jiasuGrade = data.yinGrade = data.huGrade = c.grade;
        Skills::updatejineng(data);
        ASSERT_EQ(data.jiasuTime, c.jiasuTime);
        ASSERT_EQ(data.jiasuCd, c.jiasuCd);
        ASSERT_EQ(data.yinTime, c.yinTime);
        ASSERT_EQ(data.yinCd, c.yinCd);
        ASSERT_EQ(data.huTime, c.huTime);
        ASSERT_EQ(data.huCd, c.huCd);
        SkillLevel* level = open(c.mode);
        const bool rocker = c.mode == 1;
        const float base = rocker ? data.rockerSpeed : data.tapStepTime;
        const float fast = rocker ? data.rockerSpeedJiasu : data.tapStepTimeJiasu;

        level->playCanying();
        level->playYinshen();
        level->playHudun();

        // Spent at once; at grade 5 the flourish plays and the effects wait 0.6 s.
        const bool late = c.grade == 5;
        const int delay = late ? 36 : 0;
        EXPECT_EQ(data.jiasuNum + data.yinNum + data.huNum, 0);
        for (const engine::LabelAtlas* label : {level->canyingLabel, level->yinshenLabel, level->hudunLabel})
            EXPECT_EQ(label->text(), "0");
        EXPECT_TRUE(isCanying && isYinshen && isHudun);
        EXPECT_EQ(level->effects.longAni->isVisible(), late);
        for (const engine::ProgressNode* overlay : {level->canyingCd, level->yinshenCd, level->hudunCd})
            EXPECT_EQ(overlay->percentage(), late ? 0 : 100);
        EXPECT_EQ(effectCount("canying.mp3") + effectCount("yinshen.mp3") + effectCount("hudun.mp3"), late ? 0 : 3);
        EXPECT_EQ(level->yinBar->percentage(), late ? 0 : 100);
        EXPECT_EQ(level->speed, late ? base : fast);

        const int tenthJiasu = static_cast<int>(c.jiasuTime) * kFps / 10;
        const int tenthHu = static_cast<int>(c.huTime) * kFps / 10;
        const int endJiasu = delay + 10 * tenthJiasu;
        const int endYin = delay + static_cast<int>(c.yinTime) * kFps;
        const int endHu = delay + 10 * tenthHu;
        const int cdJiasu = delay + static_cast<int>(c.jiasuCd) * kFps;
        const int cdYin = delay + static_cast<int>(c.yinCd) * kFps;
        const int cdHu = delay + static_cast<int>(c.huCd) * kFps;
        const int backJiasu = std::max(endJiasu, cdJiasu);
        const int backYin = std::max(endYin, cdYin);
        const int backHu = std::max(endHu, cdHu);
        const int last = std::max({backJiasu, backYin, backHu}) + 3;

        // The afterimage's steps at grade 1, as the player sees them.
        struct Spot {
            int frame;
            float speed;
        };
        const std::vector<Spot> spots =
            c.grade != 1 ? std::vector<Spot>{}
            : rocker     ? std::vector<Spot>{{209, 9.0f}, {210, 7.6f}, {240, 7.4f}, {270, 7.2f}, {299, 7.2f}, {300, 6.5f}}
                         : std::vector<Spot>{{209, 0.04f}, {210, 0.061f}, {240, 0.064f}, {270, 0.067f}, {300, 0.07f}};

        FirstMismatch mismatch;
        int rechargedJiasu = -1, rechargedYin = -1, rechargedHu = -1;
        for (int k = 1; k <= last; ++k) {
            step();
            const int t = k - delay;
            // Afterimage: full speed for seven tenths, 9 - 0.2 n (tap 0.04 + 0.003 n) for the next three.
            const int n = t / tenthJiasu;
            float speed = base;
            if (t >= 0 && n < 7) speed = fast;
            else if (t >= 0 && n < 10) speed = static_cast<float>(rocker ? 9 - 0.2 * n : 0.04 + 0.003 * n);
            mismatch.check(level->speed == speed, k, "speed");
            mismatch.check(isCanying == (k < endJiasu), k, "isCanying");
            for (const Spot& spot : spots)
                if (spot.frame == k) {
                    EXPECT_FLOAT_EQ(level->speed, spot.speed) << "frame " << k;
                }
            // Shield: opacity 128 after six tenths, 80 after eight, hidden after ten.
            const int h = t / tenthHu;
            const bool shieldUp = t >= 0 && h < 10;
            mismatch.check(isHudun == (k < endHu), k, "isHudun");
            mismatch.check(level->effects.hudunAni->isVisible() == shieldUp, k, "shield shown");
            mismatch.check(level->effects.hudunAni->opcity == (!shieldUp ? 255 : h > 8 ? 80 : h > 6 ? 128 : 255), k,
                           "shield opacity");
            // Stealth: the bar over her head and her half opacity for yinTime.
            const bool hidden = t >= 0 && k < endYin;
            mismatch.check(isYinshen == (k < endYin), k, "isYinshen");
            mismatch.check(level->yinBar->isVisible() == hidden && level->yinBarBg->isVisible() == hidden, k,
                           "stealth bar shown");
            mismatch.check(level->ninja->opcity == (hidden ? 128 : 255), k, "her opacity");
            if (late && k == delay) {
                EXPECT_EQ(level->yinBar->percentage(), 100);
            }
            if (k == delay + static_cast<int>(c.yinTime) * kFps / 2) {
                EXPECT_NEAR(level->yinBar->percentage(), 50, 1);
            }
            if (k == endYin - 1) {
                EXPECT_GT(level->yinBar->percentage(), 0);
            }
            if (k == endYin) {
                EXPECT_EQ(level->yinBar->percentage(), 0);
            }
            // The overlays run their cooldown and stand at exactly 0 % from its end.
            const struct {
                const engine::ProgressNode* overlay;
                int end;
                const char* name;
            } overlays[] = {{level->canyingCd, cdJiasu, "afterimage overlay"},
                            {level->yinshenCd, cdYin, "stealth overlay"},
                            {level->hudunCd, cdHu, "shield overlay"}};
            for (const auto& o : overlays) {
                const float p = o.overlay->percentage();
                mismatch.check(k < delay ? p == 0 : k < o.end ? p > 0 && (p < 100 || k == delay) : p == 0, k, o.name);
            }
            // One charge back once the cooldown has run down and the skill has ended, not before.
            if (rechargedJiasu < 0 && data.jiasuNum == 1 && level->canyingLabel->text() == "1") rechargedJiasu = k;
            if (rechargedYin < 0 && data.yinNum == 1 && level->yinshenLabel->text() == "1") rechargedYin = k;
            if (rechargedHu < 0 && data.huNum == 1 && level->hudunLabel->text() == "1") rechargedHu = k;
        }
        EXPECT_EQ(mismatch.what, "");
        // The recharge runs on the 0.02 s tick, which skips a frame now and then at 60 Hz.
        for (const auto& [got, due] : {std::pair{rechargedJiasu, backJiasu}, std::pair{rechargedYin, backYin},
                                       std::pair{rechargedHu, backHu}}) {
            EXPECT_GE(got, due);
            EXPECT_LE(got, due + 2);
        }
        EXPECT_EQ(effectCount("canying.mp3"), 1);
        EXPECT_EQ(effectCount("yinshen.mp3"), 1);
        EXPECT_EQ(effectCount("hudun.mp3"), 1);
        EXPECT_FALSE(level->effects.longAni->isVisible());
    }
}

// Every button: an empty stock spends and fires nothing (outside the tutorial only darts can be
// bought, with exactly enough inner force); in the tutorial it refills without firing; a running
// skill, a pending checkpoint, the protection after a revive or her death make a press do nothing.
TEST_F(SkillsTest, ButtonsWithoutStockOrWhileBusySpendNothing) {
    const struct {
        const char* name;
        void (SkillLevel::*press)();
        int Data::*stock;
        engine::LabelAtlas* SkillLevel::*label;
        int tutorialRefill;
        bool* active;      // null: nothing keeps running
        bool* checkpoint;  // the tutorial checkpoint that locks it
    } buttons[] = {
        {"afterimage", &SkillLevel::playCanying, &Data::jiasuNum, &SkillLevel::canyingLabel, 4, &isCanying, &point1},
        {"stealth", &SkillLevel::playYinshen, &Data::yinNum, &SkillLevel::yinshenLabel, 4, &isYinshen, &point3},
        {"shield", &SkillLevel::playHudun, &Data::huNum, &SkillLevel::hudunLabel, 4, &isHudun, &point2},
        {"thunder", &SkillLevel::playBisha, &Data::bishaNum, &SkillLevel::bishaLabel, 2, &isLeijie, &point3},
        {"dart", &SkillLevel::prePlayFeibiao, &Data::feibNum, &SkillLevel::feibiaoLabel, 4, &isplayfeibiao, &point4},
        {"revive pack", &SkillLevel::relifecallback, &Data::relive, &SkillLevel::reliveLabel, 2, nullptr, nullptr},
    };
    auto nothingRuns = [&](SkillLevel* level) {
        EXPECT_FALSE(isCanying || isYinshen || isHudun || isLeijie || isplayfeibiao);
        EXPECT_TRUE(engine::Audio::instance().effectsPlayed().empty());
        EXPECT_EQ(level->map->childByTag(Skills::kTagLeijieMark), nullptr);
        EXPECT_EQ(level->ninja->getActionIndex(), 0);
        EXPECT_EQ(level->guardStops, 0);
    };

    // The timed skills are empty only while their cooldown runs (a level starts with one of each
    // and an ended cooldown gives one back): used up first, then pressed again.
    for (const bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "tutorial" : "level");
        Data& data = fresh();
        data.isJiaoxue = tutorial;
        data.neili = 2499;
        data.bishaNum = data.feibNum = data.relive = 0;
        SkillLevel* level = open();
        level->playCanying();
        level->playYinshen();
        level->playHudun();
        step(6 * kFps);
        ASSERT_FALSE(isCanying || isYinshen || isHudun);
        engine::Audio::instance().clearCalls();
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.name);
            ASSERT_EQ(data.*b.stock, 0);
            (level->*b.press)();
            EXPECT_EQ(data.*b.stock, tutorial ? b.tutorialRefill : 0);
            EXPECT_EQ((level->*b.label)->text(), std::to_string(data.*b.stock));
        }
        EXPECT_EQ(data.neili, 2499);
        nothingRuns(level);
    }

    // Outside the tutorial 2500 of inner force buy four darts, which are not thrown yet.
    {
        Data& data = fresh();
        data.feibNum = 0;
        data.neili = 2500;
        SkillLevel* level = open();
        level->prePlayFeibiao();
        EXPECT_EQ(data.neili, 0);
        EXPECT_EQ(data.feibNum, 4);
        EXPECT_EQ(level->feibiaoLabel->text(), "4");
        nothingRuns(level);
    }

    // Pressing again while a use runs spends nothing more.
    {
        Data& data = fresh();
        for (const auto& b : buttons) data.*b.stock = 2;
        SkillLevel* level = open();
        for (const auto& b : buttons) {
            if (!b.active) continue;
            SCOPED_TRACE(b.name);
            (level->*b.press)();
            EXPECT_TRUE(*b.active);
            (level->*b.press)();
            EXPECT_EQ(data.*b.stock, 1);
            EXPECT_EQ((level->*b.label)->text(), "1");
        }
        // With a charge left there is no cooldown.
        for (const engine::ProgressNode* overlay : {level->canyingCd, level->yinshenCd, level->hudunCd})
            EXPECT_EQ(overlay->percentage(), 0);
    }

    // A tutorial refill lands while the cooldown still shows; a press before the next tick clears
    // it spends a charge but starts nothing, and the skill stays usable.
    {
        Data& data = fresh();
        data.isJiaoxue = true;
        SkillLevel* level = open();
        level->playHudun();
        step(4 * kFps);
        ASSERT_FALSE(isHudun);
        level->playHudun();
        ASSERT_EQ(data.huNum, 4);
        ASSERT_GT(level->hudunCd->percentage(), 0);
        engine::Audio::instance().clearCalls();
        level->playHudun();
        EXPECT_EQ(data.huNum, 3);
        EXPECT_FALSE(isHudun);
        EXPECT_FALSE(level->effects.hudunAni->isVisible());
        EXPECT_EQ(effectCount("hudun.mp3"), 0);
        step();
        level->playHudun();
        EXPECT_TRUE(isHudun);
        EXPECT_EQ(effectCount("hudun.mp3"), 1);
    }

    // Locked: a tutorial checkpoint not reached yet, the protection after a revive (thunder), or
    // her death.
    const struct {
        const char* name;
        bool checkpoints, wudi, dead;
        const char* only;  // null: every skill button
    } locks[] = {
        {"checkpoints pending", true, false, false, nullptr},
        {"protected after a revive", false, true, false, "thunder"},
        {"dead", false, false, true, nullptr},
    };
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.name);
        Data& data = fresh();
        data.isJiaoxue = lock.checkpoints;
        data.jiaoxueStep = lock.checkpoints ? 3 : 1;
        for (const auto& b : buttons) data.*b.stock = 2;
        SkillLevel* level = open();
        point1 = point2 = point3 = point4 = lock.checkpoints;
        level->isWudi = lock.wudi;
        playerLive = !lock.dead;
        for (const auto& b : buttons) {
            if (!b.active || (lock.only && std::string(lock.only) != b.name)) continue;
            SCOPED_TRACE(b.name);
            (level->*b.press)();
            EXPECT_EQ(data.*b.stock, 2);
        }
        nothingRuns(level);
        for (const engine::ProgressNode* overlay : {level->canyingCd, level->yinshenCd, level->hudunCd})
            EXPECT_EQ(overlay->runningActionCount(), 0u);
    }
}

// The thunder strike: a strike spent, everyone frozen with stars, the announcement over a mask that
// swallows every touch, then the thunder with its sound and shake; the stun lasts leijieTime + 1
// seconds, except in the tutorial's early stages, which lift it themselves.
TEST_F(SkillsTest, ThunderStunsEveryoneAndItsMaskHoldsTheTouches) {
    const struct {
        const char* name;
        bool tutorial;
        int stage;
        bool endsByItself;
    } cases[] = {
        {"level", false, 1, true},
        {"tutorial stage 2", true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data& data = fresh();
        data.isJiaoxue = c.tutorial;
        data.jiaoxueStep = c.stage;
        SkillLevel* level = open();
        engine::RefVector<engine::Texture> guardLook, bossLook;
        guardLook.pushBack(engine::TextureCache::load("baobiao.png"));
        bossLook.pushBack(engine::TextureCache::load("boss1_1.png"));
        bossLook.pushBack(engine::TextureCache::load("boss1_2.png"));
        for (const Point at : {Point(200, 300), Point(600, 100)}) {
            ActionManager* guard = Baobiao::create("baobiao.ani", guardLook, Baobiao::kWalkDown);
            guard->setPosition(at);
            level->map->addChild(guard, 2);
            level->guards.pushBack(guard);
        }
        for (const Point at : {Point(300, 400), Point(500, 400)}) {
            Boss* boss = Boss::create("boss1.ani", bossLook, 0);
            boss->setPosition(at);
            level->map->addChild(boss, 2);
            level->bosses.pushBack(boss);
        }
        static_cast<Boss*>(level->bosses.at(1))->isDead = true;  // a dead boss gets no stars
        step();
        runtime_->tap(400, 240);
        step();
        ASSERT_EQ(level->touchesSeen, 1);

        level->playBisha();
        EXPECT_EQ(data.bishaNum, 9);
        EXPECT_EQ(level->bishaLabel->text(), "9");
        EXPECT_TRUE(isLeijie);
        EXPECT_EQ(level->guardStops, 1);
        auto* mask = dynamic_cast<ZheZhaoLayer*>(level->map->childByTag(Skills::kTagLeijieMark));
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->zOrder(), Skills::kZLeijieMask);
        EXPECT_TRUE(level->effects.jinengPre->isVisible() && level->effects.jinengPre->getIsPlay());
        EXPECT_TRUE(!level->effects.leijieAni->isVisible() && level->effects.leijieAni->getIsPlay());
        EXPECT_EQ(level->effects.leijieAni->getLoops(), 2);
        // Stars over both guards (15 up) and the living boss (25 up, tagged), hidden for 0.2 s.
        ASSERT_EQ(level->xuanyuns.size(), 3u);
        const struct {
            Point at;
            int tag;
        } stars[] = {{Point(200, 315), engine::kNoTag}, {Point(600, 115), engine::kNoTag},
                     {Point(300, 425), Skills::kTagBossXuanyun}};
        for (std::size_t i = 0; i < 3; ++i) {
            const ActionManager* star = level->xuanyuns.at(i);
            EXPECT_EQ(star->position(), stars[i].at);
            EXPECT_EQ(star->tag(), stars[i].tag);
            EXPECT_EQ(star->parent(), level->map);
            EXPECT_EQ(star->zOrder(), Skills::kZXuanyun);
            EXPECT_FLOAT_EQ(star->scale(), 0.5f);
            EXPECT_FALSE(star->isVisible());
        }
        // A second press during the strike spends nothing.
        level->playBisha();
        EXPECT_EQ(data.bishaNum, 9);

        // While the announcement plays the mask claims every touch ahead of the level.
        int frames = 0;
        const std::vector<engine::TouchReceiverInfo> receivers = engine::touchDispatcher().receivers();
        ASSERT_GE(receivers.size(), 2u);
        EXPECT_EQ(receivers.front().node, mask);
        EXPECT_TRUE(receivers.front().targeted && receivers.front().swallows);
        EXPECT_EQ(receivers.front().priority, 0);
        EXPECT_TRUE(std::any_of(receivers.begin(), receivers.end(), [&](const engine::TouchReceiverInfo& r) {
            return r.node == level && !r.targeted && r.priority == -1;
        }));
        runtime_->tap(400, 240);
        step();
        ++frames;
        EXPECT_EQ(level->touchesSeen, 1);
        step(11);
        frames += 11;
        for (const ActionManager* star : level->xuanyuns) EXPECT_TRUE(star->isVisible() && star->getIsPlay());

        // Then the thunder shows with its sound and the shake, and the mask is gone.
        while (level->effects.jinengPre->getIsPlay() && frames < 10 * kFps) {
            runtime_->tap(400, 240);
            step();
            ++frames;
        }
        EXPECT_EQ(level->touchesSeen, 1);
        step(2);
        frames += 2;
        EXPECT_FALSE(level->effects.jinengPre->isVisible());
        EXPECT_TRUE(level->effects.leijieAni->isVisible());
        EXPECT_EQ(effectCount("leijie.mp3"), 1);
        EXPECT_GT(level->runningActionCount(), 0u);  // the shake
        EXPECT_EQ(level->map->childByTag(Skills::kTagLeijieMark), nullptr);
        runtime_->tap(400, 240);
        step();
        ++frames;
        EXPECT_EQ(level->touchesSeen, 2);

        // leijieTime 10: frozen for 11 s after the press.
        step(11 * kFps - 1 - frames);
        EXPECT_TRUE(isLeijie);
        EXPECT_EQ(level->xuanyuns.size(), 3u);
        step();
        EXPECT_EQ(isLeijie, !c.endsByItself);
        EXPECT_EQ(level->xuanyuns.size(), c.endsByItself ? 0u : 3u);
        EXPECT_EQ(level->guardResumes, c.endsByItself ? 1 : 0);
        EXPECT_FALSE(level->isScheduled(Skills::kTimerLeijie));
        EXPECT_EQ(effectCount("leijie.mp3"), 1);
        EXPECT_EQ(level->position(), Point(0, 0));  // the shake has come back
        if (!c.endsByItself) continue;
        EXPECT_TRUE(engine::Runtime::childrenWithTag(level->map, Skills::kTagBossXuanyun).empty());

        // After a revive the guards get stars for the protection (the bosses none), until cancleWudi.
        level->isWudi = true;
        Skills::addXuanyun(level->context());
        ASSERT_EQ(level->xuanyuns.size(), 2u);
        for (const ActionManager* star : level->xuanyuns) EXPECT_EQ(star->tag(), engine::kNoTag);
        step(12);
        for (const ActionManager* star : level->xuanyuns) EXPECT_TRUE(star->isVisible());
        Skills::cancleWudi(level->context());
        EXPECT_FALSE(level->isWudi);
        EXPECT_TRUE(level->xuanyuns.empty());
        EXPECT_EQ(level->guardResumes, 2);
    }
}

// The dart: one spent, her controls held, and the throw of the way she faces played once; no throw
// action for the other actions gives the controls straight back. Tap mode hides the tap marker; in
// the tutorial's skill stage the throw lights the next button.
TEST_F(SkillsTest, DartThrowPlaysTheThrowOfHerFacing) {
    const struct {
        int facing, throwAction, mode, stage;
    } cases[] = {
        {0, 4, 1, 1},   {1, 4, 2, 1},   {3, 4, 1, 3},   {6, 10, 1, 1},  {7, 10, 2, 1},  {9, 10, 1, 1},
        {11, 15, 1, 1}, {12, 15, 1, 3}, {14, 15, 2, 1}, {16, 20, 1, 1}, {17, 20, 1, 1}, {19, 20, 2, 3},
        {2, -1, 1, 1},  {23, -1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("facing " + std::to_string(c.facing) + ", mode " + std::to_string(c.mode));
        Data& data = fresh();
        data.feibNum = 1;
        data.jiaoxueStep = c.stage;
        SkillLevel* level = open(c.mode);
        level->ninja->playActionIndex(c.facing, -1);
        step();
        ASSERT_TRUE(level->isTouchEnabled());

        level->prePlayFeibiao();
        EXPECT_EQ(data.feibNum, 0);
        EXPECT_EQ(level->feibiaoLabel->text(), "0");
        EXPECT_TRUE(isplayfeibiao);
        const bool throws = c.throwAction >= 0;
        EXPECT_EQ(level->ninja->getActionIndex(), throws ? c.throwAction : c.facing);
        if (throws) {
            EXPECT_EQ(level->ninja->getLoops(), 1);
            EXPECT_TRUE(level->ninja->getIsPlay());
        } else {
            EXPECT_TRUE(engine::logContains("no dart throw"));
        }
        EXPECT_EQ(playerMoveFlag, !throws);
        EXPECT_EQ(level->isTouchEnabled(), !throws);
        EXPECT_EQ(level->zhishi->isVisible(), c.mode == 1);
        EXPECT_EQ(level->litButtons, c.stage == 3 ? std::vector<int>{6} : std::vector<int>{});
        // The dart is spent: the next press buys (outside the tutorial, with enough inner force).
        if (throws) {
            step(2 * kFps);
            EXPECT_FALSE(level->ninja->getIsPlay());
        }
    }
}

// Tutorial skills stage: each skill's follow-up step fires once, stealth lets the second guard
// walk on 1.5 s later, hides the warning and (tap mode) the tap marker.
TEST_F(SkillsTest, TutorialFollowUpsFireOnce) {
    Data& data = fresh();
    data.isJiaoxue = true;
    data.jiaoxueStep = 3;
    data.jiasuNum = data.yinNum = data.huNum = 2;
    SkillLevel* level = open(2);
    playerMoveFlag = false;
    level->playCanying();
    EXPECT_TRUE(playerMoveFlag);
    level->playHudun();
    level->playYinshen();
    EXPECT_FALSE(level->warning->isVisible());
    EXPECT_FALSE(level->zhishi->isVisible());
    step(89);
    EXPECT_EQ(level->guardRestarts, 0);
    step();
    EXPECT_EQ(level->guardRestarts, 1);
    level->playBisha();
    EXPECT_EQ(level->dialogues, (std::vector<int>{15, 16, 17, 17}));

    // Second uses once the first have ended: no second follow-up.
    step(20 * kFps);
    ASSERT_FALSE(isCanying || isYinshen || isHudun);
    level->playCanying();
    level->playHudun();
    level->playYinshen();
    step(2 * kFps);
    EXPECT_EQ(data.jiasuNum + data.yinNum + data.huNum, 0);
    EXPECT_EQ(level->dialogues.size(), 4u);
    EXPECT_EQ(level->guardRestarts, 1);
}

// A guard that sees her fires the afterimage and the shield through the level's delegate, for real.
TEST_F(SkillsTest, ASightingFiresAfterimageAndShield) {
    Data& data = fresh();
    SkillLevel* level = open();
    engine::RefVector<engine::Texture> look;
    look.pushBack(engine::TextureCache::load("baobiao.png"));
    Baobiao* guard = Baobiao::create("baobiao.ani", look, Baobiao::kWalkRight);
    level->map->addChild(guard, 2, 555);
    guard->setPosition(300, 240);
    guard->addShiye();
    guard->addwarning();
    guard->tileMap = level->map;
    guard->luojiLayer = level->map->layerNamed("luoji");
    level->guards.pushBack(guard);
    for (int i = 0; i < 40; ++i) guard->updateShiye();

    bool isFind = false;
    GuardLevel sight;
    sight.layer = level;
    sight.map = level->map;
    sight.guards = &level->guards;
    sight.bosses = &level->bosses;
    sight.delegate = level;
    sight.isFind = &isFind;
    GuardVision::checkBaobShiYe(sight);

    EXPECT_FALSE(data.starUnseen);
    EXPECT_TRUE(isCanying && isHudun);
    EXPECT_EQ(data.jiasuNum + data.huNum, 0);
    EXPECT_EQ(level->speed, data.rockerSpeedJiasu);
    EXPECT_TRUE(level->effects.hudunAni->isVisible());
    EXPECT_EQ(level->canyingCd->percentage(), 100);
    EXPECT_EQ(level->hudunCd->percentage(), 100);
    EXPECT_EQ(effectCount("canying.mp3"), 1);
    EXPECT_EQ(effectCount("hudun.mp3"), 1);
    // Seen again while both run: nothing more is spent or played.
    GuardVision::checkBaobShiYe(sight);
    EXPECT_EQ(effectCount("canying.mp3") + effectCount("hudun.mp3"), 2);
    guard->removeFromParent();
}

// The tutorial's revive pack adds two whatever the stock: from a count near the limit it stops
// at the limit.
TEST_F(SkillsTest, TutorialRefillStopsAtTheCountLimit) {
    Data& data = fresh();
    data.isJiaoxue = true;
    data.relive = StockCount::kMax - 1;
    SkillLevel* level = open();
    level->relifecallback();
    EXPECT_EQ(data.relive, StockCount::kMax);
    EXPECT_EQ(level->reliveLabel->text(), std::to_string(StockCount::kMax));
}

}  // namespace
