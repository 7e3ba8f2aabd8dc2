// The sound library's operations, streaming, fades and the mixing thread.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "foundation/log.h"
#include "sound_test.h"

namespace {

using sndtest::Bytes;

TEST(SoundVolume, VolumeToDb)
{
    const struct {
        float v;
        int32_t db;
    } cases[] = {{1.0f, 0}, {0.0f, -10000}, {0.5f, -512}, {-0.5f, -10000}, {2.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(volumeToDb(c.v), c.db) << c.v;
    // Strictly rising: every step of the 255 levels is audible.
    for (int n = 1; n <= 255; ++n)
        EXPECT_GT(volumeToDb(n / 255.0f), volumeToDb((n - 1) / 255.0f)) << n;
}

TEST(SoundVolume, PanToDb)
{
    EXPECT_EQ(panToDb(-1.0f), -10000);
    EXPECT_EQ(panToDb(0.0f), 0);
    EXPECT_EQ(panToDb(1.0f), 10000);
    EXPECT_EQ(panToDb(0.5f), 512);
    EXPECT_EQ(panToDb(-3.0f), -10000);
}

TEST_F(SoundTest, PanOfASoundIsItsFactorTimesTheArgument)
{
    CSoundDX* s = sndCreate(wavFile("a.wav", 4000).c_str(), SNDTYPE_SOUND);
    ASSERT_NE(s->buffer, nullptr);
    const struct {
        float pan, factor;
        int32_t want;
    } cases[] = {{-1, 1, -10000}, {0, 1, 0}, {1, 1, 10000}, {1, -1, -10000}, {0.5f, 2, 10000}, {1, 0, 0}};
    for (const auto& c : cases) {
        s->pan = c.pan;
        sndSetPan(s, c.factor);
        EXPECT_EQ(s->buffer->getPan(), c.want) << c.pan << " x " << c.factor;
    }
}

// Music is always streamed; effects are streamed above 1 MB of data.
TEST_F(SoundTest, StreamedOrStaticBySizeAndType)
{
    const struct {
        const char* name;
        size_t bytes;
        uint32_t type;
        bool streamed;
    } cases[] = {
        {"music_small.wav", 100 * 1024, SNDTYPE_MUSIC, true},
        {"effect_small.wav", 100 * 1024, SNDTYPE_SOUND, false},
        {"effect_1mb.wav", 1048576, SNDTYPE_SOUND, false},
        {"effect_big.wav", 2 * 1048576, SNDTYPE_SOUND, true},
    };
    for (const auto& c : cases) {
        CSoundDX* s = sndCreate(wavFile(c.name, c.bytes).c_str(), c.type);
        ASSERT_NE(s->buffer, nullptr) << c.name;
        EXPECT_EQ(s->streamed(), c.streamed) << c.name;
        EXPECT_EQ(s->buffer->size(), c.streamed ? 131072u : uint32_t(c.bytes)) << c.name;
        EXPECT_EQ(s->written, int32_t(c.streamed ? std::min<size_t>(c.bytes, 131072) : c.bytes)) << c.name;
        EXPECT_EQ(s->type(), c.type);
        EXPECT_STREQ(s->name, s->fileName);
    }
    EXPECT_EQ(sndLibraryCount(), 4);
}

// Without a file the sound exists but nothing it does has an effect.
TEST_F(SoundTest, SoundWithoutFileIsSilent)
{
    for (const char* name : {"", "missing.wav", "noext", "x.mp3"}) {
        CSoundDX* s = sndCreate(name, SNDTYPE_SOUND);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->buffer, nullptr);
        sndPlay(s, 1);
        sndFade(s, SNDFADE_OUT, nullptr);
        sndSetVolume(s, 0.3f);
        sndSetPan(s, 1);
        EXPECT_FALSE(sndIsPlaying(s));
        EXPECT_EQ(s->flags & (SNDF_PLAY | SNDF_QUANT), 0u);
        EXPECT_FLOAT_EQ(s->volume, 0.3f);
    }
}

// A non-looping stream plays every byte once, stops by itself in the pass
// after its last byte, and plays again from the start.
TEST_F(SoundTest, StreamStopsAfterItsLastByteAndRestarts)
{
    const size_t bytes = 1048576 + 4 * 1000;
    Bytes data = sndtest::pattern(bytes, 9);
    CSoundDX* s = sndCreate(wavFile("long.wav", bytes, 9).c_str(), SNDTYPE_SOUND);
    ASSERT_TRUE(s->streamed());
    sndPlay(s, 0);
    EXPECT_TRUE(s->flags & SNDF_QUANT);
    const int passesToEnd = int((bytes + 8819) / 8820);  // 50 ms = 8820 bytes
    for (int i = 1; i < passesToEnd; ++i) {
        pass();
        ASSERT_TRUE(sndIsPlaying(s)) << "pass " << i;
    }
    pass();
    EXPECT_FALSE(sndIsPlaying(s));
    EXPECT_EQ(s->flags & SNDF_QUANT, 0u);
    const auto& out = dev.output();
    ASSERT_GE(out.size() * 2, bytes);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), bytes), 0);
    for (size_t i = bytes / 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << "sample " << i;

    dev.clearOutput();
    pass(3);
    EXPECT_TRUE(std::all_of(dev.output().begin(), dev.output().end(), [](int16_t v) { return v == 0; }));
    dev.clearOutput();
    sndPlay(s, -1);
    pass(20);
    EXPECT_EQ(std::memcmp(dev.output().data(), data.data(), dev.output().size() * 2), 0);
}

// Music shorter than its ring is still streamed, and ends the same way.
TEST_F(SoundTest, ShortMusicStreamsAndEnds)
{
    CSoundDX* s = sndCreate(wavFile("short.wav", 100 * 1024).c_str(), SNDTYPE_MUSIC);
    ASSERT_TRUE(s->streamed());
    sndPlay(s, 0);
    pass(11);
    EXPECT_TRUE(sndIsPlaying(s));
    pass(1);
    EXPECT_FALSE(sndIsPlaying(s));
}

// What follows the end of a stream is silence in the stream's own format
// (128 for 8-bit data), until the pass that stops it.
TEST_F(SoundTest, StreamEndIsSilenceInAnyFormat)
{
    const struct {
        uint16_t channels, bits;
        uint32_t rate;
    } cases[] = {{1, 8, 11025}, {2, 8, 22050}, {1, 16, 48000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.rate << " Hz");
        Bytes data(30000, c.bits == 8 ? 200 : 0x20);
        std::string name = "s" + std::to_string(c.bits) + "_" + std::to_string(c.rate) + ".wav";
        CSoundDX* s = sndCreate(tmp.write(name, sndtest::simpleWav(c.channels, c.rate, c.bits, data)).c_str(),
                                SNDTYPE_MUSIC);
        ASSERT_TRUE(s->streamed());
        dev.clearOutput();
        sndPlay(s, 0);
        int passes = 0;
        while (sndIsPlaying(s) && passes < 100) {
            pass();
            ++passes;
        }
        EXPECT_LT(passes, 100);
        const auto& out = dev.output();
        size_t frames = size_t(30000 / (c.channels * c.bits / 8)) * 44100 / c.rate;
        ASSERT_GT(out.size(), frames * 2 + 200);
        EXPECT_NE(out[0], 0);
        for (size_t i = frames * 2 + 4; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << "sample " << i << " of " << out.size();
        sndRelease(s);
    }
}

TEST_F(SoundTest, LoopingStreamGoesRound)
{
    const size_t bytes = 60000;
    Bytes data = sndtest::pattern(bytes, 4);
    CSoundDX* s = sndCreate(wavFile("loop.wav", bytes, 4).c_str(), SNDTYPE_MUSIC);
    sndPlay(s, 1);
    pass(60);
    EXPECT_TRUE(sndIsPlaying(s));
    const auto* out = reinterpret_cast<const uint8_t*>(dev.output().data());
    size_t total = dev.output().size() * 2;
    for (size_t i = 0; i < total; i += 997)
        ASSERT_EQ(out[i], data[i % bytes]) << "byte " << i;
}

int g_fadeDone = 0;
void countFade()
{
    ++g_fadeDone;
}

// A fade out takes 20 passes, steps the volume down, then stops the sound
// and calls back once; the sound's own volume comes back for its next play.
TEST_F(SoundTest, FadeOutLastsTwentyPasses)
{
    g_fadeDone = 0;
    CSoundDX* s = sndCreate(wavFile("m.wav", 400000).c_str(), SNDTYPE_MUSIC);
    sndSetVolume(s, 0.8f);
    sndPlay(s, 0);
    sndFade(s, SNDFADE_OUT, countFade);
    for (int k = 1; k < 20; ++k) {
        pass();
        ASSERT_EQ(volumeOf(s), volumeToDb(0.8f * float(1000 - 50 * k) / 1000.0f)) << "pass " << k;
        ASSERT_TRUE(sndIsPlaying(s));
        ASSERT_EQ(g_fadeDone, 0);
    }
    pass();
    EXPECT_FALSE(sndIsPlaying(s));
    EXPECT_EQ(g_fadeDone, 1);
    EXPECT_EQ(volumeOf(s), volumeToDb(0.8f));
    EXPECT_EQ(s->flags & SNDF_FADE_MASK, 0u);
    pass(5);
    EXPECT_EQ(g_fadeDone, 1);
}

TEST_F(SoundTest, FadeInStartsSilentAndEndsAtFullVolume)
{
    g_fadeDone = 0;
    CSoundDX* s = sndCreate(wavFile("e.wav", 300000).c_str(), SNDTYPE_SOUND);
    ASSERT_FALSE(s->streamed());
    sndFade(s, SNDFADE_IN, countFade);
    EXPECT_EQ(volumeOf(s), -10000);
    sndPlay(s, 1);
    for (int k = 1; k < 20; ++k) {
        pass();
        ASSERT_EQ(volumeOf(s), volumeToDb(float(50 * k) / 1000.0f)) << "pass " << k;
    }
    pass();
    EXPECT_EQ(g_fadeDone, 1);
    EXPECT_EQ(volumeOf(s), 0);
    EXPECT_TRUE(sndIsPlaying(s));
    EXPECT_EQ(s->flags & SNDF_QUANT, 0u);
}

// A stream that ends during its fade out ends the fade and calls back.
TEST_F(SoundTest, StreamEndingDuringFadeOutCallsBack)
{
    g_fadeDone = 0;
    CSoundDX* s = sndCreate(wavFile("end.wav", 8820 * 5).c_str(), SNDTYPE_MUSIC);
    sndPlay(s, 0);
    sndFade(s, SNDFADE_OUT, countFade);
    pass(6);
    EXPECT_FALSE(sndIsPlaying(s));
    EXPECT_EQ(g_fadeDone, 1);
}

TEST_F(SoundTest, TypeVolumeZeroSilencesEveryEffect)
{
    CSoundDX* e1 = sndCreate(wavFile("a.wav", 4000).c_str(), SNDTYPE_SOUND);
    CSoundDX* e2 = sndCreate(wavFile("b.wav", 4000).c_str(), SNDTYPE_SOUND);
    CSoundDX* m = sndCreate(wavFile("c.wav", 4000).c_str(), SNDTYPE_MUSIC);
    sndSetVolume(e2, 0.5f);
    sndSetTypeVolume(0.0f, SNDTYPE_SOUND);
    EXPECT_EQ(volumeOf(e1), -10000);
    EXPECT_EQ(volumeOf(e2), -10000);
    EXPECT_EQ(volumeOf(m), 0);
    sndSetTypeVolume(0.5f, SNDTYPE_MUSIC);
    EXPECT_EQ(volumeOf(m), -512);
    sndSetTypeVolume(1.0f, SNDTYPE_SOUND);
    EXPECT_EQ(volumeOf(e1), 0);
    EXPECT_EQ(volumeOf(e2), -512);
    EXPECT_FLOAT_EQ(sndGetTypeVolume(SNDTYPE_MUSIC), 0.5f);
}

// Mute silences effects and music alike and gives back the volumes they had.
TEST_F(SoundTest, MuteSilencesEverythingAndKeepsTheVolumes)
{
    CSoundDX* e = sndCreate(wavFile("a.wav", 4000).c_str(), SNDTYPE_SOUND);
    CSoundDX* m = sndCreate(wavFile("c.wav", 4000).c_str(), SNDTYPE_MUSIC);
    sndSetVolume(e, 0.5f);
    sndSetTypeVolume(0.5f, SNDTYPE_MUSIC);
    sndSetMuted(true);
    EXPECT_TRUE(sndMuted());
    EXPECT_EQ(volumeOf(e), -10000);
    EXPECT_EQ(volumeOf(m), -10000);
    // Changes while muted are kept for later, and stay silent now.
    sndSetVolume(e, 1.0f);
    EXPECT_EQ(volumeOf(e), -10000);
    EXPECT_FLOAT_EQ(sndGetTypeVolume(SNDTYPE_MUSIC), 0.5f);
    sndSetMuted(false);
    EXPECT_FALSE(sndMuted());
    EXPECT_EQ(volumeOf(e), 0);
    EXPECT_EQ(volumeOf(m), -512);
}

// Muted, nothing is heard however it comes: a fade in or out steps no
// volume up, and a sound made while muted is silent; unmuted, each has its
// own volume again.
TEST_F(SoundTest, MutedFadesAndNewSoundsStaySilent)
{
    for (int mode : {SNDFADE_IN, SNDFADE_OUT}) {
        g_fadeDone = 0;
        CSoundDX* m = sndCreate(wavFile("fade.wav", 400000).c_str(), SNDTYPE_MUSIC);
        sndSetVolume(m, 0.8f);
        sndPlay(m, 1);
        sndSetMuted(true);
        sndFade(m, mode, countFade);
        for (int k = 1; k <= 20; ++k) {
            pass();
            ASSERT_EQ(volumeOf(m), -10000) << (mode == SNDFADE_IN ? "fade in" : "fade out") << ", pass " << k;
        }
        CSoundDX* later = sndCreate(wavFile("later.wav", 4000).c_str(), SNDTYPE_SOUND);
        EXPECT_EQ(volumeOf(later), -10000) << "made while muted";
        sndSetMuted(false);
        EXPECT_EQ(volumeOf(m), volumeToDb(0.8f));
        EXPECT_EQ(volumeOf(later), 0);
        sndRelease(later);
        sndRelease(m);
    }
}

// Losing the focus pauses what plays; regaining it resumes just those.
TEST_F(SoundTest, PauseAllAndResume)
{
    CSoundDX* playing = sndCreate(wavFile("p.wav", 200000).c_str(), SNDTYPE_SOUND);
    CSoundDX* idle = sndCreate(wavFile("i.wav", 200000).c_str(), SNDTYPE_SOUND);
    CSoundDX* music = sndCreate(wavFile("m.wav", 400000).c_str(), SNDTYPE_MUSIC);
    sndPlay(playing, 1);
    sndPlay(music, 0);
    pass(2);
    uint32_t before = 0;
    music->buffer->getCurrentPosition(&before, nullptr);
    sndPauseAll(false);
    EXPECT_FALSE(sndIsPlaying(playing));
    EXPECT_FALSE(sndIsPlaying(music));
    EXPECT_TRUE(playing->flags & SNDF_PAUSED);
    EXPECT_FALSE(idle->flags & SNDF_PAUSED);
    dev.clearOutput();
    pass(3);
    EXPECT_TRUE(std::all_of(dev.output().begin(), dev.output().end(), [](int16_t v) { return v == 0; }));
    sndPauseAll(true);
    EXPECT_TRUE(sndIsPlaying(playing));
    EXPECT_TRUE(sndIsPlaying(music));
    EXPECT_FALSE(sndIsPlaying(idle));
    EXPECT_TRUE(playing->flags & SNDF_LOOP);
    EXPECT_TRUE(music->flags & SNDF_QUANT);
    uint32_t after = 0;
    music->buffer->getCurrentPosition(&after, nullptr);
    EXPECT_EQ(after, before);
    EXPECT_EQ(playing->flags & SNDF_PAUSED, 0u);
}

TEST_F(SoundTest, StopRewindsPauseDoesNot)
{
    CSoundDX* s = sndCreate(wavFile("s.wav", 200000).c_str(), SNDTYPE_SOUND);
    sndPlay(s, 0);
    pass(2);
    sndPause(s);
    uint32_t pos = 0;
    s->buffer->getCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 2u * 8820);
    sndPlay(s, -1);
    pass(1);
    s->buffer->getCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 3u * 8820);
    sndStop(s);
    s->buffer->getCurrentPosition(&pos, nullptr);
    EXPECT_EQ(pos, 0u);
    EXPECT_FALSE(sndIsPlaying(s));
}

TEST_F(SoundTest, ReleaseRemovesFromTheLibrary)
{
    CSoundDX* a = sndCreate(wavFile("a.wav", 400).c_str(), SNDTYPE_SOUND);
    CSoundDX* b = sndCreate(wavFile("b.wav", 400).c_str(), SNDTYPE_MUSIC);
    EXPECT_EQ(dev.bufferCount(), 2u);
    std::string upper = b->name;
    for (char& c : upper)
        c = char(std::toupper(c));
    EXPECT_EQ(sndFind(upper.c_str()), b);
    sndRelease(a);
    EXPECT_EQ(sndLibraryCount(), 1);
    EXPECT_EQ(sndLibraryAt(0), b);
    EXPECT_EQ(dev.bufferCount(), 1u);
    sndRelease(a);  // no longer known: ignored
    sndRelease(nullptr);
    EXPECT_EQ(sndLibraryCount(), 1);
}

// The dump's exact lines in gerr.log, after the two banner lines.
TEST_F(SoundTest, DumpWritesItsLines)
{
    CSoundDX* effect = sndCreate(wavFile("e.wav", 4000).c_str(), SNDTYPE_SOUND);
    CSoundDX* music = sndCreate(wavFile("m.wav", 400000).c_str(), SNDTYPE_MUSIC);
    sndPlay(music, 0);
    CSound* autoPlayed = sndPlayAuto(effect->name);
    ASSERT_NE(autoPlayed, nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    logClose();
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    sndDBGOut();
    logClose();
    std::ifstream in(tmp.file("gerr.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(chdir(cwd), 0);
    const std::string e = effect->name, m = music->name;
    const std::vector<std::string> want = {
        "--------------- sndDBGOut() - START -------------",
        "SoundLib[0]", "name=" + e, "sndMode=SNDTYPE_SOUND", "bQuant=0", "bAuto=0", "IsPlay=0",
        "SoundLib[1]", "name=" + m, "sndMode=SNDTYPE_MUSIC", "bQuant=1", "bAuto=0", "IsPlay=1",
        "SoundLib[2]", "name=" + e, "sndMode=SNDTYPE_SOUND", "bQuant=0", "bAuto=1", "IsPlay=1",
        "--------------- sndDBGOut() - FINISH -------------",
    };
    ASSERT_EQ(lines.size(), want.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), want);
}

TEST(SoundInit, SilentDeviceRunsWithoutSound)
{
    auto silent = audioOpenNull();
    EXPECT_FALSE(sndInit(silent.get()));
    EXPECT_EQ(sndDevice(), nullptr);
    CSoundDX* s = sndCreate("whatever.wav", SNDTYPE_SOUND);
    EXPECT_EQ(s->buffer, nullptr);
    sndPlay(s, 0);
    EXPECT_FALSE(sndIsPlaying(s));
    sndDone();
    EXPECT_EQ(sndLibraryCount(), 0);
}

TEST(SoundInit, DefaultDeviceStartsAndStops)
{
    bool ok = sndInit();
    EXPECT_EQ(sndDevice() != nullptr, ok);
    if (ok) {
        EXPECT_TRUE(sndDevice()->hasOutput());
    }
    sndDone();
    EXPECT_EQ(sndDevice(), nullptr);
    sndDone();
}

// --- the real mixing thread ---

// Plays out dev in real time (10 ms of output every 10 ms) until stopped,
// as an audio callback would.
class Feeder {
public:
    explicit Feeder(ManualAudioDevice& dev)
        : m_thread([this, &dev] {
              while (!m_stop) {
                  dev.advanceMs(10);
                  m_fedMs += 10;
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~Feeder()
    {
        m_stop = true;
        m_thread.join();
    }
    // Milliseconds of sound mixed so far.
    uint32_t fedMs() const { return m_fedMs; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_fedMs{0};
    std::thread m_thread;
};

// With the thread running, a stream longer than its ring comes out whole:
// the thread refilled the ring while the game thread kept using the library.
TEST(SoundThread, RefillsWhileTheGameThreadWorks)
{
    sndtest::TempDir tmp;
    ManualAudioDevice dev;
    ASSERT_TRUE(sndInit(&dev, true));
    const size_t bytes = 176400 * 2;
    Bytes data = sndtest::pattern(bytes, 5);
    std::string music = tmp.write("m.wav", sndtest::simpleWav(2, 44100, 16, data));
    // The effects play on the left channel only.
    std::vector<int16_t> left;
    for (int i = 0; i < 2000; ++i) {
        left.push_back(1000);
        left.push_back(0);
    }
    std::string effect = tmp.write("e.wav", sndtest::simpleWav(2, 22050, 16, sndtest::pcm16(left)));
    CSoundDX* s = sndCreate(music.c_str(), SNDTYPE_MUSIC);
    sndSetVolume(s, 1.0f);
    sndPlay(s, 0);
    {
        // 1.5 s of sound, however long the machine takes to mix it.
        Feeder feeder(dev);
        while (feeder.fedMs() < 1500) {
            CSound* e = sndGet(effect.c_str());
            sndPlay(e, 0);
            sndPlayAuto(effect.c_str());
            sndSetTypeVolume(1.0f, SNDTYPE_SOUND);
            sndIsPlaying(s);
            sndRelease(e);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    sndDone();
    const auto* out = reinterpret_cast<const uint8_t*>(dev.output().data());
    size_t n = std::min(bytes, dev.output().size() * 2);
    ASSERT_GT(n, 131072u + 8820);
    // The right channel is the music's alone.
    size_t mismatches = 0;
    for (size_t i = 2; i < n; i += 4)
        mismatches += out[i] != data[i] || out[i + 1] != data[i + 1];
    EXPECT_EQ(mismatches, 0u) << "of " << n / 4 << " frames";
}

// A change of track completes on the thread: fade out, then the new track.
TEST(SoundThread, CrossFadeCompletesOnTheThread)
{
    sndtest::TempDir tmp;
    ManualAudioDevice dev;
    ASSERT_TRUE(sndInit(&dev, true));
    std::string a = tmp.write("a.wav", sndtest::simpleWav(2, 22050, 16, sndtest::pattern(400000)));
    std::string b = tmp.write("b.wav", sndtest::simpleWav(2, 22050, 16, sndtest::pattern(400000)));
    {
        Feeder feeder(dev);
        musicPlay(a.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Asked every update, like the step functions; the track waits as
        // next, then becomes the current one (pointers compared, never read:
        // the thread releases the old track).
        bool waited = false, changed = false;
        CSound* first = musicCurrent();
        for (int i = 0; i < 1000 && !changed; ++i) {
            musicPlay(b.c_str());
            CSound* next = musicNext();
            waited = waited || next;
            changed = waited && !next && musicCurrent() != first;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(changed);
        EXPECT_TRUE(musicIsPlaying());
    }
    sndDone();
}

}  // namespace
