// Runs of fragments blended into the back buffer, four pixels at a time with
// SSE2 (every x86-64 has it) and one by one elsewhere, to the same values.
#include "platform/soft_pixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace soft {

void putSpanPlain(const Pipe& p, uint32_t* dst, const uint32_t* c, int n)
{
    for (int i = 0; i < n; ++i)
        put(p, dst + i, c[i]);
}

void sampleSpanPlain(const Pipe& p, int32_t tu, int32_t tv, int32_t du, int32_t dv, uint32_t* out, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = sample(p, tu, tv);
        tu = int32_t(uint32_t(tu) + uint32_t(du));
        tv = int32_t(uint32_t(tv) + uint32_t(dv));
    }
}

void shadeSpanPlain(const Pipe& p, uint32_t* c, int n, uint32_t d, uint32_t sp)
{
    for (int i = 0; i < n; ++i)
        c[i] = shade(p, c[i], d, sp);
}

#if defined(__SSE2__)

namespace {

// A stage operation on four pixels' arguments x and y, every channel: x,
// y, or their product rounded as mul255() rounds it ((x * y + 128) * 257
// >> 16; every intermediate under 65536).
inline __m128i stageOp(uint32_t code, __m128i x, __m128i y)
{
    switch (code) {
    case 2:
        return x;
    case 4: {
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
        auto times = [&](__m128i a, __m128i b) {
            const __m128i m = _mm_add_epi16(_mm_mullo_epi16(a, b), half);
            return _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8);
        };
        return _mm_packus_epi16(times(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)),
                                times(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)));
    }
    default:
        return y;  // select the second, or disable: the current (diffuse) value passes
    }
}

// Per-pixel weights for two pixels of four: the fractions f (32-bit lanes,
// 0..255) of pixels 0 and 1 (half 0) or 2 and 3 (half 1), each in the four
// 16-bit lanes of its pixel.
inline __m128i pairWeights(__m128i f, int half)
{
    const __m128i twice = half ? _mm_unpackhi_epi32(f, f) : _mm_unpacklo_epi32(f, f);
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(twice, 0x00), 0x00);
}

// Two pixels' bilinear filter: their texel pairs a b (row 0) and c d (row 1)
// as loaded (a in the low half), channels in 16-bit lanes, the weights
// (256 - f) and f as filterPlain() takes them; every product and sum stays
// under 65536, so the truncating shifts give lerp's values exactly.
inline __m128i filterPair(__m128i ab0, __m128i ab1, __m128i cd0, __m128i cd1, __m128i wx, __m128i wy)
{
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
    // [a0 a1 b0 b1] as texels: a's of both pixels low, b's high.
    const __m128i ab = _mm_shuffle_epi32(_mm_unpacklo_epi64(ab0, ab1), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i cd = _mm_shuffle_epi32(_mm_unpacklo_epi64(cd0, cd1), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i iwx = _mm_sub_epi16(full, wx), iwy = _mm_sub_epi16(full, wy);
    const __m128i top = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(ab, zero), iwx), _mm_mullo_epi16(_mm_unpackhi_epi8(ab, zero), wx)), 8);
    const __m128i bottom = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(cd, zero), iwx), _mm_mullo_epi16(_mm_unpackhi_epi8(cd, zero), wx)), 8);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, iwy), _mm_mullo_epi16(bottom, wy)), 8);
}

// Source over destination for four pixels, each channel
// (c * a + d * (255 - a) + 128) * 257 >> 16 as put() rounds it; every
// intermediate fits in 16 bits (at most 65407).
inline __m128i over(__m128i c, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
    auto blendHalf = [&](__m128i c16, __m128i d16) {
        // The alpha of each pixel in its four lanes.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c16, 0xFF), 0xFF);
        __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a))), half);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i lo = blendHalf(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = blendHalf(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_packus_epi16(lo, hi);
}

}  // namespace

void sampleSpan(const Pipe& p, int32_t tu, int32_t tv, int32_t du, int32_t dv, uint32_t* out, int n, bool clearAsZero)
{
    int i = 0;
    if (n >= 4 && p.texW >= 2 && p.texH >= 2 && p.texW <= 32767 && p.texH <= 32767) {
        const __m128i steps = _mm_set_epi32(int32_t(3u * uint32_t(du)), int32_t(2u * uint32_t(du)), du, 0);
        const __m128i stepsV = _mm_set_epi32(int32_t(3u * uint32_t(dv)), int32_t(2u * uint32_t(dv)), dv, 0);
        const __m128i four = _mm_set1_epi32(int32_t(4u * uint32_t(du))), fourV = _mm_set1_epi32(int32_t(4u * uint32_t(dv)));
        __m128i u = _mm_add_epi32(_mm_set1_epi32(tu), steps), v = _mm_add_epi32(_mm_set1_epi32(tv), stepsV);
        // The texels the primitive may read, first to last on each axis: a
        // filter reaching past them reads the last one alone (its position
        // clamped, its fraction zero), as sample() does.
        const int32_t firstU = p.readX0, lastU = p.texW - 1 < p.readX1 ? p.texW - 1 : p.readX1;
        const int32_t firstT = p.readY0, lastT = p.texH - 1 < p.readY1 ? p.texH - 1 : p.readY1;
        // Positions fit in 16 bits (the texture is under 32768 texels a
        // side, u and v are 16.16): x in the low half of each lane, y in the
        // high one, clamped together with 16-bit min and max.
        auto both = [](int32_t x, int32_t y) { return _mm_set1_epi32(int32_t(uint32_t(y) << 16 | (uint32_t(x) & 0xFFFF))); };
        const __m128i lo = both(firstU, firstT), hi = both(lastU, lastT), hi1 = both(lastU - 1, lastT - 1);
        const __m128i low = _mm_set1_epi32(0xFFFF);
        // A pair load reads the texel right of and below the position too:
        // inside the texture wherever the last texels are not its last (a
        // page of an atlas, within its border), else tested.
        const bool pairsInside = lastU < p.texW - 1 && lastT < p.texH - 1;
        const __m128i edge = both(p.texW - 1, p.texH - 1);
        // One texel along an axis: every fraction there is zero (the clamp
        // below cannot tell it).
        const __m128i fracX = _mm_set1_epi32(firstU < lastU ? 0xFF : 0), fracY = _mm_set1_epi32(firstT < lastT ? 0xFF : 0);
        const __m128i pitch = _mm_set1_epi32(p.texW << 16 | 1);
        // The alphas of the two texels a pair load holds (the high half is zero).
        const __m128i alpha = _mm_set_epi32(0, 0, int32_t(0xFF000000u), int32_t(0xFF000000u)), zero = _mm_setzero_si128();
        alignas(16) int32_t at[4];
        for (; i + 4 <= n; i += 4, u = _mm_add_epi32(u, four), v = _mm_add_epi32(v, fourV)) {
            const __m128i xy = _mm_or_si128(_mm_and_si128(_mm_srai_epi32(u, 16), low), _mm_slli_epi32(_mm_srai_epi32(v, 16), 16));
            // Positions before the first texel or from the last one on become
            // the first or the last, their fractions zero: the last texel
            // is read alone, as sample() reads it.
            const __m128i up = _mm_max_epi16(xy, lo);
            const __m128i keep = _mm_cmpeq_epi16(_mm_min_epi16(up, hi1), xy);
            const __m128i at16 = _mm_min_epi16(up, hi);
            const __m128i fx = _mm_and_si128(_mm_and_si128(_mm_srli_epi32(u, 8), fracX), keep);
            const __m128i fy = _mm_and_si128(_mm_and_si128(_mm_srli_epi32(v, 8), fracY), _mm_srli_epi32(keep, 16));
            if (!pairsInside && _mm_movemask_epi8(_mm_cmpgt_epi16(edge, at16)) != 0xFFFF) {
                sampleSpanPlain(p, _mm_cvtsi128_si32(u), _mm_cvtsi128_si32(v), du, dv, out + i, 4);
                continue;
            }
            // Texel offsets y * width + x.
            _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(at16, pitch));
            auto pair = [&](int k, int row) {
                return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.tex + at[k] + row * p.texW));
            };
            const __m128i a0 = pair(0, 0), a1 = pair(1, 0), a2 = pair(2, 0), a3 = pair(3, 0);
            const __m128i c0 = pair(0, 1), c1 = pair(1, 1), c2 = pair(2, 1), c3 = pair(3, 1);
            if (clearAsZero) {
                const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3)),
                                                 _mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3)));
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alpha), zero)) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), zero);
                    continue;
                }
            }
            const __m128i lo = filterPair(a0, a1, c0, c1, pairWeights(fx, 0), pairWeights(fy, 0));
            const __m128i hi = filterPair(a2, a3, c2, c3, pairWeights(fx, 1), pairWeights(fy, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        }
        tu = _mm_cvtsi128_si32(u);
        tv = _mm_cvtsi128_si32(v);
    }
    sampleSpanPlain(p, tu, tv, du, dv, out + i, n - i);
}

void shadeSpan(const Pipe& p, uint32_t* c, int n, uint32_t d, uint32_t sp)
{
    const __m128i diffuse = _mm_set1_epi32(int32_t(d));
    const __m128i specular = _mm_set1_epi32(int32_t(sp & 0x00FFFFFF));
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        auto arg = [&](uint32_t which) { return (which & 0xF) == 2 ? t : diffuse; };
        __m128i colour = stageOp(p.colorOp, arg(p.colorArg1), arg(p.colorArg2));
        if (p.specular)
            colour = _mm_adds_epu8(colour, specular);
        const __m128i a = stageOp(p.alphaOp, arg(p.alphaArg1), arg(p.alphaArg2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(c + i),
                         _mm_or_si128(_mm_andnot_si128(alpha, colour), _mm_and_si128(alpha, a)));
    }
    shadeSpanPlain(p, c + i, n - i, d, sp);
}

void putSpan(const Pipe& p, uint32_t* dst, const uint32_t* c, int n)
{
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    // Alpha-test keeps a fragment whose alpha is above the reference: with the
    // sign bit flipped the signed compare orders them as unsigned.
    const __m128i flip = _mm_set1_epi32(int32_t(0x80000000u));
    const uint32_t alphaRef = p.alphaRef > 255 ? 255 : p.alphaRef;
    const __m128i ref = _mm_set1_epi32(int32_t((alphaRef << 24 | 0x00FFFFFF) ^ 0x80000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        // Alpha above the reference: at least (ref + 1) << 24. Four
        // fragments the test drops leave the pixels as they are.
        const __m128i keep = _mm_cmpgt_epi32(_mm_xor_si128(s, flip), ref);
        if (p.alphaTest && _mm_movemask_epi8(keep) == 0)
            continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i out;
        if (!p.blend)
            out = _mm_or_si128(s, opaque);
        else if (p.additive)
            out = _mm_or_si128(_mm_adds_epu8(s, d), opaque);
        else
            out = _mm_or_si128(over(s, d), opaque);
        if (p.alphaTest)
            out = _mm_or_si128(_mm_and_si128(keep, out), _mm_andnot_si128(keep, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    putSpanPlain(p, dst + i, c + i, n - i);
}

#else

void putSpan(const Pipe& p, uint32_t* dst, const uint32_t* c, int n) { putSpanPlain(p, dst, c, n); }

void shadeSpan(const Pipe& p, uint32_t* c, int n, uint32_t d, uint32_t sp) { shadeSpanPlain(p, c, n, d, sp); }

void sampleSpan(const Pipe& p, int32_t tu, int32_t tv, int32_t du, int32_t dv, uint32_t* out, int n, bool)
{
    sampleSpanPlain(p, tu, tv, du, dv, out, n);
}

#endif

}  // namespace soft
