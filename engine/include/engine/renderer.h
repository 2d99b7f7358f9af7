// engine/renderer.h — what a node's draw() may ask of the renderer, and what the engine's own
// modules ask besides (render targets, reading pixels back). The backend (SDL2's 2D renderer:
// software or GPU) lives in engine/src/sdl/.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// Whole pixels of what is drawn into, origin top-left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr bool operator==(const PixelRect&) const = default;
};

// Pixels read back: four bytes a pixel (red, green, blue, alpha), rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity) = 0;
    virtual void fillRect(const Rect& designRect, Color3B color, float opacity) = 0;
    // The visible design area; nodes whose world box misses it may skip drawing.
    virtual Rect viewport() const = 0;

    // For the engine's own modules. A renderer without render targets makes none (null), and
    // what would draw into one draws straight into the frame instead.
    virtual bool software() const { return false; }          // every pixel drawn costs the CPU
    // Whether what is drawn now goes into a frame drawn again only where its draws changed.
    virtual bool drawsOnlyChanges() const { return false; }
    virtual int pixelWidth() const { return 0; }             // what is drawn into now
    virtual int pixelHeight() const { return 0; }
    // An empty render target of w x h pixels, clear; null (with the reason) when none can be made.
    virtual std::shared_ptr<Texture> makeTarget(int w, int h, std::string name, std::string* error = nullptr) {
        if (error) *error = "this renderer has no render targets";
        return nullptr;
    }
    // Draws into `target` with `design` spread over its pixelW x pixelH until endTarget(), which
    // gives back what was drawn into before. Nests.
    virtual void beginTarget(const Texture& target, Size design, int pixelW, int pixelH) {}
    virtual void endTarget() {}
    virtual bool drawsIntoTarget() const { return false; }
    // The design area spread over `area` of the target drawn into now (which may reach past it).
    virtual void placeDesign(Size design, const PixelRect& area) {}
    // Every pixel of what is drawn into set to the colour (alpha 0..255), nothing blended.
    virtual void fillTarget(Color3B color, std::uint8_t alpha) {}
    // Part `from` of a render target put unblended at `to` of what is drawn into now.
    virtual void copyTarget(const Texture& target, const PixelRect& from, const PixelRect& to) {}
    // The pixels of what is drawn into now; false when they cannot be read.
    virtual bool readPixels(Image& out) { return false; }
    // How many times the render targets' pixels were lost (a lost GPU context, or targets reset):
    // whoever keeps pixels in a target of its own draws them again when this moves.
    virtual std::uint64_t targetLosses() const { return 0; }
};

}  // namespace engine
