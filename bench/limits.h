#pragma once
// The limits the benchmarks hold themselves to. A limited figure is reported
// beside its limit (NAME and NAME_max or NAME_min); a figure past its limit
// marks the benchmark failed (SkipWithError), so a run says by itself which
// figures hold. Times are the benchmark thread's CPU time, which a busy
// machine moves less than the wall clock.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <string>

// A frame on the software device while the game stands idle: a quarter of a
// core at 40 frames a second.
constexpr double kIdleFrameMs = 6.25;
// The real main menu standing idle, drawn where it changed: 1.8 % of a core
// at 40 frames a second (0.34-0.35 ms here).
constexpr double kIdleMenuFrameMs = 0.45;
// Eleven turned twigs over a background, every pixel drawn (1.16 ms here).
constexpr double kRotatedFrameMs = 1.6;
// A board frame over its cells, at every size from 6 x 6 to 16 x 16, once
// its pictures are in (7.6-7.8 us at 6 x 6, where the panel weighs most,
// 3.4-3.5 us at 16 x 16 here).
constexpr double kBoardCellUs = 10.0;
// A frame drawn whole (a new screen) still fits between two updates.
constexpr double kWholeFrameMs = 25.0;
// Consecutive quads the batching sends in one draw call, at least.
constexpr double kQuadsPerCall = 5.0;
// Texel memory of the pictures on the software device at 1x, MiB: every
// picture of the content took 28.5 (107 pages) before pictures were placed
// when first drawn (6.8, 4.5 and 4.3 here).
constexpr double kMenuTexelMiB = 8.5;
constexpr double kMapTexelMiB = 6.5;
constexpr double kBoardTexelMiB = 6.0;

// CPU milliseconds of the calling thread.
inline double benchThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline void benchLimit(benchmark::State& state, const char* name, double value, double limit, bool most)
{
    state.counters[name] = value;
    state.counters[std::string(name) + (most ? "_max" : "_min")] = limit;
    if (most ? value > limit : value < limit) {
        char why[160];
        std::snprintf(why, sizeof why, "%s = %g, %s its limit %g", name, value, most ? "over" : "under", limit);
        state.SkipWithError(why);
    }
}

// A figure that must stay at or under most.
inline void benchAtMost(benchmark::State& state, const char* name, double value, double most)
{
    benchLimit(state, name, value, most, true);
}

// A figure that must stay at or over least.
inline void benchAtLeast(benchmark::State& state, const char* name, double value, double least)
{
    benchLimit(state, name, value, least, false);
}
