// Runs of fragments blended four at a time give what the pixel-by-pixel
// blend gives, for every blend, alpha test and run length.
#include <gtest/gtest.h>

#include <algorithm>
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

// The four texels sample() reads at (tu, tv) all have alpha 0 (the texels
// of the primitive's window, inside the texture).
bool fourClear(const Pipe& p, int32_t tu, int32_t tv)
{
    auto clamp = [](int32_t i, int32_t first, int32_t last, int n) {
        last = std::min(last, n - 1);
        return std::clamp(i, std::min(std::max(first, 0), last), last);
    };
    const int x0 = clamp(tu >> 16, p.readX0, p.readX1, p.texW), x1 = clamp((tu >> 16) + 1, p.readX0, p.readX1, p.texW);
    const int y0 = clamp(tv >> 16, p.readY0, p.readY1, p.texH), y1 = clamp((tv >> 16) + 1, p.readY0, p.readY1, p.texH);
    const uint32_t* t = p.tex;
    return ((t[y0 * p.texW + x0] | t[y0 * p.texW + x1] | t[y1 * p.texW + x0] | t[y1 * p.texW + x1]) >> 24) == 0;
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
                // Some runs hold clear fragments only, as the clear texels of
                // a turned sprite give them: the alpha test drops four at once;
                // some opaque ones only (a sprite's inside), some both by
                // turns, over opaque pixels in some rounds.
                for (int i = 0; i < n; ++i) {
                    const uint32_t f = pixel(rng);
                    const int kind = round % 4 == 3 ? (i / 4) % 3 : round % 4;
                    frag[size_t(i)] = kind == 0 ? f & 0x00FFFFFF : kind == 1 ? f | 0xFF000000 : f;
                    a[size_t(i)] = round % 3 == 0 ? pixel(rng) | 0xFF000000 : pixel(rng);
                }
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

// A span of bilinear samples four at a time gives what sample() gives pixel
// by pixel: inside the texture, across its edges (where the sums clamp),
// at whole and fractional steps, forwards, backwards and turned.
TEST(SoftSpan, SamplesAtOnceEqualSampleByPixel)
{
    std::mt19937 rng(2029);
    int zeroed = 0;
    for (const int side : {2, 3, 17, 64}) {
        std::vector<uint32_t> texels(size_t(side) * size_t(side + 5));
        // A clear band across the middle rows, colours in it, as a sprite's
        // clear margins hold them.
        for (size_t i = 0; i < texels.size(); ++i) {
            const int row = int(i) / side;
            texels[i] = row > side / 3 && row < side ? pixel(rng) & 0x00FFFFFF : pixel(rng);
        }
        Pipe p;
        p.tex = texels.data();
        p.texW = side;
        p.texH = side + 5;
        for (int round = 0; round < 800; ++round) {
            // The whole texture, then a primitive's own rectangle of it (one
            // texel wide or high among them): nothing outside it is read.
            p.readX0 = p.readY0 = 0;
            p.readX1 = p.readY1 = INT32_MAX;
            if (round >= 400) {
                p.readX0 = int32_t(rng() % uint32_t(side));
                p.readX1 = p.readX0 + int32_t(rng() % uint32_t(side - p.readX0));
                p.readY0 = int32_t(rng() % uint32_t(side + 5));
                p.readY1 = p.readY0 + int32_t(rng() % uint32_t(side + 5 - p.readY0));
            }
            // Starts inside, beside and beyond the texture; steps of up to
            // two texels a pixel, whole ones among them.
            const int32_t range = (side + 8) << 16;
            const int32_t tu = int32_t(rng() % uint32_t(2 * range)) - range / 2;
            const int32_t tv = int32_t(rng() % uint32_t(2 * range)) - range / 2;
            auto step = [&] { return round % 5 == 0 ? (int32_t(rng() % 3) - 1) * 65536 : int32_t(rng() % 262145) - 131072; };
            const int32_t du = step(), dv = round % 7 == 0 ? 0 : step();
            const int n = int(rng() % 40);
            std::vector<uint32_t> a(size_t(n) + 1, 0x12345678), b = a;
            soft::sampleSpan(p, tu, tv, du, dv, a.data(), n);
            soft::sampleSpanPlain(p, tu, tv, du, dv, b.data(), n);
            ASSERT_EQ(a, b) << "side " << side << " from " << tu << ", " << tv << " by " << du << ", " << dv
                            << " for " << n << " in " << p.readX0 << ".." << p.readX1 << ", " << p.readY0 << ".."
                            << p.readY1;
            // sampleSpanPlain is sample() pixel by pixel.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(b[size_t(i)], soft::sample(p, int32_t(uint32_t(tu) + uint32_t(du) * uint32_t(i)),
                                                     int32_t(uint32_t(tv) + uint32_t(dv) * uint32_t(i))));
            // Clear samples may come as 0: only where all four texels are clear.
            std::vector<uint32_t> c(size_t(n) + 1, 0x12345678);
            soft::sampleSpan(p, tu, tv, du, dv, c.data(), n, true);
            EXPECT_EQ(c[size_t(n)], 0x12345678u);
            for (int i = 0; i < n; ++i) {
                if (c[size_t(i)] == b[size_t(i)])
                    continue;
                ASSERT_EQ(c[size_t(i)], 0u) << "pixel " << i << " of " << n;
                ASSERT_TRUE(fourClear(p, int32_t(uint32_t(tu) + uint32_t(du) * uint32_t(i)),
                                      int32_t(uint32_t(tv) + uint32_t(dv) * uint32_t(i))))
                    << "pixel " << i << " of " << n;
                ++zeroed;
            }
        }
    }
    EXPECT_GT(zeroed, 0) << "some samples over the clear band came as 0";
}

// Texels shaded four at a time give what shade() gives one by one, for every
// stage operation and argument the devices set, with and without specular.
TEST(SoftSpan, ShadedAtOnceEqualsShadeByTexel)
{
    std::mt19937 rng(2030);
    const uint32_t ops[] = {1, 2, 3, 4, 7};  // disable, select 1 and 2, modulate, one it does not know
    const uint32_t args[] = {0, 1, 2, 0x12};  // diffuse, current, texture, texture with a modifier
    for (const uint32_t colorOp : ops)
        for (const uint32_t alphaOp : ops)
            for (int round = 0; round < 24; ++round) {
                Pipe p;
                p.colorOp = colorOp;
                p.alphaOp = alphaOp;
                p.colorArg1 = args[rng() % 4];
                p.colorArg2 = args[rng() % 4];
                p.alphaArg1 = args[rng() % 4];
                p.alphaArg2 = args[rng() % 4];
                p.specular = round % 2 == 0;
                const uint32_t d = round < 2 ? 0xFFFFFFFF : pixel(rng), sp = round < 4 ? 0x00FFFFFF : pixel(rng);
                const int n = int(rng() % 19);
                std::vector<uint32_t> a(size_t(n) + 1), b;
                for (int i = 0; i < n; ++i)
                    a[size_t(i)] = pixel(rng);
                a[size_t(n)] = 0x12345678;  // past the run: left alone
                b = a;
                soft::shadeSpan(p, a.data(), n, d, sp);
                soft::shadeSpanPlain(p, b.data(), n, d, sp);
                ASSERT_EQ(a, b) << "ops " << colorOp << "/" << alphaOp << " args " << p.colorArg1 << " " << p.colorArg2
                                << " " << p.alphaArg1 << " " << p.alphaArg2 << " specular " << p.specular;
            }
}
