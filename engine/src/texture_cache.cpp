// The texture cache: PNG decoding through SDL2_image, synchronous and asynchronous loads.
//
// Threads: the workers only turn file bytes into RGBA pixels. Everything that touches Ref objects,
// the cache map, the log or a completion runs on the main thread, because reference counts and the
// release pool are not thread-safe and the game expects one thread.
//
// Determinism: deliverCompletions() waits for the decodes of the requests it delivers (unless the
// host asked for "only what is decoded"), so how many completions run in a frame never depends on
// how fast the workers were.
//
// Without threads (the browser build), the same jobs are decoded on the main thread by the delivery
// that needs them, never inside the request call, so completions keep their order and timing.
//
// The decode memo (headless runtimes) sits under both paths: it only turns bytes into pixels
// faster, so which requests succeed, fail, log or complete, and when, stays the same.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/texture.h"

// A browser build without shared memory has no threads to start.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define SP_DECODE_THREADS 0
#else
#define SP_DECODE_THREADS 1
#endif

namespace engine {
namespace {

struct DecodedImage {
    bool ok = false;
    int width = 0;
    int height = 0;
    SharedPixels pixels;  // RGBA8, straight alpha, rows top first; set when ok
    std::string error;
};

std::atomic<std::uint64_t> decodesRun{0};

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

// True when the chunks after the signature lie inside the file up to an IEND chunk. SDL_image
// ignores short reads, so libpng would go on parsing stale bytes past the end of a truncated
// file, and some of those loop for ever.
bool pngChunksComplete(const Bytes& bytes, std::size_t signatureSize) {
    std::size_t at = signatureSize;
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(&bytes[at]);
        if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12) return false;
        if (std::equal(&bytes[at + 4], &bytes[at + 8], "IEND")) return true;
        at += 12 + length;
    }
    return false;
}

DecodedImage decodeImage(const Bytes& bytes) {
    ++decodesRun;
    DecodedImage image;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        image.error = "empty file";
        return image;
    }
    // PNG only: the game ships nothing else, and SDL_image's other decoders would take the bytes of
    // any file renamed to .png (its SVG reader leaks on a bare "<svg").
    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof kPngSignature ||
        !std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
        image.error = "not a PNG picture";
        return image;
    }
    if (!pngChunksComplete(bytes, sizeof kPngSignature)) {
        image.error = "damaged PNG (cut short or no IEND chunk)";
        return image;
    }
    // A megabyte of PNG can hold 16000 x 16000 pixels, gigabytes once decoded (and copied twice
    // here). The game's largest picture is about 1024 on a side.
    constexpr std::uint32_t kMaxSide = 4096;
    if (bytes.size() < 33 || !std::equal(&bytes[12], &bytes[16], "IHDR")) {
        image.error = "damaged PNG (no IHDR chunk first)";
        return image;
    }
    const std::uint32_t width = bigEndian32(&bytes[16]), height = bigEndian32(&bytes[20]);
    if (width > kMaxSide || height > kMaxSide) {
        image.error = "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ", at most " +
                      std::to_string(kMaxSide) + " on a side)";
        return image;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        image.error = SDL_GetError();
        return image;
    }
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!loaded) {
        image.error = IMG_GetError();
        return image;
    }
    // Paletted pictures with a transparent index come back with a colour key; converting to a
    // format with alpha turns the key into transparent pixels. A picture already in RGBA32 with no
    // key would only be copied as it is, so it is read straight from the decoder's surface.
    SDL_Surface* rgba = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_HasColorKey(loaded)) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) {
            image.error = SDL_GetError();
            return image;
        }
    }
    image.width = rgba->w;
    image.height = rgba->h;
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels;
    // Appended row by row rather than zero-filled first: a full-size memset of every fresh picture
    // showed up in the launch profile.
    pixels.reserve(rowBytes * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    const auto* source = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        const std::uint8_t* row = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch);
        pixels.insert(pixels.end(), row, row + rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    image.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
    image.ok = true;
    return image;
}

// Decoded pictures by file bytes, shared by every runtime of the process; the workers and the main
// thread all use it, so it has its own lock. Entries hold the file's bytes for the comparison
// that settles a hash match, and the pixels the textures share.
class DecodeMemo {
public:
    void setBudget(std::size_t bytes) {
        std::lock_guard lock(mutex_);
        budget_ = bytes;
        evictTo(budget_);
    }
    std::size_t budget() {
        std::lock_guard lock(mutex_);
        return budget_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        evictTo(0);
    }
    TextureCache::DecodeStats stats() {
        std::lock_guard lock(mutex_);
        TextureCache::DecodeStats result;
        result.decodes = decodesRun.load();
        result.memoHits = hits_;
        result.memoEntries = entries_.size();
        result.memoBytes = used_;
        return result;
    }

    // The memoised decode of these bytes, or a fresh one (kept when it succeeded and fits).
    DecodedImage decode(Bytes bytes) {
        if (budget() == 0) return decodeImage(bytes);
        const std::size_t key = hashOf(bytes);
        {
            std::lock_guard lock(mutex_);
            if (const Entry* entry = find(key, bytes)) {
                ++hits_;
                return imageOf(*entry);
            }
        }
        // Decoded outside the lock, so the workers and the main thread still decode side by side.
        DecodedImage image = decodeImage(bytes);
        if (!image.ok) return image;
        std::lock_guard lock(mutex_);
        // Another thread may have decoded the same bytes meanwhile: share its pixels.
        if (const Entry* entry = find(key, bytes)) return imageOf(*entry);
        const std::size_t cost = image.pixels->size() + bytes.size();
        if (cost > budget_) return image;
        evictTo(budget_ - cost);
        entries_.push_front(Entry{key, std::move(bytes), image.width, image.height, image.pixels, cost});
        index_.emplace(key, entries_.begin());
        used_ += cost;
        return image;
    }

private:
    struct Entry {
        std::size_t key;
        Bytes bytes;
        int width;
        int height;
        SharedPixels pixels;
        std::size_t cost;
    };
    using Entries = std::list<Entry>;  // most recently used first

    static DecodedImage imageOf(const Entry& entry) {
        DecodedImage image;
        image.ok = true;
        image.width = entry.width;
        image.height = entry.height;
        image.pixels = entry.pixels;
        return image;
    }

    static std::size_t hashOf(const Bytes& bytes) {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // A hit moves to the front. Caller holds the lock.
    const Entry* find(std::size_t key, const Bytes& bytes) {
        auto [first, last] = index_.equal_range(key);
        for (auto it = first; it != last; ++it) {
            Entries::iterator entry = it->second;
            if (entry->bytes.size() != bytes.size() ||
                std::memcmp(entry->bytes.data(), bytes.data(), bytes.size()) != 0)
                continue;
            entries_.splice(entries_.begin(), entries_, entry);
            return &*entry;
        }
        return nullptr;
    }

    // Drops the least recently used entries until at most `limit` bytes are kept.
    void evictTo(std::size_t limit) {
        while (used_ > limit && !entries_.empty()) {
            Entries::iterator victim = std::prev(entries_.end());
            auto [first, last] = index_.equal_range(victim->key);
            for (auto it = first; it != last; ++it)
                if (it->second == victim) {
                    index_.erase(it);
                    break;
                }
            used_ -= victim->cost;
            entries_.erase(victim);
        }
    }

    std::mutex mutex_;
    std::size_t budget_ = 0;
    std::size_t used_ = 0;
    std::uint64_t hits_ = 0;
    Entries entries_;
    std::unordered_multimap<std::size_t, Entries::iterator> index_;
};

DecodeMemo& memo() {
    // Never destroyed, like the cache state: a worker may still use it at exit.
    static DecodeMemo* m = new DecodeMemo();
    return *m;
}

// One decode of one picture; several requests for the same name share it while it is in flight.
struct DecodeJob {
    std::string name;
    std::string path;  // resolved on the main thread; empty when the name was refused
    bool done = false;  // guarded by the cache mutex
    DecodedImage image;
    RefPtr<Texture> texture;  // main thread: the result, once the first request has taken it
};

struct Request {
    std::string name;
    TextureCompletion completion;
    RefPtr<Ref> keepAlive;
    RefPtr<Texture> texture;          // set when the name was cached at request time
    std::shared_ptr<DecodeJob> job;   // set when a decode is needed
    bool forcedFailure = false;
};

struct CacheState {
    // Main thread only.
    std::map<std::string, Texture*> textures;  // each retained once by the cache
    std::deque<Request> requests;              // in request order
    std::map<std::string, std::shared_ptr<DecodeJob>> inFlight;
    std::set<std::string> forcedFailures;
    bool hold = false;
    bool waitForDecodes = true;
    bool imageLibraryReady = false;

    int decodeThreads = 1;  // workers started at the next need

    // Shared with the workers.
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable jobDone;
    std::deque<std::shared_ptr<DecodeJob>> queue;
    bool stopping = false;
    std::vector<std::thread> workers;
};

CacheState& state() {
    // Never destroyed: a worker still parked at exit must not meet a destroyed mutex.
    static CacheState* s = new CacheState();
    return *s;
}

void prepareImageLibrary() {
    CacheState& s = state();
    if (s.imageLibraryReady) return;
    // IMG_Init is not meant to race with a decode, so it runs here, before any worker exists.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) logWarning("SDL_image has no PNG support: %s", IMG_GetError());
    s.imageLibraryReady = true;
}

// Reads and decodes one job's picture; on a worker, or on the main thread without workers.
void runJob(DecodeJob& job) {
    DecodedImage image;
    std::optional<Bytes> bytes = job.path.empty() ? std::nullopt : Files::readPath(job.path);
    if (bytes)
        image = memo().decode(std::move(*bytes));
    else
        image.error = "cannot read the file";
    std::lock_guard lock(state().mutex);
    job.image = std::move(image);
    job.done = true;
}

void workerLoop() {
    CacheState& s = state();
    for (;;) {
        std::shared_ptr<DecodeJob> job;
        {
            std::unique_lock lock(s.mutex);
            s.workAvailable.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
            if (s.stopping) break;
            job = s.queue.front();
            s.queue.pop_front();
        }
        runJob(*job);
        s.jobDone.notify_all();
    }
#if SDL_VERSION_ATLEAST(2, 0, 16)
    // SDL frees a thread's error text only for threads it made; a decode that failed here left one.
    SDL_TLSCleanup();
#endif
}

void startWorkers() {
    CacheState& s = state();
    if (!SP_DECODE_THREADS || !s.workers.empty()) return;
    s.stopping = false;
    for (int i = 0; i < s.decodeThreads; ++i) s.workers.emplace_back(workerLoop);
}

void logFailure(const std::string& name, const std::string& why) {
    logWarning("cannot load picture \"%s\": %s", name.c_str(), why.c_str());
}

// Puts a freshly decoded picture into the cache and returns it (retained by the cache).
Texture* insertDecoded(const std::string& name, DecodedImage image) {
    Texture* texture = Texture::createWithSharedPixels(name, image.width, image.height, std::move(image.pixels));
    texture->retain();
    state().textures[name] = texture;
    return texture;
}

bool isReady(const Request& request) {
    if (!request.job) return true;
    std::lock_guard lock(state().mutex);
    return request.job->done;
}

void waitFor(DecodeJob& job) {
    CacheState& s = state();
    if (!SP_DECODE_THREADS) {
        // No worker will take it: decode it here, now that its delivery needs it.
        s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                     [&](const std::shared_ptr<DecodeJob>& queued) { return queued.get() == &job; }),
                      s.queue.end());
        runJob(job);
        return;
    }
    std::unique_lock lock(s.mutex);
    s.jobDone.wait(lock, [&] { return job.done; });
}

// Turns a finished request into its texture (null on failure), on the main thread.
Texture* resolve(Request& request) {
    CacheState& s = state();
    if (request.forcedFailure) {
        logFailure(request.name, "failure forced by a test");
        return nullptr;
    }
    if (request.texture) return request.texture.get();
    DecodeJob& job = *request.job;
    if (auto it = s.inFlight.find(request.name); it != s.inFlight.end() && it->second == request.job)
        s.inFlight.erase(it);
    if (job.texture) return job.texture.get();
    if (auto it = s.textures.find(request.name); it != s.textures.end()) {
        job.texture = it->second;  // a synchronous load got there first
        return it->second;
    }
    if (!job.image.ok) {
        if (!job.path.empty()) logFailure(request.name, job.image.error);
        return nullptr;
    }
    job.texture = insertDecoded(request.name, std::move(job.image));
    return job.texture.get();
}

}  // namespace

namespace TextureCache {

Texture* load(const std::string& name) {
    CacheState& s = state();
    if (s.forcedFailures.count(name)) {
        logFailure(name, "failure forced by a test");
        return nullptr;
    }
    if (auto it = s.textures.find(name); it != s.textures.end()) return it->second;
    prepareImageLibrary();
    std::optional<Bytes> bytes = Files::read(name);
    if (!bytes) {
        logFailure(name, "missing or unreadable file");
        return nullptr;
    }
    DecodedImage image = memo().decode(std::move(*bytes));
    if (!image.ok) {
        logFailure(name, image.error);
        return nullptr;
    }
    return insertDecoded(name, std::move(image));
}

void loadAsync(const std::string& name, TextureCompletion completion, Ref* keepAlive) {
    CacheState& s = state();
    Request request;
    request.name = name;
    request.completion = std::move(completion);
    request.keepAlive = keepAlive;
    if (s.forcedFailures.count(name)) {
        request.forcedFailure = true;
    } else if (auto it = s.textures.find(name); it != s.textures.end()) {
        request.texture = it->second;
    } else if (auto flying = s.inFlight.find(name); flying != s.inFlight.end()) {
        request.job = flying->second;
    } else {
        prepareImageLibrary();
        auto job = std::make_shared<DecodeJob>();
        job->name = name;
        job->path = Files::fullPathForName(name);
        if (job->path.empty()) {
            // Refused name: fullPathForName has logged why; nothing to decode.
            job->done = true;
            job->image.error = "name refused";
            logFailure(name, "name refused");
        } else {
            s.inFlight[name] = job;
            startWorkers();
            {
                std::lock_guard lock(s.mutex);
                s.queue.push_back(job);
            }
            s.workAvailable.notify_one();
        }
        request.job = job;
    }
    s.requests.push_back(std::move(request));
}

int deliverCompletions(int limit) {
    CacheState& s = state();
    if (s.hold) return 0;
    // Only requests present now are delivered; one made by a completion waits for the next call.
    std::size_t available = s.requests.size();
    if (limit >= 0 && static_cast<std::size_t>(limit) < available) available = static_cast<std::size_t>(limit);
    int delivered = 0;
    bool decodedHere = false;
    while (static_cast<std::size_t>(delivered) < available && !s.requests.empty()) {
        Request& front = s.requests.front();
        if (!isReady(front)) {
            // Without workers nothing decodes unless a delivery does: "only what is decoded" then
            // decodes one picture per call, so a frame never stalls on a whole batch.
            const bool decodeOneHere = !SP_DECODE_THREADS && !decodedHere;
            if (!s.waitForDecodes && !decodeOneHere) break;
            waitFor(*front.job);
            decodedHere = true;
        }
        Request request = std::move(front);
        s.requests.pop_front();
        Texture* texture = resolve(request);
        // Hold the texture across the callback: a purge inside it must not pull it away.
        RefPtr<Texture> guard(texture);
        if (request.completion) request.completion(texture);
        ++delivered;
    }
    return delivered;
}

void setHoldCompletions(bool hold) { state().hold = hold; }

void setWaitForDecodes(bool wait) { state().waitForDecodes = wait; }

int pendingCompletions() { return static_cast<int>(state().requests.size()); }

void forceLoadFailure(const std::string& name, bool fail) {
    if (fail)
        state().forcedFailures.insert(name);
    else
        state().forcedFailures.erase(name);
}

Texture* find(const std::string& name) {
    CacheState& s = state();
    auto it = s.textures.find(name);
    return it == s.textures.end() ? nullptr : it->second;
}

std::vector<std::string> cachedNames() {
    std::vector<std::string> names;
    for (const auto& entry : state().textures) names.push_back(entry.first);
    return names;
}

void purgeUnused() {
    CacheState& s = state();
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        if (it->second->referenceCount() == 1) {
            it->second->release();
            it = s.textures.erase(it);
        } else {
            ++it;
        }
    }
}

void removeAll() {
    CacheState& s = state();
    std::map<std::string, Texture*> old;
    old.swap(s.textures);
    for (auto& entry : old) entry.second->release();
}

void setDecodeThreads(int count) { state().decodeThreads = std::clamp(count, 1, 16); }

void setDecodeMemoBudget(std::size_t bytes) { memo().setBudget(bytes); }

std::size_t decodeMemoBudget() { return memo().budget(); }

void clearDecodeMemo() { memo().clear(); }

DecodeStats decodeStats() { return memo().stats(); }

// The memo outlives shutdown on purpose: the next runtime of the process is who it is for.
void shutdown() {
    CacheState& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        s.queue.clear();
    }
    s.workAvailable.notify_all();
    for (std::thread& worker : s.workers) worker.join();
    s.workers.clear();
    {
        std::lock_guard lock(s.mutex);
        s.stopping = false;
    }
    // Pending requests are dropped without a completion: the application is ending.
    s.requests.clear();
    s.inFlight.clear();
    s.forcedFailures.clear();
    s.hold = false;
    s.waitForDecodes = true;
    removeAll();
}

}  // namespace TextureCache
}  // namespace engine
