// engine/src/sdl/blend.h — a row of a picture blended over a frame's row (ARGB8888 both), to the
// bit as SDL 2's software renderer blends a copy: a plain copy (neither tinted nor faded) as its
// per-pixel-alpha blitter does, a tinted or faded one as its blitter with colour and alpha
// modulation does.
#pragma once

#include <cstdint>

#include "sdl/pixel_rows.h"

namespace engine::sdl {

// n pixels of `in` over `out`, tinted by mr, mg, mb and faded by ma (255 each: neither).
void blendRow(const std::uint32_t* in, std::uint32_t* out, int n, std::uint32_t mr, std::uint32_t mg, std::uint32_t mb,
              std::uint32_t ma, Isa isa = bestIsa());

// The variants blendRow picks from: one pixel at a time; four (SSE2); eight (AVX2), on this
// processor only where isasHere() names it.
void blendRowPlain(const std::uint32_t* in, std::uint32_t* out, int n, std::uint32_t mr, std::uint32_t mg,
                   std::uint32_t mb, std::uint32_t ma);
#ifdef __SSE2__
void blendRowSse2(const std::uint32_t* in, std::uint32_t* out, int n, std::uint32_t mr, std::uint32_t mg,
                  std::uint32_t mb, std::uint32_t ma);
#endif
#ifdef GRILLVANE_AVX2
GRILLVANE_AVX2 void blendRowAvx2(const std::uint32_t* in, std::uint32_t* out, int n, std::uint32_t mr, std::uint32_t mg,
                                 std::uint32_t mb, std::uint32_t ma);
#endif

}  // namespace engine::sdl
