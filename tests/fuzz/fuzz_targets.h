#pragma once
// The fuzzed readers: each target takes one input as the content of a file
// of its kind, written into the working directory, and runs the game's own
// reading code over it. Used by the libFuzzer programs and by the test that
// replays the regression corpus.
#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    // Extensions of the shipped content files that seed it.
    const char* seeds;
    void (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget g_fuzzTargets[];
extern const int g_fuzzTargetCount;
// The target of that name, or null.
const FuzzTarget* fuzzTarget(const char* name);
// Once per process: headless, no sound device, quiet boxes.
void fuzzSetUp();
