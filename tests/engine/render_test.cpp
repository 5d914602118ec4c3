// Offscreen SDL renderer: textured quads under rotation, flips and tint, clipping, capture slots,
// letter-box bars, screenshots; the same frame gives the same bytes every time.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/render_backends.h"
#include "engine/screenshot.h"
#include "engine/texture.h"
#include "sdl/sdl_renderer.h"

namespace engine {
namespace {

using Rgb = std::array<int, 3>;
// Each channel is 0 or 255, so unscaled opaque drawing can be compared exactly; blended results in
// the tests below use a tolerance instead.
const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};

// Holds one finished frame as tightly packed rows of four bytes per pixel, top row first. A
// default Frame, with no bytes and zero size, is what a failed draw() returns, so tests check the
// size or the bytes before sampling.
struct Frame {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;

    // Output pixel (origin top-left).
    Rgb at(int x, int y) const {
        // The casts make the whole product std::size_t arithmetic. With width 800, pixel (5, 475)
        // gives (475 * 800 + 5) * 4 = 1520020. Nothing checks the range, so x and y must lie
        // inside the frame; alpha is left out of the result.
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Design point (origin bottom-left), for an 800 x 480 output.
    Rgb atDesign(float x, float y) const { return at(static_cast<int>(x), static_cast<int>(480 - y)); }
};

// Rotation in degrees, clockwise positive as node rotation is.
Affine rotation(float degrees) {
    // With x' = a*x + c*y and y' = b*x + d*y, 90 degrees gives x' = y and y' = -x. The point (0,
    // 1) above the origin goes to (1, 0) on its right, which is clockwise when y points up.
    const float r = degrees * 3.14159265358979f / 180.0f;
    return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0};
}

class RenderTest : public ::testing::Test {
protected:
    // The resource root has to be set before the load, which names its file relative to it. A
    // fatal assertion here makes GoogleTest skip the test body, so the tests can dereference
    // quadrants without checking it.
    void SetUp() override {
        Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        setLogToStderr(false);
        quadrants = TextureCache::load("quadrants.png");
        ASSERT_TRUE(quadrants);
    }
    // The fixture gives up its own texture reference before the cache is shut down, then drains
    // the release pool. Logging to stderr comes back last, so it stays quiet through the teardown
    // as well.
    void TearDown() override {
        quadrants.reset();
        TextureCache::shutdown();
        ReleasePool::drain();
        setLogToStderr(true);
    }

    // Builds a new renderer for every call, so no clip, capture or uploaded texture carries over
    // from one draw to the next. The body runs between beginFrame and endFrame, and the pixels are
    // read only after the frame has ended.
    Frame draw(const std::function<void(Renderer&)>& body, int width = 800, int height = 480) {
        std::unique_ptr<OutputRenderer> renderer = createOffscreenRenderer(width, height);
        Frame frame;
        if (!renderer) return frame;
        renderer->beginFrame();
        body(*renderer);
        renderer->endFrame();
        renderer->readPixels(frame.rgba, frame.width, frame.height);
        return frame;
    }

    // The 8 x 8 quadrant picture stretched to 80 x 80 points.
    void drawQuadrants(Renderer& r, const Affine& at, bool flipX = false, bool flipY = false,
                       Color3B tint = colors::white, std::uint8_t opacity = 255) {
        // Each picture pixel becomes 10 x 10 points, so a quadrant of 4 x 4 pixels covers 40 x 40.
        // The picture's bottom-left corner is the local origin, which is why callers that turn it
        // about its centre first translate by (-40, -40).
        r.drawTexture(*quadrants, Rect(0, 0, 8, 8), Size(80, 80), at, opacity, tint, flipX, flipY);
    }

    RefPtr<Texture> quadrants;
};

// Samples lie 20 points from the centre on both axes, in the middle of each quarter, so edge
// rounding cannot change the result.
TEST_F(RenderTest, TexturedQuadsFollowTheirTransformAndFlips) {
    struct Case {
        const char* what;
        bool flipX, flipY;
        float degrees;
        Rgb topLeft, topRight, bottomLeft, bottomRight;  // what shows in each quarter of the square
    };
    // Expected colours are listed by where they end up on screen. For 90 degrees clockwise, the
    // blue quarter at (-20, -20) from the centre moves to (-20, 20), so blue is expected at the
    // top left. A flip acts on the picture before the transform turns it.
    const Case cases[] = {
        {"plain", false, false, 0, red, green, blue, white},
        {"flip x", true, false, 0, green, red, white, blue},
        {"flip y", false, true, 0, blue, white, red, green},
        {"rotated 90 clockwise", false, false, 90, blue, red, white, green},
        {"rotated 180", false, false, 180, white, blue, green, red},
        {"rotated 270 clockwise", false, false, 270, green, white, red, blue},
        {"flip x, then rotated 90", true, false, 90, white, green, blue, red},
    };
    for (const Case& c : cases) {
        // Rotate about the square's centre, which sits at design (300, 200).
        const Affine at = Affine::translation(300, 200) * rotation(c.degrees) * Affine::translation(-40, -40);
        const Frame frame = draw([&](Renderer& r) { drawQuadrants(r, at, c.flipX, c.flipY); });
        // Stops the test if the renderer could not be made, because sampling the empty frame would
        // index past its buffer.
        ASSERT_EQ(frame.width, 800) << c.what;
        EXPECT_EQ(frame.atDesign(280, 220), c.topLeft) << c.what;
        EXPECT_EQ(frame.atDesign(320, 220), c.topRight) << c.what;
        EXPECT_EQ(frame.atDesign(280, 180), c.bottomLeft) << c.what;
        EXPECT_EQ(frame.atDesign(320, 180), c.bottomRight) << c.what;
        EXPECT_EQ(frame.atDesign(250, 200), black) << c.what;  // outside the square
    }
}

TEST_F(RenderTest, AnyAngleAndShear) {
    // 45 degrees clockwise: each quadrant turns to point up, right, down, left of the centre.
    const Affine turned = Affine::translation(300, 200) * rotation(45) * Affine::translation(-40, -40);
    Frame frame = draw([&](Renderer& r) { drawQuadrants(r, turned); });
    // A quadrant's middle is 20 * sqrt(2), about 28.3 points, from the centre. After the turn it
    // lies straight up, right, down or left, hence the offsets of 28.
    EXPECT_EQ(frame.atDesign(300, 228), red);
    EXPECT_EQ(frame.atDesign(328, 200), green);
    EXPECT_EQ(frame.atDesign(300, 172), white);
    EXPECT_EQ(frame.atDesign(272, 200), blue);
    // The offset (36, 36) is inside the unturned square, which reaches 40 on both axes. The turned
    // one only holds points with |x| + |y| up to about 56.6, and here the sum is 72.
    EXPECT_EQ(frame.atDesign(336, 236), black);  // the square's corner was cut by the turn

    // Sheared: x' = x + 0.5 y, so the top row slides 40 points right.
    const Affine sheared = Affine::translation(300, 200) * Affine{1, 0, 0.5f, 1, 0, 0};
    frame = draw([&](Renderer& r) { drawQuadrants(r, sheared); });
    // Undoing the shear shows which quadrant a sample hits: local (60, 75) comes from x = 60 -
    // 37.5 = 22.5, left of 40 and in the upper half. For the next sample, 5 - 37.5 is negative, so
    // it is outside the picture.
    EXPECT_EQ(frame.atDesign(360, 75 + 200), red);     // top-left quarter, shifted right
    EXPECT_EQ(frame.atDesign(305, 75 + 200), black);   // nothing left of the slanted edge
    EXPECT_EQ(frame.atDesign(310, 5 + 200), blue);
    EXPECT_EQ(frame.atDesign(365, 5 + 200), white);
}

TEST_F(RenderTest, SourceRectanglesTintAndOpacity) {
    const Frame frame = draw([&](Renderer& r) {
        // The picture's bottom-right quadrant (white) alone, tinted.
        r.drawTexture(*quadrants, Rect(4, 4, 4, 4), Size(40, 40), Affine::translation(100, 100), 255,
                      Color3B{255, 200, 0}, false, false);
        // Half-transparent white over black.
        r.drawTexture(*quadrants, Rect(4, 4, 4, 4), Size(40, 40), Affine::translation(200, 100), 128, colors::white,
                      false, false);
        // A rectangle running past the image's bottom edge draws only what the image has.
        r.drawTexture(*quadrants, Rect(0, 4, 8, 8), Size(80, 80), Affine::translation(400, 100), 255, colors::white,
                      false, false);
    });
    // Tint multiplies the texture colour, so a white source shows the tint itself.
    EXPECT_EQ(frame.atDesign(120, 120), (Rgb{255, 200, 0}));
    const Rgb half = frame.atDesign(220, 120);
    // Blending gives 255 * 128 / 255 = 128 over black; the margin of 2 leaves room for rounding.
    // Red and blue must still match exactly, as they go through the same sum.
    EXPECT_NEAR(half[0], 128, 2);
    EXPECT_EQ(half[0], half[2]);
    // The source asks for rows 4 to 11 but the image ends at row 7. The missing half keeps its
    // place in the 80-point target instead of the picture being stretched: y 140 to 180 is drawn
    // and y 100 to 140 stays empty.
    EXPECT_EQ(frame.atDesign(410, 170), blue);   // image rows 4..7 fill the top half
    EXPECT_EQ(frame.atDesign(470, 170), white);
    EXPECT_EQ(frame.atDesign(410, 120), black);  // nothing below the image's edge
}

TEST_F(RenderTest, NestedClipsIntersectAndPopRestores) {
    const Frame frame = draw([&](Renderer& r) {
        const Affine whole = Affine::translation(0, 0);
        r.pushClip(Rect(100, 100, 200, 100));
        r.pushClip(Rect(150, 50, 200, 100));  // intersection: x 150..300, y 100..150
        // Covers the whole design area, so the green that remains shows exactly the intersection
        // of both clips.
        r.fillRect(Size(800, 480), whole, Color4B{0, 255, 0, 255});
        r.popClip();
        r.fillRect(Size(120, 480), whole, Color4B{0, 0, 255, 255});  // only inside the first clip
        r.popClip();
        r.fillRect(Size(50, 50), whole, Color4B{255, 0, 0, 255});  // unclipped again
    });
    EXPECT_EQ(frame.atDesign(200, 125), green);
    EXPECT_EQ(frame.atDesign(200, 175), black);  // inside the outer clip only, drawn before the pop
    EXPECT_EQ(frame.atDesign(320, 125), black);  // inside the inner clip only
    EXPECT_EQ(frame.atDesign(110, 150), blue);
    // This point is within the blue fill's width of 120 but left of the outer clip's edge at 100.
    // Black here shows that the first pop restored the outer clip and did not switch clipping off.
    EXPECT_EQ(frame.atDesign(90, 150), black);
    EXPECT_EQ(frame.atDesign(25, 25), red);
}

TEST_F(RenderTest, LetterBoxBarsStayBlack) {
    // A wider output: the design area is centred with 100-pixel bars left and right.
    const Frame frame = draw([&](Renderer& r) { r.fillRect(Size(900, 480), Affine::translation(-50, 0), Color4B{255, 255, 255, 255}); },
                             1000, 480);
    ASSERT_EQ(frame.width, 1000);
    // The fill runs from design x -50, which is output column 50, so this pixel would be white if
    // drawing could spill into the bar. at() is used because atDesign() knows nothing of the
    // 100-pixel offset.
    EXPECT_EQ(frame.at(50, 240), black);
    // Columns 100 and 899 are the first and last of the design area, so the bars must not take
    // even one column from it.
    EXPECT_EQ(frame.at(100, 240), white);
    EXPECT_EQ(frame.at(899, 240), white);
    EXPECT_EQ(frame.at(950, 240), black);
}

TEST_F(RenderTest, CaptureSlotsDrawBackWithOpacity) {
    const Frame frame = draw([&](Renderer& r) {
        // Drawing goes into slot 0 until endCapture. If the white fill also reached the frame, the
        // right half would read 255 below, not about 128.
        r.beginCapture(0);
        r.fillRect(Size(800, 480), Affine::translation(0, 0), Color4B{255, 255, 255, 255});
        r.endCapture();
        r.drawCapture(0, Rect(0, 0, 400, 480), 255);
        r.drawCapture(0, Rect(400, 0, 400, 480), 128);
    });
    EXPECT_EQ(frame.atDesign(100, 100), white);
    EXPECT_NEAR(frame.atDesign(600, 100)[0], 128, 2);
}

TEST_F(RenderTest, ReuploadsATextureWhosePixelsChanged) {
    // Uses SdlRenderer directly instead of draw(), since the test needs uploadCount() and one
    // renderer that lives through both frames.
    auto renderer = SdlRenderer::offscreen(800, 480);
    ASSERT_TRUE(renderer);
    RefPtr<Texture> texture = Texture::createWithPixels("patch", 1, 1, {255, 0, 0, 255});
    Frame frame;
    for (int pass = 0; pass < 2; ++pass) {
        renderer->beginFrame();
        renderer->drawTexture(*texture, Rect(0, 0, 1, 1), Size(10, 10), Affine::translation(0, 0), 255, colors::white,
                              false, false);
        renderer->drawTexture(*texture, Rect(0, 0, 1, 1), Size(10, 10), Affine::translation(20, 0), 255,
                              colors::white, false, false);
        renderer->endFrame();
        ASSERT_TRUE(renderer->readPixels(frame.rgba, frame.width, frame.height));
        EXPECT_EQ(frame.atDesign(5, 5), pass == 0 ? red : green);
        // Two draws of one texture cost a single upload. The second pass must upload again to show
        // green and still expects 1, so the count covers one frame and is not a running total.
        EXPECT_EQ(renderer->uploadCount(), 1u);
        // Comes after the checks, so the new colour is first seen in the next pass.
        texture->replacePixels(1, 1, {0, 255, 0, 255});
    }
}

TEST_F(RenderTest, SameFrameGivesTheSameBytesAndScreenshotsKeepThem) {
    // Mixes turns, both flips, tints, partial opacity and a clip with fractional edges, where
    // rounding could differ between runs. At i = 11 the tint reaches 220 and the opacity 243, so
    // both casts stay within a byte.
    auto scene = [&](Renderer& r) {
        r.fillRect(Size(800, 480), Affine::translation(0, 0), Color4B{40, 60, 80, 255});
        for (int i = 0; i < 12; ++i) {
            const Affine at = Affine::translation(60.0f * static_cast<float>(i) + 40, 240) * rotation(33.0f * static_cast<float>(i)) *
                              Affine::translation(-40, -40);
            drawQuadrants(r, at, i % 2 == 1, i % 3 == 1, Color3B{255, static_cast<std::uint8_t>(20 * i), 255},
                          static_cast<std::uint8_t>(100 + 13 * i));
        }
        r.pushClip(Rect(50.5f, 20.25f, 300, 100));
        r.fillRect(Size(300, 300), rotation(-20), Color4B{255, 0, 0, 90});
        r.popClip();
    };
    const Frame first = draw(scene);
    const Frame second = draw(scene);
    // Two failed draws would both be empty and compare equal, so the bytes are required first.
    ASSERT_FALSE(first.rgba.empty());
    EXPECT_EQ(first.rgba, second.rgba);

    const std::string path = (std::filesystem::temp_directory_path() / "silentpetal_render_test.png").string();
    ASSERT_TRUE(Screenshot::writePng(path, first.rgba, first.width, first.height));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded surface may have another pixel layout. RGBA32 puts the bytes in memory as R, G,
    // B, A on any byte order, matching Frame::rgba.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 800);
    EXPECT_EQ(rgba->h, 480);
    const auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels);
    // The flat byte comparison only works when rows have no padding, so a different pitch fails
    // the test before a byte is read. The loop ends at the first difference.
    bool same = rgba->pitch == 800 * 4;
    for (std::size_t i = 0; same && i < first.rgba.size(); ++i) same = bytes[i] == first.rgba[i];
    EXPECT_TRUE(same);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    std::remove(path.c_str());
}

TEST_F(RenderTest, BadRequestsLogAndDoNoHarm) {
    EXPECT_EQ(createOffscreenRenderer(0, 480), nullptr);
    EXPECT_TRUE(logContains("offscreen renderer: bad size 0 x 480"));
    EXPECT_FALSE(Screenshot::writePng("/nonexistent-dir/x.png", {0, 0, 0, 255}, 1, 1));
    // One pixel needs four bytes and only three are given, so the write must be refused.
    EXPECT_FALSE(Screenshot::writePng("unused.png", {1, 2, 3}, 1, 1));
    const Frame frame = draw([&](Renderer& r) {
        r.popClip();  // unmatched: logged, the frame's own clip stays
        r.beginCapture(7);
        r.drawCapture(1, Rect(0, 0, 800, 480), 255);  // never captured: nothing
        // A clip of zero size has to hide everything, not count as having no clip.
        r.pushClip(Rect(10, 10, 0, 0));                // empty: nothing below is drawn
        drawQuadrants(r, Affine::translation(0, 0));
        r.popClip();
        r.drawTexture(*quadrants, Rect(0, 0, 0, 8), Size(80, 80), Affine::translation(0, 0), 255, colors::white,
                      false, false);
    });
    EXPECT_TRUE(logContains("popClip without a matching pushClip"));
    EXPECT_TRUE(logContains("no capture slot 7"));
    // The unfilled capture, the clipped picture and the zero-width source would each cover this
    // point if they were drawn, so one black pixel answers for all three.
    EXPECT_EQ(frame.atDesign(20, 20), black);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The window backend, on SDL's dummy video driver (no display needed).
TEST(WindowRenderTest, DrawsIntoAWindowAndReadsBackOnlyWhenAsked) {
    // SDL picks its video driver while the subsystem starts, so the hint must come before
    // SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 800, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        // The inner scope destroys the renderer before SDL_DestroyWindow takes away the window it
        // draws to.
        std::unique_ptr<OutputRenderer> renderer = createWindowRenderer(window);
        ASSERT_TRUE(renderer);
        EXPECT_FALSE(renderer->isOffscreen());
        EXPECT_EQ(renderer->outputWidth(), 800);
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
        // Going from true back to false is the important step: the third pass must fail although
        // the second left a kept frame. Ending on true leaves the last frame in rgba for the
        // checks below.
        for (bool keep : {false, true, false, true}) {
            renderer->setKeepLastFrame(keep);
            renderer->beginFrame();
            renderer->fillRect(Size(10, 10), Affine::translation(0, 0), Color4B{0, 0, 255, 255});
            renderer->endFrame();
            EXPECT_EQ(renderer->readPixels(rgba, width, height), keep) << "no stale frame once keeping stops";
        }
        ASSERT_EQ(width, 800);
        // Row 475, column 5 from the top is design point (5, 5), inside the blue 10 x 10 square.
        // Offsets 0 and 2 are red and blue.
        const std::size_t bottomLeft = (static_cast<std::size_t>(475) * 800 + 5) * 4;
        EXPECT_EQ(rgba[bottomLeft + 2], 255);
        EXPECT_EQ(rgba[bottomLeft + 0], 0);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(WindowRenderTest, NoWindowGivesNullAndALogLine) {
    // This test does not use the RenderTest fixture, so it silences stderr and turns it back on
    // itself. The log can still be searched while stderr is off.
    setLogToStderr(false);
    EXPECT_EQ(createWindowRenderer(nullptr), nullptr);
    EXPECT_TRUE(logContains("window renderer: no window"));
    setLogToStderr(true);
}

}  // namespace
}  // namespace engine
