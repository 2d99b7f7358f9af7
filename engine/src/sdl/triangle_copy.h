// engine/src/sdl/triangle_copy.h — textured triangles copied, unblended, into ARGB8888 pixels of
// our own, picking exactly the pixels of the picture that SDL 2's software renderer picks for
// the same triangles, in a fraction of its time (it divides twice for every pixel).
//
// The software renderer blends a skewed quad through its slowest per-pixel path; the renderer
// copies the quad into a clear picture aside with this, then blends that as one plain copy.
#pragma once

#include <SDL.h>

#include "sdl/pixel_rows.h"

namespace engine::sdl {

// Copies triangle (a, b, c) of `picture` into `into`: the corners' positions are in the pixels of
// `into` (not below zero: SDL truncates them towards zero, as here), their texture coordinates
// in 0..1 of the whole picture. Pixels outside `into` are left out.
void copyTriangle(const Pixels& picture, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const Pixels& into);

}  // namespace engine::sdl
