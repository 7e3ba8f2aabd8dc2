#pragma once
// The millisecond clock on a monotonic high-resolution counter. A virtual
// clock, stepped by its caller, stands in for it in headless runs and tests.
#include <cstdint>

void timerInit();
float timerNow();    // milliseconds since timerInit
float timerDelta();  // milliseconds since the previous timerDelta
float timerSinceDelta();  // the same, without starting the next interval
void timerSleep(uint32_t ms);

// Switches to the virtual clock (starting at 0 ms) or back to the real one.
void timerUseVirtual(bool on);
bool timerIsVirtual();
// Advances the virtual clock; timerSleep on the virtual clock advances it too.
void timerAdvance(double ms);

// Real milliseconds since this process was started (10 ms steps; -1 when
// the system does not tell), for the start-up figures in the log.
double processAgeMs();
