// The level-won screen, added by the level over itself at z 100: the scroll unrolls, the three
// achievements are rated with stars (the best rating per level is kept), one lottery draw spins a
// strip of prize icons through a small window, and leaving pays the level's reward, opens the next
// level when the star gates allow and goes on to the level select or the next tutorial stage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation/ActionManager.h"
#include "screens/Star.h"
#include "controls/XControlLayerDelegate.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"

class Data;

class SuccessLayer : public engine::LayerColor, public engine::ScrollViewDelegate, public XControlLayerDelegate {
public:
    static constexpr int kZOrder = 100;  // over the level layer
    static constexpr int kScrollAction = 3;
    static constexpr int kIcons = 20;
    static constexpr int kPrizeIcon = 18;  // the 19th icon carries the prize
    static constexpr float kIconStep = 75;
    static constexpr float kFirstIconX = 34;
    static constexpr float kIconY = 35;
    static constexpr int kSpinSteps = 17;
    static constexpr int kFastSteps = 14;
    static constexpr float kSpinTick = 0.1f;
    static constexpr float kFastMove = 0.1f;
    static constexpr float kSlowMove = 0.5f;
    static constexpr float kEndDelay = 1.0f;
    static constexpr float kLeaveFade = 0.5f;
    static constexpr int kDrawPrice = 10;
    static constexpr int kPrizes = 9;
    static constexpr int kLastLevel = 30;
    static constexpr int kTutorialStages = 3;
    static constexpr int kFirstUpgradeGrant = 1000;

    ENGINE_CREATE(SuccessLayer)
    using engine::LayerColor::init;
    bool init() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "SuccessLayer"; }

    void registerTouchReceivers() override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;

    void huoquBtnSelect();
    void choujiangBegin();
    void updatejingling(float dt);
    void choujiangEnd(float dt);
    void backToXuanguan();

    // Control delegate: nothing to upgrade from here.
    void shengjiJineng() override {}
    // The window is moved by the spin, never by the player: nothing to follow.
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    // --- The rules, on the record as it stands ----------------------------------------------------
    static int starsEarned(const Data& data);
    // Free in the tutorial, for a perfect level and while only level 1 is open.
    static bool drawCosts(const Data& data);
    // The newest opened level won while the first pass through the levels runs.
    static bool isFirstClear(const Data& data);
    // The prize (1..9) for one uniform 32-bit draw.
    static int pickPrize(const Data& data, std::uint32_t random);
    // Looks r (0..99) up in the odds of the situation.
    static int prizeFromOdds(bool firstClear, int curGuan, int r);
    static std::string prizeIcon(int prize);
    static std::string prizeText(int prize);
    static void payPrize(Data& data, int prize);
    // Stars needed (more than) to pass the gate at this passGuan; -1 when it is no gate.
    static int gateThreshold(int passGuan);
    static int starTotal(int passGuan);
    // Advances curGuan / passGuan after a win (not in the tutorial), then clamps.
    static void openNextLevel(Data& data, bool firstClear, int total);

    // Retained while on screen (released when the layer leaves).
    engine::RefPtr<ActionManager> scrollAni;
    engine::RefPtr<ActionManager> lihuaAni;
    engine::RefPtr<engine::Sprite> huoquBtn;
    engine::RefPtr<engine::Sprite> jxBtn;
    engine::RefPtr<engine::Sprite> backBtn;
    engine::RefPtr<engine::Sprite> prizePanel;
    engine::RefPtr<engine::Label> prizeLabel;
    engine::RefPtr<engine::Layer> prizeStrip;
    engine::RefPtr<engine::ScrollView> prizeWindow;
    bool canChoujiang = true;
    bool hideJx = false;
    int jinglingCount = 0;
    int prizeIndex = 0;

    // Owned by the tree; for tests and dumps.
    engine::Sprite* title = nullptr;
    engine::Sprite* costCaption = nullptr;
    std::vector<engine::Sprite*> banners;
    std::vector<Star*> stars;
    std::vector<engine::Sprite*> icons;

private:
    void buildScreen();
    void grantFirstUpgrade();

    // One departure per screen: a second press must not pay the reward twice.
    bool leaving_ = false;
};
