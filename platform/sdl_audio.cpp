// SDL2's default audio output: 44100 Hz, stereo, signed 16 bits; SDL converts
// to whatever the hardware takes. The callback only mixes the device's buffers.
#include <SDL.h>

#include "platform/audio_device.h"

namespace {

class SdlAudioDevice : public AudioDevice {
public:
    ~SdlAudioDevice() override
    {
        // Closing waits for a running callback, so the buffers are safe after.
        if (m_id)
            SDL_CloseAudioDevice(m_id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open()
    {
        SDL_AudioSpec want{}, have{};
        want.freq = int(kAudioOutRate);
        want.format = AUDIO_S16SYS;
        want.channels = uint8_t(kAudioOutChannels);
        want.samples = 1024;
        want.callback = &SdlAudioDevice::callback;
        want.userdata = this;
        m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!m_id)
            return false;
        SDL_PauseAudioDevice(m_id, 0);
        return true;
    }

private:
    static void callback(void* user, Uint8* stream, int len)
    {
        static_cast<SdlAudioDevice*>(user)->mix(reinterpret_cast<int16_t*>(stream),
                                                uint32_t(len) / 4);
    }

    SDL_AudioDeviceID m_id = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> audioOpenSdl()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return audioOpenNull();
    auto device = std::make_unique<SdlAudioDevice>();
    if (!device->open())
        return audioOpenNull();
    return device;
}
