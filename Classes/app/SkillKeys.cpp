/*
 * Holds presses in a bounded first-in, first-out queue: 3 then 1 come out as 3, 1, then 0.
 */
#include "app/SkillKeys.h"

#include <cstddef>
#include <deque>

namespace SkillKeys {
namespace {
constexpr std::size_t kMaxWaiting = 16;
std::deque<int> presses;
}  // namespace

void press(int number) {
    // A full queue drops the new press, not the oldest.
    if (number >= 1 && number <= 5 && presses.size() < kMaxWaiting) presses.push_back(number);
}

int take() {
    if (presses.empty()) return 0;
    const int number = presses.front();
    presses.pop_front();
    return number;
}

void clear() { presses.clear(); }

}  // namespace SkillKeys
