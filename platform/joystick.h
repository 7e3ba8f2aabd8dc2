#pragma once
// The joystick device boundary, in the form of the classic multimedia
// joystick readings: positions 0 .. 65535 with the centre in the middle and
// one bit per button. The SDL backend is sdl_joystick.cpp; tests use a fake.
#include <cstdint>

// One reading of a joystick (JOYINFO).
struct JoyInfo {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t buttons = 0;  // bit i: button i held
};

// What a joystick reports about itself (the JOYCAPS fields the game uses).
struct JoyCaps {
    uint32_t xMin = 0, xMax = 65535;
    uint32_t yMin = 0, yMax = 65535;
    uint32_t buttons = 0;
};

class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    // How many joysticks the system reports (joyGetNumDevs); 0 when none.
    virtual int count() = 0;
    // Reads joystick id (joyGetPos); false when it does not answer.
    virtual bool read(int id, JoyInfo* info) = 0;
    // Its capabilities (joyGetDevCaps); false when it does not answer.
    virtual bool caps(int id, JoyCaps* caps) = 0;
};
