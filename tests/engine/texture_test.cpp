// Texture cache: PNG decoding, synchronous and asynchronous loads, failures, purging.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {
namespace {

// A bare counted object with no behaviour of its own; its reference count shows whether a pending
// request keeps its target alive.
struct Probe : Ref {};

// The cache, the log and the resource root are reached through static calls, so what one test
// leaves there would be seen by the next in the same process. Several tests compare the complete
// list of cached names and need an empty cache to start from.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        setLogToStderr(false);
        clearCapturedLog();
    }
    // ForcedAsyncFailureCompletesWithNull leaves its forced failure set, so tests that run after
    // it in one process count on this teardown to clear it. The drain then gives up the references
    // that the pool still holds on textures loaded by the test.
    void TearDown() override {
        TextureCache::shutdown();
        ReleasePool::drain();
        setLogToStderr(true);
    }
};

// Returns the four bytes of one pixel, with y counted down from the top row. Rows follow each
// other without padding: in an 8 x 8 picture pixel (7, 7) starts at (7 * 8 + 7) * 4 = 252 and ends
// with the last byte, 255. The coordinates are not checked, so they must lie inside the texture.
std::vector<std::uint8_t> pixelAt(const Texture& texture, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.width()) +
                            static_cast<std::size_t>(x)) * 4;
    return {texture.pixels().begin() + static_cast<long>(at), texture.pixels().begin() + static_cast<long>(at) + 4};
}

TEST_F(TextureCacheTest, DecodesToStraightAlphaRgbaWithTheTopRowFirst) {
    struct Case {
        const char* name;
        int x, y;
        std::vector<std::uint8_t> rgba;
    };
    // The half-transparent pixel tells straight from premultiplied alpha: multiplied by 128 / 255,
    // its 10, 20, 30 would come out near 5, 10, 15. The corner pixels of the quadrants picture fix
    // the row order, since red and blue would swap if the bottom row came first.
    const Case cases[] = {
        {"quadrants.png", 0, 0, {255, 0, 0, 255}},    {"quadrants.png", 7, 0, {0, 255, 0, 255}},
        {"quadrants.png", 0, 7, {0, 0, 255, 255}},    {"quadrants.png", 7, 7, {255, 255, 255, 255}},
        {"alpha.png", 0, 0, {10, 20, 30, 128}},       {"alpha.png", 1, 0, {0, 0, 0, 0}},
        {"palette.png", 0, 0, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        Texture* texture = TextureCache::load(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(pixelAt(*texture, c.x, c.y), c.rgba) << c.name << " at " << c.x << "," << c.y;
    }
    // The transparent palette index becomes a fully transparent pixel.
    EXPECT_EQ(pixelAt(*TextureCache::load("palette.png"), 1, 0)[3], 0);
    EXPECT_EQ(TextureCache::load("quadrants.png")->size(), Size(8, 8));
}

TEST_F(TextureCacheTest, SecondLoadReturnsTheCachedTexture) {
    Texture* first = TextureCache::load("quadrants.png");
    Texture* second = TextureCache::load("quadrants.png");
    EXPECT_EQ(first, second);
    EXPECT_EQ(TextureCache::find("quadrants.png"), first);
    EXPECT_EQ(TextureCache::cachedNames(), std::vector<std::string>{"quadrants.png"});
}

TEST_F(TextureCacheTest, UnloadablePicturesGiveNullAndALogLineNamingThem) {
    // The last name leads out of the root and back to a picture that does exist, so its null comes
    // from the path and not from an absent file.
    const char* names[] = {"missing.png", "garbage.png", "../media/quadrants.png"};
    for (const char* name : names) {
        clearCapturedLog();
        EXPECT_EQ(TextureCache::load(name), nullptr) << name;
        EXPECT_TRUE(logContains(std::string("cannot load picture \"") + name + "\"")) << name;
    }
    // A failure leaves no entry behind, so a failed name does not show up as cached.
    EXPECT_TRUE(TextureCache::cachedNames().empty());
}

TEST_F(TextureCacheTest, ForcedFailureBeatsTheCacheUntilLifted) {
    // The texture is put in the cache first; the null below then proves that the forced failure is
    // looked at before the cache.
    ASSERT_NE(TextureCache::load("quadrants.png"), nullptr);
    TextureCache::forceLoadFailure("quadrants.png", true);
    EXPECT_EQ(TextureCache::load("quadrants.png"), nullptr);
    EXPECT_TRUE(logContains("cannot load picture \"quadrants.png\""));
    TextureCache::forceLoadFailure("quadrants.png", false);
    EXPECT_NE(TextureCache::load("quadrants.png"), nullptr);
}

TEST_F(TextureCacheTest, EveryAsyncRequestCompletesOnceOnTheMainThreadInRequestOrder) {
    TextureCache::load("alpha.png");  // already cached: must still complete later, not inside the call
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    std::vector<Texture*> results;
    bool onMainThread = true;
    auto record = [&](const char* tag) {
        // The tag is captured by value because the parameter is gone once record returns, long
        // before the completion runs. The vectors and the flag are captured by reference and
        // outlive the delivery.
        return [&, tag](Texture* texture) {
            order.push_back(tag);
            results.push_back(texture);
            onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        };
    };
    TextureCache::loadAsync("quadrants.png", record("first"));
    TextureCache::loadAsync("alpha.png", record("cached"));
    TextureCache::loadAsync("quadrants.png", record("second"));
    TextureCache::loadAsync("missing.png", record("missing"));
    EXPECT_TRUE(order.empty());
    // The cached name and the missing one count as pending too, so a caller sees the same timing
    // whatever the outcome.
    EXPECT_EQ(TextureCache::pendingCompletions(), 4);

    EXPECT_EQ(TextureCache::deliverCompletions(), 4);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "cached", "second", "missing"}));
    EXPECT_TRUE(onMainThread);
    ASSERT_NE(results[0], nullptr);
    // Two requests for one name end with the same texture object, not with two decoded copies.
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], TextureCache::find("alpha.png"));
    EXPECT_EQ(results[3], nullptr);
    EXPECT_TRUE(logContains("cannot load picture \"missing.png\""));
    EXPECT_EQ(TextureCache::cachedNames(), (std::vector<std::string>{"alpha.png", "quadrants.png"}));
    EXPECT_EQ(TextureCache::pendingCompletions(), 0);
    EXPECT_EQ(TextureCache::deliverCompletions(), 0);
}

TEST_F(TextureCacheTest, HeldCompletionsAreReleasedAtTheRateAsked) {
    std::vector<int> done;
    TextureCache::setHoldCompletions(true);
    for (int i = 0; i < 3; ++i) TextureCache::loadAsync("quadrants.png", [&done, i](Texture*) { done.push_back(i); });
    // While completions are held, a delivery returns 0 and leaves the queue as it was.
    EXPECT_EQ(TextureCache::deliverCompletions(), 0);
    EXPECT_EQ(TextureCache::pendingCompletions(), 3);
    TextureCache::setHoldCompletions(false);
    EXPECT_EQ(TextureCache::deliverCompletions(1), 1);
    EXPECT_EQ(done, std::vector<int>{0});
    // The limit is an upper bound: with two completions left, asking for five delivers two.
    EXPECT_EQ(TextureCache::deliverCompletions(5), 2);
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
}

TEST_F(TextureCacheTest, ARequestMadeInsideACompletionWaitsForTheNextDelivery) {
    int inner = 0;
    TextureCache::loadAsync("quadrants.png", [&](Texture*) {
        // If this request were served in the running delivery, a completion that asks again could
        // keep that delivery going without end.
        TextureCache::loadAsync("quadrants.png", [&](Texture*) { ++inner; });
    });
    EXPECT_EQ(TextureCache::deliverCompletions(), 1);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(TextureCache::deliverCompletions(), 1);
    EXPECT_EQ(inner, 1);
}

TEST_F(TextureCacheTest, ForcedAsyncFailureCompletesWithNull) {
    TextureCache::forceLoadFailure("quadrants.png", true);
    // A non-null marker that is never dereferenced; finding null afterwards proves that the
    // completion ran.
    Texture* result = reinterpret_cast<Texture*>(1);
    TextureCache::loadAsync("quadrants.png", [&](Texture* texture) { result = texture; });
    TextureCache::deliverCompletions();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(logContains("cannot load picture \"quadrants.png\""));
}

TEST_F(TextureCacheTest, TheTargetOfAPendingCompletionStaysAlive) {
    auto* target = new Probe();
    TextureCache::loadAsync("quadrants.png", [](Texture*) {}, target);
    // One reference is the test's own from new, the other belongs to the request and is given back
    // after delivery.
    EXPECT_EQ(target->referenceCount(), 2u);
    TextureCache::deliverCompletions();
    EXPECT_EQ(target->referenceCount(), 1u);
    target->release();
}

TEST_F(TextureCacheTest, PurgeDropsOnlyTexturesNobodyElseHolds) {
    RefPtr<Texture> held = TextureCache::load("quadrants.png");
    TextureCache::load("alpha.png");
    // Until the drain, the pool's reference would make alpha.png look used and the purge would
    // keep it. Afterwards alpha.png has one reference, the cache's, and quadrants.png has two.
    ReleasePool::drain();  // the creation reference goes; the cache's and `held`'s remain
    TextureCache::purgeUnused();
    EXPECT_EQ(TextureCache::cachedNames(), std::vector<std::string>{"quadrants.png"});

    TextureCache::removeAll();
    EXPECT_TRUE(TextureCache::cachedNames().empty());
    EXPECT_EQ(held->width(), 8);  // still usable by its holder
    EXPECT_EQ(held->referenceCount(), 1u);
}

}  // namespace
}  // namespace engine
