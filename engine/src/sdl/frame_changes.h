// engine/src/sdl/frame_changes.h — where a frame's pixels can differ from the last frame's, found
// from the two frames' lists of draws alone.
//
// A pixel is made by the draws that touch it, bottom up. Where the same draws touch it in the
// same order in both frames, it comes out the same. So the two lists are lined up on the longest
// run of draws they share in order (a draw that moved, changed or came or went is not shared),
// and only the rectangles of the draws left over can change: the rest of the frame may stay as
// the last frame left it.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace engine::sdl {

// `before` and `now`: the rectangle each draw may touch, bottom up, in the frame's pixels.
// `same(i, j)`: the last frame's draw i and this frame's draw j give the same pixels wherever
// they touch. Returns rectangles within `area` that do not overlap, together holding every pixel
// that can differ (none: the frame is as it was). Lists that share too little to line up cheaply
// come back as the whole of `area`.
std::vector<SDL_Rect> changedRects(std::span<const SDL_Rect> before, std::span<const SDL_Rect> now,
                                   const std::function<bool(std::size_t, std::size_t)>& same, const SDL_Rect& area);

// Rectangles (empty ones dropped) merged until none overlaps another; merged further, two by two,
// while that adds few pixels, or while there are more than `most` of them (each one drawn again
// is a pass over the draws that reach it).
std::vector<SDL_Rect> mergedRects(std::vector<SDL_Rect> rects, std::size_t most = 8);

}  // namespace engine::sdl
