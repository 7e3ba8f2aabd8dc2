#pragma once
// The joystick device on SDL's joystick API: the first two joysticks, each
// axis moved from SDL's -32768 .. 32767 to 0 .. 65535.
#include "platform/joystick.h"

// The SDL joystick device (one per program); it opens the joysticks lazily.
// Without SDL's joystick system it reports no joysticks.
JoystickDevice* sdlJoystickDevice();
// Closes the joysticks it opened (at exit).
void sdlJoystickClose();
// SDL's axis value as a classic position: -32768 -> 0, 0 -> 32768, 32767 -> 65535.
uint32_t sdlJoystickAxisToPosition(int16_t axis);
