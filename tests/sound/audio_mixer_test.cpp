// The device's buffers and mixer, on the manual device.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/manual_audio.h"
#include "sound/sound_file.h"
#include "sound_fixtures.h"

namespace {

using sndtest::Bytes;

// A buffer holding frames frames of one constant frame (left, right).
AudioBuffer* constantBuffer(AudioDevice& dev, uint32_t rate, uint16_t ch, uint16_t bits,
                            uint32_t frames, int left, int right)
{
    // Null is passed on when the device refuses the format; otherwise the caller owns the buffer
    // and deletes it before the device goes.
    AudioFormat f = audioFormatPcm(rate, ch, bits);
    AudioBuffer* b = dev.createBuffer(f, frames * f.blockAlign);
    if (!b)
        return nullptr;
    void *p1, *p2;
    uint32_t n1, n2;
    // Locking the whole buffer from offset 0 cannot wrap, so all the bytes lie in the first part
    // and p2 is not needed.
    EXPECT_TRUE(b->lock(0, b->size(), &p1, &n1, &p2, &n2));
    auto* d = static_cast<uint8_t*>(p1);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < ch; ++c) {
            // A mono buffer uses left alone. 16-bit samples are stored low byte first, so -2000
            // (0xF830) becomes 0x30, 0xF8.
            int v = c == 0 ? left : right;
            if (bits == 8) {
                *d++ = uint8_t(v);
            } else {
                *d++ = uint8_t(v);
                *d++ = uint8_t(uint16_t(v) >> 8);
            }
        }
    b->unlock();
    return b;
}

// One source format with a constant sample, and the constant the output must hold whatever the
// rate.
struct FormatCase {
    uint32_t rate;
    uint16_t channels, bits;
    int left, right;          // stored values (8-bit: unsigned)
    int outLeft, outRight;    // what the mixer should give
};

// Every source format comes out as 44100 Hz stereo 16 bits, and each second
// of output consumes one second of the source.
TEST(AudioMixer, ConvertsRateChannelsAndBits)
{
    // 8-bit samples are centred on 128 and scaled by 256: 138 gives 10 x 256 = 2560, 118 gives
    // -2560 and 0 gives -32768. Mono goes to both sides.
    const FormatCase cases[] = {
        {11025, 1, 16, 1200, 0, 1200, 1200},
        {22050, 2, 16, 1000, -2000, 1000, -2000},
        {44100, 2, 16, -300, 700, -300, 700},
        {48000, 1, 16, 5000, 0, 5000, 5000},
        {22050, 1, 8, 138, 0, 2560, 2560},
        {44100, 2, 8, 118, 148, -2560, 5120},
        {11025, 2, 8, 255, 0, 32512, -32768},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bits << " bits");
        ManualAudioDevice dev;
        // Two seconds of source for one second of output, so the buffer's end and the silence
        // after it stay out of the comparison.
        AudioBuffer* b = constantBuffer(dev, c.rate, c.channels, c.bits, c.rate * 2, c.left, c.right);
        ASSERT_NE(b, nullptr);
        b->play(false);
        dev.advance(44100);
        const auto& out = dev.output();
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], c.outLeft) << "frame " << i / 2;
            ASSERT_EQ(out[i + 1], c.outRight) << "frame " << i / 2;
        }
        uint32_t play = 0;
        b->getCurrentPosition(&play, nullptr);
        // The position is in bytes: one second of 11025 Hz mono 16-bit is 11025 x 2 = 22050.
        EXPECT_EQ(play, c.rate * b->format().blockAlign);
        delete b;
    }
}

// A ramp at half the output rate comes out with the midpoints filled in.
TEST(AudioMixer, ResamplesLinearly)
{
    ManualAudioDevice dev;
    AudioFormat f = audioFormatPcm(22050, 1, 16);
    AudioBuffer* b = dev.createBuffer(f, 200);
    void *p1, *p2;
    uint32_t n1, n2;
    ASSERT_TRUE(b->lock(0, 200, &p1, &n1, &p2, &n2));
    auto* s = static_cast<int16_t*>(p1);
    // Values from i = 33 on no longer fit 16 bits, but eight output frames at half speed reach
    // position 3.5 and so touch frames 0 to 4 alone.
    for (int i = 0; i < 100; ++i)
        s[i] = int16_t(i * 1000);
    b->unlock();
    b->play(false);
    dev.advance(8);
    // Output frame i lies at source position i / 2: frame 3 is at 1.5, halfway between 1000 and
    // 2000.
    const int16_t want[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3500};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dev.output()[2 * i], want[i]);
        EXPECT_EQ(dev.output()[2 * i + 1], want[i]);
    }
    delete b;
}

// Two buffers sum to 60000 and -60000, beyond 16 bits. Wrapping would turn the first into -5536;
// the mixer must stop at the limits.
TEST(AudioMixer, SaturatesInsteadOfWrapping)
{
    ManualAudioDevice dev;
    AudioBuffer* a = constantBuffer(dev, 44100, 2, 16, 100, 30000, -30000);
    AudioBuffer* b = constantBuffer(dev, 44100, 2, 16, 100, 30000, -30000);
    a->play(true);
    b->play(true);
    dev.advance(10);
    EXPECT_EQ(dev.output()[0], 32767);
    EXPECT_EQ(dev.output()[1], -32768);
    delete a;
    delete b;
}

// Volume is a gain of 10^(value / 2000); pan lowers the far side likewise.
TEST(AudioMixer, VolumeAndPanAreDecibelGains)
{
    // -600 gives 10^-0.3 = 0.501, so 10000 becomes 5012. With pan 600 as well the left side is
    // lowered twice, to 2512. -10000 and below is silence, and volumes above 0 count as 0.
    struct Case {
        int32_t volume, pan;
        int left, right;
    };
    const Case cases[] = {
        {0, 0, 10000, 10000},
        {-600, 0, 5012, 5012},
        {-2000, 0, 1000, 1000},
        {-10000, 0, 0, 0},
        {0, 10000, 0, 10000},
        {0, -10000, 10000, 0},
        {0, -2000, 10000, 1000},
        {-600, 600, 2512, 5012},
        {-20000, 0, 0, 0},
        {5000, 0, 10000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        ManualAudioDevice dev;
        AudioBuffer* b = constantBuffer(dev, 44100, 2, 16, 100, 10000, 10000);
        b->setVolume(c.volume);
        b->setPan(c.pan);
        b->play(true);
        dev.advance(4);
        // One unit of tolerance for the rounding of the gain.
        EXPECT_NEAR(dev.output()[0], c.left, 1);
        EXPECT_NEAR(dev.output()[1], c.right, 1);
        delete b;
    }
}

TEST(AudioMixer, OnceStopsAndRewindsLoopingWraps)
{
    ManualAudioDevice dev;
    AudioBuffer* once = constantBuffer(dev, 44100, 2, 16, 100, 1000, 1000);
    AudioBuffer* loop = constantBuffer(dev, 44100, 2, 16, 100, 10, 10);
    once->play(false);
    loop->play(true);
    EXPECT_EQ(loop->getStatus(), uint32_t(AUDIO_STATUS_PLAYING | AUDIO_STATUS_LOOPING));
    dev.advance(150);
    EXPECT_EQ(once->getStatus(), 0u);
    // Frame 99 is the last with both buffers, 1000 + 10; from frame 100 the looping one is heard
    // alone.
    EXPECT_EQ(dev.output()[2 * 99], 1010);
    EXPECT_EQ(dev.output()[2 * 100], 10);
    // Starts at 1 so that the 0 expected below must have been written by the call.
    uint32_t pos = 1;
    once->getCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 0u);
    loop->getCurrentPosition(&pos, nullptr);
    // 150 frames played less one pass of 100 leaves 50, at 4 bytes per stereo frame.
    EXPECT_EQ(pos, 50u * 4);
    delete once;
    delete loop;
}

TEST(AudioMixer, LockWrapsAndDuplicatesShareData)
{
    ManualAudioDevice dev;
    AudioBuffer* b = dev.createBuffer(audioFormatPcm(44100, 1, 16), 16);
    ASSERT_NE(b, nullptr);
    // Set before the duplicate is made, which is expected to start with the same volume and pan.
    b->setVolume(-700);
    b->setPan(300);
    AudioBuffer* dup = dev.duplicateBuffer(b);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->getVolume(), -700);
    EXPECT_EQ(dup->getPan(), 300);
    void *p1, *p2;
    uint32_t n1, n2;
    // Eight bytes from offset 12 of 16 run past the end: four are left there and four continue at
    // the start. The duplicate below must see both parts.
    ASSERT_TRUE(b->lock(12, 8, &p1, &n1, &p2, &n2));
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    std::memset(p1, 0xAA, n1);
    std::memset(p2, 0xBB, n2);
    b->unlock();
    uint8_t head[4], tail[4];
    ASSERT_TRUE(dup->peek(0, head, 4));
    ASSERT_TRUE(dup->peek(12, tail, 4));
    EXPECT_EQ(head[0], 0xBB);
    EXPECT_EQ(head[3], 0xBB);
    EXPECT_EQ(tail[0], 0xAA);
    // An offset equal to the size and a length above it are refused, and peek, unlike lock, does
    // not wrap: 14 + 4 exceeds 16.
    EXPECT_FALSE(b->lock(16, 4, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(b->lock(0, 17, &p1, &n1, &p2, &n2));
    EXPECT_FALSE(dup->peek(14, head, 4));
    EXPECT_EQ(dev.bufferCount(), 2u);
    delete dup;
    delete b;
    EXPECT_EQ(dev.bufferCount(), 0u);
}

TEST(AudioMixer, RefusesWhatItCannotPlay)
{
    ManualAudioDevice dev;
    AudioFormat f = audioFormatPcm(44100, 2, 16);
    EXPECT_EQ(dev.createBuffer(f, 0), nullptr);
    AudioFormat bad[] = {audioFormatPcm(44100, 6, 16), audioFormatPcm(44100, 2, 24),
                         audioFormatPcm(500, 1, 16), f};
    // The fourth format is otherwise good, but a frame of two 16-bit channels takes 4 bytes, not
    // 3.
    bad[3].blockAlign = 3;
    for (const AudioFormat& b : bad)
        EXPECT_EQ(dev.createBuffer(b, 64), nullptr);
    auto silent = audioOpenNull();
    EXPECT_FALSE(silent->hasOutput());
    EXPECT_EQ(silent->createBuffer(f, 64), nullptr);
}

// What the manual device mixed can be written out and read back as a WAV.
TEST(AudioMixer, ManualOutputWritesAWav)
{
    sndtest::TempDir tmp;
    ManualAudioDevice dev;
    AudioBuffer* b = constantBuffer(dev, 22050, 1, 16, 1000, -1234, 0);
    b->play(false);
    dev.advance(100);
    std::string path = tmp.file("out.wav");
    ASSERT_TRUE(dev.writeWav(path.c_str()));
    CFileWAV wav;
    ASSERT_EQ(wav.open(path.c_str()), 0);
    EXPECT_EQ(wav.format.samplesPerSec, 44100u);
    EXPECT_EQ(wav.format.channels, 2);
    // 100 output frames of 4 bytes each: the file holds the mixed 44100 Hz stereo, not the 22050
    // Hz mono source.
    EXPECT_EQ(wav.size, 400u);
    int16_t first[2] = {};
    EXPECT_EQ(wav.read(first, 4, false), 4u);
    EXPECT_EQ(first[0], -1234);
    EXPECT_EQ(first[1], -1234);
    delete b;
}

}  // namespace
