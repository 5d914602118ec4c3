/*
 * Holds the process-wide steering direction, each axis cut to -1, 0 or 1 as it is stored, and a
 * keyboard-present flag.
 */
#include "engine/steering.h"

namespace engine {
namespace {
SteeringKeys held;
bool keyboard = false;

int clampUnit(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

void setSteeringKeys(const SteeringKeys& keys) { held = SteeringKeys{clampUnit(keys.dx), clampUnit(keys.dy)}; }
SteeringKeys steeringKeys() { return held; }

void setKeyboardPresent(bool present) { keyboard = present; }
bool keyboardPresent() { return keyboard; }

}  // namespace engine
