// The two ways to steer the ninja, with the numbers the save keeps under "PCONTROLMODEL" (and the
// dump shows as controlModel).
#pragma once

enum ControlMode : int {
    kJoystickMode = 1,  // the on-screen joystick (and the desktop's steering keys)
    kTapMode = 2,       // tap where she should walk; the path-finder leads her there
};
