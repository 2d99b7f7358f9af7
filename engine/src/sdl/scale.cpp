// engine/src/sdl/scale.cpp — see scale.h.
#include "sdl/scale.h"

#ifdef GRILLVANE_AVX2
#include <immintrin.h>
#endif

namespace engine::sdl {

using Uint32 = std::uint32_t;

void scaleRowPlain(const Uint32* row, int rowW, const int* columns, Uint32* out, int n) {
    (void)rowW;
    gatherRow(row, columns, out, n);
}

#ifdef GRILLVANE_AVX2
// Eight pixels at a time where they come from within sixteen of the row's pixels (any scale above
// a half): those sixteen read in two loads and the eight picked from them.
GRILLVANE_AVX2 void scaleRowAvx2(const Uint32* row, int rowW, const int* columns, Uint32* out, int n) {
    const __m256i seven = _mm256_set1_epi32(7);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const int first = columns[x];
        if (columns[x + 7] - first >= 16 || first + 16 > rowW) {
            gatherRow(row, columns + x, out + x, 8);
            continue;
        }
        const __m256i at = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)), _mm256_set1_epi32(first));
        // The permute reads the low three bits of each place.
        const __m256i lo = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first)), at);
        const __m256i hi = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8)), at);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_blendv_epi8(lo, hi, _mm256_cmpgt_epi32(at, seven)));
    }
    gatherRow(row, columns + x, out + x, n - x);
}
#endif

void scaleRow(const Uint32* row, int rowW, const int* columns, Uint32* out, int n, Isa isa) {
#ifdef GRILLVANE_AVX2
    if (isa == Isa::Avx2) return scaleRowAvx2(row, rowW, columns, out, n);
#endif
    (void)isa;
    scaleRowPlain(row, rowW, columns, out, n);
}

void scaledColumns(int from, int to, int first, std::vector<int>& out) {
    const Uint32 step = (Uint32(from) << 16) / Uint32(to);
    out.resize(std::size_t(to));
    for (int x = 0; x < to; ++x) out[std::size_t(x)] = first + int((step / 2 + Uint32(x) * step) >> 16);
}

void scalePixels(const Pixels& from, const SDL_Rect& src, const Pixels& to, std::vector<int>& columns, Isa isa) {
    const Uint32 stepY = (Uint32(src.h) << 16) / Uint32(to.h);
    scaledColumns(src.w, to.w, src.x, columns);
    for (int y = 0; y < to.h; ++y) {
        const Uint32* row = from.data + std::ptrdiff_t(src.y + int((stepY / 2 + Uint32(y) * stepY) >> 16)) * from.pitch;
        scaleRow(row, from.w, columns.data(), to.data + std::ptrdiff_t(y) * to.pitch, to.w, isa);
    }
}

}  // namespace engine::sdl
