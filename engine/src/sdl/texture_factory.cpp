// engine/src/sdl/texture_factory.cpp — see texture_factory.h.
#include "sdl/texture_factory.h"

#include <cstring>
#include <utility>

#include "sdl/picture_parts.h"
#include "sdl/scaled_copies.h"
#include "sdl/sdl_renderer.h"

namespace engine::sdl {

// Copies the picture's pixels into a new texture on `r` and leaves the picture as it was, so the
// caller frees both. The null check comes before any use of the surface, and textureFromReady
// relies on it: it reads the surface's size only after this has returned a texture.
SDL_Texture* nativeFromReady(SDL_Renderer* r, const ReadyPicture& picture) {
    const SDL_Surface* s = picture.pixels;
    if (!s) {
        SDL_SetError("no pixels");
        return nullptr;
    }
    // In software a streaming picture: SDL hands its pixels out to be read, at no cost (see
    // streamingPixels); elsewhere the GPU has them.
    SDL_RendererInfo info{};
    // A failed query counts as not software, so the texture then becomes a static one.
    const bool software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                         software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (!tex) return nullptr;
    // The surface's own pitch goes along, as its rows may be longer than w * 4 bytes.
    if (SDL_UpdateTexture(tex, nullptr, s->pixels, s->pitch) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return tex;
}

namespace {

// Bytes R, G, B, A in memory (what a PNG with an alpha channel decodes to), turned into ARGB8888
// in place; whether every pixel is opaque.
bool rgbaToArgbInPlace(SDL_Surface* s) {
    // The AND of all alphas: one alpha below 0xFF clears a bit that no later pixel can set again.
    Uint8 all = 0xFF;
    for (int y = 0; y < s->h; ++y) {
        Uint8* p = static_cast<Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x, p += 4) {
            // Bytes 10 20 30 80 (hex) give 0x80102030. All four are read into `v` before the copy
            // overwrites them, which is what lets this work in place.
            const Uint32 v = Uint32(p[3]) << 24 | Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | Uint32(p[2]);
            all &= p[3];
            std::memcpy(p, &v, 4);
        }
    }
    return all == 0xFF;
}

// Bytes R, G, B in memory (a PNG without an alpha channel) copied into `to`, ARGB8888, opaque.
void rgbToArgb(const SDL_Surface* from, SDL_Surface* to) {
    for (int y = 0; y < from->h; ++y) {
        const Uint8* p = static_cast<const Uint8*>(from->pixels) + std::ptrdiff_t(y) * from->pitch;
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + std::ptrdiff_t(y) * to->pitch);
        for (int x = 0; x < from->w; ++x, p += 3)
            out[x] = 0xFF000000u | Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | Uint32(p[2]);
    }
}

// Expects ARGB8888 pixels that can be read now (readyPicture locks the surface first), and stops
// at the first pixel that is not opaque.
bool allOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// The map holds the bare address, so an entry does not keep its texture alive; the mutex guards
// the map against other threads.
void registerTexture(const std::shared_ptr<Device>& device, Texture* texture, Device::Made made) {
    std::lock_guard lock(device->texturesMutex);
    device->textures.emplace(texture, std::move(made));
}

}  // namespace

std::optional<Pixels> streamingPixels(const Texture& texture) {
    SDL_Texture* tex = native(texture);
    int access = 0;
    void* locked = nullptr;
    int pitch = 0;
    // The order matters: the lock is tried only once the texture is known to be a streaming one,
    // so targets and static textures end here.
    if (!tex || SDL_QueryTexture(tex, nullptr, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        SDL_LockTexture(tex, nullptr, &locked, &pitch) != 0)
        return std::nullopt;
    SDL_UnlockTexture(tex);  // nothing is written to them
    // SDL gives the pitch in bytes, Pixels counts it in pixels: 400 bytes are 100.
    return Pixels{static_cast<Uint32*>(locked), pitch / 4, texture.width(), texture.height()};
}

SDL_Texture* nativeTarget(SDL_Renderer* r, int w, int h) {
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Null here means the default target, and setting null again restores it, so a target can be
    // made while another is being drawn into. The draw colour and blend mode are not put back.
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, tex);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    // A new target's pixels are undefined until something is drawn, hence the clear.
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, previous);
    return tex;
}

// `pixels` goes first because it may show memory that belongs to `owner`; freeing such a surface
// leaves that memory alone, and `owner` then releases it.
ReadyPicture::~ReadyPicture() {
    if (pixels) SDL_FreeSurface(pixels);
    if (owner) SDL_FreeSurface(owner);
}

ReadyPicture::ReadyPicture(ReadyPicture&& other) noexcept
    : pixels(std::exchange(other.pixels, nullptr)), owner(std::exchange(other.owner, nullptr)), opaque(other.opaque),
      parts(std::move(other.parts)) {}

ReadyPicture& ReadyPicture::operator=(ReadyPicture&& other) noexcept {
    // What this held goes with `other`.
    std::swap(pixels, other.pixels);
    // Both surfaces must change hands together, or `pixels` could outlive the memory it shows.
    std::swap(owner, other.owner);
    std::swap(opaque, other.opaque);
    std::swap(parts, other.parts);
    return *this;
}

ReadyPicture readyPicture(SDL_Surface* decoded, bool withParts) {
    ReadyPicture out;
    if (!decoded) return out;
    const Uint32 format = decoded->format->format;
    // Whether the bytes can be read directly as colours: no lock needed, no colour key to apply,
    // no palette to look up.
    const bool plain = !SDL_MUSTLOCK(decoded) && !SDL_HasColorKey(decoded) && decoded->format->palette == nullptr;
    bool known = false;  // whether `out.opaque` is already known
    if (format == SDL_PIXELFORMAT_ARGB8888) {
        out.pixels = decoded;
    } else if (plain && format == SDL_PIXELFORMAT_RGBA32) {
        // The decoder's own memory, its bytes put in order: no second picture.
        out.opaque = rgbaToArgbInPlace(decoded);
        // Alpha was checked during the reordering, which spares a second pass over the pixels.
        known = true;
        // Set before the surface over it is made, so that a failure below still finds `decoded`
        // and frees it.
        out.owner = decoded;
        out.pixels = SDL_CreateRGBSurfaceWithFormatFrom(decoded->pixels, decoded->w, decoded->h, 32, decoded->pitch,
                                                        SDL_PIXELFORMAT_ARGB8888);
    } else if (plain && format == SDL_PIXELFORMAT_RGB24) {
        out.pixels = SDL_CreateRGBSurfaceWithFormat(0, decoded->w, decoded->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out.pixels) rgbToArgb(decoded, out.pixels);
        out.opaque = known = true;
        SDL_FreeSurface(decoded);
    } else {
        // A palette, a colour key (its pixels become clear) or another layout: SDL converts it.
        out.pixels = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(decoded);
    }
    if (!out.pixels) {
        // Nulled as it is freed, or the destructor would free it again.
        if (out.owner) SDL_FreeSurface(std::exchange(out.owner, nullptr));
        return out;
    }
    // If the lock fails the picture is still usable: it has no parts, and unless already known it
    // counts as not opaque.
    if (SDL_LockSurface(out.pixels) != 0) return out;
    if (!known) out.opaque = allOpaque(out.pixels);
    const int w = out.pixels->w, h = out.pixels->h;
    if (withParts && !out.opaque && w * h >= kMinPartsArea) {
        Parts parts = partsOfPicture(static_cast<const Uint32*>(out.pixels->pixels), out.pixels->pitch / 4, w, h);
        // No parts found leaves `parts` null, which means drawn whole.
        if (!parts.empty()) out.parts = std::make_shared<const Parts>(std::move(parts));
    }
    SDL_UnlockSurface(out.pixels);
    return out;
}

std::shared_ptr<Texture> textureFromReady(SdlRenderer& renderer, const ReadyPicture& picture, std::string name,
                                          std::string* error, Remake remake) {
    SDL_Texture* tex = nativeFromReady(renderer.sdl(), picture);
    if (!tex) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(name), picture.pixels->w, picture.pixels->h, tex);
    texture->setOwner(renderer.device());
    texture->setOpaque(picture.opaque);
    if (renderer.software() && picture.parts && !picture.parts->empty()) {
        auto extras = std::make_shared<ScaledCopies>(renderer.device());
        // A copy, as the picture is const and may be shared or used again.
        extras->own = *picture.parts;
        texture->derived() = std::move(extras);
    }
    // False marks a picture, whose pixels `remake` can give again; makeTargetTexture registers
    // true and no remake.
    registerTexture(renderer.device(), texture.get(), {std::move(remake), false});
    return texture;
}

std::shared_ptr<Texture> textureFromSurface(SdlRenderer& renderer, SDL_Surface* surface, std::string name, std::string* error,
                                            Remake remake) {
    if (!surface) {
        if (error) *error = "no pixels";
        return nullptr;
    }
    // The surface stays the caller's: held once more when it is already ARGB8888, else copied.
    SDL_Surface* mine = nullptr;
    // readyPicture frees or rewrites what it is given in other formats, so the caller's surface is
    // never passed to it unless it is ARGB8888, which it only reads.
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // SDL_FreeSurface only lowers the count while others hold the surface, so the
        // ReadyPicture's destructor drops this hold and the caller's remains.
        ++surface->refcount;
        mine = surface;
    } else {
        mine = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!mine) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
    }
    return textureFromReady(renderer, readyPicture(mine, renderer.software()), std::move(name), error, std::move(remake));
}

std::shared_ptr<Texture> makeTargetTexture(SdlRenderer& renderer, int w, int h, std::string name, std::string* error) {
    SDL_Texture* tex = nativeTarget(renderer.sdl(), w, h);
    if (!tex) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(name), w, h, tex);
    texture->setOwner(renderer.device());
    registerTexture(renderer.device(), texture.get(), {{}, true});
    return texture;
}

}  // namespace engine::sdl
