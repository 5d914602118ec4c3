// The .ani animation file: source rectangles per texture, frames built from pieces, and actions
// (sequences of frame numbers). All values are big-endian; see createActionSet for the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/texture.h"

class FrameNode;

// A source rectangle in a texture: top-left corner, y counting down from the image's top.
class Rectangle : public engine::Ref {
public:
    Rectangle(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}
    int x = 0, y = 0, width = 0, height = 0;
};

// A rectangle attached to a frame (body and extra rectangles: y counts up) and the base of a piece.
class RectData : public engine::Ref {
public:
    RectData() = default;
    RectData(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}
    RectData(int rot, float sx, float sy, int px, int py, int w, int h)
        : scaleX(sx), scaleY(sy), rotation(static_cast<std::int16_t>(rot)), x(px), y(py), width(w), height(h) {}

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::int16_t rotation = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One piece of a frame: a source rectangle of one texture placed by its top-left corner,
// y counting down from the figure's reference point.
class ImageRect : public RectData {
public:
    std::uint8_t imageIndex = 0;
    std::int16_t rectIndex = 0;
};

class FrameData : public engine::Ref {
public:
    std::int16_t imageRectNum = 0;
    engine::RefVector<ImageRect> imageRects;
    // The optional lists are absent (false) rather than empty when the file's flag byte is 0.
    bool hasExtraRects = false;
    engine::RefVector<RectData> extraRects;
    bool hasBodyRects = false;
    engine::RefVector<RectData> bodyRects;
    int frameRectX = 0, frameRectY = 0, frameRectWidth = 0, frameRectHeight = 0;
};

class ActionData : public engine::Ref {
public:
    std::int16_t slotNum = 0;
    std::vector<std::int16_t> frameIndex;
    std::vector<std::int16_t> slotShortA;
    std::vector<std::int16_t> slotShortB;
    std::vector<std::uint8_t> slotFlagA;
    std::vector<std::uint8_t> slotFlagB;
    std::vector<std::uint8_t> slotByte;
};

class ActionSet {
public:
    ActionSet();
    ActionSet(const ActionSet& other);
    ActionSet& operator=(const ActionSet& other);
    ~ActionSet();


    // Reads a .ani resource. A missing, truncated or malformed file logs one line and gives an
    // empty set (no images, frames or actions), so a figure built from it draws nothing.
    static ActionSet createActionSet(const char* fileName, const engine::RefVector<engine::Texture>& textures);
    // The same from bytes already in memory (`name` is used in log lines).
    static ActionSet createFromBytes(const unsigned char* data, std::size_t size, const std::string& name,
                                     const engine::RefVector<engine::Texture>& textures);

    // Big-endian reads at `cursor`, advancing it. They never read past `size`: a read that would
    // sets `overrun` and returns 0.
    struct Cursor {
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        std::size_t pos = 0;
        bool overrun = false;
    };
    static int readShort(Cursor& cursor);
    static int readInt(Cursor& cursor);
    static float readFloat(Cursor& cursor);
    static std::uint8_t readBool(Cursor& cursor);
    static std::uint8_t readByte(Cursor& cursor);

    // Builds one frame node per frame into allFrame (replacing any built before).
    void createAllFrame();

    bool isEmpty() const { return frames.empty() && actions.empty(); }

    std::uint8_t imageNum = 0;
    std::vector<std::int16_t> rectNum;
    std::vector<engine::RefVector<Rectangle>> clipRects;
    std::int16_t frameNum = 0;
    engine::RefVector<FrameData> frames;
    std::int16_t actionNum = 0;
    engine::RefVector<ActionData> actions;
    int byteA = 0;
    int byteB = 0;
    engine::RefVector<engine::Texture> textures;
    engine::RefVector<FrameNode> allFrame;
};
