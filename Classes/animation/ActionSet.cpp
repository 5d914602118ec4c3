/*
 * Turns the bytes of a .ani file into rectangles, frames and actions. createActionSet loads the
 * file and hands it to createFromBytes, which walks it once from front to back: image block,
 * frames, two single bytes, then actions. The parts share one Cursor, whose overrun flag, once
 * set, stays set and makes further reads return 0, so several reads can be followed by one check.
 * Counts are compared with the bytes left before records are read, and a failure discards the
 * partial set for an empty one. createAllFrame is a separate later step that makes the nodes.
 */
#include "animation/ActionSet.h"

#include <cstring>

#include "animation/CSVUtil.h"
#include "animation/FrameNode.h"
#include "engine/log.h"

namespace {

// Fails the read (rather than allocating) when the file cannot hold `count` records.
bool fits(const ActionSet::Cursor& cursor, long count, std::size_t recordSize) {
    // Zero and negative counts pass because the loops that follow then run no rounds.
    if (count <= 0) return true;
    // Dividing the remaining bytes avoids an overflow in count * recordSize. With 100 bytes left
    // and 18-byte records, up to 5 fit. The subtraction cannot wrap, as the readers keep pos at or
    // below size.
    return static_cast<std::size_t>(count) <= (cursor.size - cursor.pos) / recordSize;
}

}  // namespace

// The header only forward-declares FrameNode, so these members are defined here, where the full
// type is known to the RefVector that holds the nodes.
ActionSet::ActionSet() = default;
ActionSet::ActionSet(const ActionSet& other) = default;
ActionSet& ActionSet::operator=(const ActionSet& other) = default;
ActionSet::~ActionSet() = default;

void ActionSet::createAllFrame() {
    allFrame.clear();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        FrameNode* node = FrameNode::create(frames[i], static_cast<int>(i), textures, clipRects);
        if (node) allFrame.pushBack(node);
    }
}

int ActionSet::readShort(Cursor& c) {
    // A failed read leaves pos where it was, so the log line in createFromBytes reports where the
    // data ran out.
    if (c.overrun || c.size - c.pos < 2) {
        c.overrun = true;
        return 0;
    }
    // The cast to 16 bits restores the sign: bytes FF FE form 65534 and become -2.
    const auto value = static_cast<std::int16_t>((c.data[c.pos] << 8) | c.data[c.pos + 1]);
    c.pos += 2;
    return value;
}

int ActionSet::readInt(Cursor& c) {
    if (c.overrun || c.size - c.pos < 4) {
        c.overrun = true;
        return 0;
    }
    // Assembled in unsigned arithmetic so that a high first byte can be shifted into the top bit.
    // Bytes 00 00 01 02 give 258.
    const std::uint32_t bits = (std::uint32_t{c.data[c.pos]} << 24) | (std::uint32_t{c.data[c.pos + 1]} << 16) |
                               (std::uint32_t{c.data[c.pos + 2]} << 8) | std::uint32_t{c.data[c.pos + 3]};
    c.pos += 4;
    return static_cast<std::int32_t>(bits);
}

float ActionSet::readFloat(Cursor& c) {
    const auto bits = static_cast<std::uint32_t>(readInt(c));
    float value;
    // Copies the bit pattern rather than converting the number: 3F 80 00 00 gives 1.0, not
    // 1065353216.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint8_t ActionSet::readByte(Cursor& c) {
    if (c.overrun || c.size - c.pos < 1) {
        c.overrun = true;
        return 0;
    }
    return c.data[c.pos++];
}

std::uint8_t ActionSet::readBool(Cursor& c) { return readByte(c); }

ActionSet ActionSet::createActionSet(const char* fileName, const engine::RefVector<engine::Texture>& textures) {
    std::size_t size = 0;
    unsigned char* data = CSVUtil::readCsv(fileName, &size);
    if (!data) {
        engine::log("animation \"%s\" could not be read; the figure draws nothing", fileName ? fileName : "");
        ActionSet empty;
        empty.textures = textures;
        return empty;
    }
    ActionSet set = createFromBytes(data, size, fileName ? fileName : "", textures);
    // The buffer can go now because the parsed set holds copied values and no pointers into it.
    delete[] data;
    return set;
}

namespace {

// One record takes 18 bytes, five shorts and two floats, which is the size readRectList passes to
// fits. Change both together.
void readRectData(ActionSet::Cursor& c, RectData& r) {
    r.x = ActionSet::readShort(c);
    r.y = ActionSet::readShort(c);
    r.width = ActionSet::readShort(c);
    r.height = ActionSet::readShort(c);
    r.rotation = static_cast<std::int16_t>(ActionSet::readShort(c));
    r.scaleX = ActionSet::readFloat(c);
    r.scaleY = ActionSet::readFloat(c);
}

// Reads an optional rectangle list; false when the data cannot hold it.
bool readRectList(ActionSet::Cursor& c, bool& present, engine::RefVector<RectData>& list) {
    present = ActionSet::readBool(c) != 0;
    // A flag byte lost to an overrun also reads as 0, so an absent list counts as success only if
    // the cursor is still good.
    if (!present) return !c.overrun;
    const int count = ActionSet::readInt(c);
    if (c.overrun || !fits(c, count, 18)) return false;
    for (int i = 0; i < count; ++i) {
        auto* r = new RectData();
        readRectData(c, *r);
        list.pushBack(r);
        // The list holds its own reference, so the one from new is given up here.
        r->release();
    }
    return !c.overrun;
}

}  // namespace

ActionSet ActionSet::createFromBytes(const unsigned char* data, std::size_t size, const std::string& name,
                                     const engine::RefVector<engine::Texture>& textures) {
    // Null data is treated as size 0, so the first read overruns and the empty set is returned.
    Cursor c{data, data ? size : 0, 0, false};
    ActionSet set;
    auto fail = [&](const char* what) {
        engine::log("animation \"%s\" is damaged (%s at byte %zu of %zu); the figure draws nothing", name.c_str(),
                    what, c.pos, c.size);
        ActionSet empty;
        empty.textures = textures;
        return empty;
    };

    set.imageNum = readByte(c);
    if (c.overrun) return fail("no image block");
    // A count of 0 is accepted with any number of textures; otherwise the two must match. Menu's
    // cover passes two textures, so its file must say 2 or 0 here.
    if (set.imageNum != 0 && set.imageNum != textures.size()) ENGINE_ASSERT(false, "Action Bitmap Num Error");

    set.rectNum.assign(set.imageNum, 0);
    set.clipRects.resize(set.imageNum);
    for (int image = 0; image < set.imageNum; ++image) {
        const int count = readShort(c);
        set.rectNum[static_cast<std::size_t>(image)] = static_cast<std::int16_t>(count);
        // A source rectangle is four shorts, 8 bytes.
        if (c.overrun || !fits(c, count, 8)) return fail("truncated image block");
        for (int i = 0; i < count; ++i) {
            const int x = readShort(c), y = readShort(c), w = readShort(c), h = readShort(c);
            auto* rect = new Rectangle(x, y, w, h);
            set.clipRects[static_cast<std::size_t>(image)].pushBack(rect);
            rect->release();
        }
    }

    set.frameNum = static_cast<std::int16_t>(readShort(c));
    if (c.overrun) return fail("no frame block");
    // Frames vary in length, so frameNum is not checked against the file size. If it is too large,
    // the checks inside the loop stop at the first frame that runs past the end.
    for (int f = 0; f < set.frameNum; ++f) {
        auto* frame = new FrameData();
        // The set takes the frame before it is filled, so an early return through fail releases it
        // along with the set.
        set.frames.pushBack(frame);
        frame->release();
        frame->imageRectNum = static_cast<std::int16_t>(readShort(c));
        // A piece takes 17 bytes: one for the image index, four for rectangle index and rotation,
        // eight for the scales and four for x and y.
        if (c.overrun || !fits(c, frame->imageRectNum, 17)) return fail("truncated frame");
        for (int p = 0; p < frame->imageRectNum; ++p) {
            auto* piece = new ImageRect();
            piece->imageIndex = readByte(c);
            piece->rectIndex = static_cast<std::int16_t>(readShort(c));
            piece->rotation = static_cast<std::int16_t>(readShort(c));
            piece->scaleX = readFloat(c);
            piece->scaleY = readFloat(c);
            piece->x = readShort(c);
            piece->y = readShort(c);
            frame->imageRects.pushBack(piece);
            piece->release();
        }
        if (!readRectList(c, frame->hasExtraRects, frame->extraRects)) return fail("truncated extra rectangles");
        if (!readRectList(c, frame->hasBodyRects, frame->bodyRects)) return fail("truncated body rectangles");
        frame->frameRectX = readShort(c);
        frame->frameRectY = readShort(c);
        frame->frameRectWidth = readShort(c);
        frame->frameRectHeight = readShort(c);
        if (c.overrun) return fail("truncated frame rectangle");
    }

    set.byteA = readByte(c);
    set.byteB = readByte(c);
    set.actionNum = static_cast<std::int16_t>(readShort(c));
    if (c.overrun) return fail("no action block");
    for (int a = 0; a < set.actionNum; ++a) {
        auto* action = new ActionData();
        set.actions.pushBack(action);
        action->release();
        action->slotNum = static_cast<std::int16_t>(readShort(c));
        // A slot takes 9 bytes, three shorts and three single bytes, so 4 slots need 36.
        if (c.overrun || !fits(c, action->slotNum, 9)) return fail("truncated action");
        // A negative count becomes 0; cast directly to size_t it would ask resize for an enormous
        // length. The six arrays share this length and are indexed by the same slot.
        const std::size_t slots = action->slotNum > 0 ? static_cast<std::size_t>(action->slotNum) : 0;
        action->frameIndex.resize(slots);
        action->slotShortA.resize(slots);
        action->slotShortB.resize(slots);
        action->slotFlagA.resize(slots);
        action->slotFlagB.resize(slots);
        action->slotByte.resize(slots);
        for (std::size_t s = 0; s < slots; ++s) {
            // Frame numbers are not compared with frameNum here; ActionManager::showCurrentSlot
            // copes with one that has no node.
            action->frameIndex[s] = static_cast<std::int16_t>(readShort(c));
            action->slotShortA[s] = static_cast<std::int16_t>(readShort(c));
            action->slotShortB[s] = static_cast<std::int16_t>(readShort(c));
            action->slotFlagA[s] = readBool(c);
            action->slotFlagB[s] = readBool(c);
            action->slotByte[s] = readByte(c);
        }
        if (c.overrun) return fail("truncated action");
    }

    // Reached only when all blocks were read; bytes left after the last action are ignored.
    set.textures = textures;
    return set;
}
