// engine/src/sdl/picture_parts.h — a large picture's opaque, see-through and clear parts, told
// apart once from its pixels.
//
// Drawn in those parts (opaque ones copied without blending, as fast as a plain copy; partly
// see-through ones blended; clear ones not at all), a picture gives the same pixels as one
// blended copy: blending an opaque pixel copies it, and a clear one leaves the frame as it was.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::sdl {

constexpr int kMinPartsArea = 128 * 128;  // smaller pictures are drawn whole

struct Parts {
    std::vector<SDL_Rect> opaque, mixed;  // in the picture's pixels; clear: in neither
    bool empty() const { return opaque.empty() && mixed.empty(); }
};

// The parts of a large picture, from its pixels (ARGB8888), at the finest tiles that stay few;
// none when it is all one kind, too cut up to gain, or small.
Parts partsOfPicture(const std::uint32_t* pixels, int pitch, int w, int h);

// The parts of a copy of the picture's part `src` scaled to w x h (as scale.h scales), from the
// picture's own.
Parts scaledParts(const Parts& own, const SDL_Rect& src, int w, int h);

}  // namespace engine::sdl
