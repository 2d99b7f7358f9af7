// engine/src/sdl/blend.cpp — see blend.h.
#include "sdl/blend.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#ifdef GRILLVANE_AVX2
#include <immintrin.h>
#endif

namespace engine::sdl {
namespace {

using Uint32 = std::uint32_t;

Uint32 div255(Uint32 x) { return (x + 1 + (x >> 8)) >> 8; }  // x / 255 for x up to 255 * 255

// One pixel of SDL's blending of a tinted or faded copy (its generated ARGB8888 blitter with
// colour and alpha modulation), to the bit: the picture's colour and alpha scaled by the tint and
// opacity (by 255 when there is none, which changes nothing), the colour by that alpha, then over
// the frame by what is left of it.
Uint32 blendPixel(Uint32 s, Uint32 d, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    const Uint32 sa = div255((s >> 24) * ma);
    const Uint32 sr = div255(div255(((s >> 16) & 0xFF) * mr) * sa), sg = div255(div255(((s >> 8) & 0xFF) * mg) * sa);
    const Uint32 sb = div255(div255((s & 0xFF) * mb) * sa), keep = 255 - sa;
    return ((sa + div255(keep * (d >> 24))) << 24) | ((sr + div255(keep * ((d >> 16) & 0xFF))) << 16) |
           ((sg + div255(keep * ((d >> 8) & 0xFF))) << 8) | (sb + div255(keep * (d & 0xFF)));
}

// One pixel of SDL's plain blending (its MMX blitter for ARGB8888 with per-pixel alpha): clear
// leaves the frame, opaque is copied, anything between mixes each channel in 8 bits, the frame's
// alpha with what the picture leaves of it.
Uint32 blendPlainPixel(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const Uint32 keep = 255 - a;
    const Uint32 oa = ((255 * a) >> 8) + (((d >> 24) * keep) >> 8);
    const Uint32 orr = ((((s >> 16) & 0xFF) * a) >> 8) + ((((d >> 16) & 0xFF) * keep) >> 8);
    const Uint32 og = ((((s >> 8) & 0xFF) * a) >> 8) + ((((d >> 8) & 0xFF) * keep) >> 8);
    const Uint32 ob = (((s & 0xFF) * a) >> 8) + (((d & 0xFF) * keep) >> 8);
    return (oa << 24) | (orr << 16) | (og << 8) | ob;
}

#ifdef __SSE2__
// Two pixels of it, their channels in 16-bit lanes (blue, green, red, alpha each).
__m128i blendPlainTwo(__m128i s, __m128i d) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i by = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, full));
    const __m128i keep = _mm_sub_epi16(full, a);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, by), 8), _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
}
// Four pixels: clear ones leave the frame as it is, opaque ones are copied.
__m128i blendPlainFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
    if (_mm_movemask_epi8(opaque) == 0xFFFF) return s;  // most of a picture is all one or the other
    if (_mm_movemask_epi8(clear) == 0xFFFF) return d;
    const __m128i mixed = _mm_packus_epi16(blendPlainTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                           blendPlainTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i either = _mm_or_si128(clear, opaque);
    return _mm_or_si128(_mm_andnot_si128(either, mixed), _mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)));
}
#endif

#ifdef __SSE2__
__m128i div255(__m128i x) {  // per 16-bit lane: x / 255 = (x + 1) * 257 / 65536 for x below 65535
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}
// Two pixels, their channels in 16-bit lanes (blue, green, red, alpha each).
__m128i blendTwo(__m128i s, __m128i d, __m128i mod) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i m = div255(_mm_mullo_epi16(s, mod));                                  // tinted, faded
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xFF), 0xFF);          // its alpha, in every lane
    __m128i over = div255(_mm_mullo_epi16(m, a));                                       // colour by alpha
    over = _mm_or_si128(_mm_andnot_si128(alphaLanes, over), _mm_and_si128(alphaLanes, m));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(over, div255(_mm_mullo_epi16(keep, d)));
}
#endif

#ifdef GRILLVANE_AVX2
// The same as blendTwo, eight pixels at a time where the processor has AVX2 (16-bit lanes within
// each 128-bit half, as SSE2 has them).
GRILLVANE_AVX2 __m256i div255Avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_set1_epi16(257));
}
GRILLVANE_AVX2 __m256i blendFourAvx2(__m256i s, __m256i d, __m256i mod) {
    const __m256i m = div255Avx2(_mm256_mullo_epi16(s, mod));
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, 0xFF), 0xFF);
    const __m256i over = _mm256_blend_epi16(div255Avx2(_mm256_mullo_epi16(m, a)), m, 0x88);  // the alpha lanes: m's
    return _mm256_add_epi16(over, div255Avx2(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), a), d)));
}
// The last n (below 8) pixels of a row, read and written under a mask.
GRILLVANE_AVX2 __m256i tailMask(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
GRILLVANE_AVX2 __m256i blendEightAvx2(__m256i s, __m256i d, __m256i mod) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(blendFourAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod),
                               blendFourAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod));
}
GRILLVANE_AVX2 void blendModulatedRowAvx2(const Uint32* in, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    const __m256i mod = _mm256_set_epi16(short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb),
                                         short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), blendEightAvx2(s, d, mod));
    }
    if (x == n) return;
    const __m256i mask = tailMask(n - x);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + x), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + x), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + x), mask, blendEightAvx2(s, d, mod));
}
// And blendPlainFour's, eight pixels at a time.
GRILLVANE_AVX2 __m256i blendPlainFourAvx2(__m256i s, __m256i d) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i by = _mm256_blend_epi16(a, full, 0x88);  // the alpha lanes: 255
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, by), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)), 8));
}
GRILLVANE_AVX2 __m256i blendPlainEightAvx2(__m256i s, __m256i d, __m256i clear, __m256i opaque) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mixed = _mm256_packus_epi16(blendPlainFourAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                              blendPlainFourAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
    const __m256i either = _mm256_or_si256(clear, opaque);
    return _mm256_or_si256(_mm256_andnot_si256(either, mixed), _mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_and_si256(clear, d)));
}
GRILLVANE_AVX2 void blendPlainRowAvx2(const Uint32* in, Uint32* out, int n) {
    const __m256i zero = _mm256_setzero_si256(), opaqueAlpha = _mm256_set1_epi32(255);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero), opaque = _mm256_cmpeq_epi32(alpha, opaqueAlpha);
        if (_mm256_movemask_epi8(opaque) == -1) {  // most of a picture is all one or the other
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), s);
            continue;
        }
        if (_mm256_movemask_epi8(clear) == -1) continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), blendPlainEightAvx2(s, d, clear, opaque));
    }
    if (x == n) return;
    const __m256i mask = tailMask(n - x);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + x), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + x), mask);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero), opaque = _mm256_cmpeq_epi32(alpha, opaqueAlpha);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + x), mask, blendPlainEightAvx2(s, d, clear, opaque));
}
#endif

}  // namespace

void blendRowPlain(const Uint32* in, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    if (mr == 255 && mg == 255 && mb == 255 && ma == 255) {
        for (int x = 0; x < n; ++x) out[x] = blendPlainPixel(in[x], out[x]);
        return;
    }
    for (int x = 0; x < n; ++x) out[x] = blendPixel(in[x], out[x], mr, mg, mb, ma);
}

#ifdef __SSE2__
void blendRowSse2(const Uint32* in, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    int x = 0;
    if (mr == 255 && mg == 255 && mb == 255 && ma == 255) {
        for (; x + 4 <= n; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), blendPlainFour(s, d));
        }
        for (; x < n; ++x) out[x] = blendPlainPixel(in[x], out[x]);
        return;
    }
    const __m128i mod = _mm_set_epi16(short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        const __m128i lo = blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod);
        const __m128i hi = blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
    for (; x < n; ++x) out[x] = blendPixel(in[x], out[x], mr, mg, mb, ma);
}
#endif

#ifdef GRILLVANE_AVX2
GRILLVANE_AVX2 void blendRowAvx2(const Uint32* in, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    if (mr == 255 && mg == 255 && mb == 255 && ma == 255) return blendPlainRowAvx2(in, out, n);
    blendModulatedRowAvx2(in, out, n, mr, mg, mb, ma);
}
#endif

void blendRow(const Uint32* in, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma, Isa isa) {
#ifdef GRILLVANE_AVX2
    if (isa == Isa::Avx2) return blendRowAvx2(in, out, n, mr, mg, mb, ma);
#endif
#ifdef __SSE2__
    if (isa != Isa::Plain) return blendRowSse2(in, out, n, mr, mg, mb, ma);
#endif
    (void)isa;
    blendRowPlain(in, out, n, mr, mg, mb, ma);
}

}  // namespace engine::sdl
