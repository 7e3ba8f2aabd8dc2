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

#if defined(__SSE2__)

namespace {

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
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i out;
        if (!p.blend)
            out = _mm_or_si128(s, opaque);
        else if (p.additive)
            out = _mm_or_si128(_mm_adds_epu8(s, d), opaque);
        else
            out = _mm_or_si128(over(s, d), opaque);
        if (p.alphaTest) {
            // Alpha above the reference: at least (ref + 1) << 24.
            const __m128i keep = _mm_cmpgt_epi32(_mm_xor_si128(s, flip), ref);
            out = _mm_or_si128(_mm_and_si128(keep, out), _mm_andnot_si128(keep, d));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    putSpanPlain(p, dst + i, c + i, n - i);
}

#else

void putSpan(const Pipe& p, uint32_t* dst, const uint32_t* c, int n) { putSpanPlain(p, dst, c, n); }

#endif

}  // namespace soft
