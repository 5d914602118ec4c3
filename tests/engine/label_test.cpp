// Text labels (re-rendered only when what they show changes; colour and opacity when drawn) and
// digit labels cut from a glyph sheet.
#include "core_support.h"
#include "engine/files.h"
#include "engine/font.h"
#include "engine/label.h"
#include "engine/label_atlas.h"
#include "offscreen_frame.h"

namespace {

using engine::Label;
using engine::LabelAtlas;
using engine::Size;
using engine::TextAlignment;

// Compares text labels with the font measurer and with pixels read back from a drawn frame, and
// digit labels with the draw calls they issue. The fixture sets the resource root before each test
// so that sheet names resolve inside the test media. Text tests push changes through the setters,
// then look at the texture's revision and the content size. Digit tests visit the label directly
// with a recording renderer, so neither kind of label has to be in a running scene.
class LabelTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        coretest::CoreTest::SetUp();
        engine::Files::setResourceRoot(SP_TEST_FIXTURES "/media");
    }
};

TEST_F(LabelTest, ContentSizeIsTheRenderedTextAndOnlyChangesReRender) {
    Label* label = Label::create("点击继续", "arial", 24);
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_EQ(label->anchor(), engine::Point(0.5f, 0.5f));
    EXPECT_EQ(label->alignment(), TextAlignment::Center);

    const struct {
        const char* what;
        std::function<void(Label&)> change;
        bool rerenders;
    } steps[] = {
        {"same text", [](Label& l) { l.setText("点击继续"); }, false},
        {"new text", [](Label& l) { l.setText("连续3天登陆！"); }, true},
        {"two lines", [](Label& l) { l.setText("第一行\n第二行更长一些"); }, true},
        {"size", [](Label& l) { l.setFontSize(35); }, true},
        {"same size", [](Label& l) { l.setFontSize(35); }, false},
        {"alignment", [](Label& l) { l.setAlignment(TextAlignment::Left); }, true},
        {"font", [](Label& l) { l.setFontName(""); }, true},
        {"colour", [](Label& l) { l.setTextColor(engine::Color3B{255, 200, 0}); }, false},
        {"empty", [](Label& l) { l.setText(""); }, true},
    };
    // The steps share one label and build on each other, so their order matters: "same size"
    // expects no new rendering only because "size" has already set 35.
    for (const auto& step : steps) {
        // The revision is saved before the change and the texture is fetched again afterwards,
        // because a change may alter what texture() returns.
        const auto revision = label->texture()->revision();
        step.change(*label);
        EXPECT_EQ(label->texture()->revision() != revision, step.rerenders) << step.what;
        // The expected size is measured from the label's own getters, so a setter that stores a
        // value without rendering again shows up as a size mismatch.
        engine::TextStyle style;
        style.fontName = label->fontName();
        style.fontSize = label->fontSize();
        style.alignment = label->alignment();
        EXPECT_EQ(label->contentSize(), engine::Fonts::measure(label->text(), style)) << step.what;
    }
    EXPECT_EQ(label->fontSize(), 35);
    EXPECT_EQ(label->textColor(), (engine::Color3B{255, 200, 0}));
}

TEST_F(LabelTest, TwoLinesAreTallerThanOne) {
    const Size one = Label::create("点击继续", "", 24)->contentSize();
    const Size two = Label::create("点击继续\n点击继续", "", 24)->contentSize();
    EXPECT_GT(one.width, 0);
    // Both lines hold the same text, so the widest line, and with it the width, must not change.
    // The height is only required to pass 1.5 times, which leaves room for line spacing.
    EXPECT_EQ(two.width, one.width);
    EXPECT_GT(two.height, one.height * 1.5f);
}

TEST_F(LabelTest, DrawsInItsColourAndFadesWithItsOpacity) {
    Label* label = Label::create("点击继续", "", 30);
    label->setPosition(400, 240);
    label->setColor(engine::Color3B{255, 200, 0});
    const nodetest::Frame frame = nodetest::drawOffscreen(*label);
    const Size size = label->contentSize();
    int inked = 0, solid = 0;
    // The centre anchor puts the box half its size to each side of (400, 240), and the loops
    // sample it at steps of one design unit.
    for (float y = 240 - size.height / 2; y < 240 + size.height / 2; ++y)
        for (float x = 400 - size.width / 2; x < 400 + size.width / 2; ++x) {
            const nodetest::Rgb p = frame.at(x, y);
            if (p == nodetest::kBlack) continue;
            ++inked;
            // Glyph edges are blended with the black background and come out darker, so only fully
            // covered pixels can equal the text colour.
            if (p == (nodetest::Rgb{255, 200, 0})) ++solid;
            // The text colour has no blue and neither has the background, so no blend of the two
            // may show any.
            EXPECT_EQ(p[2], 0) << "only the text colour's channels show";
        }
    EXPECT_GT(inked, 100);
    EXPECT_GT(solid, 20) << "fully covered pixels are exactly the colour";
    EXPECT_EQ(frame.litTotal(), inked) << "nothing outside the label's box";

    // Each offscreen call creates its own renderer and frame, so no pixels from the first drawing
    // can be counted here.
    label->setOpacity(0);
    EXPECT_EQ(nodetest::drawOffscreen(*label).litTotal(), 0);
}

TEST_F(LabelTest, DigitLabelCellsRunLeftToRightThenTopToBottom) {
    // quadrants.png is 8 x 8: four 4 x 4 glyphs '0' (top-left), '1', '2', '3' (bottom-right).
    const struct {
        const char* text;
        // The width is the number of characters times the cell width, drawable or not: "4/1" is 3
        // * 4 = 12 wide. An empty string still keeps the cell height.
        Size size;
        std::vector<std::string> calls;
    } cases[] = {
        {"0123", {16, 4},
         {"tex quadrants.png src=0,0,4,4 size=4,4 at=0,0 op=255", "tex quadrants.png src=4,0,4,4 size=4,4 at=4,0 op=255",
          "tex quadrants.png src=0,4,4,4 size=4,4 at=8,0 op=255", "tex quadrants.png src=4,4,4,4 size=4,4 at=12,0 op=255"}},
        {"30", {8, 4},
         {"tex quadrants.png src=4,4,4,4 size=4,4 at=0,0 op=255", "tex quadrants.png src=0,0,4,4 size=4,4 at=4,0 op=255"}},
        // Outside the sheet, or before its first character: nothing drawn, the place still taken.
        {"4/1", {12, 4}, {"tex quadrants.png src=4,0,4,4 size=4,4 at=8,0 op=255"}},
        {"", {0, 4}, {}},
    };
    // A cell's index is the character minus '0', counted along rows of 8 / 4 = 2 cells. '3' gives
    // index 3, column 1 and row 1, so its source starts at (4, 4). '4' gives 4, past the last
    // cell, and '/' gives -1.
    LabelAtlas* digits = LabelAtlas::create("", "quadrants.png", 4, 4, '0');
    ASSERT_NE(digits->sheet(), nullptr);
    EXPECT_EQ(digits->anchor(), engine::Point(0, 0));
    // One label serves all cases, so setString must also cope with text getting shorter, down to
    // nothing.
    for (const auto& c : cases) {
        digits->setString(c.text);
        EXPECT_EQ(digits->text(), c.text);
        EXPECT_EQ(digits->contentSize(), c.size) << c.text;
        coretest::RecordingRenderer recorder;
        recorder.beginFrame();
        digits->visit(recorder, engine::Affine());
        EXPECT_EQ(recorder.calls, c.calls) << c.text;
    }
}

TEST_F(LabelTest, DigitLabelWithAMissingSheetDrawsNothing) {
    LabelAtlas* digits = LabelAtlas::create("12", "no_such_sheet.png", 26, 32, '0');
    ASSERT_NE(digits, nullptr);
    // The size comes from the cell arguments alone, 2 * 26 by 32, so a layout built around the
    // label holds even without its picture.
    EXPECT_EQ(digits->contentSize(), Size(52, 32));
    EXPECT_TRUE(engine::logContains("no_such_sheet.png"));
    coretest::RecordingRenderer recorder;
    digits->visit(recorder, engine::Affine());
    EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
