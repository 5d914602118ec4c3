/*
 * Looks up a script word in a fixed table of button names.
 */
#include "pad_button.h"

#include <utility>

namespace host {

bool parsePadButton(std::string_view word, PadButton& button) {
    static constexpr std::pair<std::string_view, PadButton> kNames[] = {
        {"a", PadButton::A},          {"b", PadButton::B},        {"x", PadButton::X},
        {"y", PadButton::Y},          {"lb", PadButton::LeftShoulder}, {"rb", PadButton::RightShoulder},
        {"rt", PadButton::RightTrigger}, {"start", PadButton::Start}, {"up", PadButton::Up},
        {"down", PadButton::Down},    {"left", PadButton::Left},  {"right", PadButton::Right}};
    // The match is exact and case counts: "lb" is found, "LB" is not. BUTTON is written only on a
    // match, so on false the caller's value is unchanged.
    for (const auto& [name, value] : kNames) {
        if (word == name) {
            button = value;
            return true;
        }
    }
    return false;
}

}  // namespace host
