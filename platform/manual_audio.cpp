// The manual device: play positions move only when the caller advances it.
#include "platform/manual_audio.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of samples a WAV file's 32-bit sizes can describe.
const uint64_t kWavMaxBytes = 0xFFFFFFF0u - 36;

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

// The 44-byte header of a 44100 Hz stereo 16-bit file of bytes of samples.
void wavHeader(uint8_t h[44], uint64_t bytes)
{
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, uint32_t(36 + bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, kAudioOutRate);
    put32(h + 28, kAudioOutRate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, uint32_t(bytes));
}

// Samples are written little-endian whatever the host order, a block at a time.
bool writeSamples(FILE* f, const int16_t* samples, size_t count)
{
    uint8_t block[4096];
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(count - done, sizeof block / 2);
        for (size_t i = 0; i < n; ++i)
            put16(block + 2 * i, uint16_t(samples[done + i]));
        if (std::fwrite(block, 2, n, f) != n)
            return false;
        done += n;
    }
    return true;
}

}  // namespace

ManualAudioDevice::~ManualAudioDevice() { finishWav(); }

void ManualAudioDevice::advance(uint32_t frames)
{
    m_mixed += frames;
    if (m_keep) {
        size_t at = m_out.size();
        m_out.resize(at + size_t(frames) * 2);
        mix(m_out.data() + at, frames);
        return;
    }
    m_scratch.resize(size_t(frames) * 2);
    mix(m_scratch.data(), frames);
    if (!m_wav)
        return;
    m_wavFrames += frames;
    m_wavOk = m_wavOk && m_wavFrames * 4 <= kWavMaxBytes && writeSamples(m_wav, m_scratch.data(), m_scratch.size());
}

bool ManualAudioDevice::writeWav(const char* path) const
{
    return audioWriteWav(path, m_out.data(), m_out.size() / 2);
}

bool ManualAudioDevice::streamWav(const char* path)
{
    finishWav();
    m_wav = std::fopen(path, "wb");
    if (!m_wav)
        return false;
    m_keep = false;
    m_wavFrames = 0;
    // The sizes are written when the file is finished.
    uint8_t h[44];
    wavHeader(h, 0);
    m_wavOk = std::fwrite(h, 1, sizeof h, m_wav) == sizeof h;
    return m_wavOk;
}

bool ManualAudioDevice::finishWav()
{
    if (!m_wav)
        return true;
    uint8_t h[44];
    wavHeader(h, m_wavFrames * 4);
    bool ok = m_wavOk && std::fseek(m_wav, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, m_wav) == sizeof h;
    ok = std::fclose(m_wav) == 0 && ok;
    m_wav = nullptr;
    return ok;
}

bool audioWriteWav(const char* path, const int16_t* samples, size_t frames)
{
    const uint64_t bytes = uint64_t(frames) * 4;
    if (bytes > kWavMaxBytes)
        return false;
    uint8_t h[44];
    wavHeader(h, bytes);
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h && writeSamples(f, samples, frames * 2);
    return std::fclose(f) == 0 && ok;
}
