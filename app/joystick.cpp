/*
 * Turns joystick readings into key messages by comparing each reading with the one before. Opening
 * stores the first reading as the baseline; each poll sends the differences through the sink, then
 * makes the new reading the baseline.
 */
#include "app/joystick.h"

namespace {

CJoystick g_joystick;

// Key downs carry the parameter 15, key ups 0.
constexpr uint32_t kDownParam = 15;
constexpr uint32_t kUpParam = 0;

}  // namespace

CJoystick& gameJoystick() { return g_joystick; }

void CJoystick::open(JoystickDevice* dev, JoystickSink sink)
{
    window = sink;
    device = dev;
    id = -1;
    if (!device || device->count() <= 0)
        return;
    for (int8_t i = 0; i < 2; ++i) {
        JoyInfo reading;
        if (device->read(i, &reading)) {
            id = i;
            // A button already held here counts as known, so it sends no press until it is
            // released and pressed again.
            state = reading;
            device->caps(i, &caps);
            return;
        }
    }
}

void CJoystick::poll()
{
    if (id < 0 || !device)
        return;
    JoyInfo now;
    if (!device->read(id, &now))
        return;
    static const uint32_t kBits[4] = {1, 2, 4, 8};
    static const uint32_t kKeys[4] = {KEY_BUTTON1, KEY_BUTTON2, KEY_BUTTON3, KEY_BUTTON4};
    for (int i = 0; i < 4; ++i) {
        bool held = (now.buttons & kBits[i]) != 0;
        bool was = (state.buttons & kBits[i]) != 0;
        if (held && !was)
            send(256, kKeys[i], kDownParam);
        else if (!held && was)
            send(257, kKeys[i], kUpParam);
    }
    // One centre for both axes, taken from the x range.
    uint32_t centre = (caps.xMax - caps.xMin) / 2;
    axis(state.x, now.x, centre, KEY_LEFT, KEY_RIGHT);
    axis(state.y, now.y, centre, KEY_UP, KEY_DOWN);
    state = now;
}

// An offset of 0 .. 31 from the centre is neutral; any negative one is the
// negative direction.
void CJoystick::axis(uint32_t before, uint32_t now, uint32_t centre, uint32_t negative,
                     uint32_t positive)
{
    // The unsigned difference wraps and the cast makes it signed; the shift rounds down. With
    // centre 32767, a reading of 32798 gives 31 >> 5 = 0, but 32766 gives -1 >> 5 = -1.
    int32_t a = int32_t(before - centre) >> 5;
    int32_t b = int32_t(now - centre) >> 5;
    // Releases go out before presses, so a jump from one side to the other never leaves both keys
    // down.
    if (a > 0 && b <= 0)
        send(257, positive, kUpParam);
    if (a < 0 && b >= 0)
        send(257, negative, kUpParam);
    if (a >= 0 && b < 0)
        send(256, negative, kDownParam);
    else if (a <= 0 && b > 0)
        send(256, positive, kDownParam);
}

void CJoystick::send(uint32_t code, uint32_t key, uint32_t param)
{
    if (window)
        window(code, key, param);
}
