// engine/src/frame_changes.h — where a frame's pixels can differ from the last frame's, found
// from the two frames' lists of draws alone.
//
// A pixel is made by the draws that touch it, bottom up. Where the same draws touch it in the
// same order in both frames, it comes out the same. So the two lists are lined up on the longest
// run of draws they share in order (a draw that moved, changed or came or went is not shared),
// and only the rectangles of the draws left over can change: the rest of the frame may stay as
// the last frame left it.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "engine/renderer.h"

namespace engine {

// `before` and `now`: the rectangle each draw may touch, bottom up, in the frame's pixels.
// `same(i, j)`: the last frame's draw i and this frame's draw j give the same pixels wherever
// they touch. Returns rectangles within `area` that do not overlap, together holding every pixel
// that can differ (none: the frame is as it was). Lists that share too little to line up cheaply
// come back as the whole of `area`.
std::vector<PixelRect> changedRects(std::span<const PixelRect> before, std::span<const PixelRect> now,
                                   const std::function<bool(std::size_t, std::size_t)>& same, const PixelRect& area);

// Rectangles (empty ones dropped) merged until none overlaps another; merged further, two by two,
// while that adds few pixels, or while there are more than `most` of them (each one drawn again
// is a pass over the draws that reach it).
std::vector<PixelRect> mergedRects(std::vector<PixelRect> rects, std::size_t most = 8);

// Whether two rectangles share a pixel (an empty one shares none).
bool meets(const PixelRect& a, const PixelRect& b);
// Their common part; 0, 0, 0 x 0 when they share none.
PixelRect intersection(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both (an empty one adds nothing).
PixelRect unionOf(const PixelRect& a, const PixelRect& b);

}  // namespace engine
