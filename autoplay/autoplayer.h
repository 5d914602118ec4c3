// The autoplayer: a headless player that looks at the running level (LevelReader) and answers
// with what a player's hands give the game: taps and touches through the runtime, the steering
// keys and the skill keys. It closes the pre-level shop, taps through the intro, then hunts the
// boss along routes that keep out of the guards' cones and the hazards, waits where no safe way
// is open, strikes with thunder when waiting would cost the clock, assassinates the boss (takes
// the teleport door on two-boss levels) and runs for the exit door.
//
// It never writes the game's state; everything it knows comes from the scene of the frame it
// is about to run. Call beforeFrame() before each runtime.stepFrame().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state/ControlMode.h"
#include "level_view.h"
#include "route_planner.h"
#include "threat_map.h"

namespace engine {
class Runtime;
}

namespace autoplay {

struct AutoplayOptions {
    int controlMode = kJoystickMode;  // the steering keys, or kTapMode: taps
    // Waiting longer than this for a safe way calls the thunder strike (when in stock).
    float patienceSeconds = 3.0f;
    // After this much play the thunder strike is called at the next wait, whatever the patience.
    float hurrySeconds = 16.0f;
    // On the way to the exit door, after the kill.
    float escapePatienceSeconds = 0.3f;
};

// What the player did, for the report.
struct AutoplayStats {
    int thunderStrikes = 0;
    int stealths = 0;
    int darts = 0;
    double playStartSeconds = -1;  // runtime time at which play started (the tap on her)
};

class Autoplayer {
public:
    Autoplayer(engine::Runtime& runtime, const AutoplayOptions& options);
    ~Autoplayer();

    // Looks at the coming frame and queues its input.
    void beforeFrame();
    const LevelView& view() const { return view_; }
    const AutoplayStats& stats() const { return stats_; }
    // What the last frame decided, in a few words (for traces while tuning).
    const std::string& decision() const { return decision_; }

private:
    enum class Goal { Boss, Teleport, Exit, Hand };

    void tapOnce(engine::Point screenPoint, int cooldownFrames);
    // A dialogue: the lit skill button it waits for, else where the pointer hand shows, else
    // anywhere.
    void answerDialogue();
    void play();
    // The tutorial's pointer hand: where to go next. The hand hides under many taps, so the last
    // place it showed is kept; standing there without anything happening, she tries the tiles
    // around it (a checkpoint may begin just beside the hand), then gives the hand up.
    void followHand();
    std::optional<Tile> handTarget() const;
    void rememberGuards();
    void noticeTrapTicks();
    ThreatInput threatInput() const;
    // The tiles to reach and, when close, the point to run at.
    bool chooseGoal(const ThreatMap& threats, std::vector<Tile>& goals, std::optional<engine::Point>& closeTarget,
                    Goal& goal) const;
    void considerThunder(bool waiting, bool escaping);
    bool guardsBlind() const;
    void pressSkill(int number);

    // Output of one frame.
    void steerTowards(engine::Point target);       // joystick: straight at a point
    void followTiles(const std::vector<Tile>& tiles);
    void holdStill();
    void setKeys(int dx, int dy);
    void tapWalk(Tile target);
    void tapWalkPoint(engine::Point mapPoint);
    void tapThrough(engine::Point target, const ThreatMap& threats);
    std::optional<engine::Point> tapSpot(engine::Point mapPoint) const;

    engine::Runtime& runtime_;
    AutoplayOptions options_;
    LevelReader reader_;
    LevelView view_;
    AutoplayStats stats_;

    std::uint64_t frame_ = 0;
    std::uint64_t nextTapFrame_ = 0;
    std::uint64_t nextSkillFrame_ = 0;
    std::vector<engine::Point> lastGuardPos_;
    std::vector<GuardMemory> guardMemory_;
    std::vector<int> lastTrapActions_;  // spikes and emitters: raised / armed last frame
    std::vector<int> lastCameraDirections_;
    double lastTrapTick_ = 0;
    double waitingSince_ = -1;
    double thunderUntil_ = -1;
    bool thunderPending_ = false;
    int keysDx_ = 0, keysDy_ = 0;
    std::uint64_t keysReleasedUntil_ = 0;
    std::optional<engine::Point> lastTapTarget_;
    std::uint64_t lastTapFrame_ = 0;
    engine::Point lastNinja_;
    int stillFrames_ = 0;
    int keysIdleFrames_ = 0;  // tutorial, joystick: frames she stood still while playing
    std::string decision_;

    std::optional<engine::Point> hand_;       // the pointer hand's last place, while followed
    std::optional<engine::Point> handGivenUp_;
    std::vector<Tile> handTiles_;             // the hand's tile, then the tiles around it
    std::size_t handStep_ = 0;
    double handArrivedAt_ = -1;
};

}  // namespace autoplay
