#pragma once
// The sound device under the sound library: secondary buffers (a whole sound
// or a streaming ring) that a mixer adds into one output of 44100 Hz, stereo,
// 16 bits. Backends: SDL2's output (sdl_audio.cpp), a silent device that makes
// no buffers (null_audio.cpp) and a manual device for tests (manual_audio.h).
// Every buffer operation takes the device's own short lock, which is also all
// the audio callback takes; it never calls back into the sound library.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The output the mixer produces.
constexpr uint32_t kAudioOutRate = 44100;
constexpr uint32_t kAudioOutChannels = 2;

// The format of a buffer's data (the fields of a PCM wave format).
struct AudioFormat {
    uint16_t formatTag = 1;  // 1: PCM
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
};

// PCM with 1 or 2 channels, 8 or 16 bits, a rate of 1000..192000 Hz and a
// block alignment that matches: the formats a buffer accepts.
bool audioFormatValid(const AudioFormat& f);
// A PCM format with the derived fields filled in.
AudioFormat audioFormatPcm(uint32_t rate, uint16_t channels, uint16_t bits);

// Buffer status bits.
enum : uint32_t { AUDIO_STATUS_PLAYING = 1, AUDIO_STATUS_LOOPING = 4 };
// Volume and pan limits, in hundredths of a decibel.
constexpr int32_t kAudioVolumeMin = -10000;
constexpr int32_t kAudioVolumeMax = 0;
constexpr int32_t kAudioPanLeft = -10000;
constexpr int32_t kAudioPanRight = 10000;

class AudioDevice;

// One secondary buffer. Made by AudioDevice::createBuffer or duplicateBuffer,
// destroyed with delete (before its device). Duplicates share the data.
class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Gives one or two regions (the second when the range wraps past the end)
    // to write size bytes at offset; unlock copies them into the buffer. The
    // regions are the buffer's own staging memory, valid until unlock.
    bool lock(uint32_t offset, uint32_t size, void** p1, uint32_t* n1, void** p2, uint32_t* n2);
    void unlock();

    // Starts playing from the current position; loop plays the buffer round.
    void play(bool loop);
    // Stops; the position stays where it is.
    void stop();
    // The play position in bytes (whole blocks) and the write position,
    // the first byte that may safely be written (here: the play position).
    void getCurrentPosition(uint32_t* play, uint32_t* write) const;
    void setCurrentPosition(uint32_t play);
    uint32_t getStatus() const;
    // Volume in hundredths of a decibel, -10000 (silence) to 0; applied as a
    // linear gain of 10^(value / 2000). Values outside are clamped.
    void setVolume(int32_t volume);
    int32_t getVolume() const;
    // Pan in the same units, -10000 (left only) to 10000 (right only): the
    // other side is attenuated by the absolute value.
    void setPan(int32_t pan);
    int32_t getPan() const;

    uint32_t size() const { return m_size; }
    const AudioFormat& format() const { return m_format; }
    // Reads bytes of the data (tests): false past the end.
    bool peek(uint32_t offset, void* out, uint32_t n) const;

private:
    friend class AudioDevice;
    AudioBuffer(AudioDevice* device, const AudioFormat& f, std::shared_ptr<std::vector<uint8_t>> data);
    void updateGains();
    std::unique_lock<std::mutex> guard() const;
    template <int Bits, int Channels>
    void mixInto(int32_t* acc, uint32_t frames);

    AudioDevice* m_device;
    AudioFormat m_format;
    std::shared_ptr<std::vector<uint8_t>> m_data;
    uint32_t m_size;
    uint32_t m_frames;
    std::vector<uint8_t> m_staging;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockSize = 0;
    // Position in source frames, 16.16 fixed point; step per output frame.
    uint64_t m_pos = 0;
    uint32_t m_step;
    bool m_playing = false;
    bool m_looping = false;
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    int32_t m_gainL = 65536;  // 16.16
    int32_t m_gainR = 65536;
};

// The device: the list of buffers and the mixer that adds them up.
class AudioDevice {
public:
    AudioDevice() = default;
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False for the silent device: it makes no buffers.
    virtual bool hasOutput() const { return true; }
    // True once the output asked for samples faster than they play and the
    // mixing was held back to real time.
    virtual bool paced() const { return false; }
    // A buffer of size bytes in format f, zero-filled (silence); null for an
    // unsupported format, a size of 0 or over 256 MB, or a silent device.
    AudioBuffer* createBuffer(const AudioFormat& f, uint32_t size);
    // A new buffer sharing original's data, with its format, volume and pan,
    // stopped at position 0.
    AudioBuffer* duplicateBuffer(const AudioBuffer* original);

    // Adds every playing buffer into out (frames x 2 interleaved samples),
    // saturating; advances their play positions. The backends call it.
    void mix(int16_t* out, uint32_t frames);
    // Number of buffers alive (tests).
    size_t bufferCount() const;

private:
    friend class AudioBuffer;
    mutable std::mutex m_lock;
    std::vector<AudioBuffer*> m_buffers;
    std::vector<int32_t> m_acc;
};

// SDL2's default output; the silent device when SDL has no audio. Owned by
// the caller.
std::unique_ptr<AudioDevice> audioOpenSdl();
// The silent device: every operation is harmless.
std::unique_ptr<AudioDevice> audioOpenNull();
