// The manual device: play positions move only when the caller advances it.
#include "platform/manual_audio.h"

#include <cstdio>
#include <cstring>

// Mixed sound is appended to one growing stereo buffer, which writeWav hands to audioWriteWav as a
// 44-byte header and little-endian samples. Each frame takes two entries, so sizes are doubled or
// halved between the two.
void ManualAudioDevice::advance(uint32_t frames)
{
    size_t at = m_out.size();
    m_out.resize(at + size_t(frames) * 2);
    mix(m_out.data() + at, frames);
}

bool ManualAudioDevice::writeWav(const char* path) const
{
    return audioWriteWav(path, m_out.data(), m_out.size() / 2);
}

namespace {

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

}  // namespace

bool audioWriteWav(const char* path, const int16_t* samples, size_t frames)
{
    uint64_t bytes = uint64_t(frames) * 4;
    // Both size fields are 32 bits wide, so longer sound is refused before the file is opened.
    if (bytes > 0xFFFFFFF0u - 36)
        return false;
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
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
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    // Samples are written little-endian whatever the host order.
    for (size_t i = 0; ok && i < frames * 2; ++i) {
        uint8_t s[2];
        put16(s, uint16_t(samples[i]));
        ok = std::fwrite(s, 1, 2, f) == 2;
    }
    // fclose comes first so the file is closed even after a failed write.
    return std::fclose(f) == 0 && ok;
}
