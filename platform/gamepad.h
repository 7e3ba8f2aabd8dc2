#pragma once
// The game controller boundary: a pad with a d-pad, a left stick and the
// usual face, shoulder and menu buttons, read in SDL's controller layout
// whatever the pad's own numbering. The SDL backend is sdl_gamepad.cpp;
// tests use a fake.
#include <cstdint>

enum GamepadButton : uint32_t {
    PAD_UP = 1u << 0,
    PAD_DOWN = 1u << 1,
    PAD_LEFT = 1u << 2,
    PAD_RIGHT = 1u << 3,
    PAD_A = 1u << 4,
    PAD_B = 1u << 5,
    PAD_X = 1u << 6,
    PAD_Y = 1u << 7,
    PAD_START = 1u << 8,
    PAD_BACK = 1u << 9,
    PAD_LEFT_SHOULDER = 1u << 10,
    PAD_RIGHT_SHOULDER = 1u << 11,
};

// One reading: the buttons held and the left stick (-32768 .. 32767).
struct GamepadState {
    uint32_t buttons = 0;
    int16_t stickX = 0, stickY = 0;
};

class GamepadDevice {
public:
    virtual ~GamepadDevice() = default;
    // Reads the first connected pad; false when none is connected.
    virtual bool read(GamepadState* state) = 0;
};

// The SDL game controller device (one per program): it opens the first
// joystick SDL has a controller mapping for, again after one is plugged in.
GamepadDevice* sdlGamepadDevice();
// Closes the controller it opened (at exit).
void sdlGamepadClose();
