/*
 * Reports milliseconds since a starting mark and since the previous delta call, read from the
 * steady clock or from a virtual one moved by sleeps and explicit advances.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct ClockState {
    double scale = 1.0;  // milliseconds per tick
    int64_t start = 0;
    int64_t last = 0;
    bool isVirtual = false;
    double virtualNow = 0.0;  // milliseconds, as ticks of the virtual clock
};

ClockState g_clock;

int64_t counterNow()
{
    // Milliseconds become microsecond ticks here, so one scale serves both clocks.
    if (g_clock.isVirtual)
        return static_cast<int64_t>(g_clock.virtualNow * 1000.0);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

}  // namespace

void timerInit()
{
    g_clock.scale = 1.0 / 1000.0;  // microsecond ticks
    g_clock.start = counterNow();
    g_clock.last = g_clock.start;
}

float timerNow()
{
    return static_cast<float>((counterNow() - g_clock.start) * g_clock.scale);
}

float timerDelta()
{
    int64_t now = counterNow();
    float d = static_cast<float>((now - g_clock.last) * g_clock.scale);
    // Moving the mark makes successive deltas cover time without gaps or overlap.
    g_clock.last = now;
    return d;
}

void timerSleep(uint32_t ms)
{
    if (g_clock.isVirtual) {
        g_clock.virtualNow += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void timerUseVirtual(bool on)
{
    g_clock.isVirtual = on;
    g_clock.virtualNow = 0.0;
    // Both marks restart because the two clocks have unrelated origins.
    timerInit();
}

bool timerIsVirtual() { return g_clock.isVirtual; }

void timerAdvance(double ms) { g_clock.virtualNow += ms; }
