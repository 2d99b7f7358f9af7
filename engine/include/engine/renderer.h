// engine/renderer.h — what a node's draw() may ask of the renderer. The backend (SDL2's 2D
// renderer: software or GPU) lives in engine/src/sdl/.
#pragma once

#include <array>

#include "engine/types.h"

namespace engine {

class Texture;

struct Quad {
    std::array<Vec2, 4> corners;   // design coordinates: bottom-left, bottom-right, top-right, top-left
    std::array<Vec2, 4> uv;        // texture coordinates 0..1 for the same corners
    // Nothing from the node up to the scene is skewed: a slant of the corners comes only from a
    // turn inside unequal x and y scales (a rocking button in a squeezed layer), and a slight one
    // may be drawn as the turned rectangle closest to it.
    bool unskewed = false;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity) = 0;
    virtual void fillRect(const Rect& designRect, Color3B color, float opacity) = 0;
    // The visible design area; nodes whose world box misses it may skip drawing.
    virtual Rect viewport() const = 0;
};

}  // namespace engine
