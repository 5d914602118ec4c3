// Background music and sound effects behind one small interface.
//
// The game speaks to `Audio::instance()`. Every backend keeps the same logical state (the track the
// game asked for, playing or paused, both volumes) and the ordered list of every call, so tests and
// the host's --dump read "which sounds were played" whatever backend runs. The default backend only
// records (silent, no device), so tests need no sound card; the host installs the SDL2_mixer one.
//
// Semantics the game relies on:
// - playMusic replaces the current track and starts it even if the music was paused;
// - pauseMusic / resumeMusic are no-ops when there is nothing to pause / resume;
// - setMusicVolume stays in force for later tracks; setEffectsVolume applies to playing and later
//   effects; volumes are clamped to 0..1;
// - playEffect is fire and forget; at volume 0 it is still a play; an effect started while effects
//   are paused plays;
// - a missing sound file gives a log line and silence, never a crash.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AudioOp {
    PreloadMusic,
    PlayMusic,
    PauseMusic,
    ResumeMusic,
    SetMusicVolume,
    PlayEffect,
    PauseAllEffects,
    ResumeAllEffects,
    SetEffectsVolume,
};

const char* audioOpName(AudioOp op);

// One call as the game made it, with the volumes in force after it.
struct AudioCall {
    AudioOp op;
    std::string file;   // empty for calls without a file
    bool loop = false;  // PlayMusic only
    float musicVolume = 1;
    float effectsVolume = 1;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    void preloadMusic(const std::string& name);
    void playMusic(const std::string& name, bool loop);
    void pauseMusic();
    void resumeMusic();
    void setMusicVolume(float volume);

    void playEffect(const std::string& name);
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);

    // Logical state.
    const std::string& currentMusic() const { return currentMusic_; }
    bool isMusicLooping() const { return musicLooping_; }
    bool isMusicPlaying() const { return musicPlaying_; }
    bool isMusicPaused() const { return musicPaused_; }
    bool areEffectsPaused() const { return effectsPaused_; }
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }

    // Every call since the last clear, in order.
    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // The files of the effects played since the last clear, in order.
    std::vector<std::string> effectsPlayed() const;
    // The tracks started since the last clear, in order.
    std::vector<std::string> musicStarted() const;

    // False when the backend produces no sound (the recording backend, or no audio device).
    virtual bool isAudible() const = 0;

protected:
    AudioBackend() = default;

    // What a backend does with the sound; the logical state is already updated when they run.
    virtual void onPreloadMusic(const std::string& name) = 0;
    virtual void onPlayMusic(const std::string& name, bool loop) = 0;
    virtual void onPauseMusic() = 0;
    virtual void onResumeMusic() = 0;
    virtual void onMusicVolume(float volume) = 0;
    virtual void onPlayEffect(const std::string& name) = 0;
    virtual void onPauseAllEffects() = 0;
    virtual void onResumeAllEffects() = 0;
    virtual void onEffectsVolume(float volume) = 0;

private:
    void record(AudioOp op, std::string_view file = {}, bool loop = false);

    std::string currentMusic_;
    bool musicLooping_ = false;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool effectsPaused_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    std::vector<AudioCall> calls_;
};

// Records and keeps the logical state; plays nothing.
class RecordingAudio final : public AudioBackend {
public:
    bool isAudible() const override { return false; }

protected:
    void onPreloadMusic(const std::string&) override {}
    void onPlayMusic(const std::string&, bool) override {}
    void onPauseMusic() override {}
    void onResumeMusic() override {}
    void onMusicVolume(float) override {}
    void onPlayEffect(const std::string&) override {}
    void onPauseAllEffects() override {}
    void onResumeAllEffects() override {}
    void onEffectsVolume(float) override {}
};

// SDL2_mixer output (mp3 and wav, read through engine::Files). When no audio device opens it logs
// one line and runs silent; the logical state and the call list work the same either way.
std::unique_ptr<AudioBackend> createMixerAudio();

namespace Audio {
// The process-wide backend; a RecordingAudio until the host installs another.
AudioBackend& instance();
// Installs a backend (null: back to a fresh RecordingAudio); the previous one is destroyed.
void setInstance(std::unique_ptr<AudioBackend> backend);
}  // namespace Audio

}  // namespace engine
