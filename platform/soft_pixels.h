#pragma once
// The software device's per-pixel pipeline: texel filtering, the stage-0
// operations, specular, the alpha test and the blend into the back buffer.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace soft {

// The pipeline of one batch.
struct Pipe {
    const uint32_t* tex = nullptr;  // 256-wide ARGB texels or null
    int texW = 0, texH = 0;
    // The texels the primitive may read, first to last: its own rectangle
    // of a page (grTexelWindow), so the filter at its rim never takes a
    // neighbour's texels. The first ones lie inside the texture; the last
    // ones may lie past it (the texture's edge is the last then).
    int32_t readX0 = 0, readY0 = 0, readX1 = INT32_MAX, readY1 = INT32_MAX;
    uint32_t colorOp, alphaOp, colorArg1, colorArg2, alphaArg1, alphaArg2;
    bool alphaTest, blend, additive, specular;
    uint32_t alphaRef;
};

inline uint32_t mul255(uint32_t a, uint32_t b)
{
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

// Blends texel a towards b by f / 256, each channel on its own.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t arb = a & 0x00FF00FF, ag = (a >> 8) & 0x00FF00FF;
    uint32_t brb = b & 0x00FF00FF, bg = (b >> 8) & 0x00FF00FF;
    uint32_t rb = (arb * (256 - f) + brb * f) >> 8;
    uint32_t g = (ag * (256 - f) + bg * f) >> 8;
    return (rb & 0x00FF00FF) | ((g & 0x00FF00FF) << 8);
}

// The bilinear filter of the texels a b (row r0) over c d (row r1) at
// fractions fx, fy / 256, one by one: the plain path filter() must equal.
inline uint32_t filterPlain(const uint32_t* r0, const uint32_t* r1, uint32_t fx, uint32_t fy)
{
    return lerp(lerp(r0[0], r0[1], fx), lerp(r1[0], r1[1], fx), fy);
}

#if defined(__SSE2__)
// Weights (256 - f) in a pixel's four lanes and f in the next four.
inline __m128i filterWeights(uint32_t f)
{
    const __m128i w = _mm_cvtsi32_si128(int32_t(f << 16 | (256 - f)));
    return _mm_unpacklo_epi32(_mm_shufflelo_epi16(w, 0x50), _mm_shufflelo_epi16(w, 0x50));
}

// filterPlain with all four texels at once, channels in 16-bit lanes; each
// product and sum stays under 65536 (at most 255 * 256), so the truncating
// shifts give lerp's values exactly.
inline uint32_t filter(const uint32_t* r0, const uint32_t* r1, uint32_t fx, uint32_t fy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx = filterWeights(fx);
    const __m128i ab = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero), wx);
    const __m128i cd = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1)), zero), wx);
    // The top row's blend in the low half, the bottom row's in the high one.
    const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd)), 8);
    const __m128i m = _mm_mullo_epi16(rows, filterWeights(fy));
    const __m128i out = _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
}
#else
inline uint32_t filter(const uint32_t* r0, const uint32_t* r1, uint32_t fx, uint32_t fy)
{
    return filterPlain(r0, r1, fx, fy);
}
#endif

// Bilinear sample at 16.16 texel coordinates (texel centres at integers),
// clamped to the texels the primitive may read.
inline uint32_t sample(const Pipe& p, int32_t tu, int32_t tv)
{
    int32_t x0 = tu >> 16, y0 = tv >> 16;
    uint32_t fx = (uint32_t(tu) >> 8) & 0xFF, fy = (uint32_t(tv) >> 8) & 0xFF;
    int32_t x1 = x0 + 1, y1 = y0 + 1;
    // The first texels lie inside the texture and before the last ones
    // (the device sets them so); the last ones may be the texture's.
    const int32_t lx = p.readX0, ly = p.readY0;
    const int32_t mx = p.texW - 1 < p.readX1 ? p.texW - 1 : p.readX1;
    const int32_t my = p.texH - 1 < p.readY1 ? p.texH - 1 : p.readY1;
    x0 = x0 < lx ? lx : (x0 > mx ? mx : x0);
    x1 = x1 < lx ? lx : (x1 > mx ? mx : x1);
    y0 = y0 < ly ? ly : (y0 > my ? my : y0);
    y1 = y1 < ly ? ly : (y1 > my ? my : y1);
    const uint32_t* r0 = p.tex + y0 * p.texW;
    const uint32_t* r1 = p.tex + y1 * p.texW;
    if ((fx | fy) == 0)
        return r0[x0];
    uint32_t top = lerp(r0[x0], r0[x1], fx);
    uint32_t bottom = lerp(r1[x0], r1[x1], fx);
    return lerp(top, bottom, fy);
}

// Picks a stage argument: texture, diffuse or current (= diffuse at stage 0).
inline uint32_t arg(uint32_t which, uint32_t t, uint32_t d)
{
    return (which & 0xF) == 2 ? t : d;
}

inline uint32_t op(uint32_t code, uint32_t a1, uint32_t a2, int shift)
{
    uint32_t x = (a1 >> shift) & 0xFF, y = (a2 >> shift) & 0xFF;
    switch (code) {
    case 2: return x;
    case 3: return y;
    case 4: return mul255(x, y);
    default: return y;  // disable: the current (diffuse) value passes
    }
}

// Colour of a fragment before blending.
inline uint32_t shade(const Pipe& p, uint32_t t, uint32_t d, uint32_t s)
{
    uint32_t c1 = arg(p.colorArg1, t, d), c2 = arg(p.colorArg2, t, d);
    uint32_t r = op(p.colorOp, c1, c2, 16), g = op(p.colorOp, c1, c2, 8), b = op(p.colorOp, c1, c2, 0);
    uint32_t a1 = arg(p.alphaArg1, t, d), a2 = arg(p.alphaArg2, t, d);
    uint32_t a = op(p.alphaOp, a1, a2, 24);
    if (p.specular) {
        r += (s >> 16) & 0xFF;
        g += (s >> 8) & 0xFF;
        b += s & 0xFF;
        r = r > 255 ? 255 : r;
        g = g > 255 ? 255 : g;
        b = b > 255 ? 255 : b;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Writes a shaded fragment into the back buffer.
inline void put(const Pipe& p, uint32_t* dst, uint32_t c)
{
    uint32_t a = c >> 24;
    if (p.alphaTest && a <= p.alphaRef)
        return;
    if (!p.blend) {
        *dst = c | 0xFF000000;
        return;
    }
    if (a == 255 && !p.additive) {
        *dst = c;  // what the blend below gives for an opaque fragment
        return;
    }
    uint32_t d = *dst;
    if (p.additive) {
        uint32_t r = ((c >> 16) & 0xFF) + ((d >> 16) & 0xFF);
        uint32_t g = ((c >> 8) & 0xFF) + ((d >> 8) & 0xFF);
        uint32_t b = (c & 0xFF) + (d & 0xFF);
        *dst = 0xFF000000 | ((r > 255 ? 255 : r) << 16) | ((g > 255 ? 255 : g) << 8) | (b > 255 ? 255 : b);
        return;
    }
    uint32_t ia = 255 - a;
    uint32_t rb = (c & 0x00FF00FF) * a + (d & 0x00FF00FF) * ia + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t g = ((c >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * ia + 0x80;
    g = ((g + (g >> 8)) >> 8) & 0xFF;
    *dst = 0xFF000000 | rb | (g << 8);
}

// Bilinear samples of n pixels along a span: pixel i at (tu + i * du,
// tv + i * dv), stepped as the one-by-one sums step (wrapping), each what
// sample() gives; four at a time where the machine has SSE2. With
// clearAsZero, samples whose four texels are all clear may come as 0 (for a
// caller whose clear fragments leave their pixels, whatever their colour).
void sampleSpan(const Pipe& p, int32_t tu, int32_t tv, int32_t du, int32_t dv, uint32_t* out, int n,
                bool clearAsZero = false);
// The same one pixel at a time: the plain path the vector one must equal.
void sampleSpanPlain(const Pipe& p, int32_t tu, int32_t tv, int32_t du, int32_t dv, uint32_t* out, int n);

// The n texels of c shaded in place as shade() shades each under one
// diffuse d and specular sp; four at a time where the machine has SSE2.
void shadeSpan(const Pipe& p, uint32_t* c, int n, uint32_t d, uint32_t sp);
// The same one texel at a time: the plain path the vector one must equal.
void shadeSpanPlain(const Pipe& p, uint32_t* c, int n, uint32_t d, uint32_t sp);

// Writes n shaded fragments into dst[0..n) as put() writes each; several
// pixels at a time where the machine has SSE2.
void putSpan(const Pipe& p, uint32_t* dst, const uint32_t* c, int n);
// The same one pixel at a time: the plain path the vector one must equal.
void putSpanPlain(const Pipe& p, uint32_t* dst, const uint32_t* c, int n);

}  // namespace soft
