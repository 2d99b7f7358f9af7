// engine/src/sdl/turn.h — a picture turned and blended into a frame (ARGB8888 both), to the bit as
// SDL 2's software renderer draws a turned copy: its rotating surface code without smoothing,
// then one blended copy of what that made.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/types.h"
#include "sdl/pixel_rows.h"

namespace engine::sdl {

struct Turn {
    double angle = 0;        // degrees, clockwise on screen
    SDL_FPoint centre{};     // what it turns about, from the picture's top-left
    int flip = SDL_FLIP_NONE;
    int x = 0, y = 0;        // where the picture's top-left lies in the frame before the turn
    Color3B tint{255, 255, 255};
    std::uint32_t alpha = 255;
};

// Turns all of `picture` into `frame`, only within `clip` (which lies within the frame); false,
// drawing nothing, for a quarter turn (which SDL draws otherwise). The variants differ in how
// many of a row's pixels they find at once: one (plain; SSE2 has none of its own) or eight
// (AVX2), and blend as blend.h's of the same instruction set.
bool turnInto(const Pixels& picture, const Turn& turn, const Pixels& frame, const SDL_Rect& clip, Isa isa = bestIsa());

}  // namespace engine::sdl
