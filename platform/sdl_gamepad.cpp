/*
 * Reads the first controller SDL can open into a button mask and the left stick's position. Each
 * read drops a pad that was unplugged and then looks for another, so pads can come and go while
 * the program polls. One shared device serves all callers and keeps its pad open between reads.
 */
#include <SDL.h>

#include "platform/gamepad.h"

namespace {

class SdlGamepadDevice : public GamepadDevice {
public:
    bool read(GamepadState* state) override
    {
        if (m_pad && !SDL_GameControllerGetAttached(m_pad))
            close();
        // On false, state is left as the caller passed it.
        if (!m_pad && !open())
            return false;
        static const struct {
            SDL_GameControllerButton sdl;
            uint32_t bit;
        } kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_UP},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_LEFT},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_RIGHT},
            {SDL_CONTROLLER_BUTTON_A, PAD_A},              {SDL_CONTROLLER_BUTTON_B, PAD_B},
            {SDL_CONTROLLER_BUTTON_X, PAD_X},              {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
            {SDL_CONTROLLER_BUTTON_START, PAD_START},      {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
        };
        state->buttons = 0;
        for (const auto& b : kButtons)
            if (SDL_GameControllerGetButton(m_pad, b.sdl))
                state->buttons |= b.bit;
        state->stickX = SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_LEFTX);
        state->stickY = SDL_GameControllerGetAxis(m_pad, SDL_CONTROLLER_AXIS_LEFTY);
        return true;
    }

    // Clearing the pointer makes repeated calls harmless and lets the next read search again.
    void close()
    {
        if (m_pad)
            SDL_GameControllerClose(m_pad);
        m_pad = nullptr;
    }

private:
    // Looks for a pad at most once a second: a scan opens devices.
    bool open()
    {
        // Leaving before the scan is recorded means the first call after video starts searches
        // without delay.
        if (!SDL_WasInit(SDL_INIT_VIDEO))
            return false;
        uint32_t now = SDL_GetTicks();
        // The unsigned difference stays right when the tick counter wraps. A scan at 5000 blocks
        // another at 5900 and allows one at 6000.
        if (m_scanned && now - m_lastScan < 1000)
            return false;
        m_scanned = true;
        m_lastScan = now;
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return false;
        for (int i = 0; i < SDL_NumJoysticks() && !m_pad; ++i)
            if (SDL_IsGameController(i))
                m_pad = SDL_GameControllerOpen(i);
        return m_pad != nullptr;
    }

    SDL_GameController* m_pad = nullptr;
    bool m_scanned = false;
    uint32_t m_lastScan = 0;
};

SdlGamepadDevice g_device;

}  // namespace

GamepadDevice* sdlGamepadDevice() { return &g_device; }

void sdlGamepadClose() { g_device.close(); }
