// The shop: inner force (`neili`) buys darts (items view) and skill grades (upgrade view). It is laid
// over whatever opened it and reports its closing through the owner's callback:
//   - the level select opens it from its shop button, or by itself for the first-upgrade tutorial;
//   - the level opens it during play, or before play (`isPreShop`, with a start button).
//
// Touches: a targeted receiver at priority -1 that does not swallow, over its own mask
// (ZheZhaoLayer, priority 0, swallowing) at z -2; so the shop sees every touch first and nothing
// beneath it sees any. A touch the shop refuses (tutorial and first-begin modes, maxed upgrade
// buttons) still ends at the mask.
//
// Skill types: 1 speed-up, 2 stealth, 3 shield.
#pragma once

#include <functional>
#include <string>

#include "animation/ActionManager.h"
#include "controls/XControlLayerDelegate.h"
#include "engine/label_atlas.h"
#include "engine/layer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/touch.h"

class ZheZhaoLayer;

class ShopLayer : public engine::LayerColor, public XControlLayerDelegate {
public:
    static constexpr int kTouchPriority = -1;
    static constexpr int kMaskZ = -2;
    static constexpr int kScrollAction = 5;
    static constexpr int kDimTag = 2000;
    static constexpr int kArrowTag = 2001;
    static constexpr int kDartsPrice = 2500;
    static constexpr int kDartsPerPack = 4;
    static constexpr int kMaxGrade = 5;
    // The tutorial dialogue that lets the player pick the first upgrade.
    static constexpr int kDialogueFemale = 0;
    static constexpr int kDialogueMale = 17;

    // One step of the grade table: the price from grade g to g + 1 and the values of grade g + 1.
    struct GradeStep {
        int price;
        float jiasuTime, jiasuCd;
        float yinTime, yinCd;
        float huTime, huCd;
        const char* normalImage;
        const char* pressedImage;
    };
    // Steps from grade 1 to 4 (index g - 1); null outside.
    static const GradeStep* gradeStep(int grade);
    static constexpr const char* kMaxedImage = "dc_42.png";

    static engine::Scene* scene();
    ENGINE_CREATE(ShopLayer)
    using engine::LayerColor::init;
    bool init() override;
    std::string className() const override { return "ShopLayer"; }

    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    // Waits for the scroll to unroll, then builds the screen once.
    void update(float dt) override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;

    // The owner's close callback: a member of the target without arguments. The target outlives
    // the shop (the shop is its child or its grandchild).
    template <class T>
    void setCallBack(T* target, void (T::*operation)()) {
        if (!target || !operation) {
            callback_ = nullptr;
            return;
        }
        callback_ = [target, operation] { (target->*operation)(); };
    }
    // Runs the callback (once), then takes the shop off its parent. Safe from the shop's own touch
    // handlers and when the callback already removed it.
    void beginCallBack();

    void addDaojuview();
    void addShengjiview();
    void showview();
    void jinengdengji();
    void updateshengjibtn();
    void shengji(int type);
    void gotoshengji(int type) override;
    void buydaoju();

    // The grade of a skill type, or 0 for any other type.
    static int gradeOf(int type);

    // Read access for the owner and tests.
    bool isBuilt() const { return built_; }
    bool isClosed() const { return closed_; }
    ActionManager* scroll() const { return scroll_; }
    ZheZhaoLayer* mask() const { return mask_; }
    engine::Sprite* panelOf(int type) const;
    engine::Sprite* upgradeButtonOf(int type) const;

    engine::Sprite* closeBtn = nullptr;
    engine::Sprite* kaishiBtn = nullptr;  // only before a level (isPreShop)
    engine::Sprite* daojuTab = nullptr;
    engine::Sprite* shengjiTab = nullptr;
    engine::LabelAtlas* neiliLabel = nullptr;
    engine::Sprite* feibiaoPicture = nullptr;
    engine::Sprite* buyFeibiaoBtn = nullptr;
    engine::Sprite* jiasuPanel = nullptr;
    engine::Sprite* yinPanel = nullptr;
    engine::Sprite* huPanel = nullptr;
    engine::Sprite* jiasuBtn = nullptr;
    engine::Sprite* yinBtn = nullptr;
    engine::Sprite* huBtn = nullptr;
    bool isShengjiJiaoxue = false;
    bool isDaojuView = true;
    bool isShengjiView = false;
    // The first-begin shop: only the start button works.
    bool isFirstBeginShop = false;
    int pressedJineng = 0;
    // The item the buy button buys (1: darts, the only one).
    int selectedDaoju = 0;

private:
    void build();
    void selectShengjiView();
    void selectDaojuView();
    void addDimmer();
    void addArrow(const engine::Point& at);
    void showNeili();
    static void addPip(engine::Sprite* panel, int index);
    static bool hits(const engine::Node* node, const engine::Point& p);
    bool touchBeganNormal(const engine::Point& p);

    ActionManager* scroll_ = nullptr;  // children, owned by the tree
    ZheZhaoLayer* mask_ = nullptr;
    std::function<void()> callback_;
    bool built_ = false;
    bool closed_ = false;
};
