// Text rasterisation: CJK glyphs, font fallback, line layout, tabs, alignment, determinism.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <filesystem>

#include "engine/files.h"
#include "engine/font.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FontTest : public ::testing::Test {
protected:
    // Every test starts from the fixture media folder, so a test may move the resource root
    // without putting it back. The log is emptied because several tests check for its lines.
    void SetUp() override {
        Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        setLogToStderr(false);
        clearCapturedLog();
    }
    // The font directories are global state, so they are put back for the next test. Draining the
    // pool frees textures that were released but not yet destroyed.
    void TearDown() override {
        Fonts::setSystemFontDirectories(savedDirectories);
        Fonts::shutdown();
        ReleasePool::drain();
        setLogToStderr(true);
    }

    static TextStyle style(int size = 24, TextAlignment alignment = TextAlignment::Center) {
        TextStyle s;
        s.fontSize = size;
        s.alignment = alignment;
        return s;
    }
    static bool hasInk(const RenderedText& text) {
        // Pixels are four bytes in RGBA order, so starting at 3 and stepping by 4 looks at alpha
        // alone. Colour bytes say nothing about ink, since they are set in transparent pixels too.
        for (std::size_t i = 3; i < text.rgba.size(); i += 4)
            if (text.rgba[i] != 0) return true;
        return false;
    }
    // Leftmost column with ink between rows [top, bottom).
    static int firstInkColumn(const RenderedText& text, int top, int bottom) {
        // Columns form the outer loop, so the first hit is the leftmost one whatever its row.
        // Without any ink the result is -1.
        for (int x = 0; x < text.width; ++x)
            for (int y = top; y < bottom; ++y)
                if (text.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(text.width) + static_cast<std::size_t>(x)) * 4 + 3])
                    return x;
        return -1;
    }

    // Initialised when the fixture is constructed, before a test body can replace the directories.
    std::vector<std::string> savedDirectories = Fonts::systemFontDirectories();
};

TEST_F(FontTest, ChineseTextRendersRealGlyphsNotTheMissingGlyphBox) {
    const RenderedText empty = Fonts::render("", style());
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);

    const RenderedText label = Fonts::render("点击继续", style());
    ASSERT_GT(label.width, 0);
    EXPECT_TRUE(hasInk(label));

    // U+FFFF is no character: the font draws its .notdef box for it.
    const RenderedText box = Fonts::render("\xEF\xBF\xBF", style());
    ASSERT_GT(box.width, 0);
    for (const char* glyph : {"点", "击", "继", "续"}) {
        const RenderedText single = Fonts::render(glyph, style());
        EXPECT_TRUE(hasInk(single)) << glyph;
        // Whole pixel buffers are compared: a character the font lacks would be drawn as the same
        // box and give identical bytes.
        EXPECT_NE(single.rgba, box.rgba) << glyph << " rendered as the missing-glyph box";
    }
    EXPECT_NE(label.rgba, Fonts::render("\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF", style()).rgba);
}

TEST_F(FontTest, EveryFontNameEndsAtTheCjkFont) {
    // The last two names contain path separators. They must end at the default font as well, not
    // at a file outside the font folders.
    const char* names[] = {"", "arial", "Arial", "NoSuchFont", "../escape", "dir/name"};
    for (const char* name : names) {
        const std::string path = Fonts::resolve(name);
        EXPECT_EQ(fs::path(path).filename(), Fonts::kDefaultFontFile) << name;
    }
    EXPECT_TRUE(logContains("font \"NoSuchFont\" substituted"));
    clearCapturedLog();
    Fonts::resolve("NoSuchFont");
    EXPECT_TRUE(capturedLog().empty());  // once per name
}

TEST_F(FontTest, FontsUnderTheResourceRootComeFirst) {
    const fs::path system = fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!fs::exists(system)) GTEST_SKIP() << "no DejaVu font to stand in for a bundled one";
    const fs::path root = fs::temp_directory_path() / "silentpetal_font_test";
    fs::create_directories(root / "fonts");
    // Overwriting lets the copy succeed when an interrupted run has left its folder behind.
    fs::copy_file(system, root / "fonts" / "bundled.ttf", fs::copy_options::overwrite_existing);
    Files::setResourceRoot(root.string());
    EXPECT_EQ(Fonts::resolve("bundled"), (root / "fonts" / "bundled.ttf").string());
    EXPECT_EQ(Fonts::resolve("bundled.ttf"), (root / "fonts" / "bundled.ttf").string());
    fs::remove_all(root);
}

TEST_F(FontTest, TheBundledSubsetComesFirstAndDrawsAsTheSystemFont) {
    const std::string text = "点击继续 Level 12: 3/3!";
    const RenderedText fromSystem = Fonts::render(text, style());
    // This makes sure the first picture came from the system font. Otherwise the comparison below
    // would set the bundle against itself.
    ASSERT_EQ(fs::path(Fonts::resolve("")).filename(), Fonts::kDefaultFontFile);

    // Closing the fonts before the root changes makes the next render open its font afresh, from
    // the bundle.
    Fonts::shutdown();
    Files::setResourceRoot(SP_RESOURCE_ROOT);
    EXPECT_EQ(Fonts::resolve(""), std::string(SP_RESOURCE_ROOT) + "/fonts/" + Fonts::kBundledFontFile);
    EXPECT_EQ(fs::path(Fonts::resolve("arial")).filename(), Fonts::kBundledFontFile);
    const RenderedText fromBundle = Fonts::render(text, style());
    EXPECT_EQ(fromBundle.width, fromSystem.width);
    EXPECT_EQ(fromBundle.height, fromSystem.height);
    EXPECT_EQ(fromBundle.rgba, fromSystem.rgba);

    // Without any system font the bundle alone still draws the game's texts.
    Fonts::setSystemFontDirectories({});
    // Equal pixels here also mean that the subset holds every character of the text, since there
    // is no other font left to supply one.
    EXPECT_EQ(Fonts::render(text, style()).rgba, fromSystem.rgba);
}

TEST_F(FontTest, NoFontAnywhereRendersNothingWithOneLogLine) {
    // The fixture media folder offers no font either, so the search ends empty-handed and the
    // result is an empty picture.
    Fonts::setSystemFontDirectories({});
    const RenderedText text = Fonts::render("点击继续", style());
    EXPECT_EQ(text.width, 0);
    EXPECT_TRUE(text.rgba.empty());
    EXPECT_TRUE(logContains("no font file found"));
}

TEST_F(FontTest, TextTooLargeToDrawGivesNothingAndALogLine) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"one very long line", std::string(20000, 'W')},
        {"very many lines", [] {
             std::string lines;
             for (int i = 0; i < 5000; ++i) lines += "W\n";
             return lines;
         }()},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the second cannot pass on the line logged by the first.
        clearCapturedLog();
        const RenderedText text = Fonts::render(c.text, style(100));
        EXPECT_EQ(text.width, 0) << c.what;
        EXPECT_TRUE(text.rgba.empty()) << c.what;
        EXPECT_TRUE(logContains("text too large to draw")) << c.what;
        // Measuring has to agree with drawing: a size for text that never appears would leave a
        // gap in a layout.
        EXPECT_EQ(Fonts::measure(c.text, style(100)), Size()) << c.what << ": measured as drawn";
    }
}

TEST_F(FontTest, LinesTabsAndExtents) {
    const Size one = Fonts::measure("连续", style());  // also starts SDL_ttf
    // The same file is opened directly at the same size, so the expected metrics come from SDL_ttf
    // and not from the code under test.
    TTF_Font* font = TTF_OpenFont(Fonts::resolve("").c_str(), 24);
    ASSERT_NE(font, nullptr);
    const float height = static_cast<float>(TTF_FontHeight(font));
    const float skip = static_cast<float>(TTF_FontLineSkip(font));
    TTF_CloseFont(font);

    const Size space4 = Fonts::measure("    ", style());
    struct Case {
        const char* text;
        Size expected;
    };
    // The first line counts with the font height and each further one with the line skip. A
    // trailing newline opens one more, empty line, so the third text has three lines: height + 2 *
    // skip. A tab stop is four spaces wide, and a tab moves on to the next stop.
    const Case cases[] = {
        {"连续", Size(one.width, height)},
        {"连续\n连", Size(one.width, height + skip)},
        {"连\n连续\n", Size(one.width, height + 2 * skip)},
        {"\t", Size(space4.width, height)},
        {"\t\t", Size(2 * space4.width, height)},
        {"a\t", Size(space4.width, height)},  // "a" is narrower than one tab stop
    };
    for (const Case& c : cases) EXPECT_EQ(Fonts::measure(c.text, style()), c.expected) << c.text;

    // "\tX" puts X at the first tab stop, like four spaces would.
    EXPECT_EQ(Fonts::measure("\t连", style()).width, space4.width + Fonts::measure("连", style()).width);
    // The measured extent is the rendered one.
    const RenderedText text = Fonts::render("连续%d天登陆！\n点击", style(26));
    EXPECT_EQ(Size(static_cast<float>(text.width), static_cast<float>(text.height)),
              Fonts::measure("连续%d天登陆！\n点击", style(26)));
}

TEST_F(FontTest, ShortLinesFollowTheAlignment) {
    const std::string text = "点击主角开始游戏\n点";
    // The search begins one line height down, so that the long first line does not supply the
    // leftmost ink.
    const int lineTop = static_cast<int>(Fonts::measure("点", style()).height);
    struct Case {
        TextAlignment alignment;
        const char* what;
    };
    int columns[3] = {};
    const Case cases[] = {{TextAlignment::Left, "left"}, {TextAlignment::Center, "centre"}, {TextAlignment::Right, "right"}};
    for (int i = 0; i < 3; ++i) {
        const RenderedText rendered = Fonts::render(text, style(24, cases[i].alignment));
        columns[i] = firstInkColumn(rendered, lineTop, rendered.height);
        ASSERT_GE(columns[i], 0) << cases[i].what;
    }
    // If each character were 24 pixels wide, full would be 192 and single 24: ink would start
    // before 24 on the left, near 84 in the centre and from 168 on the right. The slack of one
    // character covers the blank margin around the glyph.
    const int full = static_cast<int>(Fonts::measure("点击主角开始游戏", style()).width);
    const int single = static_cast<int>(Fonts::measure("点", style()).width);
    EXPECT_LT(columns[0], single);
    EXPECT_NEAR(columns[1], (full - single) / 2, single);
    EXPECT_GE(columns[2], full - single);
}

TEST_F(FontTest, ColourAndDeterminism) {
    TextStyle gold = style(28);
    gold.color = Color3B{255, 200, 0};
    const RenderedText first = Fonts::render("主角", gold);
    Fonts::shutdown();  // reopening the font gives the same pixels
    const RenderedText second = Fonts::render("主角", gold);
    EXPECT_EQ(first.rgba, second.rgba);
    // The text colour fills every pixel, transparent ones included, and only alpha carries the
    // glyph shape. ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (std::size_t i = 0; i < first.rgba.size(); i += 4) {
        ASSERT_EQ(first.rgba[i], 255);
        ASSERT_EQ(first.rgba[i + 1], 200);
        ASSERT_EQ(first.rgba[i + 2], 0);
    }

    RefPtr<Texture> texture = Fonts::renderTexture("主", gold);
    const std::uint64_t revision = texture->revision();
    const int width = texture->width();
    // The texture is redrawn in place, so existing holders of it see the new text. The higher
    // revision marks the change, and the width grows from one character to two.
    Fonts::renderInto(*texture, "主角", gold);
    EXPECT_GT(texture->revision(), revision);
    EXPECT_GT(texture->width(), width);
    EXPECT_EQ(texture->pixels(), first.rgba);
}

}  // namespace
}  // namespace engine
