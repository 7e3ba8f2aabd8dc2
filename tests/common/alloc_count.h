#pragma once
// Counts the heap allocations of the test binary, to show that a step
// allocates nothing once its pools are warm. Link common/alloc_count.cpp
// into the suite. Plain builds replace the global operator new forms;
// under AddressSanitizer, which owns the allocator, the sanitizer's
// allocation hook counts every allocation instead.
#include <atomic>

// Allocations counted since the program started (only while counting is on).
long allocCount();

// Counts the allocations made while it lives.
class AllocWindow {
public:
    AllocWindow();
    ~AllocWindow();
    AllocWindow(const AllocWindow&) = delete;
    AllocWindow& operator=(const AllocWindow&) = delete;
    // Allocations since the window opened.
    long count() const { return allocCount() - m_start; }

private:
    long m_start;
};
