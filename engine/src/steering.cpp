#include "engine/steering.h"

#include <deque>

namespace engine {
namespace {
SteeringKeys held;
std::deque<int> skillPresses;
bool keyboard = false;

int clampUnit(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

void setSteeringKeys(const SteeringKeys& keys) { held = SteeringKeys{clampUnit(keys.dx), clampUnit(keys.dy)}; }
SteeringKeys steeringKeys() { return held; }

void setKeyboardPresent(bool present) { keyboard = present; }
bool keyboardPresent() { return keyboard; }

void pressSkillKey(int number) {
    if (number >= 1 && number <= 5 && skillPresses.size() < 16) skillPresses.push_back(number);
}

int takeSkillKey() {
    if (skillPresses.empty()) return 0;
    const int number = skillPresses.front();
    skillPresses.pop_front();
    return number;
}

}  // namespace engine
