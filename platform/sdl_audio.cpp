// SDL2's default audio output: 44100 Hz, stereo, signed 16 bits; SDL converts
// to whatever the hardware takes. The callback only mixes the device's buffers.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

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
        m_rate = have.freq > 0 ? uint32_t(have.freq) : kAudioOutRate;
        m_bufferFrames = have.samples > 0 ? have.samples : want.samples;
        SDL_PauseAudioDevice(m_id, 0);
        return true;
    }

private:
    static void callback(void* user, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlAudioDevice*>(user);
        const uint32_t frames = uint32_t(len) / 4;
        self->pace(frames);
        self->mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    // An output that never blocks (a null device) would ask for samples as
    // fast as they can be mixed: keep the mixing to real time plus the buffer.
    void pace(uint32_t frames)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point now = Clock::now();
        if (m_produced == 0)
            m_start = now;
        const double played = std::chrono::duration<double>(now - m_start).count() * m_rate;
        const double ahead = double(m_produced) - played;
        const double allowed = 2.0 * m_bufferFrames;
        if (ahead > allowed) {
            m_paced.store(true, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::duration<double>((ahead - allowed) / m_rate));
        } else if (ahead < -0.5 * m_rate) {
            // Half a second behind (the machine stalled): count afresh.
            m_start = now;
            m_produced = 0;
        }
        m_produced += frames;
    }

public:
    bool paced() const override { return m_paced.load(std::memory_order_relaxed); }

private:
    SDL_AudioDeviceID m_id = 0;
    uint32_t m_rate = kAudioOutRate;
    uint32_t m_bufferFrames = 1024;
    uint64_t m_produced = 0;
    std::chrono::steady_clock::time_point m_start{};
    std::atomic<bool> m_paced{false};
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
