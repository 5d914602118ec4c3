// Audio: the logical semantics the game relies on (recording backend) and the SDL2_mixer backend
// on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/audio.h"
#include "engine/files.h"
#include "engine/log.h"

namespace engine {
namespace {

// Drives audio backends through one shared interface and checks both the state they report and the
// calls they record. The tests of logical semantics build a recorder on the stack. The mixer tests
// choose an SDL audio driver by hint, install a mixer backend as the process-wide instance and
// compare its answers with SDL2_mixer's own. Instance, hint and log switch are global, so teardown
// puts them back after each test, and setup empties the captured log so that log checks see only
// the current test.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        setLogToStderr(false);
        clearCapturedLog();
    }
    void TearDown() override {
        Audio::setInstance(nullptr);
        // A null value removes the driver choice. The hint is process-wide, so a leftover
        // "no-such-driver" would leave later mixers without a device.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
        setLogToStderr(true);
    }
};

TEST_F(AudioTest, MusicReplacesTheTrackAndStartsEvenWhenPaused) {
    RecordingAudio audio;
    audio.playMusic("jinzBackMusic.mp3", true);
    audio.pauseMusic();
    EXPECT_TRUE(audio.isMusicPaused());
    audio.playMusic("bgmusic1.mp3", true);
    EXPECT_EQ(audio.currentMusic(), "bgmusic1.mp3");
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_FALSE(audio.isMusicPaused());
    EXPECT_TRUE(audio.isMusicLooping());
    audio.pauseMusic();
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    // The later pause and resume add no third entry: a resume continues the track and does not
    // count as a start.
    EXPECT_EQ(audio.musicStarted(), (std::vector<std::string>{"jinzBackMusic.mp3", "bgmusic1.mp3"}));
}

TEST_F(AudioTest, PauseAndResumeAreNoOpsWithNothingToPauseOrResume) {
    struct Case {
        const char* what;
        void (*steps)(AudioBackend&);
        // Two separate flags, because with no music both are false.
        bool playing, paused;
    };
    const Case cases[] = {
        {"pause with no music", [](AudioBackend& a) { a.pauseMusic(); }, false, false},
        {"resume with no music", [](AudioBackend& a) { a.resumeMusic(); }, false, false},
        {"resume while playing", [](AudioBackend& a) { a.playMusic("m.mp3", true); a.resumeMusic(); }, true, false},
        {"pause twice, resume once",
         [](AudioBackend& a) { a.playMusic("m.mp3", true); a.pauseMusic(); a.pauseMusic(); a.resumeMusic(); }, true, false},
        {"resume a track another screen paused",
         [](AudioBackend& a) { a.playMusic("m.mp3", true); a.pauseMusic(); a.resumeMusic(); a.resumeMusic(); }, true, false},
    };
    for (const Case& c : cases) {
        RecordingAudio audio;
        c.steps(audio);
        EXPECT_EQ(audio.isMusicPlaying(), c.playing) << c.what;
        EXPECT_EQ(audio.isMusicPaused(), c.paused) << c.what;
    }
}

TEST_F(AudioTest, VolumesStayInForceAndAreRecordedWithEveryCall) {
    RecordingAudio audio;
    // Set before any track exists. The first expected row shows music at 0 while effects are still
    // at their initial 1.
    audio.setMusicVolume(0);
    audio.playMusic("menuSceneM.mp3", true);  // musicOnFlag false: the music starts, at volume 0
    audio.setEffectsVolume(0);
    audio.playEffect("btn.mp3");  // silent but still a play
    audio.pauseAllEffects();
    audio.playEffect("fuhuo.wav");  // plays although effects are paused
    audio.resumeAllEffects();
    audio.setMusicVolume(0.7f);
    audio.playMusic("bgmusic1.mp3", true);

    // One row per call made above, in order. The volumes are those in force after the call, so the
    // row for setMusicVolume(0.7f) already shows 0.7.
    struct Expected {
        AudioOp op;
        const char* file;
        bool loop;
        float music, effects;
    };
    const Expected expected[] = {
        {AudioOp::SetMusicVolume, "", false, 0, 1},       {AudioOp::PlayMusic, "menuSceneM.mp3", true, 0, 1},
        {AudioOp::SetEffectsVolume, "", false, 0, 0},     {AudioOp::PlayEffect, "btn.mp3", false, 0, 0},
        {AudioOp::PauseAllEffects, "", false, 0, 0},      {AudioOp::PlayEffect, "fuhuo.wav", false, 0, 0},
        {AudioOp::ResumeAllEffects, "", false, 0, 0},     {AudioOp::SetMusicVolume, "", false, 0.7f, 0},
        {AudioOp::PlayMusic, "bgmusic1.mp3", true, 0.7f, 0},
    };
    // Stops the test on a mismatch, because the loop below would index past the end of a shorter
    // call list.
    ASSERT_EQ(audio.calls().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const AudioCall& call = audio.calls()[i];
        EXPECT_EQ(call.op, expected[i].op) << i << " " << audioOpName(call.op);
        EXPECT_EQ(call.file, expected[i].file) << i;
        EXPECT_EQ(call.loop, expected[i].loop) << i;
        EXPECT_FLOAT_EQ(call.musicVolume, expected[i].music) << i;
        EXPECT_FLOAT_EQ(call.effectsVolume, expected[i].effects) << i;
    }
    EXPECT_EQ(audio.effectsPlayed(), (std::vector<std::string>{"btn.mp3", "fuhuo.wav"}));
    EXPECT_FALSE(audio.areEffectsPaused());
    audio.clearCalls();
    EXPECT_TRUE(audio.calls().empty());
}

TEST_F(AudioTest, VolumesAreClampedToZeroToOne) {
    // Pairs of input and expected result: 1.5 comes down to 1, -0.2 goes up to 0. NaN has its own
    // row because ordered comparisons with it are false, so a plain clamp could let it through.
    const float cases[][2] = {{1.5f, 1}, {-0.2f, 0}, {NAN, 0}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        RecordingAudio audio;
        audio.setMusicVolume(c[0]);
        audio.setEffectsVolume(c[0]);
        EXPECT_FLOAT_EQ(audio.musicVolume(), c[1]) << c[0];
        EXPECT_FLOAT_EQ(audio.effectsVolume(), c[1]) << c[0];
    }
}

TEST_F(AudioTest, TheDefaultInstanceRecordsSilently) {
    // Nothing is installed here, so the exact list below also shows that no effects are left over
    // from an earlier test.
    Audio::instance().playEffect("btn.mp3");
    EXPECT_FALSE(Audio::instance().isAudible());
    EXPECT_EQ(Audio::instance().effectsPlayed(), std::vector<std::string>{"btn.mp3"});
    Audio::setInstance(nullptr);  // a fresh recorder
    EXPECT_TRUE(Audio::instance().calls().empty());
}

TEST_F(AudioTest, MixerPlaysMp3AndWavOnTheDummyDevice) {
    // Must come before the mixer is created, since SDL picks the driver when audio starts. The
    // dummy driver needs no sound hardware.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    Audio::setInstance(createMixerAudio());
    AudioBackend& audio = Audio::instance();
    ASSERT_TRUE(audio.isAudible()) << capturedLog().back();

    audio.preloadMusic("tone.mp3");
    audio.pauseMusic();  // nothing to pause yet
    audio.playMusic("tone.mp3", true);
    // Asks SDL2_mixer directly, so the real player is checked and not just the backend's own
    // record.
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio.pauseMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio.playMusic("tone.mp3", true);  // starts again although paused
    EXPECT_EQ(Mix_PausedMusic(), 0);
    audio.setMusicVolume(0.5f);
    // Passing -1 reads the volume without changing it. The mixer's scale ends at 128, so 0.5
    // becomes 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);

    audio.setEffectsVolume(0);
    audio.playEffect("tone.wav");
    audio.playEffect("tone.mp3");
    // Channel -1 returns a count over all channels. Effects at volume 0 still occupy one each.
    EXPECT_EQ(Mix_Playing(-1), 2);
    audio.pauseAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 2);
    audio.playEffect("tone.wav");  // a new effect plays while the others stay paused
    EXPECT_EQ(Mix_Paused(-1), 2);
    // Mix_Playing counts paused channels too: two paused plus the new one make 3.
    EXPECT_EQ(Mix_Playing(-1), 3);
    audio.resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(capturedLog().empty()) << capturedLog().front();
}

TEST_F(AudioTest, MixerLogsMissingAndBrokenFilesOnceAndKeepsGoing) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    Audio::setInstance(createMixerAudio());
    AudioBackend& audio = Audio::instance();
    ASSERT_TRUE(audio.isAudible());
    audio.playMusic("tone.mp3", true);
    // Two rounds, so that logging the same failure again would show up as a second line.
    for (int i = 0; i < 2; ++i) {
        audio.playEffect("missing.wav");
        audio.playEffect("garbage.mp3");
        audio.playMusic("missing.mp3", true);
    }
    int missingLines = 0;
    for (const std::string& line : capturedLog()) missingLines += line.find("audio: cannot load \"missing.wav\"") == 0;
    EXPECT_EQ(missingLines, 1);
    EXPECT_TRUE(logContains("audio: cannot load \"garbage.mp3\""));
    EXPECT_TRUE(logContains("audio: cannot load \"missing.mp3\""));
    EXPECT_EQ(Mix_PlayingMusic(), 0);  // the old track is gone, the new one cannot play
    EXPECT_EQ(audio.currentMusic(), "missing.mp3");
    // Two rounds of two effects make 4: an effect that fails to load is still recorded as played.
    EXPECT_EQ(audio.effectsPlayed().size(), 4u);
}

TEST_F(AudioTest, NoAudioDeviceRunsSilentWithOneLogLine) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
    Audio::setInstance(createMixerAudio());
    AudioBackend& audio = Audio::instance();
    EXPECT_FALSE(audio.isAudible());
    EXPECT_TRUE(logContains("audio: no audio device"));
    // Baseline after creation: the plays below must add no lines of their own.
    const std::size_t lines = capturedLog().size();
    audio.playMusic("tone.mp3", true);
    audio.playEffect("tone.wav");
    EXPECT_EQ(capturedLog().size(), lines);
    // The logical state advances as if there were sound, so code that asks about the music gets
    // the same answer without a device.
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.effectsPlayed(), std::vector<std::string>{"tone.wav"});
}

}  // namespace
}  // namespace engine
