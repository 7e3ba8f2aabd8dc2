#pragma once
// QuorRandom: the one random generator form of the game. Several independent
// generators exist (the game object's, the weather's, the cell breaks', the
// snow storms'); the order of their draws is part of each rule.
#include <cstdint>

struct QuorRandom {
    uint32_t state = 0;

    // Sees every draw below n (generator, n, value); null in play. The rule
    // trace test names the rule behind each draw with it.
    using Observer = void (*)(const QuorRandom* generator, int32_t n, int32_t value);
    static inline Observer observer = nullptr;

    // Advances the state; returns the 15-bit draw r.
    int32_t next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    }
    // A value below n: r x n / 32768, truncated toward zero (n may be negative).
    int32_t below(int32_t n)
    {
        int64_t r = next();
        int32_t value = static_cast<int32_t>(r * n / 32768);
        if (observer)
            observer(this, n, value);
        return value;
    }
};
