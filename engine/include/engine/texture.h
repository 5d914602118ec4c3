// Decoded pictures and the texture cache.
//
// A Texture holds straight-alpha RGBA pixels (row 0 is the top of the image) and its size in
// pixels, which are design points here. Renderer backends upload lazily and keep their own
// handle, keyed by the texture's unique id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

// Pixels nobody writes to, so several textures (and the decode memo) can share one copy.
using SharedPixels = std::shared_ptr<const std::vector<std::uint8_t>>;

class Texture : public Ref {
public:
    // Takes RGBA8 pixels, width * height * 4 bytes, rows top to bottom.
    static Texture* createWithPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    // The same over pixels that stay shared: they are never written, replacePixels swaps in its own.
    static Texture* createWithSharedPixels(std::string name, int width, int height, SharedPixels rgba);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::vector<std::uint8_t>& pixels() const { return *pixels_; }
    // The storage itself: equal for textures that share their pixels.
    const SharedPixels& sharedPixels() const { return pixels_; }
    // Never reused within a process; renderer backends key their uploaded copies by it.
    std::uint64_t id() const { return id_; }
    // Bumped whenever the pixels change (text labels re-render into the same texture).
    std::uint64_t revision() const { return revision_; }
    void replacePixels(int width, int height, std::vector<std::uint8_t> rgba);

    ~Texture() override;

private:
    Texture() = default;
    void setPixels(int width, int height, SharedPixels rgba);
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    SharedPixels pixels_;  // never null
    std::uint64_t id_ = 0;
    std::uint64_t revision_ = 0;
};

// Called once per asynchronous request, on the main thread, between frames. The texture is null
// when the picture could not be loaded (a log line names it).
using TextureCompletion = std::function<void(Texture*)>;

namespace TextureCache {

// Loads (or returns the cached) texture for a resource name; null with a log line on failure.
Texture* load(const std::string& name);
// Queues a load on the worker thread. Every request completes exactly once, never inside this
// call, in request order; `keepAlive` (may be null) is retained until the completion has run.
void loadAsync(const std::string& name, TextureCompletion completion, Ref* keepAlive = nullptr);
// Runs the completions that are ready (at most `limit`, negative for all); the director calls it
// once per frame. Returns how many ran.
int deliverCompletions(int limit = -1);
// Test hooks: hold completions back until released, and make a name fail to load.
void setHoldCompletions(bool hold);
int pendingCompletions();
// By default a delivery waits for the worker to finish the requests it delivers, so headless runs
// never depend on thread timing; a window host may deliver only what is already decoded.
void setWaitForDecodes(bool wait);
// Worker threads for asynchronous decodes (1 to 16, default 1); takes effect when the workers next
// start (after a shutdown). Completions keep request order whatever the count.
void setDecodeThreads(int count);
void forceLoadFailure(const std::string& name, bool fail);

// The decode memo: decoded pictures kept for the whole process, keyed by the file's bytes (a
// hash, then a full comparison), so a fresh runtime that loads the same files skips the PNG decode
// and shares the pixels. Only successful decodes are kept; a file whose bytes changed is decoded
// afresh. The budget (pixels plus file bytes) evicts the least recently used pictures; 0, the
// default, turns the memo off and empties it. Headless runtimes turn it on; a window keeps today's
// memory use.
constexpr std::size_t kHeadlessDecodeMemoBytes = std::size_t{128} << 20;
void setDecodeMemoBudget(std::size_t bytes);
std::size_t decodeMemoBudget();
// Drops every memoised picture, keeping the budget.
void clearDecodeMemo();
struct DecodeStats {
    std::uint64_t decodes = 0;      // PNG decodes attempted in this process (failures included)
    std::uint64_t memoHits = 0;     // loads served from the memo instead
    std::size_t memoEntries = 0;
    std::size_t memoBytes = 0;
};
DecodeStats decodeStats();

Texture* find(const std::string& name);
std::vector<std::string> cachedNames();
// Drops cached textures nobody else holds.
void purgeUnused();
// Empties the cache; textures still used by nodes live on until released.
void removeAll();
// Waits for the worker and drops everything (end of the application).
void shutdown();

}  // namespace TextureCache
}  // namespace engine
