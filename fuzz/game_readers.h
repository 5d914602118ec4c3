// Harnesses for the game's readers of outside bytes: the .ani animation files and the CSV tables.
// Same shape as engine_readers.h: read one input, use it as the game does, check the promises.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "animation/ActionManager.h"
#include "animation/ActionSet.h"
#include "animation/FrameNode.h"
#include "tables/XCSVParse.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "fuzz_support.h"

namespace fuzzing {

// ---- animations --------------------------------------------------------------------------------

// The reader gets as many textures as the file's first byte asks for (up to 8, else one), so the
// pieces of most inputs find their pictures; a figure then plays every action on a running scene.
class AnimationHarness {
public:
    static constexpr int kMaxTextures = 8;

    AnimationHarness() : root_("ani") {
        for (int i = 0; i < kMaxTextures; ++i) {
            // Four bytes per pixel, all 200. The pictures are made once and shared by all inputs,
            // so they belong to the count taken before each run.
            engine::Texture* texture = engine::Texture::createWithPixels(
                "fuzz" + std::to_string(i) + ".png", 16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 200));
            pictures_.pushBack(texture);
        }
        // Empties the pool of what the setup left there, so that it cannot shift the live counts
        // that run() compares.
        engine::ReleasePool::drain();
    }

    Outcome run(const unsigned char* data, std::size_t size) {
        // Must come first: accepted is read from the captured log below, and a damage message left
        // by an earlier input would be taken for this one's.
        startInput();
        // Repeated for each input because the resource root is process-wide and other code may
        // have switched it since.
        root_.use();
        Outcome o;
        const std::size_t liveBefore = engine::Ref::liveCount();
        engine::RefVector<engine::Texture> textures;
        // A first byte of 3 gives three textures, 0 gives none, and 200 or an empty input gives
        // one. The byte remains part of the file that the reader parses.
        const int wanted = size > 0 && data[0] <= kMaxTextures ? data[0] : 1;
        for (int i = 0; i < wanted; ++i) textures.pushBack(pictures_[static_cast<std::size_t>(i)]);

        {
            // The set lives only in this block, so its destructor has run before play() and before
            // the leak count.
            ActionSet set = ActionSet::createFromBytes(data, size, "fuzz.ani", textures);
            // A damaged file is reported and gives a set with nothing in it.
            o.accepted = !engine::logContains("animation \"fuzz.ani\" is damaged");
            if (!o.accepted)
                o.expect(set.imageNum == 0 && set.clipRects.empty() && set.frameNum == 0 && set.actionNum == 0 &&
                             set.isEmpty(),
                         "a damaged file left data in the set");
            checkSet(set, o);
            set.createAllFrame();
            o.expect(set.allFrame.size() == set.frames.size(), "not one frame node per frame");
            for (FrameNode* node : set.allFrame) {
                node->onEnter();  // builds the pieces
                // Fewer pieces than rectangles are accepted; only surplus ones break the promise.
                o.expect(node->children().size() <= node->frameData->imageRects.size(),
                         "a frame node has more pieces than its frame");
            }
        }
        play(data, size, textures, o);
        // textures is still alive here, but it only holds further references to pictures counted
        // in liveBefore, not new objects.
        expectNoRefLeak(o, liveBefore);
        return o;
    }

private:
    // Compares every count in the set with the length of its list. Negative counts are raised to 0
    // before the cast, so a frameNum of -1 calls for an empty list instead of a huge one.
    static void checkSet(const ActionSet& set, Outcome& o) {
        o.expect(set.rectNum.size() == set.imageNum && set.clipRects.size() == set.imageNum,
                 "image block does not match its count");
        // Bounded by both lists because expect() only notes a mismatch and carries on, so their
        // sizes may differ here.
        for (std::size_t i = 0; i < set.clipRects.size() && i < set.rectNum.size(); ++i)
            o.expect(set.clipRects[i].size() == static_cast<std::size_t>(std::max<int>(set.rectNum[i], 0)),
                     "rectangle list does not match its count");
        o.expect(set.frames.size() == static_cast<std::size_t>(std::max<int>(set.frameNum, 0)),
                 "frame list does not match its count");
        o.expect(set.actions.size() == static_cast<std::size_t>(std::max<int>(set.actionNum, 0)),
                 "action list does not match its count");
        for (const ActionData* action : set.actions) {
            // The six slot lists run in parallel: one slot index must be valid in all of them.
            const std::size_t slots = static_cast<std::size_t>(std::max<int>(action->slotNum, 0));
            o.expect(action->frameIndex.size() == slots && action->slotShortA.size() == slots &&
                         action->slotShortB.size() == slots && action->slotFlagA.size() == slots &&
                         action->slotFlagB.size() == slots && action->slotByte.size() == slots,
                     "action slots do not match their count");
        }
        for (const FrameData* frame : set.frames) {
            o.expect(frame->imageRects.size() == static_cast<std::size_t>(std::max<int>(frame->imageRectNum, 0)),
                     "frame pieces do not match their count");
            // The check goes one way: a list marked as present may still be empty.
            if (!frame->hasExtraRects) o.expect(frame->extraRects.empty(), "absent extra list holds rectangles");
            if (!frame->hasBodyRects) o.expect(frame->bodyRects.empty(), "absent body list holds rectangles");
        }
    }

    // The figure as the game uses it: read from the resource file when it enters the scene, then
    // each action played (both mirrorings), out-of-range actions asked for too.
    void play(const unsigned char* data, std::size_t size, const engine::RefVector<engine::Texture>& textures,
              Outcome& o) {
        // ActionManager loads by name, so the bytes go into the scratch root that run() has
        // selected.
        root_.write("fuzz.ani", data, size);
        engine::Runtime runtime;
        engine::Scene* scene = engine::Scene::create();
        runtime.director().runWithScene(scene);
        runtime.stepFrame();
        ActionManager* figure = ActionManager::create("fuzz.ani", textures, 0);
        figure->setActionSpeed(static_cast<float>(engine::Runtime::kFrameTime));
        figure->setPosition(400, 240);
        scene->addChild(figure);
        const int actions = static_cast<int>(figure->actionSet.actions.size());
        // With 3 actions this asks for -1 to 3, so both ends are out of range. Files with many
        // actions stop at index 12 to bound the time.
        for (int action = -1; action <= std::min(actions, 12); ++action) {
            // Even indexes pass 1 and odd ones -1; index -1 counts as odd, since -1 % 2 is -1.
            figure->playActionIndex(action, 1, action % 2 == 0 ? 1 : -1);
            const ActionData* played =
                action >= 0 && action < actions ? figure->actionSet.actions[static_cast<std::size_t>(action)] : nullptr;
            const int slots = played ? static_cast<int>(played->frameIndex.size()) : 1;
            // One frame per slot and two more: 10 slots take 12 frames, an out-of-range action
            // takes 3, and the cap makes 26 the longest.
            runtime.stepFrames(std::min(slots, 24) + 2);
            drawOffscreen(*scene);
            const engine::Rect body = figure->getBodyRect(0.8f);
            o.expect(std::isfinite(body.origin.x) && std::isfinite(body.origin.y) && std::isfinite(body.size.width) &&
                         std::isfinite(body.size.height),
                     "a body rectangle that is not finite");
        }
        // These calls act on whatever state the last action asked for left behind, which may be an
        // out-of-range one.
        figure->setOpcity(128);
        figure->setNextAction(0, -1);
        runtime.stepFrames(3);
        figure->removeFromParent();
        runtime.stepFrame();
        // Shut down here so that the scene and figure can go before run() counts live objects.
        runtime.shutdown();
    }

    ScratchRoot root_;
    engine::RefVector<engine::Texture> pictures_;
};

// ---- tables ------------------------------------------------------------------------------------

// The bytes as a table file through openFile (the game's path), then every cell read as the level
// tables read them; also the two splitters straight on the bytes, with other separators.
class TableHarness {
public:
    TableHarness() : root_("csv") {}

    Outcome run(const unsigned char* data, std::size_t size) {
        startInput();
        root_.use();
        Outcome o;
        root_.write("fuzz.csv", data, size);
        XCSVParse table;
        // openFile must succeed on any bytes, even none; whether the input counts as accepted
        // depends on it yielding a row.
        o.expect(table.openFile("fuzz.csv"), "openFile reported a failure");
        o.accepted = table.getRows() > 0;
        const std::string text(reinterpret_cast<const char*>(data), size);
        std::vector<std::string> lines;
        // A second route to the row count: "a", an empty line and "b" split into 2 pieces, so the
        // table must have 2 rows.
        XCSVParse::StringSplit(text, lines, '\n');
        o.expect(table.getRows() == static_cast<int>(lines.size()), "rows are not the non-empty lines");

        std::size_t cells = 0;
        // Both loops go one step past each edge, so 2 rows of 3 columns make 4 times 5 reads.
        for (int row = -1; row <= table.getRows(); ++row) {
            for (int col = -1; col <= table.getCols(); ++col) {
                const char* cell = table.getData(row, col);
                if (!cell) {
                    o.expect(false, "getData gave null");
                    continue;
                }
                const bool inside = row >= 0 && row < table.getRows() && col >= 0 && col < table.getCols();
                if (!inside) o.expect(cell[0] == '\0', "a read outside the table found text");
                // Past 4096 cells only the null and outside checks go on; the conversions and
                // searches stop, which keeps large tables quick.
                if (++cells > 4096) continue;
                (void)csvCellToInt(cell);
                o.expect(std::isfinite(csvCellToFloat(cell)), "a cell reads as a non-finite number");
                // The same text may stand in an earlier row, so for a cell in row 3 a result of 1
                // is as good as 3.
                if (inside && row < 8) o.expect(table.findColsData(col, cell) <= row, "findColsData missed a row");
            }
        }
        // Only an empty table must answer -1: with rows present, arbitrary input might really
        // contain this text.
        o.expect(table.findColsData(0, "\x01no such cell") == -1 || table.getRows() > 0, "findColsData invented a row");

        for (const std::string separator : {",", "\t", ";,"}) {
            XCSVParse other(separator);
            std::vector<std::string> fields;
            other.split(fields, text);
            std::size_t length = 0;
            // Splitting can drop separators but not add characters: "a,b" gives fields of 2
            // characters in total from 3.
            for (const std::string& field : fields) length += field.size();
            o.expect(length <= text.size(), "split made text out of nothing");
        }
        // The zero byte works as a separator because text was built with its size and keeps
        // embedded zeros.
        for (char sep : {'\n', ',', '\0'}) {
            std::vector<std::string> pieces;
            XCSVParse::StringSplit(text, pieces, sep);
            for (const std::string& piece : pieces) o.expect(!piece.empty(), "StringSplit gave an empty piece");
        }
        return o;
    }

private:
    ScratchRoot root_;
};

}  // namespace fuzzing
