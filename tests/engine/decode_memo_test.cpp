// The decode memo: pictures decoded once per process and shared by later runtimes, keyed by the
// file's bytes, bounded, never holding failures, and off for a window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/render_backends.h"
#include "engine/runtime.h"
#include "engine/texture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Loads small pictures through the texture cache and reads its counters to tell a real decode from
// an answer out of the memo. The usual path is to write fixture bytes into a folder of the test's
// own, load them in a short-lived runtime, and compare the counters before and after. Cache, memo
// and budget are process-wide, so the fixture resets them around each test; the test that changes
// the thread count puts it back itself.
Bytes fixture(const char* name) {
    std::optional<Bytes> bytes = Files::readPath(std::string(SP_TEST_FIXTURES "/media/") + name);
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or(Bytes());
}

// Pictures in a folder of their own, so a test can change a file between runtimes.
class DecodeMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes that run side by side from overwriting each
        // other's pictures.
        root_ = fs::temp_directory_path() /
                ("sp_decode_memo_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_);
        Files::setResourceRoot(root_.string());
        setLogToStderr(false);
        clearCapturedLog();
        // Needed in every test, because teardown leaves the budget at 0, which means off.
        TextureCache::setDecodeMemoBudget(TextureCache::kHeadlessDecodeMemoBytes);
        TextureCache::clearDecodeMemo();
    }
    void TearDown() override {
        // The cache lets go of its textures first, then the drain releases what still waits in the
        // pool. The budget of 0 empties the memo last, so no picture carries over into the next
        // test.
        TextureCache::shutdown();
        ReleasePool::drain();
        TextureCache::setDecodeMemoBudget(0);
        setLogToStderr(true);
        // With an error code remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // Writing an existing name replaces its content, which the test of a changed file relies on.
    // The stream closes on return, before any load can follow.
    void write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::uint64_t decodes() { return TextureCache::decodeStats().decodes; }

    fs::path root_;
};

// Results taken out of a texture, so they can be compared after its runtime has ended. pixels is a
// copy of the values, while storage shows whether two loads share one buffer. A failed load leaves
// the defaults: size 0 and empty storage.
struct Loaded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    SharedPixels storage;
};

// One fresh runtime that loads the names (synchronously, or through the worker), then ends.
std::vector<Loaded> loadInAFreshRuntime(const std::vector<std::string>& names, bool async) {
    // Sized up front, so each callback writes to its own slot by index and the vector never moves.
    std::vector<Loaded> loaded(names.size());
    Runtime runtime;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Serves both paths. A null texture leaves the slot at its defaults, which is how callers
        // recognise a failure.
        auto keep = [&loaded, i](Texture* texture) {
            if (texture) loaded[i] = Loaded{texture->width(), texture->height(), texture->pixels(), texture->sharedPixels()};
        };
        if (async)
            TextureCache::loadAsync(names[i], keep);
        else
            keep(TextureCache::load(names[i]));
    }
    // Asynchronous results are collected here, while the runtime and the vector the callbacks
    // write to still exist.
    TextureCache::deliverCompletions();
    return loaded;
}

TEST_F(DecodeMemoTest, ALaterRuntimeGetsTheSamePicturesWithoutDecodingThem) {
    write("quadrants.png", fixture("quadrants.png"));
    write("alpha.png", fixture("alpha.png"));
    write("palette.png", fixture("palette.png"));
    const std::vector<std::string> names = {"quadrants.png", "alpha.png", "palette.png"};
    const std::size_t liveBefore = Runtime::liveRefs();
    for (bool async : {false, true}) {
        // Emptied at the start of each pass; otherwise the second pass would find the pictures of
        // the first and decode nothing.
        TextureCache::clearDecodeMemo();
        const std::uint64_t before = decodes();
        const std::vector<Loaded> first = loadInAFreshRuntime(names, async);
        EXPECT_EQ(decodes(), before + names.size());
        EXPECT_EQ(Runtime::liveRefs(), liveBefore) << "the memo holds no Ref objects";
        const std::uint64_t hitsBefore = TextureCache::decodeStats().memoHits;
        // Second runtime the other way round: the memo serves both paths.
        const std::vector<Loaded> second = loadInAFreshRuntime(names, !async);
        EXPECT_EQ(decodes(), before + names.size()) << "nothing decoded again";
        EXPECT_EQ(TextureCache::decodeStats().memoHits, hitsBefore + names.size());
        EXPECT_EQ(Runtime::liveRefs(), liveBefore);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Two failed loads would also compare equal, so success is established first.
            ASSERT_TRUE(first[i].storage) << names[i];
            EXPECT_EQ(second[i].width, first[i].width) << names[i];
            EXPECT_EQ(second[i].height, first[i].height) << names[i];
            EXPECT_EQ(second[i].pixels, first[i].pixels) << names[i];
            // Equal pixels could come from decoding twice; equal storage proves that both textures
            // use one buffer.
            EXPECT_EQ(second[i].storage, first[i].storage) << names[i] << ": one copy of the pixels";
        }
    }
    EXPECT_TRUE(capturedLog().empty());
}

TEST_F(DecodeMemoTest, AFileThatChangedOnDiskIsDecodedAfresh) {
    const Bytes quadrants = fixture("quadrants.png"), alpha = fixture("alpha.png");
    // The reference: a plain decode of the new bytes, the memo off.
    write("alpha.png", alpha);
    TextureCache::setDecodeMemoBudget(0);
    // The pixels are copied into the vector, so they survive the shutdown that drops the cached
    // texture.
    const std::vector<std::uint8_t> reference = TextureCache::load("alpha.png")->pixels();
    TextureCache::shutdown();

    write("picture.png", quadrants);
    const Loaded before = loadInAFreshRuntime({"picture.png"}, false)[0];
    ASSERT_EQ(before.width, 8);

    // The name stays the same while the bytes change: a memo keyed by name would hand back the old
    // picture here.
    write("picture.png", alpha);
    std::uint64_t count = decodes();
    const Loaded changed = loadInAFreshRuntime({"picture.png"}, true)[0];
    EXPECT_EQ(decodes(), count + 1);
    EXPECT_EQ(changed.pixels, reference);
    EXPECT_NE(changed.pixels, before.pixels);

    // The old bytes back: the memo still knows them.
    write("picture.png", quadrants);
    // Read again because the changed picture was decoded in between. This time the count must not
    // move.
    count = decodes();
    EXPECT_EQ(loadInAFreshRuntime({"picture.png"}, false)[0].pixels, before.pixels);
    EXPECT_EQ(decodes(), count);
}

TEST_F(DecodeMemoTest, FailuresAreNeverMemoisedAndFailTheSameWayEveryTime) {
    const Bytes quadrants = fixture("quadrants.png");
    write("garbage.png", fixture("garbage.png"));
    // The first half of a real picture: it starts like a valid file and then stops.
    write("cut.png", Bytes(quadrants.begin(), quadrants.begin() + static_cast<long>(quadrants.size() / 2)));
    Bytes badData = quadrants;
    badData[badData.size() / 2] ^= 0xFF;  // a damaged IDAT: the decoder itself refuses it
    write("bad_data.png", badData);
    write("empty.png", Bytes());
    struct Case {
        const char* name;
        bool read;  // the file exists, so the decoder sees its bytes
    };
    const Case cases[] = {{"garbage.png", true}, {"cut.png", true}, {"bad_data.png", true},
                          {"empty.png", true},   {"missing.png", false}, {"../escape.png", false}};
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        // Runs 0 and 2 load synchronously, run 1 through the worker. A failure remembered by one
        // run would show as a missing decode in the next.
        for (int run = 0; run < 3; ++run) {
            clearCapturedLog();
            const std::uint64_t count = decodes();
            const bool async = run == 1;
            const Loaded loaded = loadInAFreshRuntime({c.name}, async)[0];
            EXPECT_FALSE(loaded.storage) << c.name;
            // A file that can be read costs one decode in each run even though it fails. A missing
            // or refused name costs none, as there are no bytes to decode.
            EXPECT_EQ(decodes(), count + (c.read ? 1u : 0u)) << c.name << " run " << run;
            std::string line;
            // Picks the line about this picture from whatever else was logged. The quotes keep a
            // name from matching as part of a longer one.
            for (const std::string& l : capturedLog())
                if (l.find(std::string("cannot load picture \"") + c.name + "\"") != std::string::npos) line = l;
            EXPECT_FALSE(line.empty()) << c.name << " run " << run;
            lines.push_back(line);
        }
        // The synchronous runs give the same reason each time.
        EXPECT_EQ(lines[0], lines[2]) << c.name;
        EXPECT_EQ(TextureCache::decodeStats().memoEntries, 0u) << c.name;
    }
}

TEST_F(DecodeMemoTest, TheBudgetBoundsTheMemoAndDropsTheLeastRecentlyUsed) {
    for (const char* name : {"quadrants.png", "alpha.png", "palette.png"}) write(name, fixture(name));
    // Each call starts with an empty texture cache, so the decode count tells the two cases apart:
    // unchanged means the memo answered, one more means the file was decoded.
    auto load = [](const char* name) {
        TextureCache::removeAll();  // past the cache, to the memo
        ReleasePool::drain();
        return TextureCache::load(name) != nullptr;
    };
    std::size_t cost[3] = {};
    const char* names[3] = {"quadrants.png", "alpha.png", "palette.png"};
    for (int i = 0; i < 3; ++i) {
        // With the memo emptied before each load, memoBytes is the cost of this one picture.
        TextureCache::clearDecodeMemo();
        ASSERT_TRUE(load(names[i]));
        cost[i] = TextureCache::decodeStats().memoBytes;
        EXPECT_GT(cost[i], 0u);
    }
    // Room for two: quadrants and alpha, quadrants used again, then palette pushes alpha out.
    TextureCache::clearDecodeMemo();
    // The dearest pair sets the budget, so each pair fits but all three together do not. With
    // costs of 10, 20 and 30 it would be 50, while all three need 60.
    TextureCache::setDecodeMemoBudget(std::max({cost[0] + cost[1], cost[0] + cost[2], cost[1] + cost[2]}));
    ASSERT_TRUE(load("quadrants.png"));
    ASSERT_TRUE(load("alpha.png"));
    // This second use makes alpha the oldest. Eviction by order of arrival would drop quadrants
    // instead.
    ASSERT_TRUE(load("quadrants.png"));
    ASSERT_TRUE(load("palette.png"));
    EXPECT_EQ(TextureCache::decodeStats().memoEntries, 2u);
    EXPECT_LE(TextureCache::decodeStats().memoBytes, TextureCache::decodeMemoBudget());
    std::uint64_t count = decodes();
    // The two survivors are checked before alpha, because decoding alpha again pushes one of them
    // out.
    ASSERT_TRUE(load("quadrants.png"));
    ASSERT_TRUE(load("palette.png"));
    EXPECT_EQ(decodes(), count) << "the two most recent stay";
    ASSERT_TRUE(load("alpha.png"));
    EXPECT_EQ(decodes(), count + 1) << "the least recent went";

    // A picture bigger than the whole budget is decoded every time and kept nowhere.
    TextureCache::setDecodeMemoBudget(std::min({cost[0], cost[1], cost[2]}) - 1);
    // The budget is now one byte below the cheapest picture, so none of them fits. With costs of
    // 10, 20 and 30 it would be 9.
    EXPECT_EQ(TextureCache::decodeStats().memoEntries, 0u) << "a smaller budget evicts at once";
    count = decodes();
    ASSERT_TRUE(load("quadrants.png"));
    ASSERT_TRUE(load("quadrants.png"));
    EXPECT_EQ(decodes(), count + 2);
    EXPECT_EQ(TextureCache::decodeStats().memoBytes, 0u);

    // Loads still succeed at 0; they just decode each time.
    TextureCache::setDecodeMemoBudget(0);
    count = decodes();
    ASSERT_TRUE(load("alpha.png"));
    ASSERT_TRUE(load("alpha.png"));
    EXPECT_EQ(decodes(), count + 2) << "off";
    EXPECT_EQ(TextureCache::decodeStats().memoEntries, 0u);
}

TEST_F(DecodeMemoTest, ReplacingTheSharedPixelsOfOneTextureLeavesTheOthersAlone) {
    write("quadrants.png", fixture("quadrants.png"));
    // This reference keeps the first texture alive when removeAll() drops the cache's own, so the
    // next load has to build a second object beside it.
    RefPtr<Texture> first = TextureCache::load("quadrants.png");
    const std::vector<std::uint8_t> original = first->pixels();
    TextureCache::removeAll();
    RefPtr<Texture> second = TextureCache::load("quadrants.png");
    ASSERT_NE(first.get(), second.get());
    // Two objects on one buffer: the case in which writing in place would change both.
    ASSERT_EQ(first->sharedPixels(), second->sharedPixels());
    const std::uint64_t revision = second->revision();

    // One pixel of four channels needs 4 bytes, so this size is valid. The new pixels must go into
    // a buffer of second's own.
    second->replacePixels(1, 1, {1, 2, 3, 4});
    EXPECT_EQ(second->pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(second->revision(), revision + 1);
    EXPECT_EQ(first->pixels(), original);
    EXPECT_EQ(first->size(), Size(8, 8));
    TextureCache::removeAll();
    EXPECT_EQ(TextureCache::load("quadrants.png")->pixels(), original) << "the memo's copy is untouched";

    // A bad size still empties the texture, as before.
    second->replacePixels(2, 2, {1, 2, 3, 4});
    // 2 by 2 pixels would need 16 bytes and only 4 were given, so the texture ends up empty and
    // does not keep its earlier pixel.
    EXPECT_EQ(second->size(), Size(0, 0));
    EXPECT_TRUE(second->pixels().empty());
    EXPECT_EQ(first->pixels(), original);
}

TEST_F(DecodeMemoTest, SeveralDecodingThreadsCompleteInRequestOrderWithTheSameResults) {
    for (const char* name : {"quadrants.png", "alpha.png", "palette.png", "garbage.png"}) write(name, fixture(name));
    // Mixes good, missing, broken and refused names. Two pictures appear twice, so several threads
    // may be asked for the same one at once.
    const std::vector<std::string> names = {"quadrants.png", "missing.png", "alpha.png", "garbage.png",
                                            "quadrants.png", "palette.png", "alpha.png", "../out.png"};
    // Plays the same requests with the given thread count and budget, and returns what a caller
    // can observe: the completions and the log, both in order. Comparing two results therefore
    // compares order as well as content.
    auto run = [&](int threads, std::size_t budget) {
        TextureCache::setDecodeThreads(threads);
        TextureCache::setDecodeMemoBudget(budget);
        TextureCache::clearDecodeMemo();
        clearCapturedLog();
        std::vector<std::string> done;
        for (int round = 0; round < 3; ++round) {
            // All requests go in before any is delivered, so decodes may overlap and finish in a
            // different order from the one in which they were asked for.
            for (const std::string& name : names)
                TextureCache::loadAsync(name, [&done, name](Texture* texture) {
                    // Name, width and a hash of the pixels, so the wrong picture under the right
                    // name would show. A failed load is the name followed by "null".
                    done.push_back(name + (texture ? " " + std::to_string(texture->width()) + " " +
                                                         std::to_string(std::hash<std::string>{}(std::string(
                                                             texture->pixels().begin(), texture->pixels().end())))
                                                   : " null"));
                });
            TextureCache::deliverCompletions();
            TextureCache::shutdown();  // the next round decodes again (or meets the memo)
        }
        return std::make_pair(done, capturedLog());
    };
    // One thread without the memo is the plainest case, so the other settings are measured against
    // it.
    const auto reference = run(1, 0);
    // Each request completes once, failures included: 8 names in 3 rounds make 24.
    EXPECT_EQ(reference.first.size(), names.size() * 3);
    EXPECT_EQ(run(4, 0), reference);
    EXPECT_EQ(run(4, TextureCache::kHeadlessDecodeMemoBytes), reference);
    EXPECT_EQ(run(16, TextureCache::kHeadlessDecodeMemoBytes), reference);
    // The fixture does not reset the thread count, so it is set back here for later tests.
    TextureCache::setDecodeThreads(1);
}

TEST_F(DecodeMemoTest, HeadlessRuntimesTurnTheMemoOnAndAWindowTurnsItOff) {
    // Starts from off, so the budget seen next can only come from creating the runtime.
    TextureCache::setDecodeMemoBudget(0);
    {
        Runtime runtime;
        EXPECT_EQ(TextureCache::decodeMemoBudget(), TextureCache::kHeadlessDecodeMemoBytes);
        runtime.setRenderer(createOffscreenRenderer(80, 48));
        EXPECT_EQ(TextureCache::decodeMemoBudget(), TextureCache::kHeadlessDecodeMemoBytes) << "screenshots";
    }
    // Must be set before the video subsystem starts, when SDL picks its driver. The dummy one
    // makes windows without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 800, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        write("quadrants.png", fixture("quadrants.png"));
        Runtime runtime;
        // Puts an entry into the memo first; without it the check for an emptied memo would pass
        // for no reason.
        ASSERT_TRUE(TextureCache::load("quadrants.png"));
        std::unique_ptr<OutputRenderer> renderer = createWindowRenderer(window);
        ASSERT_TRUE(renderer);
        // The runtime takes over the renderer and ends with this block, while the window still
        // exists.
        runtime.setRenderer(std::move(renderer));
        EXPECT_EQ(TextureCache::decodeMemoBudget(), 0u);
        EXPECT_EQ(TextureCache::decodeStats().memoEntries, 0u) << "emptied, not just closed";
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace engine
