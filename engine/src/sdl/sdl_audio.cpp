// SDL2_mixer backend: music streamed from the file's bytes, effects decoded once and cached.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"
#include "sdl/alsa_messages.h"

namespace engine {
namespace {

// Maps 0..1 to the mixer's 0..128: 0.5 becomes 64.
int mixerVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

// Plays through the mixer when a device opened and stays silent otherwise: each hook checks open_
// before it touches the mixer. track() and effect() load a file on first use and keep the result
// until close(), so preloading music is just a call to track() whose result is dropped.
class MixerAudio final : public AudioBackend {
public:
    MixerAudio() { open(); }
    ~MixerAudio() override { close(); }

    bool isAudible() const override { return open_; }

protected:
    void onPreloadMusic(const std::string& name) override {
        if (open_) track(name);
    }

    void onPlayMusic(const std::string& name, bool loop) override {
        if (!open_) return;
        Mix_Music* music = track(name);
        if (!music) {
            Mix_HaltMusic();  // the old track is replaced even when the new one cannot play
            return;
        }
        // Set before playing so that the track starts at the current volume.
        Mix_VolumeMusic(mixerVolume(musicVolume()));
        // -1 repeats without end, 1 plays the track once.
        if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
            logWarning("audio: cannot play \"%s\": %s", name.c_str(), Mix_GetError());
            return;
        }
        Mix_ResumeMusic();  // a new track starts even if the music was paused
    }

    void onPauseMusic() override {
        if (open_) Mix_PauseMusic();
    }
    void onResumeMusic() override {
        if (open_) Mix_ResumeMusic();
    }
    void onMusicVolume(float volume) override {
        if (open_) Mix_VolumeMusic(mixerVolume(volume));
    }

    void onPlayEffect(const std::string& name) override {
        if (!open_) return;
        Mix_Chunk* chunk = effect(name);
        if (!chunk) return;
        // -1 takes any free channel; the 0 means no repeats after the first play.
        const int channel = Mix_PlayChannel(-1, chunk, 0);
        if (channel < 0) return;  // every channel busy: fire and forget means this one is dropped
        // The volume is set on the channel, which is known only once the effect has been given
        // one.
        Mix_Volume(channel, mixerVolume(effectsVolume()));
    }

    void onPauseAllEffects() override {
        if (open_) Mix_Pause(-1);
    }
    void onResumeAllEffects() override {
        if (open_) Mix_Resume(-1);
    }
    void onEffectsVolume(float volume) override {
        if (open_) Mix_Volume(-1, mixerVolume(volume));
    }

private:
    // Mix_LoadMUS_RW streams from memory, so the bytes live as long as the music.
    struct Track {
        Bytes bytes;
        Mix_Music* music = nullptr;
    };

    void open() {
        sdl::routeAlsaMessagesToLog();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logWarning("audio: no audio device (%s); running silent", SDL_GetError());
            return;
        }
        // Kept apart from open_: when the mixer fails to open below, close() must still shut the
        // subsystem down.
        subsystemStarted_ = true;
        Mix_Init(MIX_INIT_MP3);
        // Stereo at 44100 Hz with a buffer of 1024 sample frames, about 23 ms of sound.
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            logWarning("audio: no audio device (%s); running silent", Mix_GetError());
            return;
        }
        // At most 16 effects sound at once; onPlayEffect drops further ones.
        Mix_AllocateChannels(16);
        open_ = true;
    }

    // The order matters: playback stops first, then music and effects are freed while the mixer is
    // still open, and only then do the mixer and SDL's audio go. The flags are reset at the end,
    // so a second call finds nothing to do.
    void close() {
        if (open_) {
            Mix_HaltMusic();
            Mix_HaltChannel(-1);
        }
        // The music is freed before clear() destroys the bytes it streams from.
        for (auto& entry : tracks_) Mix_FreeMusic(entry.second->music);
        tracks_.clear();
        for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
        chunks_.clear();
        if (open_) Mix_CloseAudio();
        open_ = false;
        if (subsystemStarted_) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        subsystemStarted_ = false;
    }

    // A file that failed once is not retried (and not logged again).
    bool knownBad(const std::string& name) const { return failed_.count(name) != 0; }
    void markBad(const std::string& name, const char* why) {
        logWarning("audio: cannot load \"%s\": %s", name.c_str(), why);
        failed_.insert(name);
    }

    Mix_Music* track(const std::string& name) {
        if (auto it = tracks_.find(name); it != tracks_.end()) return it->second->music;
        if (knownBad(name)) return nullptr;
        std::optional<Bytes> bytes = Files::read(name);
        if (!bytes || bytes->empty()) {
            markBad(name, "missing or empty file");
            return nullptr;
        }
        auto loaded = std::make_unique<Track>();
        loaded->bytes = std::move(*bytes);
        SDL_RWops* rw = SDL_RWFromConstMem(loaded->bytes.data(), static_cast<int>(loaded->bytes.size()));
        // The 1 hands the stream to the mixer, which closes it on failure too. The stream only
        // borrows the bytes.
        loaded->music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!loaded->music) {
            markBad(name, Mix_GetError());
            return nullptr;
        }
        Mix_Music* music = loaded->music;
        // Moves just the pointer; the Track and its bytes stay at the address the music reads
        // from.
        tracks_[name] = std::move(loaded);
        return music;
    }

    Mix_Chunk* effect(const std::string& name) {
        if (auto it = chunks_.find(name); it != chunks_.end()) return it->second;
        if (knownBad(name)) return nullptr;
        std::optional<Bytes> bytes = Files::read(name);
        if (!bytes || bytes->empty()) {
            markBad(name, "missing or empty file");
            return nullptr;
        }
        // The local bytes are enough here, unlike in track(), as a chunk does not stream from
        // them.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // decodes fully; the bytes may go
        if (!chunk) {
            markBad(name, Mix_GetError());
            return nullptr;
        }
        chunks_[name] = chunk;
        return chunk;
    }

    bool subsystemStarted_ = false;
    bool open_ = false;
    std::map<std::string, std::unique_ptr<Track>> tracks_;
    // Owned through plain pointers; close() frees each one.
    std::map<std::string, Mix_Chunk*> chunks_;
    // Shared by music and effects: a name that failed as one is refused as the other as well.
    std::set<std::string> failed_;
};

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudio() { return std::make_unique<MixerAudio>(); }

}  // namespace engine
