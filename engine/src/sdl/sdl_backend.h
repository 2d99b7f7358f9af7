// engine/src/sdl/sdl_backend.h — the SDL2 side of the engine, for the engine's own modules that
// make textures (texture cache, TrueType labels, render targets). Game code never sees it.
//
// Lifetime: the Device holds SDL's video subsystem reference, the window, the offscreen
// surface and the renderer. The platform and every texture made on it hold the Device, so a
// texture that outlives the runtime (a sprite in a scene torn down late, a render target held
// by a callback) is still destroyed before its renderer.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/textures.h"
#include "engine/types.h"

namespace engine::sdl {

struct Device {
    bool video = false;               // holds a reference on SDL's video subsystem
    SDL_Window* window = nullptr;     // window runs only
    SDL_Surface* surface = nullptr;   // headless runs: the offscreen picture drawn into
    SDL_Renderer* renderer = nullptr;
    ~Device();
};

// SDL's video subsystem, counted: the first user initialises it, the last one shuts it down.
bool acquireVideo(std::string& error);
void releaseVideo();

// The 2D renderer over SDL_Renderer. Design coordinates (origin bottom-left) map to the pixels
// of the current target with independent x and y scales (the exact-fit policy):
//   px = x * pixelW / designW,  py = (designH - y) * pixelH / designH.
class SdlRenderer final : public Renderer {
public:
    explicit SdlRenderer(std::shared_ptr<Device> device);

    void drawQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity) override;
    void fillRect(const Rect& designRect, Color3B color, float opacity) override;
    Rect viewport() const override { return {{0, 0}, {map_.designW, map_.designH}}; }

    // The mapping of the frame (or target) now drawn into: `design` spread over all of it, or
    // over the part `area` of it (the renderer's viewport; a letterbox leaves the rest alone).
    void setMapping(Size design, int pixelW, int pixelH);
    void setMapping(Size design, SDL_Rect area);
    // Draws into `target` (a TARGET texture of pixelW x pixelH) with `design` spread over it,
    // until endTarget(), which restores the previous target and mapping. Nests.
    void beginTarget(SDL_Texture* target, Size design, int pixelW, int pixelH);
    void endTarget();
    // Reads the pixels of the current target (or the frame) as a new RGBA32 surface.
    SDL_Surface* readPixels() const;

    SDL_Renderer* sdl() const { return device_->renderer; }
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    struct Mapping {
        float sx = 1, sy = 1;
        float designW = 0, designH = 0;
        int pixelW = 0, pixelH = 0;
        SDL_Rect area{0, 0, 0, 0};  // the viewport within the target; 0 x 0: all of it
        SDL_Texture* target = nullptr;
    };
    std::shared_ptr<Device> device_;
    Mapping map_;
    std::vector<Mapping> saved_;
};

// The current runtime's SDL renderer, or null (no runtime, or a platform of another kind).
SdlRenderer* currentRenderer();
// A texture of the current renderer holding a copy of the surface's pixels; null on failure
// (with the SDL message in `error`). The surface stays the caller's.
std::shared_ptr<Texture> textureFromSurface(SDL_Surface* surface, std::string name, std::string* error = nullptr);
// An empty render target of w x h pixels, cleared to transparent.
std::shared_ptr<Texture> makeTargetTexture(int w, int h, std::string name, std::string* error = nullptr);
inline SDL_Texture* native(const Texture& t) { return static_cast<SDL_Texture*>(t.native()); }

}  // namespace engine::sdl
