#pragma once
// A device for tests and the scenario tool: nothing plays until the caller
// advances it, and everything mixed is kept for the caller to read.
#include <string>

#include "platform/audio_device.h"

class ManualAudioDevice : public AudioDevice {
public:
    // Mixes the next frames (44100 per second) and appends them to output().
    void advance(uint32_t frames);
    // Mixes ms milliseconds of output (rounded down to whole frames).
    void advanceMs(uint32_t ms) { advance(uint32_t(uint64_t(ms) * kAudioOutRate / 1000)); }
    // Every frame mixed so far, stereo interleaved.
    const std::vector<int16_t>& output() const { return m_out; }
    void clearOutput() { m_out.clear(); }
    // Writes output() as a 44100 Hz stereo 16-bit WAV file; false on failure.
    bool writeWav(const char* path) const;

private:
    std::vector<int16_t> m_out;
};

// Writes frames of interleaved stereo 16-bit samples as a WAV file.
bool audioWriteWav(const char* path, const int16_t* samples, size_t frames);
