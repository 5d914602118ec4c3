/*
 * Front end for sound: each call on the backend updates the playback state, is added to a list of
 * calls, and is then passed to an on... hook that a concrete backend fills in. Pause and resume of
 * music reach their hooks only when they change something. One backend is current at a time; it is
 * created on first use unless setInstance has put another in place.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float clampVolume(float volume) {
    // NaN would pass through clamp unchanged and infinity would become full volume; both turn into
    // silence instead.
    if (!std::isfinite(volume)) return 0;
    return std::clamp(volume, 0.0f, 1.0f);
}

std::unique_ptr<AudioBackend>& current() {
    // The holder is allocated and not deleted, so it remains valid while static objects are
    // destroyed at exit. A backend is destroyed when setInstance replaces it.
    static std::unique_ptr<AudioBackend>* backend = new std::unique_ptr<AudioBackend>();
    return *backend;
}

}  // namespace

const char* audioOpName(AudioOp op) {
    switch (op) {
        case AudioOp::PreloadMusic: return "preloadMusic";
        case AudioOp::PlayMusic: return "playMusic";
        case AudioOp::PauseMusic: return "pauseMusic";
        case AudioOp::ResumeMusic: return "resumeMusic";
        case AudioOp::SetMusicVolume: return "setMusicVolume";
        case AudioOp::PlayEffect: return "playEffect";
        case AudioOp::PauseAllEffects: return "pauseAllEffects";
        case AudioOp::ResumeAllEffects: return "resumeAllEffects";
        case AudioOp::SetEffectsVolume: return "setEffectsVolume";
    }
    return "?";
}

void AudioBackend::record(AudioOp op, std::string_view file, bool loop) {
    // Stores the volumes in force at this moment. The volume setters therefore assign before they
    // record, so that their own entry shows the new value.
    calls_.push_back(AudioCall{op, std::string(file), loop, musicVolume_, effectsVolume_});
}

void AudioBackend::preloadMusic(const std::string& name) {
    record(AudioOp::PreloadMusic, name);
    onPreloadMusic(name);
}

void AudioBackend::playMusic(const std::string& name, bool loop) {
    currentMusic_ = name;
    musicLooping_ = loop;
    musicPlaying_ = true;
    musicPaused_ = false;
    record(AudioOp::PlayMusic, name, loop);
    onPlayMusic(name, loop);
}

void AudioBackend::pauseMusic() {
    record(AudioOp::PauseMusic);
    // The request is recorded even when no music plays. Pausing twice gives two entries in the
    // list but one call of the hook.
    if (!musicPlaying_) return;
    musicPlaying_ = false;
    musicPaused_ = true;
    onPauseMusic();
}

void AudioBackend::resumeMusic() {
    record(AudioOp::ResumeMusic);
    if (!musicPaused_) return;
    musicPaused_ = false;
    musicPlaying_ = true;
    onResumeMusic();
}

void AudioBackend::setMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    record(AudioOp::SetMusicVolume);
    onMusicVolume(musicVolume_);
}

void AudioBackend::playEffect(const std::string& name) {
    record(AudioOp::PlayEffect, name);
    onPlayEffect(name);
}

void AudioBackend::pauseAllEffects() {
    effectsPaused_ = true;
    record(AudioOp::PauseAllEffects);
    onPauseAllEffects();
}

void AudioBackend::resumeAllEffects() {
    effectsPaused_ = false;
    record(AudioOp::ResumeAllEffects);
    onResumeAllEffects();
}

void AudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    record(AudioOp::SetEffectsVolume);
    onEffectsVolume(effectsVolume_);
}

std::vector<std::string> AudioBackend::effectsPlayed() const {
    std::vector<std::string> files;
    for (const AudioCall& call : calls_)
        if (call.op == AudioOp::PlayEffect) files.push_back(call.file);
    return files;
}

std::vector<std::string> AudioBackend::musicStarted() const {
    std::vector<std::string> files;
    for (const AudioCall& call : calls_)
        if (call.op == AudioOp::PlayMusic) files.push_back(call.file);
    return files;
}

namespace Audio {

AudioBackend& instance() {
    std::unique_ptr<AudioBackend>& backend = current();
    // This also applies after setInstance was given null: the next use makes a fresh
    // RecordingAudio.
    if (!backend) backend = std::make_unique<RecordingAudio>();
    return *backend;
}

void setInstance(std::unique_ptr<AudioBackend> backend) {
    // The old backend goes first, so a mixer backend closes its device before a new one opens.
    current().reset();
    current() = std::move(backend);
}

}  // namespace Audio
}  // namespace engine
