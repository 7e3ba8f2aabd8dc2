// Secondary buffers and the mixer shared by every audio backend.
#include "platform/audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kMaxBufferBytes = 256u << 20;

// 10^(hundredths of a dB / 2000) as 16.16 fixed point; -10000 is silence.
int32_t gainOf(int32_t hundredthsDb)
{
    // The floor must be exact silence: the formula would give 65536 x 10^-5 = 0.66, which rounds
    // to 1.
    if (hundredthsDb <= kAudioVolumeMin)
        return 0;
    if (hundredthsDb >= 0)
        return 65536;
    // For example, -600 gives 10^-0.3 = 0.5012, so a gain of 32846, about half amplitude.
    return int32_t(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

// One channel's sample of frame i, as signed 16 bits.
template <int Bits>
inline int32_t sampleAt(const uint8_t* d, uint32_t index)
{
    if constexpr (Bits == 8) {
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        return (int32_t(d[index]) - 128) << 8;
    } else {
        int16_t s;
        // Copied bytewise, since the byte pointer need not be aligned for int16_t.
        std::memcpy(&s, d + size_t(index) * 2, 2);
        return s;
    }
}

}  // namespace

bool audioFormatValid(const AudioFormat& f)
{
    if (f.formatTag != 1 || (f.channels != 1 && f.channels != 2))
        return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return false;
    if (f.samplesPerSec < 1000 || f.samplesPerSec > 192000)
        return false;
    // The constructor divides by blockAlign; this match also rules out 0.
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

AudioFormat audioFormatPcm(uint32_t rate, uint16_t channels, uint16_t bits)
{
    AudioFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// --- buffers ---

AudioBuffer::AudioBuffer(AudioDevice* device, const AudioFormat& f,
                         std::shared_ptr<std::vector<uint8_t>> data)
    : m_device(device), m_format(f), m_data(std::move(data))
{
    m_size = uint32_t(m_data->size());
    // Rounds down, so the bytes of an incomplete last block are never mixed.
    m_frames = m_size / f.blockAlign;
    // Adding half the divisor rounds to nearest: 22050 Hz steps by 32768 (half a frame), 48000 Hz
    // by 71332.
    m_step = uint32_t((uint64_t(f.samplesPerSec) * 65536 + kAudioOutRate / 2) / kAudioOutRate);
}

AudioBuffer::~AudioBuffer()
{
    // The device's destructor clears this pointer, so a buffer that outlives its device has no
    // list to leave.
    if (!m_device)
        return;
    std::lock_guard<std::mutex> g(m_device->m_lock);
    auto& list = m_device->m_buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool AudioBuffer::lock(uint32_t offset, uint32_t size, void** p1, uint32_t* n1, void** p2,
                       uint32_t* n2)
{
    // A size up to the whole buffer means the range wraps at most once; on failure the output
    // pointers stay untouched.
    if (size == 0 || size > m_size || offset >= m_size)
        return false;
    // The staging is not filled from the buffer's data, so the caller must write all size bytes:
    // unlock copies every one.
    m_staging.resize(size);
    m_lockOffset = offset;
    m_lockSize = size;
    // With m_size 1000, offset 800 and size 300, the first region has 200 bytes and the second
    // 100, bound for the buffer's start.
    uint32_t first = std::min(size, m_size - offset);
    *p1 = m_staging.data();
    *n1 = first;
    *p2 = first < size ? m_staging.data() + first : nullptr;
    *n2 = size - first;
    return true;
}

void AudioBuffer::unlock()
{
    if (m_lockSize == 0)
        return;
    uint32_t first = std::min(m_lockSize, m_size - m_lockOffset);
    // Only the copy holds the lock; the caller fills the staging without stalling the mixer.
    auto g = guard();
    std::memcpy(m_data->data() + m_lockOffset, m_staging.data(), first);
    if (first < m_lockSize)
        std::memcpy(m_data->data(), m_staging.data() + first, m_lockSize - first);
    m_lockSize = 0;
}

// The device lock, or none once the device is gone.
std::unique_lock<std::mutex> AudioBuffer::guard() const
{
    // The returned lock owns nothing, so callers work the same with or without a device.
    if (!m_device)
        return {};
    return std::unique_lock<std::mutex>(m_device->m_lock);
}

void AudioBuffer::play(bool loop)
{
    auto g = guard();
    // A buffer with no whole frame never plays; otherwise mixInto would take a remainder by zero
    // when looping.
    m_playing = m_frames > 0;
    m_looping = loop;
}

void AudioBuffer::stop()
{
    auto g = guard();
    m_playing = false;
}

void AudioBuffer::getCurrentPosition(uint32_t* play, uint32_t* write) const
{
    auto g = guard();
    uint32_t bytes = uint32_t(m_pos >> 16) * m_format.blockAlign;
    if (play)
        *play = bytes;
    if (write)
        *write = bytes;
}

void AudioBuffer::setCurrentPosition(uint32_t play)
{
    auto g = guard();
    uint32_t frame = play / m_format.blockAlign;
    // Rounds down to a whole block, and a position past the end goes to the start: with 4-byte
    // blocks, byte 10 becomes frame 2.
    m_pos = frame < m_frames ? uint64_t(frame) << 16 : 0;
}

uint32_t AudioBuffer::getStatus() const
{
    auto g = guard();
    if (!m_playing)
        return 0;
    return AUDIO_STATUS_PLAYING | (m_looping ? uint32_t(AUDIO_STATUS_LOOPING) : 0u);
}

void AudioBuffer::setVolume(int32_t volume)
{
    auto g = guard();
    m_volume = std::clamp(volume, kAudioVolumeMin, kAudioVolumeMax);
    updateGains();
}

int32_t AudioBuffer::getVolume() const
{
    auto g = guard();
    return m_volume;
}

void AudioBuffer::setPan(int32_t pan)
{
    auto g = guard();
    m_pan = std::clamp(pan, kAudioPanLeft, kAudioPanRight);
    updateGains();
}

int32_t AudioBuffer::getPan() const
{
    auto g = guard();
    return m_pan;
}

bool AudioBuffer::peek(uint32_t offset, void* out, uint32_t n) const
{
    auto g = guard();
    // Subtracting after the offset check avoids the wrap that offset + n could have in 32 bits.
    if (offset > m_size || n > m_size - offset)
        return false;
    std::memcpy(out, m_data->data() + offset, n);
    return true;
}

// Pan attenuates the far side: positive pan lowers the left channel.
void AudioBuffer::updateGains()
{
    int32_t g = gainOf(m_volume);
    int32_t left = m_pan > 0 ? gainOf(-m_pan) : 65536;
    int32_t right = m_pan < 0 ? gainOf(m_pan) : 65536;
    // Volume and pan gains multiply; the product needs 64 bits, as 65536 x 65536 does not fit in
    // 32.
    m_gainL = int32_t((int64_t(g) * left) >> 16);
    m_gainR = int32_t((int64_t(g) * right) >> 16);
}

// Adds frames of output from this buffer into acc, resampling linearly.
// Called by the device with its lock held.
template <int Bits, int Channels>
void AudioBuffer::mixInto(int32_t* acc, uint32_t frames)
{
    const uint8_t* d = m_data->data();
    const uint64_t end = uint64_t(m_frames) << 16;
    const int32_t gl = m_gainL, gr = m_gainR;
    uint64_t pos = m_pos;
    for (uint32_t i = 0; i < frames; ++i) {
        // Tested before each read, so idx below is always a valid frame.
        if (pos >= end) {
            if (!m_looping) {
                // Played to its end: stops and rewinds.
                m_playing = false;
                pos = 0;
                break;
            }
            // The remainder keeps the overshoot, so a loop does not drift, and it copes with a
            // step longer than the buffer.
            pos %= end;
        }
        uint32_t idx = uint32_t(pos >> 16);
        // Reduced to 15 bits so that the largest difference, 65535 x 32767, still fits in int32_t.
        int32_t frac = int32_t((pos & 0xFFFF) >> 1);
        uint32_t next = idx + 1;
        // The last frame blends into the first when looping, and otherwise holds its own value.
        if (next >= m_frames)
            next = m_looping ? 0 : idx;
        int32_t l0, r0, l1, r1;
        if constexpr (Channels == 1) {
            l0 = r0 = sampleAt<Bits>(d, idx);
            l1 = r1 = sampleAt<Bits>(d, next);
        } else {
            l0 = sampleAt<Bits>(d, idx * 2);
            r0 = sampleAt<Bits>(d, idx * 2 + 1);
            l1 = sampleAt<Bits>(d, next * 2);
            r1 = sampleAt<Bits>(d, next * 2 + 1);
        }
        int32_t l = l0 + (((l1 - l0) * frac) >> 15);
        int32_t r = r0 + (((r1 - r0) * frac) >> 15);
        acc[2 * i] += (l * gl) >> 16;
        acc[2 * i + 1] += (r * gr) >> 16;
        pos += m_step;
    }
    m_pos = pos;
}

// --- device ---

AudioDevice::~AudioDevice()
{
    std::lock_guard<std::mutex> g(m_lock);
    // Buffers belong to their callers, so they are detached here, not deleted.
    for (AudioBuffer* b : m_buffers)
        b->m_device = nullptr;
    m_buffers.clear();
}

AudioBuffer* AudioDevice::createBuffer(const AudioFormat& f, uint32_t size)
{
    if (!hasOutput() || !audioFormatValid(f) || size == 0 || size > kMaxBufferBytes)
        return nullptr;
    // 128 is the midpoint of unsigned 8-bit samples, hence silence; 0 would be full negative.
    auto data = std::make_shared<std::vector<uint8_t>>(size, f.bitsPerSample == 8 ? 128 : 0);
    auto* b = new AudioBuffer(this, f, std::move(data));
    std::lock_guard<std::mutex> g(m_lock);
    m_buffers.push_back(b);
    return b;
}

AudioBuffer* AudioDevice::duplicateBuffer(const AudioBuffer* original)
{
    if (!original || original->m_device != this)
        return nullptr;
    // Held while the original's settings are read; updateGains takes no lock itself, which matters
    // because the mutex is not recursive.
    std::lock_guard<std::mutex> g(m_lock);
    auto* b = new AudioBuffer(this, original->m_format, original->m_data);
    b->m_volume = original->m_volume;
    b->m_pan = original->m_pan;
    b->updateGains();
    m_buffers.push_back(b);
    return b;
}

void AudioDevice::mix(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> g(m_lock);
    // The accumulator only grows, so steady callbacks stop allocating.
    if (m_acc.size() < size_t(frames) * 2)
        m_acc.resize(size_t(frames) * 2);
    int32_t* acc = m_acc.data();
    std::fill(acc, acc + size_t(frames) * 2, 0);
    for (AudioBuffer* b : m_buffers) {
        if (!b->m_playing)
            continue;
        const AudioFormat& f = b->m_format;
        // The format is chosen once per buffer, which keeps format tests out of the sample loop.
        if (f.bitsPerSample == 16)
            f.channels == 2 ? b->mixInto<16, 2>(acc, frames) : b->mixInto<16, 1>(acc, frames);
        else
            f.channels == 2 ? b->mixInto<8, 2>(acc, frames) : b->mixInto<8, 1>(acc, frames);
    }
    // Clamped only after the whole sum: 30000 + 10000 - 20000 gives 20000, where clamping midway
    // would give 12767.
    for (size_t i = 0; i < size_t(frames) * 2; ++i)
        out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
}

size_t AudioDevice::bufferCount() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_buffers.size();
}
