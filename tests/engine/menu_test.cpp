// Image menus through the real touch dispatcher: served at -128 ahead of the pop-up that owns
// them, claiming only touches that begin on a visible item, pressed image while the finger stays
// on the item, the operation on release over it.
#include "core_support.h"
#include "engine/files.h"
#include "engine/menu.h"

namespace {

using coretest::Probe;
using engine::Menu;
using engine::MenuItemImage;
using engine::Point;

// Drives an image menu with simulated touches and watches three things: the item's picture, a
// callback counter and the journal of the pop-up behind it. The fixture builds the item, the menu
// and the pop-up before adding them to a running scene, which is when the menu registers for
// touches. The pop-up is registered by hand. Whatever the menu does not claim therefore appears in
// the journal, and tests that reuse the fixture for several cases must clear the counter and the
// journal first.
class MenuTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        coretest::CoreTest::SetUp();
        engine::Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        scene = runScene();
        // A pop-up that claims every touch at 0, with its close item at (750, 430) (an 8 x 8
        // picture: the item's box is 746..754 x 426..434).
        popup = Probe::create(&journal, "popup");
        item = MenuItemImage::create("quadrants.png", "alpha.png", [this](MenuItemImage*) { ++calls; });
        item->setPosition(750, 430);
        menu = Menu::create({item});
        // With the menu at the origin, the item's position can be used directly as the touch
        // position in the tests.
        menu->setPosition(0, 0);
        popup->addChild(menu, 1);
        scene->addChild(popup);
        // The pop-up registers after the menu, yet the menu must be served first: priority decides
        // the order, not arrival.
        engine::touchDispatcher().addTargeted(popup, 0, true);
    }

    engine::Scene* scene = nullptr;
    Probe* popup = nullptr;
    Menu* menu = nullptr;
    MenuItemImage* item = nullptr;
    int calls = 0;
};

TEST_F(MenuTest, RegistersAtMinus128SwallowingWhileRunning) {
    const auto receivers = engine::touchDispatcher().receivers();
    ASSERT_EQ(receivers.size(), 2u);
    EXPECT_EQ(receivers[0].node, menu);
    EXPECT_TRUE(receivers[0].targeted);
    EXPECT_EQ(receivers[0].priority, -128);
    EXPECT_TRUE(receivers[0].swallows);
    EXPECT_EQ(receivers[1].node, popup);
    EXPECT_EQ(item->shownImage(), "quadrants.png");
    EXPECT_EQ(item->contentSize(), engine::Size(8, 8));

    // Leaving the tree must end the menu's registration, while the pop-up, still in the scene,
    // keeps its own.
    menu->removeFromParent();
    ASSERT_EQ(engine::touchDispatcher().receivers().size(), 1u);
    EXPECT_EQ(engine::touchDispatcher().receivers()[0].node, popup);
}

TEST_F(MenuTest, PressLeaveAndReleaseBehaveLikeAButton) {
    // The item is centred on (750, 430) and 8 wide and high, so `edge` is its bottom-right corner,
    // (750 + 4, 430 - 4). A touch exactly on the border counts as a hit.
    const Point on(750, 430), edge(754, 426), off(700, 430);
    // Each step is one frame of input; `shown` is the item's picture after it.
    struct Step {
        char phase;  // d(own), m(ove), u(p)
        Point at;
        const char* shown;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        int calls;
        // True when the touch got past the menu and left lines in the pop-up's journal.
        bool popupSees;
    } cases[] = {
        {"tap on the item", {{'d', on, "alpha.png"}, {'u', on, "quadrants.png"}}, 1, false},
        {"tap on its edge", {{'d', edge, "alpha.png"}, {'u', edge, "quadrants.png"}}, 1, false},
        {"press, leave, release outside",
         {{'d', on, "alpha.png"}, {'m', off, "quadrants.png"}, {'u', off, "quadrants.png"}}, 0, false},
        {"press, leave, come back, release",
         {{'d', on, "alpha.png"}, {'m', off, "quadrants.png"}, {'m', on, "alpha.png"}, {'u', on, "quadrants.png"}}, 1,
         false},
        {"begins outside the item", {{'d', off, "quadrants.png"}, {'m', on, "quadrants.png"}, {'u', on, "quadrants.png"}},
         0, true},
    };
    for (const auto& c : cases) {
        calls = 0;
        // The journal still holds the pop-up's entry lines from the set-up, or the previous case's
        // touches, and either would make the check for an empty journal meaningless.
        journal.clear();
        for (const Step& s : c.steps) {
            // One finger number is kept for the whole sequence, so the moves and the release
            // belong to the touch that began it.
            if (s.phase == 'd') rt().touchDown(3, s.at.x, s.at.y);
            if (s.phase == 'm') rt().touchMove(3, s.at.x, s.at.y);
            if (s.phase == 'u') rt().touchUp(3, s.at.x, s.at.y);
            rt().stepFrame();
            EXPECT_EQ(item->shownImage(), s.shown) << c.what << ", after " << s.phase;
        }
        EXPECT_EQ(calls, c.calls) << c.what;
        // Who owns a touch is settled when it begins. One that starts outside stays with the
        // pop-up even when it later moves onto the item and ends there.
        EXPECT_EQ(!journal.empty(), c.popupSees) << c.what;
    }
}

TEST_F(MenuTest, HiddenItemsAndHiddenMenusClaimNothing) {
    // The casts give the list a single element type. Visibility is restored at the end of each
    // pass, so the second pass tests the hidden menu with a visible item.
    for (engine::Node* hidden : {static_cast<engine::Node*>(item), static_cast<engine::Node*>(menu)}) {
        calls = 0;
        journal.clear();
        hidden->setVisible(false);
        rt().tap(750, 430);
        rt().stepFrame();
        EXPECT_EQ(calls, 0) << hidden->className();
        EXPECT_EQ(journal, (coretest::Journal{"popup:began 0", "popup:ended 0"})) << hidden->className();
        hidden->setVisible(true);
    }
}

TEST_F(MenuTest, TheOperationMayRemoveThePopupThatOwnsTheMenu) {
    // This reference keeps the pop-up alive after its removal, so parent() can still be read
    // below.
    engine::RefPtr<Probe> keep(popup);
    // The callback runs while the touch is being delivered and takes the menu and its item out of
    // the tree, so the dispatcher and the item must survive losing them in the middle of the call.
    item->setCallback([this](MenuItemImage*) {
        ++calls;
        popup->removeFromParent();
    });
    rt().tap(750, 430);
    rt().stepFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(popup->parent(), nullptr);
    // Removal from the tree also ends the registration the fixture made by hand for the pop-up.
    EXPECT_TRUE(engine::touchDispatcher().receivers().empty());
}

}  // namespace
