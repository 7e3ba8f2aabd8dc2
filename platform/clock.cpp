/*
 * Reads time as a count of microseconds, from the steady clock or from a hand-stepped virtual one,
 * and returns differences scaled to milliseconds. All the timer functions share one global state
 * without a lock. timerInit must run before the first reading, since it sets the scale and both
 * reference points.
 */
#include "platform/clock.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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
    // Same unit as the real branch, so one scale serves both; 16.6667 ms becomes 16666.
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
    g_clock.last = now;
    return d;
}

float timerSinceDelta() { return static_cast<float>((counterNow() - g_clock.last) * g_clock.scale); }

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
    // The two clocks count from different zeros, so the reference points must be taken again after
    // a switch.
    timerInit();
}

bool timerIsVirtual() { return g_clock.isVirtual; }

void timerAdvance(double ms) { g_clock.virtualNow += ms; }

double processAgeMs()
{
    // Field 22 of /proc/self/stat: the start in clock ticks after boot.
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return -1.0;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The process name in field 2 may itself hold spaces or parentheses, so parsing starts after
    // the last one.
    const char* p = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long ticks = 0;
    if (!p || std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                          &ticks) != 1)
        return -1.0;
    timespec now;
    const long hz = sysconf(_SC_CLK_TCK);
    if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1.0;
    // With 100.5 s since boot, 10000 ticks and 100 ticks per second, the age is 500 ms.
    return (double(now.tv_sec) + now.tv_nsec * 1e-9 - double(ticks) / double(hz)) * 1000.0;
}
