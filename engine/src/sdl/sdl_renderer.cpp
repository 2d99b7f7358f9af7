// engine/src/sdl/sdl_renderer.cpp — the 2D renderer over SDL_Renderer, and the texture
// factory the engine's modules use.
//
// A quad that stays an upright rectangle on screen (no rotation or skew; mirroring allowed)
// is drawn with SDL_RenderCopy, SDL's fastest path in the software renderer; any other quad
// goes through SDL_RenderGeometry as two triangles, with the tint and opacity as the vertex
// colour. Quads that miss the target entirely are skipped.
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

void SdlRenderer::setMapping(Size design, int pixelW, int pixelH) {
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
    SDL_SetRenderTarget(device_->renderer, map_.target);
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
    const bool upright = nearly(p[0].y, p[1].y) && nearly(p[2].y, p[3].y) && nearly(p[0].x, p[3].x) &&
                         nearly(p[1].x, p[2].x) && nearly(quad.uv[0].y, quad.uv[1].y) &&
                         nearly(quad.uv[2].y, quad.uv[3].y) && nearly(quad.uv[0].x, quad.uv[3].x) &&
                         nearly(quad.uv[1].x, quad.uv[2].x);
    if (upright) {
        const float tw = float(texture.width()), th = float(texture.height());
        const float u0 = quad.uv[0].x, u1 = quad.uv[1].x, vBottom = quad.uv[0].y, vTop = quad.uv[3].y;
        SDL_Rect src;
        src.x = int(std::lround(std::min(u0, u1) * tw));
        src.y = int(std::lround(std::min(vTop, vBottom) * th));
        src.w = int(std::lround(std::max(u0, u1) * tw)) - src.x;
        src.h = int(std::lround(std::max(vTop, vBottom) * th)) - src.y;
        // Whole pixels: a rotation by 180 degrees leaves edges a hair off the grid, and the
        // software renderer would round such an edge a pixel outwards.
        const float x0 = std::round(minX), y0 = std::round(minY);
        const SDL_FRect dst{x0, y0, std::round(maxX) - x0, std::round(maxY) - y0};
        if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
        int flip = SDL_FLIP_NONE;
        if ((p[1].x - p[0].x) * (u1 - u0) < 0) flip |= SDL_FLIP_HORIZONTAL;
        // On screen the top edge has the smaller y; in the texture the top row has the smaller v.
        if ((p[3].y - p[0].y) * (vTop - vBottom) < 0) flip |= SDL_FLIP_VERTICAL;
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, alpha);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(r, tex, &src, &dst);
        else
            SDL_RenderCopyExF(r, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }

    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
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
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer->sdl(), surface);
    if (!tex) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    auto texture = std::make_shared<Texture>(std::move(name), surface->w, surface->h, tex);
    texture->setOwner(renderer->device());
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
