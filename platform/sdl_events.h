#pragma once
// Window-system events turned into what the shell's window procedure needs:
// input as gameMessage codes with Windows virtual-key codes and parameters,
// plus activation, minimising, cursor and close notifications.
#include <cstdint>

union SDL_Event;

// gameMessage codes.
enum : uint32_t {
    GAME_MSG_KEYDOWN = 256,
    GAME_MSG_KEYUP = 257,
    GAME_MSG_CHAR = 258,
    GAME_MSG_MOUSEMOVE = 512,
};

// Bits of a key parameter: Alt held, key already down (or released), key released.
enum : uint32_t {
    KEYF_REPEAT_ONE = 1,
    KEYF_ALT = 1u << 29,
    KEYF_PREVIOUS = 1u << 30,
    KEYF_RELEASE = 1u << 31,
};

// Button flags of a mouse move (the MK_ values).
enum : uint32_t { MK_LEFT = 0x1, MK_RIGHT = 0x2, MK_SHIFTKEY = 0x4, MK_CTRLKEY = 0x8, MK_MIDDLE = 0x10 };

enum class ShellEventKind : uint8_t {
    message,      // code, p1, p2 for gameMessage
    activated,    // the application got the focus
    deactivated,  // the application lost the focus
    minimized,    // the window was minimised
    sized,        // the window was restored, resized or maximised
    exposed,      // the window's picture must be shown again
    cursorEnter,  // the pointer came over the client area
    cursorLeave,  // the pointer left it (over the frame or elsewhere)
    close,        // the close box, Alt+F4 or a termination request
};

struct ShellEvent {
    ShellEventKind kind = ShellEventKind::message;
    uint32_t code = 0, p1 = 0, p2 = 0;
};

// Modifier keys held, for the events that do not carry them. EVMOD_ALT is
// either Alt key, EVMOD_LEFT_ALT the left one alone (the right one is AltGr
// on many layouts, which types characters).
enum : uint32_t { EVMOD_SHIFT = 1, EVMOD_CTRL = 2, EVMOD_ALT = 4, EVMOD_LEFT_ALT = 8 };

// Translates one SDL event for a client area of clientW x clientH pixels;
// writes at most max events into out and returns how many (0: ignored).
int eventTranslate(const SDL_Event& event, uint32_t modifiers, int clientW, int clientH,
                   ShellEvent* out, int max);
// The Windows virtual-key code of an SDL key (layout keycode first, then the
// key's position for letters and digits); 0 for keys the game has no code for.
int eventVirtualKey(int32_t sdlKeycode, int scancode);

// The next waiting event of the main window, without blocking; false when none.
bool eventPoll(ShellEvent* out);
// Waits up to timeoutMs for the next event (WaitMessage); false when none came
// (or an event the game takes no notice of ended the wait early).
bool eventWait(ShellEvent* out, int timeoutMs);
