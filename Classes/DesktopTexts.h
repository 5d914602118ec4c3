// The texts the game shows only on a desktop with a keyboard: the key badges of the skill buttons
// and the key list of the help pop-up. Kept together so they can move into a string table.
#pragma once

namespace DesktopTexts {

// Badges of the afterimage, stealth, shield, dart and thunder strike buttons (keys 1 to 5).
inline constexpr const char* kSkillKeyBadges[5] = {"1", "2", "3", "4", "5"};

inline constexpr const char* kHelpKeysTitle = "键盘与手柄";
inline constexpr const char* kHelpKeys =
    "方向键 / WASD / 左摇杆：移动并开始    空格 / 回车 / A：开始、继续、确认\n"
    "1 - 5 / X Y LB RB RT：残影、隐身、护盾、飞镖、雷劫    P / Start：暂停\n"
    "Esc / 退格 / B：返回    F11 / Alt + 回车：全屏";

}  // namespace DesktopTexts
