// engine/src/sdl/scale.h — a picture scaled to another size as SDL 2's nearest scaling does it
// (what its software renderer does to a copy of another size), to the bit.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "sdl/pixel_rows.h"

namespace engine::sdl {

// The picture's column each of `to` scaled columns shows, from column `first` (steps of from/to
// in 16.16 fixed point, the first one half a step in). Rows are picked the same way.
void scaledColumns(int from, int to, int first, std::vector<int>& out);

// out[x] = row[columns[x]] for the n pixels of a scaled row (columns rising, below rowW).
void scaleRow(const std::uint32_t* row, int rowW, const int* columns, std::uint32_t* out, int n, Isa isa = bestIsa());
// Its variants: one pixel at a time (SSE2 has none of its own); eight (AVX2), where isasHere()
// names it.
void scaleRowPlain(const std::uint32_t* row, int rowW, const int* columns, std::uint32_t* out, int n);
#ifdef GRILLVANE_AVX2
GRILLVANE_AVX2 void scaleRowAvx2(const std::uint32_t* row, int rowW, const int* columns, std::uint32_t* out, int n);
#endif

// The picture's part `src` scaled into all of `to`; `columns` is room the caller keeps.
void scalePixels(const Pixels& from, const SDL_Rect& src, const Pixels& to, std::vector<int>& columns, Isa isa = bestIsa());

}  // namespace engine::sdl
