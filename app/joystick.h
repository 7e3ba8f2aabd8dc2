#pragma once
// The joystick turned into key presses: read once per main-loop pass, its
// buttons and stick directions are sent to the main window as key messages.
#include <cstdint>

#include "platform/joystick.h"

// Where the joystick's key messages go (the main window's input procedure).
using JoystickSink = void (*)(uint32_t code, uint32_t key, uint32_t param);

class CJoystick {
public:
    // Key codes of buttons 1, 2, 4, 8 and of the stick directions.
    enum : uint32_t {
        KEY_BUTTON1 = 0x0A, KEY_BUTTON2 = 0x0B, KEY_BUTTON3 = 0x0E, KEY_BUTTON4 = 0x0F,
        KEY_RIGHT = 0x3A, KEY_LEFT = 0x3B, KEY_UP = 0x3C, KEY_DOWN = 0x3D,
    };

    // Takes the first of joysticks 0 and 1 that answers; id stays -1 when none does.
    void open(JoystickDevice* device, JoystickSink window);
    // Sends the presses and releases since the previous reading.
    void poll();

    int8_t id = -1;
    JoyInfo state;
    JoyCaps caps;
    JoystickDevice* device = nullptr;
    JoystickSink window = nullptr;

private:
    void axis(uint32_t before, uint32_t now, uint32_t centre, uint32_t negative, uint32_t positive);
    void send(uint32_t code, uint32_t key, uint32_t param);
};

// The program's one joystick.
CJoystick& gameJoystick();
