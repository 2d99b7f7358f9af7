// engine/src/sdl/turn.cpp — see turn.h.
//
// SDL's rules: the box the turned picture's pixel centres fill, and for each pixel of it the
// picture's pixel under it, turned back in 16.16 fixed point (none outside: clear, which blending
// leaves as it is). Each row is turned into a row of its own and blended at once.
#include "sdl/turn.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef GRILLVANE_AVX2
#include <immintrin.h>
#endif

#include "sdl/blend.h"

namespace engine::sdl {
namespace {

// Where the pixels of a turned row lie in the picture: the n pixels at (u, v), (u + du, v + dv),
// ... in 16.16 fixed point, each at base + (u >> 16) * dx + (v >> 16) * dy (the flips in the signs).
struct TurnedPixel {
    int base, dx, dy;
};
#ifdef GRILLVANE_AVX2
GRILLVANE_AVX2 int turnedIndicesAvx2(int u, int v, int du, int dv, int n, const TurnedPixel& at, int* out) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uv = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    const __m256i du8 = _mm256_set1_epi32(du * 8), dv8 = _mm256_set1_epi32(dv * 8);
    const __m256i base = _mm256_set1_epi32(at.base), dx = _mm256_set1_epi32(at.dx), dy = _mm256_set1_epi32(at.dy);
    int x = 0;
    for (; x + 8 <= n; x += 8, uv = _mm256_add_epi32(uv, du8), vv = _mm256_add_epi32(vv, dv8)) {
        const __m256i across = _mm256_mullo_epi32(_mm256_srai_epi32(uv, 16), dx);
        const __m256i down = _mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), dy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_add_epi32(base, _mm256_add_epi32(across, down)));
    }
    return x;
}
#endif
void turnedIndices(int u, int v, int du, int dv, int n, const TurnedPixel& at, int* out, Isa isa) {
    int x = 0;
    (void)isa;
#ifdef GRILLVANE_AVX2
    if (isa == Isa::Avx2) {
        x = turnedIndicesAvx2(u, v, du, dv, n, at, out);
        u += x * du;
        v += x * dv;
    }
#endif
    for (; x < n; ++x, u += du, v += dv) out[x] = at.base + (u >> 16) * at.dx + (v >> 16) * at.dy;
}

long long floorDivide(long long n, long long d) {  // d > 0
    const long long q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// Where x0 + x * step (x = 0, 1, ...) shifted down by 16 lies in [0, size): [lo, hi] of x (hi < lo
// when nowhere). Exact: the shift is a floor.
void within(long long x0, long long step, long long size, long long& lo, long long& hi) {
    const long long top = size * 65536 - 1;  // the largest value that still shifts below size
    if (step == 0) {
        if (x0 < 0 || x0 > top) hi = lo - 1;
        return;
    }
    if (step > 0) {
        lo = std::max(lo, -floorDivide(x0, step));  // the first x with x0 + x * step >= 0
        hi = std::min(hi, floorDivide(top - x0, step));
    } else {
        lo = std::max(lo, -floorDivide(top - x0, -step));
        hi = std::min(hi, floorDivide(x0, -step));
    }
}

}  // namespace

bool turnInto(const Pixels& picture, const Turn& turn, const Pixels& frame, const SDL_Rect& clip, Isa isa) {
    const double angle = turn.angle;
    if (int(angle / 90) == angle / 90) return false;  // SDL turns quarter turns otherwise
    const int w = picture.w, h = picture.h;
    const double rad = angle * (3.14159265358979323846 / 180.0), sine = std::sin(rad), cosine = std::cos(rad);
    const double cx = turn.centre.x, cy = turn.centre.y;
    double xs[4], ys[4];
    const double corners[4][2] = {{0.5, 0.5}, {w - 0.5, 0.5}, {0.5, h - 0.5}, {w - 0.5, h - 0.5}};
    for (int i = 0; i < 4; ++i) {
        const double sx = corners[i][0] - cx, sy = corners[i][1] - cy;
        xs[i] = cosine * sx - sine * sy + cx;
        ys[i] = sine * sx + cosine * sy + cy;
    }
    const int minX = int(std::floor(std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]))));
    const int maxX = int(std::ceil(std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]))));
    const int minY = int(std::floor(std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]))));
    const int maxY = int(std::ceil(std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]))));
    const int boxW = maxX - minX, boxH = maxY - minY;
    if (boxW <= 0 || boxH <= 0) return true;
    const int isin = int(-sine * 65536.0), icos = int(cosine * 65536.0);  // turned back, for each pixel
    const int fx = int(cx * 65536.0), fy = int(cy * 65536.0), half = 1 << 15;
    const bool flipX = (turn.flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (turn.flip & SDL_FLIP_VERTICAL) != 0;
    // The box's place in the frame; the part of it the frame shows is within `clip`.
    const int boxX = turn.x + minX, boxY = turn.y + minY;
    thread_local std::vector<std::uint32_t> turnedRow;
    thread_local std::vector<int> turnedAt;  // where each of a turned row's pixels lies in the picture
    turnedRow.resize(std::size_t(boxW));
    turnedAt.resize(std::size_t(boxW));
    // The pixel (u, v) of the picture, in 16.16 fixed point, is at base + (u >> 16) * dx + (v >> 16) * dy.
    const TurnedPixel at{(flipY ? (h - 1) * picture.pitch : 0) + (flipX ? w - 1 : 0), flipX ? -1 : 1,
                         flipY ? -picture.pitch : picture.pitch};
    for (int y = std::max(0, clip.y - boxY); y < boxH && boxY + y < clip.y + clip.h; ++y) {
        const double sx = minX + 0 + 0.5 - cx, sy = minY + y + 0.5 - cy;
        const int u0 = int((icos * sx - isin * sy) + fx - half), v0 = int((isin * sx + icos * sy) + fy - half);
        // The run of the row over the picture (clear elsewhere, which blending leaves as it is).
        long long lo = std::max(0, clip.x - boxX), hi = std::min(boxW, clip.x + clip.w - boxX) - 1;
        within(u0, icos, w, lo, hi);
        within(v0, isin, h, lo, hi);
        if (lo > hi) continue;
        const int n = int(hi - lo) + 1;
        turnedIndices(u0 + int(lo) * icos, v0 + int(lo) * isin, icos, isin, n, at, turnedAt.data(), isa);
        gatherRow(picture.data, turnedAt.data(), turnedRow.data(), n);
        std::uint32_t* out = frame.data + std::ptrdiff_t(boxY + y) * frame.pitch + boxX + lo;
        blendRow(turnedRow.data(), out, n, turn.tint.r, turn.tint.g, turn.tint.b, turn.alpha, isa);
    }
    return true;
}

}  // namespace engine::sdl
