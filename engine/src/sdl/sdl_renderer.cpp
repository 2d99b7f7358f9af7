// engine/src/sdl/sdl_renderer.cpp — the 2D renderer over SDL_Renderer, and the texture
// factory the engine's modules use.
//
// A quad that stays an upright rectangle on screen (no rotation or skew; mirroring allowed)
// is drawn with SDL_RenderCopy, SDL's fastest path in the software renderer; a turned
// rectangle with SDL_RenderCopyEx; a skewed quad goes through SDL_RenderGeometry as
// triangles, with the tint and opacity as the vertex colour. Quads that miss the target
// entirely are skipped.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform.h"
#include "sdl/sdl_backend.h"

namespace engine::sdl {
namespace {

std::mutex videoMutex;
int videoUsers = 0;

Uint8 alphaOf(float opacity) {
    return static_cast<Uint8>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
}

bool nearly(float a, float b) { return std::fabs(a - b) < 1e-3f; }

}  // namespace

bool acquireVideo(std::string& error) {
    std::lock_guard lock(videoMutex);
    if (videoUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    ++videoUsers;
    return true;
}

void releaseVideo() {
    std::lock_guard lock(videoMutex);
    if (videoUsers > 0 && --videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Device::~Device() {
    if (renderer) SDL_DestroyRenderer(renderer);  // destroys any texture still made on it
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    if (video) releaseVideo();
}

SdlRenderer::SdlRenderer(std::shared_ptr<Device> device) : device_(std::move(device)) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    setMapping({float(w), float(h)}, w, h);
}

void SdlRenderer::setMapping(Size design, SDL_Rect area) {
    setMapping(design, area.w, area.h);
    map_.area = area;
    SDL_RenderSetViewport(device_->renderer, &area);
}

void SdlRenderer::setMapping(Size design, int pixelW, int pixelH) {
    map_.area = {0, 0, 0, 0};
    if (design.width <= 0 || design.height <= 0) design = {float(pixelW), float(pixelH)};
    map_.designW = design.width;
    map_.designH = design.height;
    map_.pixelW = pixelW;
    map_.pixelH = pixelH;
    map_.sx = design.width > 0 ? float(pixelW) / design.width : 1.0f;
    map_.sy = design.height > 0 ? float(pixelH) / design.height : 1.0f;
    map_.target = SDL_GetRenderTarget(device_->renderer);
}

void SdlRenderer::beginTarget(SDL_Texture* target, Size design, int pixelW, int pixelH) {
    saved_.push_back(map_);
    SDL_SetRenderTarget(device_->renderer, target);
    setMapping(design, pixelW, pixelH);
}

void SdlRenderer::endTarget() {
    if (saved_.empty()) return;
    map_ = saved_.back();
    saved_.pop_back();
    SDL_SetRenderTarget(device_->renderer, map_.target);  // which resets the viewport
    if (map_.area.w > 0 && map_.area.h > 0) SDL_RenderSetViewport(device_->renderer, &map_.area);
}

SDL_Surface* SdlRenderer::readPixels() const {
    int w = map_.pixelW, h = map_.pixelH;
    if (!map_.target) SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    if (SDL_RenderReadPixels(device_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

void SdlRenderer::drawQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity) {
    SDL_Texture* tex = native(texture);
    if (!tex || opacity <= 0.0f) return;
    SDL_FPoint p[4];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        p[i] = {quad.corners[i].x * map_.sx, (map_.designH - quad.corners[i].y) * map_.sy};
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    if (maxX <= 0 || maxY <= 0 || minX >= float(map_.pixelW) || minY >= float(map_.pixelH)) return;
    const Uint8 alpha = alphaOf(opacity);
    SDL_Renderer* r = device_->renderer;

    // corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left (in pixels y grows down)
    // The picture's part as a source rectangle, when the uv corners form one.
    const bool uvAligned = nearly(quad.uv[0].y, quad.uv[1].y) && nearly(quad.uv[2].y, quad.uv[3].y) &&
                           nearly(quad.uv[0].x, quad.uv[3].x) && nearly(quad.uv[1].x, quad.uv[2].x);
    const float u0 = quad.uv[0].x, u1 = quad.uv[1].x, vBottom = quad.uv[0].y, vTop = quad.uv[3].y;
    SDL_Rect src{};
    if (uvAligned) {
        const float tw = float(texture.width()), th = float(texture.height());
        src.x = int(std::lround(std::min(u0, u1) * tw));
        src.y = int(std::lround(std::min(vTop, vBottom) * th));
        src.w = int(std::lround(std::max(u0, u1) * tw)) - src.x;
        src.h = int(std::lround(std::max(vTop, vBottom) * th)) - src.y;
        if (src.w <= 0 || src.h <= 0) return;
    }
    // The picture's own flips (uv running backwards).
    int uvFlip = SDL_FLIP_NONE;
    if (u1 < u0) uvFlip ^= SDL_FLIP_HORIZONTAL;
    if (vTop > vBottom) uvFlip ^= SDL_FLIP_VERTICAL;

    const bool upright = uvAligned && nearly(p[0].y, p[1].y) && nearly(p[2].y, p[3].y) && nearly(p[0].x, p[3].x) &&
                         nearly(p[1].x, p[2].x);
    if (upright) {
        // Whole pixels: a rotation by 180 degrees leaves edges a hair off the grid, and the
        // software renderer would round such an edge a pixel outwards.
        const float x0 = std::round(minX), y0 = std::round(minY);
        const SDL_FRect dst{x0, y0, std::round(maxX) - x0, std::round(maxY) - y0};
        if (dst.w <= 0 || dst.h <= 0) return;
        int flip = uvFlip;
        if (p[1].x < p[0].x) flip ^= SDL_FLIP_HORIZONTAL;  // mirrored on screen
        if (p[3].y > p[0].y) flip ^= SDL_FLIP_VERTICAL;    // on screen the top has the smaller y
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, alpha);
        // An opaque picture at full opacity is a plain copy: no per-pixel blending.
        SDL_SetTextureBlendMode(tex, texture.isOpaque() && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(r, tex, &src, &dst);
        else
            SDL_RenderCopyExF(r, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }

    // A turned rectangle (rotation and scale, no skew): SDL's rotating copy is several times
    // faster than triangles in the software renderer.
    const SDL_FPoint e1{p[1].x - p[0].x, p[1].y - p[0].y};  // along the bottom edge
    const SDL_FPoint e2{p[3].x - p[0].x, p[3].y - p[0].y};  // up the left edge
    const float w = std::hypot(e1.x, e1.y), h = std::hypot(e2.x, e2.y);
    const bool rectangle = uvAligned && w > 0 && h > 0 && std::fabs(e1.x * e2.x + e1.y * e2.y) < 1e-3f * w * h &&
                           nearly(p[2].x, p[1].x + e2.x) && nearly(p[2].y, p[1].y + e2.y);
    if (rectangle) {
        const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2;
        const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        const double angle = std::atan2(double(e1.y), double(e1.x)) * 180.0 / 3.14159265358979323846;  // clockwise on screen
        int flip = uvFlip;
        if (e1.x * e2.y - e1.y * e2.x > 0) flip ^= SDL_FLIP_VERTICAL;  // the up edge points down: mirrored
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, alpha);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);  // turned: the corners outside are see-through
        SDL_RenderCopyExF(r, tex, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }

    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    const SDL_Color colour{tint.r, tint.g, tint.b, alpha};
    SDL_Vertex v[5];
    for (int i = 0; i < 4; ++i) v[i] = {p[i], colour, {quad.uv[i].x, quad.uv[i].y}};
    // SDL (2.26) redraws two triangles that form a screen-aligned rectangle as a plain, at
    // most mirrored, copy, which turns a quarter turn into a mirror image. A quad that lies
    // screen-aligned with its picture turned (90 or 270 degrees) is therefore drawn as four
    // triangles around its centre, which SDL draws as they are.
    const bool screenAligned = nearly(p[0].x, p[1].x) && nearly(p[2].x, p[3].x) && nearly(p[0].y, p[3].y) &&
                               nearly(p[1].y, p[2].y);
    if (screenAligned) {
        v[4] = {{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2}, colour,
                {(quad.uv[0].x + quad.uv[2].x) / 2, (quad.uv[0].y + quad.uv[2].y) / 2}};
        static const int fan[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
        SDL_RenderGeometry(r, tex, v, 5, fan, 12);
        return;
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, tex, v, 4, indices, 6);
}

void SdlRenderer::fillRect(const Rect& designRect, Color3B color, float opacity) {
    if (opacity <= 0.0f) return;
    const SDL_FRect dst{designRect.minX() * map_.sx, (map_.designH - designRect.maxY()) * map_.sy,
                        designRect.size.width * map_.sx, designRect.size.height * map_.sy};
    SDL_Renderer* r = device_->renderer;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, color.r, color.g, color.b, alphaOf(opacity));
    SDL_RenderFillRectF(r, &dst);
}

SdlRenderer* currentRenderer() {
    if (!Runtime::exists()) return nullptr;
    return dynamic_cast<SdlRenderer*>(&platform().renderer());
}

std::shared_ptr<Texture> textureFromSurface(SDL_Surface* surface, std::string name, std::string* error) {
    SdlRenderer* renderer = currentRenderer();
    if (!renderer) {
        if (error) *error = "no renderer (no runtime)";
        return nullptr;
    }
    // ARGB8888 is what every frame and target is: the software renderer then blends with its
    // fast same-format loops instead of converting each pixel (about 5x slower).
    bool opaque = !SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && surface->format->palette == nullptr;
    SDL_Surface* converted = nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (converted) surface = converted;
    }
    if (!opaque && surface->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(surface) == 0) {
        // A picture saved with an alpha channel may still be opaque all over.
        opaque = true;
        for (int y = 0; y < surface->h && opaque; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x)
                if ((row[x] >> 24) != 0xFF) {
                    opaque = false;
                    break;
                }
        }
        SDL_UnlockSurface(surface);
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer->sdl(), surface);
    const int w = surface->w, h = surface->h;
    if (converted) SDL_FreeSurface(converted);
    if (!tex) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto texture = std::make_shared<Texture>(std::move(name), w, h, tex);
    texture->setOwner(renderer->device());
    texture->setOpaque(opaque);
    return texture;
}

std::shared_ptr<Texture> makeTargetTexture(int w, int h, std::string name, std::string* error) {
    SdlRenderer* renderer = currentRenderer();
    if (!renderer) {
        if (error) *error = "no renderer (no runtime)";
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer->sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto texture = std::make_shared<Texture>(std::move(name), w, h, tex);
    texture->setOwner(renderer->device());
    SDL_Renderer* r = renderer->sdl();
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, tex);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, previous);
    return texture;
}

}  // namespace engine::sdl
