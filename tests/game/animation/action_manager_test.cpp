/*
 * Plays small animation files through ActionManager and checks which frames show after a given
 * number of runtime steps. The files are built as bytes, written whole, cut and as garbage into a
 * temporary directory, and found there through the resource root. A figure added to the running
 * scene shows its first slot at once; after that one step moves it by one slot. getCurrentFrame
 * names the slot to be shown next, so during play it runs one ahead of the visible one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "animation/ActionManager.h"
#include "game/animation/ani_bytes.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"

namespace {

using anibytes::Bytes;
using anibytes::put16;
using anibytes::put32;
using anibytes::putFloat;

// Six frames of one piece each; every frame has the body rectangle (-10, 0, 20, 40) except
// frame 5, which has none. Action 0 shows frames 0-3; actions 1-5 one frame each (4, 4, 4, 4, 5).
Bytes figureFile() {
    Bytes b;
    b.push_back(1);
    put16(b, 1);
    for (int v : {0, 0, 4, 4}) put16(b, v);
    // This count must match the loop below, just as the 6 written before the actions must match
    // the calls that append them; a reader has nothing else to tell where each list ends.
    put16(b, 6);
    for (int f = 0; f < 6; ++f) {
        put16(b, 1);
        b.push_back(0);
        put16(b, 0);
        put16(b, 0);
        putFloat(b, 1.0f);
        putFloat(b, 1.0f);
        put16(b, 0);
        put16(b, 0);
        b.push_back(0);
        // Frame 5 gets a single 0 byte and no rectangle data at all, which gives the body
        // rectangle test its empty case.
        if (f == 5) {
            b.push_back(0);
        } else {
            b.push_back(1);
            put32(b, 1);
            for (int v : {-10, 0, 20, 40, 0}) put16(b, v);
            putFloat(b, 1.0f);
            putFloat(b, 1.0f);
        }
        for (int v : {0, 0, 0, 0}) put16(b, v);
    }
    b.push_back(0);
    b.push_back(0);
    put16(b, 6);
    auto action = [&](std::vector<int> frames) {
        put16(b, static_cast<int>(frames.size()));
        for (int f : frames) {
            put16(b, f);
            put16(b, 0);
            put16(b, 0);
            b.insert(b.end(), {0, 0, 0});
        }
    };
    action({0, 1, 2, 3});
    for (int a = 1; a <= 4; ++a) action({4});
    action({5});
    return b;
}

class FigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        // Process id and test name keep tests that run at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("sp_figure_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        const Bytes bytes = figureFile();
        writeFile("figure.ani", bytes);
        // If put16 writes two bytes and put32 and putFloat four, the header takes 13 bytes and
        // frame 0 reaches its rectangle at byte 38, so the cut at 40 falls inside that rectangle.
        writeFile("cut.ani", Bytes(bytes.begin(), bytes.begin() + 40));
        writeFile("garbage.ani", Bytes(300, 0xEE));
        engine::Files::setResourceRoot(dir_.string());
        scene_ = engine::Scene::create();
        runtime_.director().runWithScene(scene_);
        runtime_.stepFrame();
    }
    void TearDown() override {
        runtime_.shutdown();
        std::filesystem::remove_all(dir_);
    }
    void writeFile(const std::string& name, const Bytes& bytes) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a figure reads it.
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    }
    // A figure stepping once per frame, already entered with its first slot showing.
    ActionManager* addFigure(const char* file = "figure.ani", int action = 0) {
        engine::Texture* texture = engine::Texture::createWithPixels("fig.png", 4, 4, std::vector<std::uint8_t>(64, 200));
        ActionManager* figure = ActionManager::create(file, texture, action);
        // One slot lasts exactly one runtime frame, which lets the tests count slots in steps.
        figure->setActionSpeed(static_cast<float>(engine::Runtime::kFrameTime));
        scene_->addChild(figure);
        return figure;
    }
    // The frame nodes that are visible.
    static std::vector<int> visibleFrames(ActionManager* figure) {
        std::vector<int> shown;
        for (FrameNode* node : figure->actionSet.allFrame)
            if (node->isVisible()) shown.push_back(node->index);
        return shown;
    }

    std::filesystem::path dir_;
    engine::Runtime runtime_;
    engine::Scene* scene_ = nullptr;
};

// Slot 0 is shown on entering, so three steps bring slots 1 to 3 and playback still counts as
// running. It ends only on the step that finds no further slot.
TEST_F(FigureTest, AnActionOfFourSlotsPlaysOnceAndHoldsItsLastFrame) {
    ActionManager* figure = addFigure();
    EXPECT_EQ(visibleFrames(figure), std::vector<int>{0});
    EXPECT_EQ(figure->getCurrentFrame(), 1);
    for (int expected : {1, 2, 3}) {
        runtime_.stepFrame();
        EXPECT_EQ(visibleFrames(figure), std::vector<int>{expected});
        EXPECT_TRUE(figure->getIsPlay());
    }
    runtime_.stepFrame();  // the fifth step stops playback
    EXPECT_FALSE(figure->getIsPlay());
    EXPECT_EQ(visibleFrames(figure), std::vector<int>{3});
    runtime_.stepFrames(5);
    EXPECT_EQ(visibleFrames(figure), std::vector<int>{3});
}

TEST_F(FigureTest, EndlessLoopsAndRestartRules) {
    ActionManager* figure = addFigure();
    figure->playActionIndex(0, -1, 1);  // already running unmirrored: no change
    EXPECT_EQ(figure->getCurrentFrame(), 1);
    runtime_.stepFrames(2);
    figure->playActionIndex(0, -1, 1);
    EXPECT_EQ(figure->getCurrentFrame(), 3) << "asking again must not restart";
    figure->playActionIndex(0, -1, -1);  // other mirroring restarts
    // A restart only resets the counter: slot 0 appears with the next step, not during the call.
    EXPECT_EQ(figure->getCurrentFrame(), 0);
    runtime_.stepFrame();
    EXPECT_EQ(visibleFrames(figure), std::vector<int>{0});
    EXPECT_EQ(figure->actionSet.allFrame[0]->scaleX(), -1.0f);
    runtime_.stepFrames(40);
    EXPECT_TRUE(figure->getIsPlay());

    // Setting the loops also starts over. Two rounds of four slots take 8 steps, and the ninth
    // finds nothing left and stops.
    figure->setLoops(2);
    EXPECT_EQ(figure->getCurrentFrame(), 0);
    runtime_.stepFrames(8);
    EXPECT_TRUE(figure->getIsPlay());
    runtime_.stepFrame();
    EXPECT_FALSE(figure->getIsPlay());
}

TEST_F(FigureTest, NextActionStartsUnmirroredWheneverPlaybackStops) {
    ActionManager* figure = addFigure();
    figure->playActionIndex(1, 1, -1);
    figure->setNextAction(5, -1);
    runtime_.stepFrames(3);  // show action 1's slot, stop, start action 5
    EXPECT_EQ(figure->getActionIndex(), 5);
    // Action 1 was mirrored with -1, but the follow-up action falls back to 1 and does not inherit
    // it.
    EXPECT_EQ(figure->getMyScaleX(), 1);
    runtime_.stepFrame();
    EXPECT_EQ(visibleFrames(figure), std::vector<int>{5});
    EXPECT_TRUE(figure->getIsPlay());
}

TEST_F(FigureTest, BodyRectangleIsScaledAndIgnoresMirroring) {
    ActionManager* figure = addFigure();
    figure->setPosition(100, 50);
    // The rectangle is scaled first and then moved by the position: 100 - 10 * 0.8 = 92, 50 + 0 =
    // 50, and 20 by 40 becomes 16 by 32.
    EXPECT_EQ(figure->getBodyRect(0.8f), engine::Rect(92, 50, 16, 32));
    figure->playActionIndex(0, -1, -1);
    runtime_.stepFrame();
    EXPECT_EQ(figure->getBodyRect(0.8f), engine::Rect(92, 50, 16, 32));

    figure->playActionIndex(5, 1, 1);  // frame 5 has no body rectangles
    runtime_.stepFrame();
    EXPECT_EQ(figure->getBodyRect(1.0f), engine::Rect(0, 0, 0, 0));
    // The large rectangle contains the origin, so this holds only because an empty body rectangle
    // meets nothing. A frame without a body thus cannot be hit.
    EXPECT_FALSE(figure->getBodyRect(1.0f).intersectsRect(engine::Rect(-100, -100, 1000, 1000)));
}

TEST_F(FigureTest, MissingActionIsReportedAndThePreviousOneRestarts) {
    ActionManager* figure = addFigure();
    runtime_.stepFrames(2);
    engine::clearCapturedLog();
    figure->playActionIndex(42, 1, 1);
    EXPECT_TRUE(engine::logContains("没有该动画"));
    EXPECT_TRUE(engine::logContains("Classes/animation/ActionManager.cpp"));
    // The index keeps the requested 42 although action 0 is what plays, so it does not prove that
    // the action exists.
    EXPECT_EQ(figure->getActionIndex(), 42);
    runtime_.stepFrame();
    EXPECT_EQ(visibleFrames(figure), std::vector<int>{0});

    engine::clearCapturedLog();
    addFigure("figure.ani", 9);
    EXPECT_TRUE(engine::logContains("没有该动画"));
    runtime_.stepFrames(3);
}

TEST_F(FigureTest, OpacityIsForcedOnTheVisiblePieces) {
    ActionManager* figure = addFigure();
    // 0x17D is 381 = 256 + 125.
    figure->setOpcity(0x17D);  // low 8 bits: 125
    runtime_.stepFrame();
    FrameNode* shown = figure->actionSet.allFrame[1];
    ASSERT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->children().front()->opacity(), 125);
}

TEST_F(FigureTest, DamagedFilesDrawNothingAndNeverFail) {
    for (const char* name : {"cut.ani", "garbage.ani", "absent.ani"}) {
        engine::clearCapturedLog();
        ActionManager* figure = addFigure(name, 0);
        runtime_.stepFrames(3);
        figure->playActionIndex(2, -1, -1);
        runtime_.stepFrames(3);
        // A cut file leaves no partly read frames behind, so it behaves like an absent one, and
        // playActionIndex above has to cope with an empty set.
        EXPECT_TRUE(figure->actionSet.allFrame.empty()) << name;
        EXPECT_EQ(figure->getBodyRect(1.0f), engine::Rect(0, 0, 0, 0)) << name;
        EXPECT_TRUE(engine::logContains(name)) << name;
    }
}

TEST_F(FigureTest, ReenteringReadsTheFileAgainWithoutDuplicatingFrames) {
    ActionManager* figure = addFigure();
    // The extra reference keeps the figure alive while it has no parent; it is given back only
    // after the scene holds the figure again.
    figure->retain();
    figure->removeFromParent();
    scene_->addChild(figure);
    figure->release();
    // Entering a second time must replace the six frame nodes; adding to them would give 12.
    EXPECT_EQ(figure->childCount(), 6u);
    EXPECT_EQ(visibleFrames(figure).size(), 1u);
}

}  // namespace
