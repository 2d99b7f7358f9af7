// engine/src/sdl/device.h — the video device: SDL's video subsystem, the window or the offscreen
// picture, and the renderer over it, with every texture made on it.
//
// Lifetime: the platform and every texture made on the device hold the Device, so a texture that
// outlives the runtime (a sprite in a scene torn down late, a render target held by a callback) is
// still destroyed before its renderer.
#pragma once

#include <SDL.h>

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdl/renderer_choice.h"

#include "engine/textures.h"

namespace engine::sdl {

struct ScaledCopies;  // a picture's copies scaled to the sizes it is drawn at (scaled_copies.h)

// How a texture's pixels are made again once the GPU has lost them: a fresh surface (which the
// caller frees), or null when they cannot be had. A render target has none: it comes back
// empty, as its pixels live only until the next capture.
using Remake = std::function<SDL_Surface*()>;

struct Device final : TextureHome {
    bool video = false;               // holds a reference on SDL's video subsystem
    SDL_Window* window = nullptr;     // window runs only
    SDL_Surface* surface = nullptr;   // the frame's pixels drawn into: headless runs' offscreen picture
                                      // (owned), or a software window's own pixels (the window's)
    SDL_Renderer* renderer = nullptr;
    RendererChoice choice = RendererChoice::Auto;  // the player's, for a window's renderer made again
    std::vector<ScaledCopies*> scaledCopies;  // of every living picture that has some
    ~Device() override;

    // Every texture alive on this device, with the way to make its pixels again (see
    // rebuild()). Textures add themselves when made and leave when destroyed.
    struct Made {
        Remake remake;                // empty: a render target
        bool target = false;
    };
    std::mutex texturesMutex;
    std::unordered_map<Texture*, Made> textures;
    void forget(Texture* texture);
    void release(Texture& texture) override;  // forgotten, its handle destroyed

    // The GPU lost its context (a phone's app was away): the renderer is made anew on the same
    // window or picture, and every live texture with it, from its source. Textures that cannot
    // be made again draw nothing (and are said once each). False when no renderer could be made.
    bool rebuild(std::string& error);
};

// SDL's video subsystem, counted: the first user initialises it, the last one shuts it down.
bool acquireVideo(std::string& error);
void releaseVideo();

}  // namespace engine::sdl
