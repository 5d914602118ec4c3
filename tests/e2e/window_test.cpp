// The picture keeps its shape in a frame of another size: a "resize" (the script's stand-in for
// the player dragging the window's edge) letter-boxes the 800 x 480 design between black bars,
// headless and in a window under Xvfb, where F11's toggle is the script's "fullscreen".
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_runner.h"
#include "json_reader.h"

namespace e2e {
namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool black(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
    }
    // Whether every pixel of the rectangle is black.
    bool blackIn(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!black(x, y)) return false;
        return true;
    }
    bool anyColourIn(int x0, int y0, int x1, int y1) const { return !blackIn(x0, y0, x1, y1); }
};

Frame load(const std::string& path) {
    Frame frame;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return frame;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return frame;
    frame.width = rgba->w;
    frame.height = rgba->h;
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        frame.rgba.insert(frame.rgba.end(), row, row + rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return frame;
}

// The design area inside a W x H frame: its left, top, width and height in pixels.
struct Area {
    int x, y, w, h;
};

// Checks the bars around AREA are black and the area's edges carry the picture.
void expectLetterBox(const Frame& frame, const Area& a) {
    if (a.x > 0) {
        EXPECT_TRUE(frame.blackIn(0, 0, a.x, frame.height)) << "left bar";
        EXPECT_TRUE(frame.blackIn(a.x + a.w, 0, frame.width, frame.height)) << "right bar";
        EXPECT_TRUE(frame.anyColourIn(a.x, 0, a.x + 4, frame.height)) << "picture's left edge";
        EXPECT_TRUE(frame.anyColourIn(a.x + a.w - 4, 0, a.x + a.w, frame.height)) << "picture's right edge";
    }
    if (a.y > 0) {
        EXPECT_TRUE(frame.blackIn(0, 0, frame.width, a.y)) << "top bar";
        EXPECT_TRUE(frame.blackIn(0, a.y + a.h, frame.width, frame.height)) << "bottom bar";
        EXPECT_TRUE(frame.anyColourIn(0, a.y, frame.width, a.y + 4)) << "picture's top edge";
    }
}

class WindowShapeTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(WindowShapeTest, AResizedFrameKeepsACentredPictureBetweenBars) {
    struct Case {
        int width, height;
        Area area;
    } cases[] = {
        {1000, 480, {100, 0, 800, 480}},   // wider: bars left and right
        {800, 600, {0, 60, 800, 480}},     // taller: bars above and below
        {1600, 960, {0, 0, 1600, 960}},    // the same shape, twice the size: no bars
    };
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.width) + " " + std::to_string(c.height);
        SCOPED_TRACE(size);
        writeFile(dir / "script.txt", "100 resize " + size + "\n300 screenshot menu.png\n300 dump menu.json\n");
        const RunResult run = runProgram(
            SP_HOST_BINARY, {"--resources", SP_RESOURCE_ROOT, "--headless", "--script", "script.txt"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const Frame frame = load(dir / "menu.png");
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        expectLetterBox(frame, c.area);
        Json state;
        std::string error;
        ASSERT_TRUE(JsonReader::parse(readFile(dir / "menu.json"), state, error)) << error;
        EXPECT_EQ(state["policy"].text, "letter-box");
    }
}

TEST_F(WindowShapeTest, AWindowResizedAndMadeFullscreenUnderXvfbKeepsTheShape) {
    const fs::path xvfb = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfb)) GTEST_SKIP() << "xvfb-run is not installed";
    writeFile(dir / "script.txt",
              "60 resize 1000 480\n"
              "250 screenshot resized.png\n"
              "260 fullscreen\n"
              "330 screenshot fullscreen.png\n"
              "340 fullscreen\n"
              "400 screenshot back.png\n");
    // SDL's software renderer: reading back GL frames under Xvfb right after a mode change is not
    // reliable, and the picture's geometry is what is checked here.
    const RunResult run = runProgram(
        xvfb.string(),
        {"-a", "-s", "-screen 0 1280x720x24", SP_HOST_BINARY, "--resources", SP_RESOURCE_ROOT, "--save-dir",
         dir / "save", "--script", "script.txt", "--frames", "401"},
        dir.path(),
        {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Frame resized = load(dir / "resized.png");
    ASSERT_EQ(resized.width, 1000);
    ASSERT_EQ(resized.height, 480);
    expectLetterBox(resized, {100, 0, 800, 480});
    const Frame fullscreen = load(dir / "fullscreen.png");
    ASSERT_EQ(fullscreen.width, 1280);
    ASSERT_EQ(fullscreen.height, 720);
    expectLetterBox(fullscreen, {40, 0, 1200, 720});
    const Frame back = load(dir / "back.png");
    EXPECT_EQ(back.width, 1000);
    EXPECT_EQ(back.height, 480);
}

}  // namespace
}  // namespace e2e
