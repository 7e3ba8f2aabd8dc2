#pragma once
// A game controller turned into the keys the game already knows: the
// d-pad and the left stick are the arrows (repeating while held), A is
// Return, B, Start and Back are Escape, Y and the shoulder buttons are Tab.
#include <cstdint>

#include "app/joystick.h"
#include "platform/gamepad.h"

class CGamepad {
public:
    // Reads `device` from now on; the key messages go to `window`.
    void open(GamepadDevice* device, JoystickSink window);
    // Sends the presses, releases and repeats since the previous reading;
    // `nowMs` is the clock the repeats follow.
    void poll(float nowMs);

    static constexpr float kRepeatDelayMs = 400.0f;
    static constexpr float kRepeatMs = 120.0f;

private:
    uint32_t keysHeld(const GamepadState& s) const;

    GamepadDevice* m_device = nullptr;
    JoystickSink m_window = nullptr;
    uint32_t m_held = 0;  // bit per entry of the key table
    int8_t m_stickX = 0, m_stickY = 0;  // the stick's direction, with hysteresis
    float m_nextRepeat = 0;
};

// The program's one game controller.
CGamepad& gameGamepad();
