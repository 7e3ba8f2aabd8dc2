// The manual device's three ways with what it mixes: kept for the caller,
// streamed to a WAV file as it is mixed, or dropped. A long run that streams
// or drops keeps nothing; the streamed file is the kept output's file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/temp_dir.h"
#include "platform/manual_audio.h"

namespace {

std::string slurp(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A looping mono sound of a saw tooth, so that every frame differs from its neighbours.
std::unique_ptr<AudioBuffer> sawTooth(AudioDevice& dev)
{
    AudioFormat f = audioFormatPcm(22050, 1, 16);
    std::unique_ptr<AudioBuffer> b(dev.createBuffer(f, 997 * 2));
    void *p1, *p2;
    uint32_t n1, n2;
    EXPECT_TRUE(b->lock(0, b->size(), &p1, &n1, &p2, &n2));
    auto* d = static_cast<int16_t*>(p1);
    for (int i = 0; i < 997; ++i)
        d[i] = int16_t(i * 61 - 30000);
    b->unlock();
    b->play(true);
    return b;
}

}  // namespace

TEST(ManualAudio, StreamedAndDroppedFramesAreNotKept)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ManualAudioDevice kept, streamed, dropped;
    ASSERT_TRUE(streamed.streamWav("streamed.wav"));
    dropped.dropOutput();
    auto a = sawTooth(kept), b = sawTooth(streamed), c = sawTooth(dropped);
    // Steps of a game's 25 ms, and a few of odd sizes.
    uint64_t total = 0;
    for (int i = 0; i < 400; ++i) {
        const uint32_t frames = i % 7 == 3 ? 1 + uint32_t(i) : 1102;
        for (ManualAudioDevice* d : {&kept, &streamed, &dropped})
            d->advance(frames);
        total += frames;
    }
    EXPECT_EQ(kept.output().size(), total * 2);
    EXPECT_TRUE(streamed.output().empty());
    EXPECT_TRUE(dropped.output().empty());
    for (ManualAudioDevice* d : {&kept, &streamed, &dropped})
        EXPECT_EQ(d->framesMixed(), total);
    ASSERT_TRUE(streamed.finishWav());
    ASSERT_TRUE(kept.writeWav("kept.wav"));
    const std::string file = slurp("streamed.wav");
    EXPECT_EQ(file.size(), 44 + total * 4);
    EXPECT_TRUE(file == slurp("kept.wav")) << "the streamed file differs from the kept output's";
    // Finishing twice, or without a file, changes nothing.
    EXPECT_TRUE(streamed.finishWav());
    EXPECT_EQ(slurp("streamed.wav"), file);
}

TEST(ManualAudio, AFileThatCannotBeMadeIsReported)
{
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ManualAudioDevice dev;
    EXPECT_FALSE(dev.streamWav("no-such-folder/out.wav"));
    // A device whose file is gone from under it reports the failed writes.
    ManualAudioDevice full;
    if (access("/dev/full", W_OK) == 0) {
        ASSERT_TRUE(full.streamWav("/dev/full"));
        auto b = sawTooth(full);
        for (int i = 0; i < 100; ++i)
            full.advance(1102);
        EXPECT_FALSE(full.finishWav());
    }
}
