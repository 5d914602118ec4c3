// The attacked-warning layer: the four mirrored corners framing the 800 x 480 window, the level's
// child 104 at z 50 that starts hidden, the 0.4 s pulse (255 -> 50 -> 255) that runs shown or
// hidden, and showing and hiding through the level layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/AttackedWarningLayer.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace {

using engine::Point;

class WarningTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        engine::Files::setResourceRoot(SP_RESOURCE_ROOT);
        level_ = engine::Layer::create();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(level_);
        warning_ = AttackedWarningLayer::addTo(level_);
        runtime_.director().runWithScene(scene);
    }
    void TearDown() override { runtime_.shutdown(); }

    engine::Runtime runtime_;
    engine::Layer* level_ = nullptr;
    AttackedWarningLayer* warning_ = nullptr;
};

TEST_F(WarningTest, FourMirroredCornersFrameTheWindowOnAHiddenLevelChild) {
    ASSERT_NE(warning_, nullptr);
    EXPECT_EQ(level_->childByTag(104), warning_);
    EXPECT_EQ(warning_->zOrder(), 50);
    EXPECT_FALSE(warning_->isVisible());
    struct Corner {
        bool flipX, flipY;
        Point at;
    };
    const Corner corners[] = {
        {false, false, {600, 360}},  // the picture's own quarter
        {true, false, {200, 360}},
        {false, true, {600, 120}},
        {true, true, {200, 120}},
    };
    ASSERT_EQ(warning_->childCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* sprite = dynamic_cast<engine::Sprite*>(warning_->children()[i]);
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->texture(), nullptr);
        EXPECT_EQ(sprite->texture()->name(), "xueshan.png");
        EXPECT_EQ(sprite->flipX(), corners[i].flipX);
        EXPECT_EQ(sprite->flipY(), corners[i].flipY);
        EXPECT_EQ(sprite->position(), corners[i].at);
        EXPECT_EQ(sprite->runningActionCount(), 1u);
    }
    // Together they cover the window edge to edge.
    engine::Rect all = warning_->children()[0]->boundingBox();
    for (engine::Node* child : warning_->children()) {
        const engine::Rect box = child->boundingBox();
        all = engine::Rect(std::min(all.minX(), box.minX()), std::min(all.minY(), box.minY()),
                           std::max(all.maxX(), box.maxX()) - std::min(all.minX(), box.minX()),
                           std::max(all.maxY(), box.maxY()) - std::min(all.minY(), box.minY()));
    }
    EXPECT_EQ(all, engine::Rect(0, 0, 800, 480));

    AttackedWarningLayer::show(level_);
    EXPECT_TRUE(warning_->isVisible());
    AttackedWarningLayer::show(level_);  // already shown: stays
    EXPECT_TRUE(warning_->isVisible());
    AttackedWarningLayer::hide(level_);
    EXPECT_FALSE(warning_->isVisible());
    // A level without the warning, or none at all: nothing happens.
    engine::Node* bare = engine::Node::create();
    AttackedWarningLayer::show(bare);
    AttackedWarningLayer::hide(nullptr);
    EXPECT_EQ(AttackedWarningLayer::addTo(nullptr), nullptr);
}

TEST_F(WarningTest, EveryCornerPulsesToFiftyAndBackEveryPointFourSecondsShownOrHidden) {
    // Frame k of the pulse (1/60 s each): 12 frames down to 50, 12 frames back up to 255.
    struct Moment {
        int frame;
        int opacity;
    };
    const Moment moments[] = {
        {0, 255}, {6, 153}, {12, 50}, {18, 153}, {24, 255}, {30, 153}, {36, 50}, {48, 255}, {60, 50}, {72, 255},
    };
    std::vector<int> seen[4];
    for (int frame = 0; frame <= 72; ++frame) {
        if (frame == 30) AttackedWarningLayer::show(level_);  // the pulse does not care
        if (frame > 0) runtime_.stepFrame();
        for (std::size_t i = 0; i < 4; ++i) seen[i].push_back(warning_->children()[i]->opacity());
    }
    for (std::size_t i = 0; i < 4; ++i) {
        for (const Moment& m : moments) {
            const int at = seen[i][static_cast<std::size_t>(m.frame)];
            EXPECT_LE(std::abs(at - m.opacity), 1) << "corner " << i << " frame " << m.frame << ": " << at;
        }
        EXPECT_EQ(seen[i], seen[0]);  // the four pulse together
    }
}

}  // namespace
