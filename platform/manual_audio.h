#pragma once
// A device for tests and the scenario tool: nothing plays until the caller
// advances it. What is mixed is kept for the caller to read (the default),
// written to a WAV file as it is mixed, or dropped: a long run that keeps
// nothing holds no more than one advance's frames.
#include <cstdio>
#include <string>

#include "platform/audio_device.h"

class ManualAudioDevice : public AudioDevice {
public:
    ~ManualAudioDevice() override;
    // Mixes the next frames (44100 per second) and sends them on as chosen.
    void advance(uint32_t frames);
    // Mixes ms milliseconds of output (rounded down to whole frames).
    void advanceMs(uint32_t ms) { advance(uint32_t(uint64_t(ms) * kAudioOutRate / 1000)); }
    // Every frame kept so far, stereo interleaved (empty unless kept).
    const std::vector<int16_t>& output() const { return m_out; }
    void clearOutput() { m_out.clear(); }
    // Writes output() as a 44100 Hz stereo 16-bit WAV file; false on failure.
    bool writeWav(const char* path) const;

    // From now on frames go to a WAV file at path as they are mixed and are
    // not kept; false when the file cannot be made.
    bool streamWav(const char* path);
    // Closes the streamed file with its final sizes; false when any write
    // failed or the file grew past what a WAV file can hold.
    bool finishWav();
    // From now on frames are mixed (play positions move) and thrown away.
    void dropOutput() { m_keep = false; }
    // Frames mixed since the device was made, whatever became of them.
    uint64_t framesMixed() const { return m_mixed; }

private:
    std::vector<int16_t> m_out;
    bool m_keep = true;
    // The frames of the current advance when they are not kept.
    std::vector<int16_t> m_scratch;
    FILE* m_wav = nullptr;
    uint64_t m_wavFrames = 0;
    bool m_wavOk = true;
    uint64_t m_mixed = 0;
};

// Writes frames of interleaved stereo 16-bit samples as a WAV file.
bool audioWriteWav(const char* path, const int16_t* samples, size_t frames);
