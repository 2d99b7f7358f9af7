// engine/src/sdl/texture_factory.h — pictures made into textures of the current renderer: decoded
// pixels put into the one format every frame and target has (ARGB8888), told whether they are
// opaque and, for the software renderer, where they are clear; and empty render targets.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/textures.h"
#include "sdl/device.h"
#include "sdl/pixel_rows.h"

namespace engine::sdl {

class SdlRenderer;
struct Parts;  // a picture's opaque and see-through rectangles (picture_parts.h)

// A texture of `renderer` holding a copy of the surface's pixels; null on failure (with the SDL
// message in `error`). The surface stays the caller's. `remake` gives the pixels again after a
// lost GPU context (none: the texture stays empty then).
std::shared_ptr<Texture> textureFromSurface(SdlRenderer& renderer, SDL_Surface* surface, std::string name,
                                            std::string* error = nullptr, Remake remake = {});

// A decoded picture made ready for a texture where it was decoded (a worker thread): its pixels
// in ARGB8888, which is what every frame and target is (the software renderer then blends with
// its fast same-format loops instead of converting each pixel, about 5x slower), whether every
// pixel is opaque, and, when asked for, the opaque and see-through parts of a large picture that
// has both (the software renderer draws it in those parts). The engine thread is left with
// making the texture.
struct ReadyPicture {
    SDL_Surface* pixels = nullptr;  // ARGB8888; null: there is no picture
    SDL_Surface* owner = nullptr;   // the surface whose memory `pixels` shows, when it is another one
    bool opaque = false;
    std::shared_ptr<const Parts> parts;  // null: drawn whole
    ReadyPicture() = default;
    ~ReadyPicture();
    ReadyPicture(ReadyPicture&& other) noexcept;
    ReadyPicture& operator=(ReadyPicture&& other) noexcept;
    ReadyPicture(const ReadyPicture&) = delete;
    ReadyPicture& operator=(const ReadyPicture&) = delete;
};
// Any thread: takes `decoded` over (a null one gives an empty picture, as does running out of
// memory). `withParts`: find the parts too (for the software renderer).
ReadyPicture readyPicture(SDL_Surface* decoded, bool withParts);
// Engine thread: a texture of `renderer` holding the picture's pixels (its parts kept with it
// where the renderer draws in them: the software renderer); null on failure (with the SDL message
// in `error`). `remake` as for textureFromSurface.
std::shared_ptr<Texture> textureFromReady(SdlRenderer& renderer, const ReadyPicture& picture, std::string name,
                                          std::string* error = nullptr, Remake remake = {});
// An empty render target of w x h pixels of `renderer`, cleared to transparent.
std::shared_ptr<Texture> makeTargetTexture(SdlRenderer& renderer, int w, int h, std::string name, std::string* error = nullptr);
inline SDL_Texture* native(const Texture& t) { return static_cast<SDL_Texture*>(t.native()); }
// The pixels of a picture the software renderer made (a streaming texture: locking it hands out
// its own pixels, where they stay while it lives); none for any other.
std::optional<Pixels> streamingPixels(const Texture& texture);

// The native textures themselves, on renderer `r`: one with the picture's pixels (streaming in
// software, where the engine then reads them where SDL keeps them; static elsewhere), and an
// empty render target cleared to transparent. Null on failure (SDL_GetError says why).
SDL_Texture* nativeFromReady(SDL_Renderer* r, const ReadyPicture& picture);
SDL_Texture* nativeTarget(SDL_Renderer* r, int w, int h);

}  // namespace engine::sdl
