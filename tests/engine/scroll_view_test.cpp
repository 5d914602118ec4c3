// The clipping scroll view of the lottery strip: clipping in screen space, the content offset as
// the container's position, and a delegate that hears only about the view's own offset changes.
#include "core_support.h"
#include "engine/actions.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "offscreen_frame.h"

namespace {

using engine::Node;
using engine::Point;
using engine::ScrollView;
using engine::Size;

using ScrollViewTest = coretest::CoreTest;

struct CountingDelegate : engine::ScrollViewDelegate {
    int scrolls = 0, zooms = 0;
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

// The prize strip: twenty 60 x 60 icons at (34 + 75 i, 35) in a plain container.
Node* prizeStrip() {
    Node* strip = Node::create();
    for (int i = 0; i < 20; ++i) {
        engine::Sprite* icon = engine::Sprite::createWithTexture(nodetest::solidTexture("icon", 60, 60));
        icon->setPosition(34.0f + 75.0f * static_cast<float>(i), 35);
        strip->addChild(icon, 0, i);
    }
    return strip;
}

ScrollView* lotteryView() {
    ScrollView* view = ScrollView::create(Size(220, 70), prizeStrip());
    view->setContentOffset(Point(0, 0));
    view->setDirection(engine::ScrollDirection::Horizontal);
    view->setPosition(233, 93);
    return view;
}

TEST_F(ScrollViewTest, DrawsTheContainerWhereverItIsClippedToTheWindow) {
    Node* root = Node::create();
    ScrollView* view = lotteryView();
    root->addChild(view, 2);
    EXPECT_EQ(view->anchor(), Point(0, 0));
    EXPECT_EQ(view->contentSize(), Size(220, 70));

    const nodetest::Frame start = nodetest::drawOffscreen(*root);
    ASSERT_EQ(start.width, 800);
    EXPECT_EQ(start.litTotal(), start.litIn(233, 93, 453, 163)) << "pixels outside the window are untouched";
    EXPECT_GT(start.litIn(233, 93, 453, 163), 3 * 60 * 60 / 2);
    EXPECT_EQ(start.at(233 + 34, 93 + 35), nodetest::kWhite);  // the first icon's centre

    // The seventeen steps of the lottery move the strip 1275 points to the left: the 19th icon
    // (x = 1384 in the strip) ends at x = 109 in the window.
    view->container()->setPosition(view->container()->position() + Point(-1275, 0));
    const nodetest::Frame end = nodetest::drawOffscreen(*root);
    EXPECT_EQ(end.litTotal(), end.litIn(233, 93, 453, 163));
    EXPECT_EQ(end.at(233 + 109, 93 + 35), nodetest::kWhite);
    EXPECT_EQ(end.at(233 + 109 + 35, 93 + 35), nodetest::kBlack);  // the gap to the 20th icon

    // Without clipping the strip runs over the whole screen row.
    view->setClippingToBounds(false);
    EXPECT_GT(nodetest::drawOffscreen(*root).litIn(0, 93, 233, 163), 60 * 60);
}

TEST_F(ScrollViewTest, DelegateHearsOnlyTheViewsOwnOffsetAndZoomChanges) {
    engine::Scene* scene = runScene();
    ScrollView* view = lotteryView();
    CountingDelegate delegate;
    view->setDelegate(&delegate);
    scene->addChild(view, 2);
    Node* strip = view->container();

    const struct {
        const char* what;
        std::function<void()> change;
        int scrolls, zooms;
        Point offset;
    } steps[] = {
        {"same offset", [&] { view->setContentOffset(Point(0, 0)); }, 0, 0, {0, 0}},
        {"new offset", [&] { view->setContentOffset(Point(-10, 0)); }, 1, 0, {-10, 0}},
        {"container moved directly", [&] { strip->setPosition(-20, 0); }, 1, 0, {-20, 0}},
        {"move-by actions on the container",
         [&] {
             strip->runAction(engine::MoveBy::create(0.1f, Point(-75, 0)));
             strip->runAction(engine::MoveBy::create(0.5f, Point(-75, 0)));
             rt().stepFrames(30);
         },
         1, 0, {-170, 0}},
        {"zoom", [&] { view->setZoomScale(2); }, 1, 1, {-170, 0}},
        {"same zoom", [&] { view->setZoomScale(2); }, 1, 1, {-170, 0}},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(delegate.scrolls, step.scrolls) << step.what;
        EXPECT_EQ(delegate.zooms, step.zooms) << step.what;
        EXPECT_NEAR(view->contentOffset().x, step.offset.x, 1e-3) << step.what;
        EXPECT_EQ(view->contentOffset().y, step.offset.y) << step.what;
    }
    view->setDelegate(nullptr);
}

TEST_F(ScrollViewTest, AContainerTakenOutOfTheViewIsNoLongerItsContainer) {
    engine::Scene* scene = runScene();
    ScrollView* view = lotteryView();
    scene->addChild(view);
    rt().stepFrame();  // the strip now lives only as the view's child
    view->removeAllChildren();
    EXPECT_EQ(view->container(), nullptr);
    view->setContentOffset(Point(-10, 0));
    view->setZoomScale(2);
    EXPECT_EQ(view->contentOffset(), Point(0, 0));
    EXPECT_EQ(view->zoomScale(), 1.0f);
    rt().stepFrame();
    view->setContainer(prizeStrip());
    view->setContentOffset(Point(-10, 0));
    EXPECT_EQ(view->contentOffset(), Point(-10, 0));
}

TEST_F(ScrollViewTest, TouchIsOffByDefaultAndDragsAlongItsDirectionWhenOn) {
    engine::Scene* scene = runScene();
    ScrollView* view = lotteryView();
    CountingDelegate delegate;
    view->setDelegate(&delegate);
    scene->addChild(view);
    EXPECT_TRUE(engine::touchDispatcher().receivers().empty());

    view->setTouchEnabled(true);
    rt().touchDown(0, 300, 120);
    rt().touchMove(0, 280, 140);
    rt().touchUp(0, 280, 140);
    rt().stepFrame();
    EXPECT_EQ(view->contentOffset(), Point(-20, 0)) << "horizontal only";
    EXPECT_EQ(delegate.scrolls, 1);

    rt().touchDown(1, 600, 120);  // outside the view: not claimed
    rt().touchMove(1, 500, 120);
    rt().touchUp(1, 500, 120);
    rt().stepFrame();
    EXPECT_EQ(view->contentOffset(), Point(-20, 0));
    view->setDelegate(nullptr);
}

}  // namespace
