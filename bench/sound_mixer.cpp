// The cost of sound: the mixer adding 32 playing voices and one streamed
// music track into 44100 Hz stereo, and the mixing thread's pass refilling
// an Ogg music ring. Reported as the share of one core ("core_pct").
#include <benchmark/benchmark.h>

#include <chrono>

#include "limits.h"
#include "platform/manual_audio.h"
#include "sound/sound.h"
#include "tests/sound/sound_fixtures.h"

namespace {

constexpr uint32_t kChunk = 1024;  // frames per audio callback
constexpr int kVoices = 32;

// The voices' formats, in turn: what effects files come as.
const AudioFormat kFormats[] = {
    audioFormatPcm(22050, 1, 16), audioFormatPcm(44100, 2, 16),
    audioFormatPcm(11025, 1, 8),  audioFormatPcm(48000, 2, 16),
};

void fillNoise(AudioBuffer* b, uint32_t seed)
{
    void *p1, *p2;
    uint32_t n1, n2;
    if (!b->lock(0, b->size(), &p1, &n1, &p2, &n2))
        return;
    auto* d = static_cast<uint8_t*>(p1);
    for (uint32_t i = 0; i < n1; ++i) {
        seed = seed * 214013u + 2531011u;
        d[i] = uint8_t(seed >> 16);
    }
    b->unlock();
}

using Clock = std::chrono::steady_clock;

// The share of one core, in percent: time spent over the audio time produced.
double corePercent(Clock::duration spent, double audioSeconds)
{
    return audioSeconds > 0 ? 100.0 * std::chrono::duration<double>(spent).count() / audioSeconds : 0.0;
}

void BM_Mixer32VoicesAndMusic(benchmark::State& state)
{
    AudioDevice dev;
    std::vector<AudioBuffer*> voices;
    for (int i = 0; i < kVoices; ++i) {
        const AudioFormat& f = kFormats[i % 4];
        AudioBuffer* b = dev.createBuffer(f, f.avgBytesPerSec / 2 + uint32_t(i) * 64);
        fillNoise(b, uint32_t(i));
        b->setVolume(-300 * (i % 5));
        b->setPan(-4000 + 250 * i);
        b->play(true);
        voices.push_back(b);
    }
    AudioBuffer* ring = dev.createBuffer(audioFormatPcm(44100, 2, 16), 131072);
    fillNoise(ring, 99);
    ring->play(true);
    voices.push_back(ring);
    std::vector<int16_t> out(kChunk * 2);
    Clock::time_point start = Clock::now();
    for (auto _ : state) {
        dev.mix(out.data(), kChunk);
        benchmark::DoNotOptimize(out.data());
    }
    // All 33 voices mixed in at most 5 % of a core.
    benchAtMost(state, "core_pct", corePercent(Clock::now() - start, double(state.iterations()) * kChunk / 44100.0),
                5.0);
    for (AudioBuffer* b : voices)
        delete b;
}
BENCHMARK(BM_Mixer32VoicesAndMusic);

// One pass of the mixing thread's body every 50 ms of audio: 32 playing
// effect instances and an Ogg music track whose ring it refills.
void BM_MixingThreadPass(benchmark::State& state)
{
    sndtest::TempDir tmp;
    ManualAudioDevice dev;
    sndInit(&dev, false);
    std::string music = tmp.write("music.ogg", sndtest::makeOgg(2, 44100, 44100 * 20));
    std::string effect = tmp.write("fx.wav", sndtest::simpleWav(1, 22050, 16, sndtest::pattern(44100)));
    CSound* track = sndGet(music.c_str(), SNDTYPE_MUSIC);
    sndPlay(track, 1);
    for (int i = 0; i < kVoices; ++i)
        sndPlay(sndGet(effect.c_str()), 1);
    Clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        dev.advanceMs(50);
        dev.clearOutput();
        state.ResumeTiming();
        Clock::time_point t = Clock::now();
        sndMixPass();
        spent += Clock::now() - t;
    }
    // The mixing thread with its Ogg refill: at most 2 % of a core.
    benchAtMost(state, "core_pct", corePercent(spent, double(state.iterations()) * 0.05), 2.0);
    state.counters["library"] = double(sndLibraryCount());
    sndDone();
}
BENCHMARK(BM_MixingThreadPass)->Unit(benchmark::kMicrosecond);

}  // namespace
