// The ninja's actions in "zhujiao.ani" by name: four facings of five slots each (the right-facing
// block has one unused slot more), the pose an offset inside its block, then revive and death.
// The game reads her facing back from the action she is playing, so every table of action numbers
// goes through here.
#pragma once

#include <initializer_list>
#include <optional>

namespace NinjaActions {

enum class Facing { Right, Down, Up, Left };

// The offset inside a facing's block; offset 2 (and the right-facing block's 5) is unused.
enum class Pose { Stand = 0, Walk = 1, Strike = 3, Throw = 4 };

inline constexpr int kRevive = 23;
inline constexpr int kDeath = 24;

constexpr int firstOf(Facing facing) {
    switch (facing) {
        case Facing::Right: return 0;
        case Facing::Down: return 6;
        case Facing::Up: return 11;
        case Facing::Left: return 16;
    }
    return 0;
}

constexpr int action(Facing facing, Pose pose) { return firstOf(facing) + static_cast<int>(pose); }

struct Reading {
    Facing facing;
    Pose pose;
};

// The facing and pose of an action number; nothing for revive, death and the unused slots.
constexpr std::optional<Reading> read(int number) {
    if (number < 0 || number > action(Facing::Left, Pose::Throw)) return std::nullopt;
    Facing facing = Facing::Left;
    if (number < firstOf(Facing::Down))
        facing = Facing::Right;
    else if (number < firstOf(Facing::Up))
        facing = Facing::Down;
    else if (number < firstOf(Facing::Left))
        facing = Facing::Up;
    for (Pose pose : {Pose::Stand, Pose::Walk, Pose::Strike, Pose::Throw})
        if (number == action(facing, pose)) return Reading{facing, pose};
    return std::nullopt;
}

constexpr bool is(int number, Pose pose) {
    const std::optional<Reading> reading = read(number);
    return reading && reading->pose == pose;
}

// The same facing in another pose when the action is in one of the poses FROM; -1 otherwise.
constexpr int turnTo(int number, Pose to, std::initializer_list<Pose> from) {
    const std::optional<Reading> reading = read(number);
    if (!reading) return -1;
    for (Pose pose : from)
        if (reading->pose == pose) return action(reading->facing, to);
    return -1;
}

}  // namespace NinjaActions
