// engine/src/sdl/plan.h — a quad or a fill planned as the draw SDL is to get, in the pixels of the
// target it is drawn into.
//
// A quad that stays an upright rectangle on screen (no rotation or skew; mirroring allowed) is a
// copy, SDL's fastest path in the software renderer; a turned rectangle a turned copy; a skewed
// quad triangles, with the tint and opacity as the vertex colour. Quads that miss the target
// entirely are no draw at all.
#pragma once

#include <SDL.h>

#include "engine/renderer.h"
#include "engine/types.h"

namespace engine {
class Texture;
}

namespace engine::sdl {

// One draw as SDL is to get it, in the pixels of the target it was planned for.
struct Planned {
    enum class Kind { Copy, Turned, Triangles, Fill } kind = Kind::Copy;
    const Texture* texture = nullptr;  // Copy, Turned, Triangles
    SDL_Rect src{};                    // Copy, Turned: the picture's part
    SDL_FRect dst{};                   // Copy, Turned (before the turn), Fill
    double angle = 0;                  // Turned: degrees clockwise on screen
    int flip = SDL_FLIP_NONE;          // Copy, Turned
    Color3B tint{255, 255, 255};
    Uint8 alpha = 255;
    bool blend = true;                 // false: an opaque picture at full opacity, copied as it is
    int vertices = 0;                  // Triangles: 4 (two triangles) or 5 (a fan round the centre)
    SDL_Vertex v[5]{};
    bool covers = false;               // opaque, and over every pixel of the target
};

// Where design coordinates (origin bottom-left) land in the target's pixels:
//   px = x * sx,  py = (designH - y) * sy, over pixelW x pixelH.
struct Placement {
    float sx = 1, sy = 1, designH = 0;
    int pixelW = 0, pixelH = 0;
};

// False when there is nothing to draw. `software`: SDL's software renderer, where a slight slant
// (a turn inside a squeeze) is drawn as the turned rectangle closest to it.
bool planQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity, const Placement& at, bool software,
              Planned& out);
bool planFill(const Rect& designRect, Color3B color, float opacity, const Placement& at, Planned& out);

// The target's pixels a draw may touch (a turn's and a triangle's edges round outwards).
SDL_Rect reachOf(const Planned& p);
// Whether two draws of the same picture give the same pixels wherever they touch.
bool samePlan(const Planned& a, const Planned& b);

}  // namespace engine::sdl
