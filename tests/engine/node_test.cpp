// The node tree: life cycle order, removal, tags, geometry, drawing order, sprites and colour layers.
#include <cmath>

#include "core_support.h"
#include "engine/actions.h"
#include "engine/sprite.h"
#include "engine/trace.h"
#include "engine/transition.h"

namespace {

using NodeTest = coretest::CoreTest;
using coretest::Probe;
using coretest::RecordingRenderer;
using engine::Node;
using engine::Point;
using engine::Rect;
using engine::Size;

// Builds small node trees and checks what they report: trace lines, journal entries, boxes and
// recorded draw calls. Textures come from memory, filled with opaque white, so no picture files
// are needed. Life cycle tests run a scene and step frames, since transitions, timers and the
// final release happen over time. Geometry tests mostly query nodes that are in no scene. Drawing
// tests hand a recording renderer to the runtime before stepping a frame, then compare the list of
// calls.
engine::Texture* makeTexture(const char* name, int w, int h) {
    return engine::Texture::createWithPixels(name, w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4), 255));
}

// Trace lines without their frame number, filtered to one kind of line.
std::vector<std::string> traced(const std::string& prefix = "") {
    // The text up to the first space is the frame number. In a line without a space, find returns
    // npos, which wraps to 0 when 1 is added, so the whole line is kept.
    std::vector<std::string> out;
    for (const std::string& line : engine::Trace::lines()) {
        const std::string rest = line.substr(line.find(' ') + 1);
        // A match at position 0 means the line starts with the prefix, and the empty default
        // prefix matches every line.
        if (rest.rfind(prefix, 0) == 0) out.push_back(rest);
    }
    return out;
}

// The tag appears in trace lines, as in "Node#10", which lets a test tell plain nodes apart.
Node* tagged(int tag) {
    Node* n = Node::create();
    n->setTag(tag);
    return n;
}

TEST_F(NodeTest, FirstSceneEntersWholeTreeInDrawOrderThenFinishesTransition) {
    engine::Scene* scene = engine::Scene::create();
    Node* parent = tagged(1);
    // The z values 1, -1, 1 put 11 first, and 10 and 12 keep their order of arrival.
    parent->addChild(tagged(10), 1);
    parent->addChild(tagged(11), -1);
    parent->addChild(tagged(12), 1);
    scene->addChild(parent);
    // Tracing starts once the tree is built, so the expected list needs to hold only what running
    // the scene produces.
    rt().setTrace(true);
    director().runWithScene(scene);
    // The whole tree enters before the first transition notice goes out, so code that handles the
    // notice can rely on every node already running.
    EXPECT_EQ(traced(), (std::vector<std::string>{
                            "enter Scene", "enter Node#1", "enter Node#11", "enter Node#10", "enter Node#12",
                            "enter-transition-finished Scene", "enter-transition-finished Node#1",
                            "enter-transition-finished Node#11", "enter-transition-finished Node#10",
                            "enter-transition-finished Node#12"}));
    EXPECT_TRUE(parent->childByTag(12)->isRunning());
}

TEST_F(NodeTest, BaseEnterEntersChildrenBeforeTheOverrideGoesOn) {
    engine::Scene* scene = runScene();
    Probe* outer = Probe::create(&journal, "outer");
    outer->addChild(Probe::create(&journal, "inner"));
    scene->addChild(outer);
    // A parent notes its own entry after its children's, so an override that continues after the
    // base call finds its children already entered.
    EXPECT_EQ(journal, (coretest::Journal{"inner:enter", "outer:enter", "inner:etf", "outer:etf"}));
    journal.clear();
    outer->removeFromParent();
    EXPECT_EQ(journal, (coretest::Journal{"inner:exit", "outer:exit"}));
    rt().stepFrame();  // the release pool still held the new layer until the end of a frame
    // Destruction runs the other way round from exit: the outer node reports its destructor first,
    // and the child it owned goes after it.
    EXPECT_EQ(journal, (coretest::Journal{"inner:exit", "outer:exit", "outer:dtor", "inner:dtor"}));
}

TEST_F(NodeTest, AddedNodesGetEachNotificationExactlyOnce) {
    // Added to a running scene whose transition is over: both at once, inside the add.
    engine::Scene* scene = runScene();
    scene->addChild(Probe::create(&journal, "now"));
    EXPECT_EQ(journal, (coretest::Journal{"now:enter", "now:etf"}));

    // Added to a tree that is not running: nothing until it enters.
    journal.clear();
    // `next` is not running yet, so adding to it must not notify anybody. The journal staying
    // empty proves it.
    engine::Scene* next = engine::Scene::create();
    next->addChild(Probe::create(&journal, "early"));
    EXPECT_TRUE(journal.empty());

    // During the transition into `next`: enter at once, enter-transition-finished at its end, once.
    director().replaceScene(engine::FadeTransition::create(0.5f, next));
    // One frame lets the transition begin, so that `late` joins a scene that is already running
    // but still on its way in.
    rt().stepFrame();
    next->addChild(Probe::create(&journal, "late"));
    // Forty frames outlast the half-second fade, so the closing notices are in the journal by
    // then.
    rt().stepFrames(40);
    // The old scene's node leaves and is destroyed before the new nodes hear that the transition
    // is finished.
    EXPECT_EQ(journal, (coretest::Journal{"early:enter", "late:enter", "now:exit", "now:dtor", "early:etf",
                                          "late:etf"}));
}

TEST_F(NodeTest, RemovalCleansUpExitsAndReleasesEvenFromInsideItsOwnCallback) {
    engine::Scene* scene = runScene();
    Probe* victim = Probe::create(&journal, "victim");
    Node* child = Node::create();
    victim->addChild(child);
    scene->addChild(victim);
    int calls = 0;
    // The callback goes on using `victim` and its captured variables after the removal, so
    // removing a node must free neither the node nor the running closure.
    victim->schedule("suicide", [&](float) {
        ++calls;
        victim->removeFromParent();
        // Still alive until the callback returns.
        EXPECT_FALSE(victim->isRunning());
        EXPECT_EQ(victim->parent(), nullptr);
        victim->note("after-removal");
    }, 0.05f);
    // This timer has no interval and ticks every frame. It runs in frames 1 and 2. In frame 3 the
    // parent's timer removes the subtree first, which leaves the count at 2.
    int childTicks = 0;
    child->schedule("tick", [&](float) { ++childTicks; });
    // The move lasts 10 seconds, far beyond the three frames stepped, so only the removal can have
    // ended it.
    child->runAction(engine::MoveBy::create(10, Point(100, 0)));
    rt().stepFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(childTicks, 2) << "the child's timer stopped with the removal in frame 3";
    EXPECT_EQ(journal, (coretest::Journal{"victim:enter", "victim:etf", "victim:exit", "victim:after-removal",
                                          "victim:dtor"}));
    // The child was never removed by itself. Its timer and its action must go with the parent, or
    // they would keep running on a node outside the scene.
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
    EXPECT_EQ(director().actionRunner().count(), 0u);
    // Removing what is not there is harmless.
    scene->removeChild(nullptr);
    scene->removeChildByTag(4242);
    Node* orphan = Node::create();
    orphan->removeFromParent();
    scene->removeChild(orphan);
}

TEST_F(NodeTest, ChildByTagReturnsTheEarliestAddedStillPresentWhateverTheOrder) {
    Node* parent = Node::create();
    Node* first = tagged(555);
    Node* second = tagged(555);
    Node* third = tagged(555);
    parent->addChild(second, 5);
    parent->addChild(first, -3);
    parent->addChild(third, 0);
    // `second` arrived first although its z is highest; re-ordering does not change the answer.
    parent->reorderChild(second, 99);
    EXPECT_EQ(parent->childByTag(555), second);
    EXPECT_EQ(parent->childrenByTag(555), (std::vector<Node*>{second, first, third}));
    // With the earliest match gone, the next by arrival takes over: `first`, although `third` has
    // the higher z.
    parent->removeChild(second);
    EXPECT_EQ(parent->childByTag(555), first);
    EXPECT_EQ(parent->childByTag(-7), nullptr);
    EXPECT_EQ(first->tag(), 555);
    EXPECT_EQ(Node::create()->tag(), engine::kNoTag);
    // The three-argument form sets the tag while adding, so the node can be found by it at once.
    parent->addChild(Node::create(), 0, 777);
    EXPECT_NE(parent->childByTag(777), nullptr);
}

TEST_F(NodeTest, BoundingBoxIsInParentSpaceAfterAnchorScaleAndRotation) {
    struct Case {
        const char* what;
        Size size;
        // The anchor is a fraction of the size and names the point that lands on `position`. With
        // (0, 1), height 10 and position y 50, the bottom edge is at 50 - 10 = 40.
        Point anchor, position;
        // Scaling works about the anchor: a width of 20 at scale 2 is 40, so the left edge is 100
        // - 0.5 * 40 = 80. At half height the bottom is 100 - 0.5 * 5 = 97.5.
        float scaleX, scaleY, rotation;
        // Sizes stay positive whatever the transform. A mirrored width of 20 spans 80 to 100. A
        // clockwise quarter turn takes (x, y) to (y, -x), so the corner (20, 10) lands on (10,
        // -20).
        Rect expected;
    } cases[] = {
        {"plain", {20, 10}, {0, 0}, {5, 5}, 1, 1, 0, {5, 5, 20, 10}},
        {"centred", {20, 10}, {0.5f, 0.5f}, {100, 100}, 1, 1, 0, {90, 95, 20, 10}},
        {"top-left anchor", {20, 10}, {0, 1}, {0, 50}, 1, 1, 0, {0, 40, 20, 10}},
        {"scaled about anchor", {20, 10}, {0.5f, 0.5f}, {100, 100}, 2, 0.5f, 0, {80, 97.5f, 40, 5}},
        {"mirrored", {20, 10}, {0, 0}, {100, 100}, -1, 1, 0, {80, 100, 20, 10}},
        {"90 clockwise about bottom-left", {20, 10}, {0, 0}, {0, 0}, 1, 1, 90, {0, -20, 10, 20}},
        {"zero size", {0, 0}, {0.5f, 0.5f}, {7, 8}, 1, 1, 0, {7, 8, 0, 0}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(c.size);
        n->setAnchor(c.anchor);
        n->setPosition(c.position);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        n->setVisible(false);  // boxes ignore visibility
        const Rect box = n->boundingBox();
        // Rotation goes through sine and cosine, which leave small rounding errors, so the
        // comparison allows a tolerance.
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, 1e-4) << c.what;
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, 1e-4) << c.what;
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-4) << c.what;
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-4) << c.what;
    }
}

// The screen box of a node goes through every ancestor: a button inside a moved, scaled layer.
TEST_F(NodeTest, WorldBoundingBoxGoesThroughEveryAncestor) {
    Node* outer = Node::create();
    outer->setPosition(Point(100, 50));
    outer->setScale(2);
    Node* inner = Node::create();
    inner->setPosition(Point(10, 0));
    Node* button = Node::create();
    button->setContentSize(Size(20, 10));
    button->setAnchor(Point(0.5f, 0.5f));
    button->setPosition(Point(30, 40));
    outer->addChild(inner);
    inner->addChild(button);
    const Rect box = button->worldBoundingBox();
    // The button's left edge is 30 - 0.5 * 20 = 20 in `inner`, which adds its own 10, and `outer`
    // doubles the sum and adds 100: 160 in all. The bottom is 40 - 5 = 35, giving 50 + 70 = 120.
    EXPECT_NEAR(box.origin.x, 100 + 2 * (10 + 20), 1e-4);
    EXPECT_NEAR(box.origin.y, 50 + 2 * 35, 1e-4);
    // The size is scaled by the ancestors as well, though the button's own scale is 1: 20 by 10
    // becomes 40 by 20.
    EXPECT_NEAR(box.size.width, 40, 1e-4);
    EXPECT_NEAR(box.size.height, 20, 1e-4);
    EXPECT_EQ(outer->worldBoundingBox().origin, Point(100, 50));  // no parent: its own box
}

TEST_F(NodeTest, ChildPositionsCountFromTheParentsBottomLeftCorner) {
    Node* clock = engine::Sprite::create();  // anchor (0.5, 0.5)
    clock->setContentSize(Size(80, 60));
    clock->setPosition(400, 300);
    Node* colon = Node::create();
    colon->setPosition(32, 40);
    clock->addChild(colon);
    const Point world = colon->localToWorld().apply(Point(0, 0));
    // The clock's centre is at 400 and its corner at 360, so the colon lands on 392. Counting from
    // the anchor instead would give 432.
    EXPECT_NEAR(world.x, 400 - 40 + 32, 1e-4);
    EXPECT_NEAR(world.y, 300 - 30 + 40, 1e-4);

    // A layer stands with its bottom-left corner on its position whatever its anchor.
    engine::Layer* layer = engine::Layer::create();
    EXPECT_EQ(layer->contentSize(), Size(800, 480));
    // The anchor is set on purpose: an ordinary node with these values would have its box at
    // (-390, -220).
    layer->setAnchor(Point(0.5f, 0.5f));
    layer->setPosition(10, 20);
    EXPECT_EQ(layer->boundingBox(), Rect(10, 20, 800, 480));

    // An anchor computed as 0 / 0 is harmless.
    Node* cone = Node::create();
    const float zero = 0;
    // Float division of zero by zero yields NaN rather than stopping the program. If the anchor
    // kept it, every box and transform computed from the anchor would be NaN too.
    cone->setAnchor(Point(0, zero / zero));
    EXPECT_TRUE(std::isfinite(cone->anchor().y));
    EXPECT_TRUE(std::isfinite(cone->boundingBox().origin.y));
}

TEST_F(NodeTest, PropertiesReadBackExactly) {
    Node* n = Node::create();
    n->setScaleX(0.9f);
    n->setScaleY(1.2f);
    // The two scales differ here, so the test shows which one the single getter returns.
    EXPECT_FLOAT_EQ(n->scale(), 0.9f) << "the uniform read is the X scale";
    n->setScale(2);
    EXPECT_FLOAT_EQ(n->scaleY(), 2);
    // Values as close as 249 and 250 must stay distinct, which would catch an opacity stored too
    // coarsely.
    for (int v : {0, 100, 249, 250, 255}) {
        n->setOpacity(v);
        EXPECT_EQ(n->opacity(), v);
    }
    // Values outside 0..255 are clamped to the nearer end, so they neither wrap around nor fail.
    n->setOpacity(300);
    EXPECT_EQ(n->opacity(), 255);
    n->setOpacity(-4);
    EXPECT_EQ(n->opacity(), 0);
    EXPECT_EQ(engine::Sprite::create()->anchor(), Point(0.5f, 0.5f));
    EXPECT_EQ(n->anchor(), Point(0, 0));
    EXPECT_EQ(engine::Scene::create()->contentSize(), Size(800, 480));
}

TEST_F(NodeTest, DrawsByZThenArrivalNegativeZBehindTheParentAndSkipsHiddenSubtrees) {
    auto recorder = std::make_unique<RecordingRenderer>();
    // The raw pointer is taken before the move, since the runtime owns the recorder afterwards. It
    // can be used for as long as the runtime keeps that renderer.
    RecordingRenderer* calls = recorder.get();
    rt().setRenderer(std::move(recorder));
    engine::Scene* scene = runScene();
    auto* base = engine::LayerColor::create(engine::Color4B{1, 0, 0, 255});
    // The red channel carries the id, so a recorded line such as "fill 5,0,0,255" tells which
    // layer was drawn.
    auto colour = [](int id, int z, Node* parent) {
        auto* c = engine::LayerColor::create(engine::Color4B{static_cast<std::uint8_t>(id), 0, 0, 255}, 10, 10);
        parent->addChild(c, z);
        return c;
    };
    scene->addChild(base);
    auto* two = colour(2, 0, base);
    colour(3, 0, base);
    colour(4, -1, base);
    colour(5, -2, base);
    auto* hidden = colour(6, 1, base);
    colour(7, 0, hidden);
    hidden->setVisible(false);
    auto* faded = colour(8, 2, base);
    colour(9, 0, faded);
    faded->setOpacity(128);  // not passed down to the child
    base->reorderChild(two, 0);  // counts as newest among z 0
    rt().stepFrame();
    // Layers 5 (z -2) and 4 (z -1) come before their parent 1. Layer 3 precedes 2 because of the
    // reorder, and 6 is hidden and takes 7 with it. Layer 9 keeps alpha 255 under its faded
    // parent.
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"fill 5,0,0,255", "fill 4,0,0,255", "fill 1,0,0,255",
                                                      "fill 3,0,0,255", "fill 2,0,0,255", "fill 8,0,0,128",
                                                      "fill 9,0,0,255"}));
}

TEST_F(NodeTest, SpriteRectanglesSizesAndPictures) {
    engine::Texture* sheet = makeTexture("25.png", 286, 32);
    engine::Texture* other = makeTexture("15.png", 40, 50);
    struct Case {
        Rect rect;
        Size size;
    } cases[] = {
        {{260, 0, 26, 32}, {26, 32}}, {{0, 0, 0, 0}, {0, 0}}, {{125, 50, 5, 0}, {5, 0}},
        {{50, 120, 0, 10}, {0, 10}},  {{0, 0, 19, 400}, {19, 400}},
    };
    for (const Case& c : cases) {
        engine::Sprite* s = engine::Sprite::createWithTexture(sheet, c.rect);
        // The size follows the requested rectangle, even when it is empty or larger than the
        // sheet: a height of 400 is kept on a picture 32 high.
        EXPECT_EQ(s->contentSize(), c.size);
        EXPECT_EQ(s->textureRect(), c.rect);
    }
    engine::Sprite* button = engine::Sprite::createWithTexture(sheet);
    EXPECT_EQ(button->contentSize(), Size(286, 32));
    button->setTexture(other);
    // Changing the texture drops the old rectangle, and the sprite takes the full size of the new
    // picture.
    EXPECT_EQ(button->contentSize(), Size(40, 50));
    EXPECT_EQ(button->texture(), other);
    button->setFlipX(true);
    button->setFlipY(true);
    // At position (0, 0) with a centred anchor, a 40 by 50 box starts at (-20, -25), and the flips
    // must leave it there.
    EXPECT_EQ(button->boundingBox(), Rect(-20, -25, 40, 50)) << "flips neither move nor resize";
    engine::Sprite* empty = engine::Sprite::createWithTexture(nullptr);
    EXPECT_EQ(empty->contentSize(), Size(0, 0));
    EXPECT_EQ(empty->texture(), nullptr);
}

TEST_F(NodeTest, SpriteDrawsOnlyThePartOfItsRectangleThatLiesOnTheImage) {
    auto recorder = std::make_unique<RecordingRenderer>();
    RecordingRenderer* calls = recorder.get();
    rt().setRenderer(std::move(recorder));
    engine::Scene* scene = runScene();
    // The rectangle asks for 150 rows of a picture that has 100, so the content size and the drawn
    // area differ.
    engine::Sprite* beam = engine::Sprite::createWithTexture(makeTexture("jiguang.png", 19, 100), Rect(0, 0, 19, 150));
    beam->setAnchor(Point(0.5f, 0));
    beam->setPosition(100, 0);
    scene->addChild(beam);
    // A sprite without a texture issues no call of its own, but its children must still be drawn.
    engine::Sprite* none = engine::Sprite::create();
    none->addChild(engine::LayerColor::create(engine::Color4B{0, 0, 0, 255}, 5, 5));
    scene->addChild(none);
    rt().stepFrame();
    EXPECT_EQ(beam->contentSize(), Size(19, 150));
    // The image's 100 rows fill the top of the 150-point box.
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"tex jiguang.png src=0,0,19,100 size=19,100 at=90.5,50 op=255",
                                                      "fill 0,0,0,255"}));
}

TEST_F(NodeTest, ColourLayerDefaultsToTransparentBlackOverTheWindow) {
    engine::LayerColor* mask = engine::LayerColor::create();
    EXPECT_EQ(mask->fillColor(), (engine::Color4B{0, 0, 0, 0}));
    EXPECT_EQ(mask->contentSize(), Size(800, 480));
    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B{0, 0, 0, 150}, 800, 960);
    // The alpha of the given colour becomes the layer's opacity, and setOpacity below writes back
    // to the fill colour: the two are one value.
    EXPECT_EQ(dim->opacity(), 150);
    EXPECT_EQ(dim->contentSize(), Size(800, 960));
    dim->setOpacity(250);
    EXPECT_EQ(dim->fillColor().a, 250);
}

}  // namespace
