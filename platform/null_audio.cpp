// The silent device: used when SDL has no audio and in headless runs. It makes
// no buffers, so every sound stays without one and plays nothing.
#include "platform/audio_device.h"

namespace {

class NullAudioDevice : public AudioDevice {
public:
    bool hasOutput() const override { return false; }
};

}  // namespace

std::unique_ptr<AudioDevice> audioOpenNull()
{
    return std::make_unique<NullAudioDevice>();
}
