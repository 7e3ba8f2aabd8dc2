// The lookups a full game's content load makes in its largest script: 400
// sprite sections of eight keys, six of them read per section.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/ini.h"
#include "limits.h"

namespace {

constexpr int kSections = 400;
const char* const kKeys[] = {"file", "alpha", "x", "y", "w", "h"};

// A sprite script shaped like the real one, written once into a fresh folder.
const std::string& scriptPath()
{
    static std::string path = [] {
        char pattern[] = "/tmp/quor-bench-ini-XXXXXX";
        std::string dir = mkdtemp(pattern) ? pattern : ".";
        std::string text = "; sprites\r\n";
        for (int i = 0; i < kSections; ++i) {
            text += "[sprite_" + std::to_string(i) + "]\r\n";
            text += "file=data/sprites/page" + std::to_string(i / 40) + ".jpg\r\n";
            text += "alpha=data/sprites/page" + std::to_string(i / 40) + "_a.png\r\n";
            text += "x=" + std::to_string((i % 16) * 48) + "\r\n";
            text += "y=" + std::to_string((i / 16) * 48) + "\r\n";
            text += "w=48\r\nh=48\r\nframes=8\r\nfps=12.5\r\n\r\n";
        }
        std::string p = dir + "/sprites.ini";
        FILE* f = std::fopen(p.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        std::atexit([] { std::filesystem::remove_all(std::filesystem::path(scriptPath()).parent_path()); });
        return p;
    }();
    return path;
}

int64_t lookUpAll(const char* file)
{
    int64_t sum = 0;
    char section[32];
    for (int i = 0; i < kSections; ++i) {
        std::snprintf(section, sizeof section, "sprite_%d", i);
        for (const char* key : kKeys)
            sum += int64_t(std::strlen(iniGetString(file, section, key)));
    }
    return sum;
}

// Every lookup with the script already cached.
void BM_IniContentLookups(benchmark::State& state)
{
    const char* file = scriptPath().c_str();
    iniCloseAll();
    lookUpAll(file);
    const double start = benchThreadMs();
    for (auto _ : state)
        benchmark::DoNotOptimize(lookUpAll(file));
    state.SetItemsProcessed(state.iterations() * kSections * 6);
    // Every lookup of a content script at start costs at most 30 ms.
    benchAtMost(state, "lookups_ms", (benchThreadMs() - start) / double(state.iterations()), 30.0);
}
BENCHMARK(BM_IniContentLookups)->Unit(benchmark::kMillisecond);

// The same with the script read from disk first, as at the start of a run.
void BM_IniContentLoadAndLookups(benchmark::State& state)
{
    const char* file = scriptPath().c_str();
    const double start = benchThreadMs();
    for (auto _ : state) {
        iniCloseAll();
        benchmark::DoNotOptimize(lookUpAll(file));
    }
    benchAtMost(state, "load_ms", (benchThreadMs() - start) / double(state.iterations()), 40.0);
}
BENCHMARK(BM_IniContentLoadAndLookups)->Unit(benchmark::kMillisecond);

}  // namespace
