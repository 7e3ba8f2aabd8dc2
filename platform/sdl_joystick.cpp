/*
 * Polls joysticks through SDL on request. Both read and caps get their handle from open, which
 * keeps it in m_sticks for later calls until close drops it. The single g_device holds these
 * handles for the whole program.
 */
#include "platform/sdl_joystick.h"

#include <SDL.h>

namespace {

class SdlJoystickDevice : public JoystickDevice {
public:
    int count() override
    {
        if (!SDL_WasInit(SDL_INIT_JOYSTICK))
            return 0;
        int n = SDL_NumJoysticks();
        // SDL reports failure as a negative count, which becomes no joysticks here.
        return n < 0 ? 0 : (n > 2 ? 2 : n);
    }

    bool read(int id, JoyInfo* info) override
    {
        SDL_Joystick* stick = open(id);
        if (!stick)
            return false;
        // Refreshes SDL's joystick state first, so the values below don't depend on events having
        // been pumped.
        SDL_JoystickUpdate();
        if (!SDL_JoystickGetAttached(stick))
            return false;
        int axes = SDL_JoystickNumAxes(stick);
        // A missing axis counts as 0, which maps to the centre, 32768.
        info->x = sdlJoystickAxisToPosition(axes > 0 ? SDL_JoystickGetAxis(stick, 0) : 0);
        info->y = sdlJoystickAxisToPosition(axes > 1 ? SDL_JoystickGetAxis(stick, 1) : 0);
        info->z = sdlJoystickAxisToPosition(axes > 2 ? SDL_JoystickGetAxis(stick, 2) : 0);
        info->buttons = 0;
        int buttons = SDL_JoystickNumButtons(stick);
        // Button b sets bit b, so buttons 0 and 3 held give 9; stopping at 32 keeps the shift
        // inside the mask.
        for (int b = 0; b < buttons && b < 32; ++b)
            if (SDL_JoystickGetButton(stick, b))
                info->buttons |= 1u << b;
        return true;
    }

    bool caps(int id, JoyCaps* caps) override
    {
        SDL_Joystick* stick = open(id);
        if (!stick)
            return false;
        *caps = JoyCaps{};
        int buttons = SDL_JoystickNumButtons(stick);
        caps->buttons = buttons < 0 ? 0 : uint32_t(buttons);
        return true;
    }

    void close()
    {
        for (SDL_Joystick*& stick : m_sticks) {
            if (stick)
                SDL_JoystickClose(stick);
            // Cleared so that a repeated close does nothing and open can reopen the stick.
            stick = nullptr;
        }
    }

private:
    SDL_Joystick* open(int id)
    {
        if (id < 0 || id > 1 || id >= count())
            return nullptr;
        if (!m_sticks[id])
            m_sticks[id] = SDL_JoystickOpen(id);
        return m_sticks[id];
    }

    SDL_Joystick* m_sticks[2] = {nullptr, nullptr};
};

SdlJoystickDevice g_device;

}  // namespace

JoystickDevice* sdlJoystickDevice() { return &g_device; }

void sdlJoystickClose() { g_device.close(); }

uint32_t sdlJoystickAxisToPosition(int16_t axis) { return uint32_t(int32_t(axis) + 32768); }
