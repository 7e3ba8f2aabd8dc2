#pragma once
// Counts every global operator new of the test binary, to show that a
// step allocates nothing once its pools are warm.
#include <atomic>

extern std::atomic<long> g_allocations;
