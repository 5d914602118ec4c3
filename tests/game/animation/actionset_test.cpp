/*
 * Builds .ani animation data by hand and checks what ActionSet::createFromBytes makes of it.
 * sampleFile() writes one small animation with the put helpers, decode() hands bytes and dummy
 * textures to the reader, and the tests look at the resulting set: field by field, with a wrong
 * texture count, and cut at every length. The last test runs the same reader over the shipped
 * animations. A refused input shows as an empty set. Captured log lines stay until cleared, so a
 * test clears them before it looks for one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/ActionSet.h"
#include "game/animation/ani_bytes.h"
#include "engine/log.h"

namespace {

using anibytes::Bytes;
using anibytes::put16;
using anibytes::put32;
using anibytes::putFloat;

// One image with two rectangles; frame 0 has the documented piece and a body rectangle; frame 1
// has no optional lists; frame 2 has a body list of length 0. Two actions.
Bytes sampleFile() {
    // Fields follow one another without padding or offsets, so the order of these calls is the
    // format: a value added or dropped shifts everything after it. The result is 126 bytes long.
    Bytes b;
    b.push_back(1);
    put16(b, 2);
    for (int v : {0, 0, 10, 20, 10, 0, 5, 5}) put16(b, v);
    put16(b, 3);
    // frame 0
    put16(b, 1);
    // 17 bytes: image 0 in one byte, rectangle 1 and rotation 0x005A = 90 in two each, the scales
    // 0x3F800000 = 1.0 and 0xBF800000 = -1.0 in four each, then x 0xFFF6 = -10 and y 0x0014 = 20.
    const unsigned char piece[17] = {0x00, 0x00, 0x01, 0x00, 0x5A, 0x3F, 0x80, 0x00, 0x00,
                                     0xBF, 0x80, 0x00, 0x00, 0xFF, 0xF6, 0x00, 0x14};
    b.insert(b.end(), piece, piece + 17);
    b.push_back(0);  // no extra rectangles
    b.push_back(1);  // body rectangles
    put32(b, 1);
    for (int v : {-13, 0, 26, 40, 0}) put16(b, v);
    // The two floats go with the rectangle, not with the list: frame 2, whose list is empty, has
    // none.
    putFloat(b, 1.0f);
    putFloat(b, 1.0f);
    // These four values close a frame whether or not it has lists; the last one is read back as
    // frameRectHeight.
    for (int v : {1, 2, 3, 4}) put16(b, v);
    // frame 1
    put16(b, 0);
    b.push_back(0);
    b.push_back(0);
    for (int v : {0, 0, 0, 0}) put16(b, v);
    // frame 2
    put16(b, 0);
    b.push_back(0);
    // The flag and the length are separate: 1 says that a list follows, and the list then has
    // length 0.
    b.push_back(1);
    put32(b, 0);
    for (int v : {0, 0, 0, 0}) put16(b, v);
    // actions
    b.push_back(7);
    b.push_back(9);
    put16(b, 2);
    put16(b, 2);
    // A slot takes nine bytes: three 16-bit values, the first of them the frame index, and three
    // single bytes.
    for (int slot = 0; slot < 2; ++slot) {
        put16(b, slot);
        put16(b, 0);
        put16(b, 0);
        b.push_back(0);
        b.push_back(0);
        b.push_back(0);
    }
    put16(b, 0xFFFF);  // a count of -1 reads no slots
    return b;
}

// The default of one texture matches the single image of sampleFile(); another count provokes the
// mismatch message.
ActionSet decode(const Bytes& bytes, std::size_t textureCount = 1) {
    engine::RefVector<engine::Texture> textures;
    for (std::size_t i = 0; i < textureCount; ++i)
        textures.pushBack(engine::Texture::createWithPixels("t", 1, 1, std::vector<std::uint8_t>(4, 255)));
    return ActionSet::createFromBytes(bytes.data(), bytes.size(), "sample.ani", textures);
}

TEST(AniReader, DecodesEveryBlock) {
    engine::setLogToStderr(false);
    const ActionSet set = decode(sampleFile());
    ASSERT_EQ(set.imageNum, 1);
    ASSERT_EQ(set.clipRects[0].size(), 2u);
    EXPECT_EQ(set.clipRects[0][1]->x, 10);
    EXPECT_EQ(set.clipRects[0][1]->width, 5);

    ASSERT_EQ(set.frames.size(), 3u);
    const ImageRect* piece = set.frames[0]->imageRects[0];
    EXPECT_EQ(piece->imageIndex, 0);
    EXPECT_EQ(piece->rectIndex, 1);
    EXPECT_EQ(piece->rotation, 90);
    EXPECT_FLOAT_EQ(piece->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(piece->scaleY, -1.0f);
    EXPECT_EQ(piece->x, -10);
    EXPECT_EQ(piece->y, 20);

    EXPECT_FALSE(set.frames[0]->hasExtraRects);
    ASSERT_TRUE(set.frames[0]->hasBodyRects);
    EXPECT_EQ(set.frames[0]->bodyRects[0]->x, -13);
    EXPECT_EQ(set.frames[0]->bodyRects[0]->height, 40);
    EXPECT_EQ(set.frames[0]->frameRectHeight, 4);
    EXPECT_FALSE(set.frames[1]->hasBodyRects);
    EXPECT_TRUE(set.frames[2]->hasBodyRects);
    EXPECT_TRUE(set.frames[2]->bodyRects.empty());

    EXPECT_EQ(set.byteA, 7);
    EXPECT_EQ(set.byteB, 9);
    ASSERT_EQ(set.actions.size(), 2u);
    EXPECT_EQ(set.actions[0]->frameIndex, (std::vector<std::int16_t>{0, 1}));
    EXPECT_EQ(set.actions[1]->slotNum, -1);
    EXPECT_TRUE(set.actions[1]->frameIndex.empty());
}

TEST(AniReader, ImageCountMismatchIsReportedAndReadingGoesOn) {
    engine::clearCapturedLog();
    const ActionSet set = decode(sampleFile(), 2);
    EXPECT_TRUE(engine::logContains("Action Bitmap Num Error"));
    EXPECT_TRUE(engine::logContains("Classes/animation/ActionSet.cpp"));
    EXPECT_EQ(set.actions.size(), 2u);

    // With an image count of 0 the three textures passed below are no mismatch, so nothing is
    // logged.
    Bytes noImages = {0};
    put16(noImages, 0);
    noImages.insert(noImages.end(), {0, 0, 0, 0});
    // Without this the message from the first decode would still be captured and fail the check
    // below.
    engine::clearCapturedLog();
    const ActionSet empty = decode(noImages, 3);
    EXPECT_FALSE(engine::logContains("Action Bitmap Num Error"));
}

TEST(AniReader, EveryTruncationGivesAnEmptySetAndALogLine) {
    const Bytes full = sampleFile();
    // Starts at 0 bytes and ends at 125, which leaves only half of the last 16-bit count.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        // Cleared for each cut, or the line of an earlier cut would satisfy the check for this
        // one.
        engine::clearCapturedLog();
        const ActionSet set = decode(part);
        EXPECT_TRUE(set.isEmpty()) << "cut at " << cut;
        EXPECT_TRUE(engine::logContains("sample.ani")) << "cut at " << cut;
    }
}

TEST(AniReader, HugeCountsDoNotAllocate) {
    Bytes b = {1};
    // At 8 bytes a rectangle the count promises 262136 bytes, while the data ends right here.
    put16(b, 0x7FFF);  // 32767 rectangles promised, none present
    const ActionSet set = decode(b);
    EXPECT_TRUE(set.isEmpty());
}

}  // namespace

namespace {

// Every animation the game ships decodes to the end of its data with indices in range, and every
// truncated copy of it is refused safely.
TEST(AniReader, EveryShippedAnimationLoadsAndEveryTruncatedCopyIsSafe) {
    namespace fs = std::filesystem;
    engine::setLogToStderr(false);
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(SP_RESOURCE_ROOT)) {
        if (entry.path().extension() != ".ani") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = entry.path().filename().string();
        // No textures are passed, so the image count does not match; as tested above, that does
        // not stop the reading.
        const ActionSet set = ActionSet::createFromBytes(bytes.data(), bytes.size(), name, {});
        ASSERT_FALSE(set.isEmpty()) << name;
        ASSERT_GT(set.actions.size(), 0u) << name;
        for (const ActionData* action : set.actions) {
            EXPECT_GT(action->slotNum, 0) << name;
            for (std::int16_t frame : action->frameIndex) EXPECT_LT(frame, set.frameNum) << name;
        }
        for (const FrameData* frame : set.frames)
            for (const ImageRect* piece : frame->imageRects) {
                // Fatal on failure, because the next line uses imageIndex as an index into
                // rectNum.
                ASSERT_LT(piece->imageIndex, set.imageNum) << name;
                EXPECT_LT(piece->rectIndex, set.rectNum[piece->imageIndex]) << name;
            }
        // Cut at a spread of points: each cut is refused without reading past the end.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 64) {
            const ActionSet part = ActionSet::createFromBytes(bytes.data(), cut, name, {});
            EXPECT_TRUE(part.isEmpty()) << name << " cut at " << cut;
        }
    }
    // Keeps the test from passing on a folder without animations; the number must change when an
    // .ani file is added or removed.
    EXPECT_EQ(files, 47);
}

}  // namespace
