// Runs of fragments blended four at a time give what the pixel-by-pixel
// blend gives, for every blend, alpha test and run length.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/soft_pixels.h"

namespace {

using soft::Pipe;

// Fragments and back-buffer pixels with the alphas that take the special
// paths (clear, opaque, at and beside the reference) among random ones.
uint32_t pixel(std::mt19937& rng)
{
    static const uint32_t alphas[] = {0x00, 0x01, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
    const uint32_t rgb = rng() & 0x00FFFFFF;
    const uint32_t a = rng() % 3 == 0 ? alphas[rng() % 7] : rng() & 0xFF;
    return a << 24 | rgb;
}

}  // namespace

TEST(SoftSpan, FourAtATimeEqualsOneByOne)
{
    struct Case {
        bool blend, additive, alphaTest;
        uint32_t alphaRef;
    } cases[] = {
        {false, false, false, 0}, {false, false, true, 0},   {true, false, false, 0},
        {true, false, true, 0},   {true, false, true, 1},    {true, false, true, 0x80},
        {true, false, true, 254}, {true, false, true, 255},  {true, false, true, 300},
        {true, true, false, 0},   {true, true, true, 0x7F},  {false, false, true, 0xFF},
    };
    std::mt19937 rng(2027);
    for (const Case& c : cases)
        for (int n = 0; n <= 19; ++n)
            for (int round = 0; round < 20; ++round) {
                Pipe p;
                p.blend = c.blend;
                p.additive = c.additive;
                p.alphaTest = c.alphaTest;
                p.alphaRef = c.alphaRef;
                p.specular = false;
                std::vector<uint32_t> frag(size_t(n) + 1), a(size_t(n) + 1), b;
                for (int i = 0; i < n; ++i)
                    frag[size_t(i)] = pixel(rng), a[size_t(i)] = pixel(rng);
                a[size_t(n)] = 0x12345678;  // past the run: left alone
                b = a;
                soft::putSpan(p, a.data(), frag.data(), n);
                soft::putSpanPlain(p, b.data(), frag.data(), n);
                ASSERT_EQ(a, b) << "blend " << c.blend << " additive " << c.additive << " test " << c.alphaTest
                                << " ref " << c.alphaRef << " run of " << n;
            }
}

// The four-tap filter of the rotated-sprite path, all channels at once, gives
// what three lerps one channel at a time give, at every pair of fractions.
TEST(SoftSpan, FilterAtOnceEqualsLerps)
{
    std::mt19937 rng(2028);
    // Extremes (clear, opaque, black, white) beside random texels.
    const uint32_t fixed[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0x80808080, 0x7F7F7F7F};
    for (int round = 0; round < 24; ++round) {
        uint32_t t[4];
        for (uint32_t& x : t)
            x = round < 6 ? fixed[(size_t(round) + size_t(&x - t)) % 6] : pixel(rng);
        const uint32_t r0[2] = {t[0], t[1]}, r1[2] = {t[2], t[3]};
        for (uint32_t fx = 0; fx < 256; ++fx)
            for (uint32_t fy = 0; fy < 256; ++fy)
                ASSERT_EQ(soft::filter(r0, r1, fx, fy), soft::filterPlain(r0, r1, fx, fy))
                    << std::hex << t[0] << " " << t[1] << " / " << t[2] << " " << t[3] << std::dec << " at " << fx
                    << ", " << fy;
    }
}
