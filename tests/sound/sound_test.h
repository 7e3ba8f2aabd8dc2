#pragma once
// The fixture of the sound library's tests: a manual device, the mixing
// thread driven by hand (one pass = 50 ms of output, then sndMixPass).
#include <gtest/gtest.h>

#include "platform/manual_audio.h"
#include "sound/sound.h"
#include "sound/sound_file.h"
#include "sound_fixtures.h"

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sndInit(&dev, false)); }
    void TearDown() override
    {
        sndDone();
        sndSetRecorder({});
        sndSetSeed(125423);
        sndSetTypeVolume(1.0f, SNDTYPE_SOUND);
        sndSetTypeVolume(1.0f, SNDTYPE_MUSIC);
    }
    // n passes of the mixing thread, each after 50 ms of mixed output.
    void pass(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            dev.advanceMs(50);
            sndMixPass();
        }
    }
    // A 16-bit stereo 44100 Hz WAV of bytes pattern bytes.
    std::string wavFile(const std::string& name, size_t bytes, uint8_t seed = 1)
    {
        return tmp.write(name, sndtest::simpleWav(2, 44100, 16, sndtest::pattern(bytes, seed)));
    }
    static int32_t volumeOf(CSound* s)
    {
        auto* dx = dynamic_cast<CSoundDX*>(s);
        return dx && dx->buffer ? dx->buffer->getVolume() : 1;
    }

    ManualAudioDevice dev;
    sndtest::TempDir tmp;
};
