/*
 * Each poll reads the device, settles the stick into directions, folds buttons and stick into a
 * bit mask of keys, and compares it with the previous mask. A key newly in the mask goes to the
 * sink as a 256 and 257 pair at once, so letting go sends nothing. The open call must come first,
 * since poll does nothing without both device and sink.
 */
#include "app/gamepad.h"

namespace {

CGamepad g_gamepad;

// The game's key codes (virtual keys) and the buttons that give them.
struct PadKey {
    uint32_t key;
    uint32_t buttons;
    bool repeats;
};
constexpr PadKey kKeys[] = {
    {37, PAD_LEFT, true},  {38, PAD_UP, true},    {39, PAD_RIGHT, true},
    {40, PAD_DOWN, true},  {13, PAD_A, false},    {27, PAD_B | PAD_START | PAD_BACK, false},
    {9, PAD_LEFT_SHOULDER | PAD_RIGHT_SHOULDER | PAD_Y, false},
};
constexpr int kKeyCount = int(sizeof kKeys / sizeof kKeys[0]);

// The stick leans a way past 16000 and lets go under 8000, so a stick
// resting near the line does not chatter.
int8_t lean(int16_t value, int8_t was)
{
    int v = value;
    // The previous direction picks the threshold: 12000 stays 1 after 1, but gives 0 after 0.
    if (was > 0)
        return int8_t(v > 8000 ? 1 : (v < -16000 ? -1 : 0));
    if (was < 0)
        return int8_t(v < -8000 ? -1 : (v > 16000 ? 1 : 0));
    return int8_t(v > 16000 ? 1 : (v < -16000 ? -1 : 0));
}

}  // namespace

CGamepad& gameGamepad() { return g_gamepad; }

void CGamepad::open(GamepadDevice* device, JoystickSink window)
{
    m_device = device;
    m_window = window;
    m_held = 0;
    m_stickX = m_stickY = 0;
}

uint32_t CGamepad::keysHeld(const GamepadState& s) const
{
    uint32_t buttons = s.buttons;
    if (m_stickX < 0)
        buttons |= PAD_LEFT;
    if (m_stickX > 0)
        buttons |= PAD_RIGHT;
    if (m_stickY < 0)
        buttons |= PAD_UP;
    if (m_stickY > 0)
        buttons |= PAD_DOWN;
    uint32_t held = 0;
    // Buttons sharing an entry share its bit, so pressing Start while B is held sends no second
    // Escape.
    for (int i = 0; i < kKeyCount; ++i)
        if (buttons & kKeys[i].buttons)
            held |= 1u << i;
    return held;
}

void CGamepad::poll(float nowMs)
{
    if (!m_device || !m_window)
        return;
    GamepadState state;
    // A failed read counts as everything released, so a key still down afterwards is pressed anew.
    if (!m_device->read(&state))
        state = GamepadState{};
    m_stickX = lean(state.stickX, m_stickX);
    m_stickY = lean(state.stickY, m_stickY);
    uint32_t held = keysHeld(state);
    // Taken before the loop, so two held directions both repeat in one pass although the first
    // moves the shared deadline. A direction pressed at 1000 repeats from 1400, then 120 ms after
    // that poll.
    bool repeatDue = nowMs >= m_nextRepeat;
    for (int i = 0; i < kKeyCount; ++i) {
        uint32_t bit = 1u << i;
        if ((held & bit) && !(m_held & bit)) {
            m_window(256, kKeys[i].key, 1);
            m_window(257, kKeys[i].key, 1);
            if (kKeys[i].repeats)
                m_nextRepeat = nowMs + kRepeatDelayMs;
        } else if ((held & bit) && kKeys[i].repeats && repeatDue) {
            // A held direction walks on, as a held arrow key does.
            m_window(256, kKeys[i].key, 1);
            m_window(257, kKeys[i].key, 1);
            m_nextRepeat = nowMs + kRepeatMs;
        }
    }
    m_held = held;
}
