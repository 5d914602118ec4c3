// The level select: the big map with one button per opened level, star marks and the locks of the
// star gates not yet passed, the arrow at the newest level, the exit and shop buttons. On entry it
// runs the daily-login check (and shows the reward), after a win it plays the won level's star
// animation once, and while the first-upgrade tutorial is due it opens the shop by itself.
#pragma once

#include <vector>

#include "animation/ActionManager.h"
#include "engine/layer.h"
#include "engine/scene.h"
#include "engine/sprite.h"

class ChooseG : public engine::LayerColor {
public:
    static constexpr int kLevels = 30;
    static constexpr int kShopTag = 1000;
    static constexpr int kShopZ = 50;
    static constexpr int kAwardsZ = 100;
    static constexpr float kShopDelay = 1.8f;
    static constexpr float kRevealCheck = 0.01f;
    static constexpr float kArrowScale = 0.5f;  // the arrow over the newest level

    static engine::Scene* scene();
    ENGINE_CREATE(ChooseG)
    using engine::LayerColor::init;
    bool init() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    std::string className() const override { return "ChooseG"; }

    void registerTouchReceivers() override;
    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;
    void keyBackClicked() override;

    void addChooseBtn();
    void updateUI(float dt);
    void gotoGame(int level);
    void gotoShop();
    void shopcallback();
    void gotoAwards();
    void exitgame();
    void getDate();
    static long long timeSum(int year, int month, int day);
    static long long timeSumNum(int y1, int m1, int d1, int y2, int m2, int d2);

    // Star gates: the level a gate holds back and the lock shown over it until it opens.
    static bool isGateLevel(int level);
    static const char* lockImage(int level);
    // The button picture of a level (four pictures in a repeating pattern).
    static const char* buttonImage(int level);

    // The star mark of a level, or null (a locked gate shows its lock instead).
    ActionManager* starMarkOf(int level) const;
    engine::Sprite* lockOf(int level) const;

    ActionManager* map = nullptr;
    ActionManager* arrow = nullptr;
    engine::Sprite* exitBtn = nullptr;
    engine::Sprite* shopBtn = nullptr;
    // Index i - 1 is level i; owned by the tree.
    std::vector<engine::Sprite*> levelButtons;
    // In level order, locked gate levels left out; starMarkLevels says whose mark each one is.
    std::vector<ActionManager*> starMarks;
    std::vector<int> starMarkLevels;
    std::vector<std::pair<int, engine::Sprite*>> locks;

private:
    void addStarMarksAndLocks();
    void playWonLevelStars();
    void leaveTo(engine::Scene* scene, float fade, bool tiles);

    // One scene change per screen: a second release in the same frame must not queue another.
    bool leaving_ = false;
};
