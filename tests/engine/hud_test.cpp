// Progress nodes: the clamped percentage, the from-to action's exact ends, the radial pie by
// quadrant (0 % nothing, 100 % everything, counter-clockwise when reversed) and the bar.
#include <cmath>
#include <limits>

#include "core_support.h"
#include "engine/actions.h"
#include "engine/progress.h"
#include "engine/sprite.h"
#include "offscreen_frame.h"

namespace {

using engine::Point;
using engine::ProgressNode;
using engine::ProgressType;
using engine::Rect;
using nodetest::Frame;

using ProgressTest = coretest::CoreTest;

// An 80 x 80 white progress node centred at (400, 240): its box is 360..440 x 200..280.
ProgressNode* whiteProgress(ProgressType type) {
    ProgressNode* node = ProgressNode::create(engine::Sprite::createWithTexture(nodetest::solidTexture("white", 80, 80)));
    node->setType(type);
    node->setPosition(400, 240);
    return node;
}

TEST_F(ProgressTest, PercentageDefaultsToZeroAndIsClamped) {
    ProgressNode* node = whiteProgress(ProgressType::Radial);
    EXPECT_EQ(node->percentage(), 0.0f);
    EXPECT_EQ(node->contentSize(), engine::Size(80, 80));
    EXPECT_EQ(node->anchor(), Point(0.5f, 0.5f));
    const struct {
        float set, read;
    } cases[] = {{-5, 0}, {0, 0}, {42.5f, 42.5f}, {100, 100}, {250, 100}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        node->setPercentage(c.set);
        EXPECT_EQ(node->percentage(), c.read) << "set " << c.set;
    }
}

TEST_F(ProgressTest, FromToShowsItsStartAtOnceAndEndsExactlyOnItsEnd) {
    const struct {
        float from, to, seconds;
    } cases[] = {{100, 0, 1.0f}, {0, 100, 0.5f}, {100, 0, 7.3f}, {80, 20, 0.3f}};
    engine::Scene* scene = runScene();
    for (const auto& c : cases) {
        ProgressNode* node = whiteProgress(ProgressType::Bar);
        scene->addChild(node);
        node->runAction(engine::ProgressFromTo::create(c.seconds, c.from, c.to));
        EXPECT_EQ(node->percentage(), c.from) << "start of " << c.from << " -> " << c.to;
        const int frames = static_cast<int>(std::ceil(c.seconds * 60 - 1e-3));
        rt().stepFrames(frames - 1);
        EXPECT_GT(node->percentage(), std::min(c.from, c.to));
        EXPECT_LT(node->percentage(), std::max(c.from, c.to));
        rt().stepFrame();
        EXPECT_EQ(node->percentage(), c.to) << "end of " << c.from << " -> " << c.to;
        EXPECT_EQ(node->runningActionCount(), 0u);
        node->removeFromParent();
    }
}

TEST_F(ProgressTest, RadialPieGrowsFromTwelveOClock) {
    // Lit pixels per quadrant of the 80 x 80 box: top-right, bottom-right, bottom-left, top-left.
    constexpr int full = 40 * 40;
    const struct {
        float percent;
        bool reverse;
        int topRight, bottomRight, bottomLeft, topLeft;
    } cases[] = {
        {0, false, 0, 0, 0, 0},
        {25, false, full, 0, 0, 0},
        {25, true, 0, 0, 0, full},
        {50, false, full, full, 0, 0},
        {75, true, 0, full, full, full},
        {100, false, full, full, full, full},
        {100, true, full, full, full, full},
    };
    for (const auto& c : cases) {
        ProgressNode* node = whiteProgress(ProgressType::Radial);
        node->setReverseDirection(c.reverse);
        node->setPercentage(c.percent);
        const Frame frame = nodetest::drawOffscreen(*node);
        ASSERT_EQ(frame.width, 800);
        const std::string what = std::to_string(c.percent) + (c.reverse ? " counter-clockwise" : " clockwise");
        // A pixel or so of slack per quadrant for the rasteriser's edge rule along the diagonals.
        EXPECT_NEAR(frame.litIn(400, 240, 440, 280), c.topRight, 40) << what;
        EXPECT_NEAR(frame.litIn(400, 200, 440, 240), c.bottomRight, 40) << what;
        EXPECT_NEAR(frame.litIn(360, 200, 400, 240), c.bottomLeft, 40) << what;
        EXPECT_NEAR(frame.litIn(360, 240, 400, 280), c.topLeft, 40) << what;
        EXPECT_EQ(frame.litTotal(), frame.litIn(360, 200, 440, 280)) << what << ": drawn outside its box";
    }
    // 0 % and 100 % are exact: nothing at all, and every pixel of the box.
    ProgressNode* node = whiteProgress(ProgressType::Radial);
    EXPECT_EQ(nodetest::drawOffscreen(*node).litTotal(), 0);
    node->setPercentage(100);
    EXPECT_EQ(nodetest::drawOffscreen(*node).litTotal(), 4 * full);
    // An eighth clockwise is the triangle between 12 o'clock and the top-right corner.
    node->setPercentage(12.5f);
    const Frame eighth = nodetest::drawOffscreen(*node);
    EXPECT_NEAR(eighth.litIn(400, 240, 440, 280), full / 2, 40);
    EXPECT_EQ(eighth.at(430, 275), nodetest::kWhite);
    EXPECT_EQ(eighth.at(430, 250), nodetest::kBlack);
}

TEST_F(ProgressTest, BarShowsThePartThatGrowsFromTheMidpoint) {
    const struct {
        Point midpoint, rate;
        float percent;
        Rect fraction;  // of the box, origin bottom-left
    } cases[] = {
        {{0, 0.5f}, {1, 0}, 30, {0, 0, 0.3f, 1}},        // from the left
        {{1, 0.5f}, {1, 0}, 30, {0.7f, 0, 0.3f, 1}},     // from the right
        {{0.5f, 0}, {0, 1}, 50, {0, 0, 1, 0.5f}},        // from the bottom
        {{0.5f, 0.5f}, {1, 1}, 50, {0.25f, 0.25f, 0.5f, 0.5f}},
        {{0, 0.5f}, {1, 0}, 0, {0, 0, 0, 1}},
        {{0, 0.5f}, {1, 0}, 100, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        ProgressNode* node = whiteProgress(ProgressType::Bar);
        node->setMidpoint(c.midpoint);
        node->setBarChangeRate(c.rate);
        node->setPercentage(c.percent);
        const Rect f = node->barFraction();
        EXPECT_NEAR(f.origin.x, c.fraction.origin.x, 1e-5);
        EXPECT_NEAR(f.origin.y, c.fraction.origin.y, 1e-5);
        EXPECT_NEAR(f.size.width, c.fraction.size.width, 1e-5);
        EXPECT_NEAR(f.size.height, c.fraction.size.height, 1e-5);
    }

    // The alert bar at 30 %: the left 24 of 80 columns at full height, nothing else.
    ProgressNode* bar = whiteProgress(ProgressType::Bar);
    bar->setMidpoint(Point(0, 0.5f));
    bar->setBarChangeRate(Point(1, 0));
    bar->setPercentage(30);
    const Frame frame = nodetest::drawOffscreen(*bar);
    EXPECT_EQ(frame.litIn(360, 200, 384, 280), 24 * 80);
    EXPECT_EQ(frame.litTotal(), 24 * 80);
}

}  // namespace
