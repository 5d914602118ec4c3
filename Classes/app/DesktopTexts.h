// The key badges of the skill buttons, shown only on a desktop with a keyboard (the help pop-up's
// key list is in the string table: help.keys_title, help.keys).
#pragma once

namespace DesktopTexts {

// Badges of the afterimage, stealth, shield, dart and thunder strike buttons (keys 1 to 5).
inline constexpr const char* kSkillKeyBadges[5] = {"1", "2", "3", "4", "5"};

}  // namespace DesktopTexts
