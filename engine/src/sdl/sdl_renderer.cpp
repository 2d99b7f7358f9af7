// engine/src/sdl/sdl_renderer.cpp — see sdl_renderer.h.
//
// Each quad is planned at once (plan.h) and queued; the queue goes to SDL when the frame ends or
// the target changes, each draw as SDL_RenderCopy, SDL_RenderCopyEx or SDL_RenderGeometry.
//
// In software, where every pixel costs: an upright picture drawn at another size is copied from
// a copy scaled once to that size; a large one with clear and opaque parts is drawn in those
// parts (opaque ones unblended, clear ones not at all); a slight slant that a turn inside a
// squeezed layer makes is drawn as a turned copy; and a skewed quad's triangles are copied aside
// unblended and blended as one copy. Pictures there are streaming textures, whose pixels the
// engine reads where SDL keeps them, and into a headless frame it copies, turns and blends what
// it can read itself, to the bit as SDL does it but several times faster. A headless frame, which
// keeps its pixels from one frame to the next, is drawn again only where its draws changed.
#include "sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/log.h"
#include "engine/runtime.h"  // currentRenderer only, the tests' and benchmarks' way in
#include "frame_changes.h"
#include "platform.h"
#include "sdl/blend.h"
#include "sdl/picture_parts.h"
#include "sdl/plan.h"
#include "sdl/scale.h"
#include "sdl/texture_factory.h"
#include "sdl/triangle_copy.h"
#include "sdl/turn.h"

namespace engine::sdl {
namespace {

// Whether the engine's own rows may draw into a frame: ARGB8888, or a window's XRGB8888 (the same
// red, green and blue, its top byte unused).
bool rowsFit(const SDL_Surface* frame) {
    const Uint32 f = frame->format->format;
    return (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) && !SDL_MUSTLOCK(frame);
}

constexpr std::uint64_t kSweepEveryFrames = 30;  // frames between sweeps of the scaled copies
// The largest side of the picture aside that blended triangles are drawn into first.
constexpr int kMaxAsideSide = 1024;

}  // namespace

SdlRenderer::SdlRenderer(std::shared_ptr<Device> device) : device_(std::move(device)), copies_(device_) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(device_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    setMapping({float(w), float(h)}, w, h);
}

SdlRenderer::~SdlRenderer() {
    flush();
    dropAside();
}

void SdlRenderer::setMapping(Size design, SDL_Rect area) {
    flush();
    setMapping(design, area.w, area.h);
    map_.area = area;
    SDL_RenderSetViewport(device_->renderer, &area);
}

void SdlRenderer::setMapping(Size design, int pixelW, int pixelH) {
    flush();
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
    flush();
    // What is drawn into it now changes it for the frames that show it (see drawnOf).
    if (targetVersions_.size() > 256) targetVersions_.clear();  // versions stay unique: the count only grows
    targetVersions_[target] = ++targetDraws_;
    saved_.push_back(map_);
    SDL_SetRenderTarget(device_->renderer, target);
    map_.clearOwed = false;  // the frame's, when it comes back
    setMapping(design, pixelW, pixelH);
}

void SdlRenderer::endTarget() {
    if (saved_.empty()) return;
    flush();
    map_ = saved_.back();
    saved_.pop_back();
    SDL_SetRenderTarget(device_->renderer, map_.target);  // which resets the viewport
    if (map_.area.w > 0 && map_.area.h > 0) SDL_RenderSetViewport(device_->renderer, &map_.area);
}

bool SdlRenderer::readPixels(Image& out) {
    flush();
    int w = map_.pixelW, h = map_.pixelH;
    if (!map_.target) SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    if (w <= 0 || h <= 0) return false;
    out.width = w;
    out.height = h;
    out.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    if (SDL_RenderReadPixels(device_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) == 0) return true;
    out = {};
    return false;
}

void SdlRenderer::beginTarget(const Texture& target, Size design, int pixelW, int pixelH) {
    beginTarget(native(target), design, pixelW, pixelH);
}

void SdlRenderer::fillTarget(Color3B color, std::uint8_t alpha) {
    flush();
    SDL_SetRenderDrawBlendMode(device_->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(device_->renderer, color.r, color.g, color.b, alpha);
    SDL_RenderClear(device_->renderer);
}

void SdlRenderer::copyTarget(const Texture& target, const PixelRect& from, const PixelRect& to) {
    flush();
    SDL_Texture* tex = native(target);
    const SDL_Rect src{from.x, from.y, from.w, from.h}, dst{to.x, to.y, to.w, to.h};
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderCopy(device_->renderer, tex, &src, &dst);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

std::shared_ptr<Texture> SdlRenderer::makeTarget(int w, int h, std::string name, std::string* error) {
    return makeTargetTexture(*this, w, h, std::move(name), error);
}

void SdlRenderer::beginFrame() {
    flush();
    queue_.clear();
    map_.clearOwed = true;
    frameHanded_ = false;
    counts_ = {};
    change_ = Change::None;
    shownRects_.clear();
    // A software window draws into the window's own pixels, which SDL makes anew when the window's
    // size changes.
    if (device_->window && software_) device_->surface = SDL_GetWindowSurface(device_->window);
    if (++frames_ % kSweepEveryFrames == 0) copies_.sweep(frames_);
}

void SdlRenderer::finishFrame() {
    drawQueue(true);
    if (!map_.clearOwed) return;
    map_.clearOwed = false;
    clearTarget();
    if (!map_.target) {
        lastKnown_ = false;  // a frame of nothing, not worth keeping
        change_ = Change::Whole;
    }
}

void SdlRenderer::setDrawsOnlyChanges(bool on) {
    flush();
    drawsOnlyChanges_ = on;
    lastKnown_ = false;
}

bool SdlRenderer::surroundShows() const {
    // The surround is the frame's, around a viewport smaller than it: never in a picture drawn
    // into a target of its own (a photo).
    if (!surround_ || surround_->width() <= 0 || surround_->height() <= 0 || !native(*surround_)) return false;
    if (map_.target || map_.area.w <= 0 || map_.area.h <= 0) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    return !(map_.area.x <= 0 && map_.area.y <= 0 && map_.area.x + map_.area.w >= w && map_.area.y + map_.area.h >= h);
}

void SdlRenderer::clearTarget() {
    SDL_Renderer* r = device_->renderer;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    ++counts_.clears;
    if (!surroundShows()) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    // Over the whole target, bars and all; the viewport is given back for the frame's draws.
    SDL_RenderSetViewport(r, nullptr);
    const float scale = std::max(float(w) / float(surround_->width()), float(h) / float(surround_->height()));
    const float sw = float(surround_->width()) * scale, sh = float(surround_->height()) * scale;
    const SDL_FRect dst{(float(w) - sw) / 2, (float(h) - sh) / 2, sw, sh};
    SDL_Texture* tex = native(*surround_);
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(r, tex, nullptr, &dst);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 70);
    SDL_RenderFillRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    if (map_.area.w > 0 && map_.area.h > 0) SDL_RenderSetViewport(r, &map_.area);
}

void SdlRenderer::flush() { drawQueue(false); }

void SdlRenderer::drawQueue(bool frameEnds) {
    if (queue_.empty()) return;
    // The last draw that hides everything under it: what comes before it cannot be seen.
    std::size_t first = queue_.size();
    while (first > 0 && !queue_[first - 1].covers) --first;
    const bool covered = first > 0;
    if (covered) --first;
    else first = 0;
    bool clear = false;
    if (map_.clearOwed) {
        map_.clearOwed = false;
        // The clear reaches the whole target, bars beside a letterboxed viewport included.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(device_->renderer, &w, &h);
        const bool wholeTarget = map_.area.w <= 0 || (map_.area.x <= 0 && map_.area.y <= 0 &&
                                                      map_.area.x + map_.area.w >= w && map_.area.y + map_.area.h >= h);
        clear = !(covered && wholeTarget);
    }
    counts_.hidden += int(first);
    // Drawing may make scaled copies, which swaps the target for a moment; the queue is taken
    // first so that doing so flushes nothing twice.
    std::vector<Planned> queue;
    queue.swap(queue_);
    const bool intoFrame = !map_.target && (device_->surface || device_->window);
    // The frame's draws are all here: it can be held to the last frame's.
    const bool wholeFrame = intoFrame && frameEnds && !frameHanded_ && drawsOnlyChanges_;
    if (wholeFrame && software_ && device_->surface && !(clear && surroundShows())) {
        drawChanges(queue, first, clear);
    } else if (wholeFrame && sameAsLast(queue, first, clear)) {
        counts_.unchanged += int(queue.size() - first);
    } else {
        if (clear) clearTarget();
        for (std::size_t i = first; i < queue.size(); ++i) execute(queue[i]);
        if (intoFrame) {
            if (!wholeFrame) lastKnown_ = false;
            frameHanded_ = true;
            change_ = Change::Whole;
            counts_.whole = true;
        }
    }
    queue.clear();
    if (queue_.empty()) queue_.swap(queue);  // keeps the storage
}

// The frame's draws, and the clear when it is owed, against the last frame's: drawn again only in
// the rectangles where they differ (all of it when that is most of it, or nothing is known).
SdlRenderer::Drawn SdlRenderer::clearDrawn() const {
    Drawn d;
    d.clear = true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    d.bound = {0, 0, w, h};
    if (surroundShows()) d.picture = surround_->serial();  // the clear draws it
    return d;
}

bool SdlRenderer::sameAsLast(const std::vector<Planned>& queue, std::size_t first, bool clear) {
    now_.clear();
    if (clear) now_.push_back(clearDrawn());
    for (std::size_t i = first; i < queue.size(); ++i) now_.push_back(drawnOf(queue[i]));
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    const FrameKey key{device_->surface, w, h, map_.area};
    bool same = lastKnown_ && key == lastKey_ && now_.size() == last_.size();
    for (std::size_t i = 0; same && i < now_.size(); ++i) same = sameDraw(last_[i], now_[i]);
    last_.swap(now_);
    boundsBefore_.clear();
    for (const Drawn& d : last_) boundsBefore_.push_back({d.bound.x, d.bound.y, d.bound.w, d.bound.h});
    lastKey_ = key;
    lastKnown_ = true;
    return same;
}

void SdlRenderer::drawChanges(const std::vector<Planned>& queue, std::size_t first, bool clear) {
    now_.clear();
    boundsNow_.clear();
    if (clear) now_.push_back(clearDrawn());
    for (std::size_t i = first; i < queue.size(); ++i) now_.push_back(drawnOf(queue[i]));
    for (const Drawn& d : now_) boundsNow_.push_back({d.bound.x, d.bound.y, d.bound.w, d.bound.h});
    const FrameKey key{device_->surface, device_->surface->w, device_->surface->h, frameClip()};
    std::vector<SDL_Rect> rects;
    bool whole = !lastKnown_ || !(key == lastKey_);
    if (!whole) {
        const PixelRect clip{key.clip.x, key.clip.y, key.clip.w, key.clip.h};
        for (const PixelRect& r :
             changedRects(boundsBefore_, boundsNow_, [&](std::size_t i, std::size_t j) { return sameDraw(last_[i], now_[j]); }, clip))
            rects.push_back({r.x, r.y, r.w, r.h});
        long changed = 0;
        for (const SDL_Rect& r : rects) changed += long(r.w) * long(r.h);
        whole = changed * 10 >= long(key.clip.w) * long(key.clip.h) * 6;  // most of it: at once, unclipped
    }
    if (whole) {
        drawWhole(now_);
        counts_.whole = true;
        change_ = Change::Whole;
    } else {
        for (const Drawn& d : now_) {
            bool meets = false;
            for (const SDL_Rect& r : rects) meets = meets || SDL_HasIntersection(&d.bound, &r);
            if (meets) continue;
            ++counts_.unchanged;
            keepCopyOf(d.p);
        }
        clipBroken_ = false;
        for (const SDL_Rect& r : rects) drawIn(now_, r);
        if (clipBroken_) {
            drawWhole(now_);
            counts_.whole = true;
            change_ = Change::Whole;
        } else {
            if (checksChanges_) checkAgainstWhole(rects.size());
            change_ = rects.empty() ? Change::None : Change::Rects;
            shownRects_ = rects;
        }
    }
    last_.swap(now_);
    boundsBefore_.swap(boundsNow_);
    lastKey_ = key;
    lastKnown_ = true;
}

// The frame as drawn only where it changed (or left as it was), then drawn whole over it: the two
// must be the same.
void SdlRenderer::checkAgainstWhole(std::size_t rectsDrawn) {
    SDL_Surface* frame = device_->surface;
    SDL_RenderFlush(device_->renderer);
    const auto* pixels = static_cast<const Uint32*>(frame->pixels);
    const std::size_t row = std::size_t(frame->pitch / 4), n = row * std::size_t(frame->h);
    checked_.assign(pixels, pixels + n);
    drawWhole(now_);
    SDL_RenderFlush(device_->renderer);
    // A window's frame without alpha: its top byte is nobody's.
    const Uint32 used = frame->format->Amask ? 0xFFFFFFFFu : (frame->format->Rmask | frame->format->Gmask | frame->format->Bmask);
    const auto differs =
        std::mismatch(checked_.begin(), checked_.end(), pixels, [used](Uint32 a, Uint32 b) { return (a & used) == (b & used); }).first;
    if (differs == checked_.end()) return;
    const std::size_t i = std::size_t(differs - checked_.begin());
    if (changeMismatches_++ < 5)
        warn("a frame drawn only where it changed differs from the whole frame at %d,%d: %08x, not %08x "
             "(%zu rectangles drawn again)",
             int(i % row), int(i / row), unsigned(checked_[i]), unsigned(pixels[i]), rectsDrawn);
}

// A draw the frame keeps from the last one still shows its scaled copy, which therefore stays
// (copies not drawn for a while go: see KeptCopies::sweep).
void SdlRenderer::keepCopyOf(const Planned& p) {
    if (!p.texture || (p.kind != Planned::Kind::Copy && p.kind != Planned::Kind::Turned)) return;
    copies_.keep(*p.texture, p.src, int(p.dst.w), int(p.dst.h), frames_);
}

void SdlRenderer::drawWhole(const std::vector<Drawn>& draws) {
    for (const Drawn& d : draws) {
        if (d.clear) clearTarget();
        else execute(d.p);
    }
}

// The draws that reach `rect` (in the frame's pixels), clipped to it, bottom up.
void SdlRenderer::drawIn(const std::vector<Drawn>& draws, const SDL_Rect& rect) {
    SDL_Renderer* r = device_->renderer;
    const bool area = map_.area.w > 0 && map_.area.h > 0;
    const SDL_Rect inViewport{rect.x - (area ? map_.area.x : 0), rect.y - (area ? map_.area.y : 0), rect.w, rect.h};
    SDL_RenderSetClipRect(r, &inViewport);
    clip_ = rect;
    clipped_ = true;
    ++counts_.changedRects;
    counts_.changedPixels += rect.w * rect.h;
    for (const Drawn& d : draws) {
        if (!SDL_HasIntersection(&d.bound, &rect)) continue;
        if (d.clear) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderFillRect(r, &inViewport);  // as the clear, there only
            ++counts_.clears;
        } else {
            execute(d.p);
        }
    }
    clipped_ = false;
    SDL_RenderSetClipRect(r, nullptr);
}

SdlRenderer::Drawn SdlRenderer::drawnOf(const Planned& p) const {
    Drawn d;
    d.p = p;
    d.bound = boundOf(p);
    if (p.texture) {
        d.picture = p.texture->serial();
        if (const auto it = targetVersions_.find(native(*p.texture)); it != targetVersions_.end()) d.version = it->second;
    }
    return d;
}

// The frame's pixels a draw may touch (plan.h), within the frame's part drawn into.
SDL_Rect SdlRenderer::boundOf(const Planned& p) const {
    const bool area = map_.area.w > 0 && map_.area.h > 0;
    SDL_Rect bound = reachOf(p);
    bound.x += area ? map_.area.x : 0;
    bound.y += area ? map_.area.y : 0;
    const SDL_Rect clip = frameClip();
    if (!SDL_IntersectRect(&bound, &clip, &bound)) bound = {0, 0, 0, 0};
    return bound;
}

bool SdlRenderer::sameDraw(const Drawn& a, const Drawn& b) {
    if (a.clear != b.clear || a.picture != b.picture || a.version != b.version) return false;
    return a.clear || samePlan(a.p, b.p);
}

void SdlRenderer::drawQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity) {
    Planned p;
    if (planQuad(texture, quad, tint, opacity, placement(), software_, p)) queue_.push_back(p);
}

void SdlRenderer::fillRect(const Rect& designRect, Color3B color, float opacity) {
    Planned p;
    if (planFill(designRect, color, opacity, placement(), p)) queue_.push_back(p);
}

void SdlRenderer::execute(const Planned& p) {
    SDL_Renderer* r = device_->renderer;
    switch (p.kind) {
        case Planned::Kind::Fill:
            ++counts_.fills;
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, p.tint.r, p.tint.g, p.tint.b, p.alpha);
            SDL_RenderFillRectF(r, &p.dst);
            return;
        case Planned::Kind::Copy: {
            ++counts_.copies;
            SDL_Texture* tex = native(*p.texture);
            SDL_Rect src = p.src;
            const Parts* parts = nullptr;
            ScaledCopy* copy = nullptr;
            if (software_ && (src.w != int(p.dst.w) || src.h != int(p.dst.h))) {
                if (scaleIntoFrame(*p.texture, src, p)) {
                    ++counts_.scaledHere;
                    return;
                }
                if ((copy = copies_.scaledCopy(*p.texture, src, int(p.dst.w), int(p.dst.h), frames_, counts_))) {
                    ++counts_.fromScaled;
                    tex = copy->texture;
                    src = {0, 0, int(p.dst.w), int(p.dst.h)};
                    parts = &copy->parts;
                }
            } else if (p.texture->derived() && src.x == 0 && src.y == 0 && src.w == p.texture->width() &&
                       src.h == p.texture->height()) {
                parts = &static_cast<const ScaledCopies*>(p.texture->derived().get())->own;
            }
            // Into the frame of a headless run the engine itself copies and blends, as SDL does to
            // the bit, what it can read (every picture and scaled copy): opaque rows as one move
            // each (SDL moves an unaligned row eight bytes at a time), blended ones several pixels
            // at a time (SDL blends one at a time, tinted or faded ones in plain C), in the
            // picture's parts, and with none of SDL's set-up per copy.
            const bool white = p.tint.r == 255 && p.tint.g == 255 && p.tint.b == 255;
            const bool modulated = p.alpha != 255 || !white;
            if (software_ && (p.blend || !modulated) && p.flip == SDL_FLIP_NONE && !map_.target && device_->surface &&
                src.w == int(p.dst.w) && src.h == int(p.dst.h)) {
                const std::optional<Pixels> pixels = copy ? lockedPixels(*copy) : pixelsOf(*p.texture);
                if (pixels && copyIntoFrame(*pixels, src, p, parts)) {
                    ++(!p.blend ? counts_.copiedHere : modulated ? counts_.blendedHere : counts_.blendedPlainHere);
                    if (p.blend && !modulated && parts && !parts->empty()) ++counts_.inParts;
                    return;
                }
            }
            SDL_SetTextureColorMod(tex, p.tint.r, p.tint.g, p.tint.b);
            SDL_SetTextureAlphaMod(tex, p.alpha);
            if (p.blend && p.alpha == 255 && p.flip == SDL_FLIP_NONE && parts && !parts->empty()) {
                // Opaque parts copied, see-through ones blended, clear ones left out.
                ++counts_.inParts;
                auto draw = [&](const std::vector<SDL_Rect>& rects) {
                    for (const SDL_Rect& part : rects) {
                        const SDL_Rect from{src.x + part.x, src.y + part.y, part.w, part.h};
                        const SDL_FRect to{p.dst.x + float(part.x), p.dst.y + float(part.y), float(part.w), float(part.h)};
                        SDL_RenderCopyF(r, tex, &from, &to);
                    }
                };
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
                draw(parts->opaque);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
                draw(parts->mixed);
                return;
            }
            SDL_SetTextureBlendMode(tex, p.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            // SDL's own scaling picks its pixels from where the clip cuts the copy.
            if (clipped_ && (src.w != int(p.dst.w) || src.h != int(p.dst.h))) clipBroken_ = true;
            if (p.flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(r, tex, &src, &p.dst);
            else
                SDL_RenderCopyExF(r, tex, &src, &p.dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(p.flip));
            return;
        }
        case Planned::Kind::Turned: {
            ++counts_.turned;
            SDL_Texture* tex = native(*p.texture);
            SDL_Rect src = p.src;
            // SDL scales the picture to the whole pixels of the turned rectangle first (the same
            // scaling as a scaled copy's), then turns that, about the rectangle's own centre: in
            // software it is given the scaled copy, which it then only turns.
            const int w = int(p.dst.w), h = int(p.dst.h);
            const SDL_FPoint centre{p.dst.w / 2.0f, p.dst.h / 2.0f};
            std::optional<Pixels> pixels;
            if (software_ && w > 0 && h > 0 && (src.w != w || src.h != h)) {
                if (const ScaledCopy* copy = copies_.scaledCopy(*p.texture, src, w, h, frames_, counts_)) {
                    ++counts_.fromScaled;
                    tex = copy->texture;
                    src = {0, 0, w, h};
                    if (!map_.target && device_->surface) pixels = lockedPixels(*copy);
                }
            } else if (software_ && w > 0 && h > 0 && !map_.target && device_->surface) {
                // Turned at its own size: SDL turns the picture's part as it is.
                if ((pixels = pixelsOf(*p.texture)))
                    pixels = Pixels{pixels->data + std::ptrdiff_t(src.y) * pixels->pitch + src.x, pixels->pitch, src.w, src.h};
            }
            // Into a headless frame: turned and blended by the engine.
            if (pixels && turnIntoFrame(*pixels, p, centre)) {
                ++counts_.turnedHere;
                return;
            }
            SDL_SetTextureColorMod(tex, p.tint.r, p.tint.g, p.tint.b);
            SDL_SetTextureAlphaMod(tex, p.alpha);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_RenderCopyExF(r, tex, &src, &p.dst, p.angle, &centre, static_cast<SDL_RendererFlip>(p.flip));
            return;
        }
        case Planned::Kind::Triangles:
            drawTriangles(p);
            return;
    }
}

// SDL's software renderer blends textured triangles pixel by pixel through its slowest path (a
// wobbling button's skew cost more than the rest of its frame). So in software a blended quad of
// two triangles is copied, unblended, into a clear picture aside, moved by whole pixels, picking
// exactly the pixels of the picture SDL picks (triangle_copy.h), and that is blended into the
// frame as one copy: only the blending rounds as SDL's copies do.
void SdlRenderer::drawTriangles(const Planned& p) {
    ++counts_.triangles;
    SDL_Renderer* r = device_->renderer;
    SDL_Texture* tex = native(*p.texture);
    static const int two[6] = {0, 1, 2, 0, 2, 3};
    static const int fan[12] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < p.vertices; ++i) {
        minX = std::min(minX, p.v[i].position.x);
        minY = std::min(minY, p.v[i].position.y);
        maxX = std::max(maxX, p.v[i].position.x);
        maxY = std::max(maxY, p.v[i].position.y);
    }
    // Corners left of or above the target truncate towards zero, which a move would change.
    const int x0 = int(minX), y0 = int(minY), w = int(maxX) - x0 + 1, h = int(maxY) - y0 + 1;
    std::optional<Pixels> picture;
    if (software_ && p.vertices == 4 && minX >= 0 && minY >= 0 && w <= kMaxAsideSide && h <= kMaxAsideSide)
        picture = pixelsOf(*p.texture);
    if (picture && (w > asideW_ || h > asideH_)) {
        dropAside();
        const int aw = std::max(w, asideW_), ah = std::max(h, asideH_);
        aside_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, aw, ah);
        if (aside_) {
            asideW_ = aw;
            asideH_ = ah;
        }
    }
    const SDL_Rect area{0, 0, w, h};
    void* locked = nullptr;
    int pitch = 0;
    if (!picture || !aside_ || SDL_LockTexture(aside_, &area, &locked, &pitch) != 0) {
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        if (p.vertices == 5)
            SDL_RenderGeometry(r, tex, p.v, 5, fan, 12);
        else
            SDL_RenderGeometry(r, tex, p.v, 4, two, 6);
        return;
    }
    ++counts_.trianglesCopied;
    const Pixels into{static_cast<std::uint32_t*>(locked), pitch / 4, w, h};
    for (int y = 0; y < h; ++y) std::fill_n(into.data + std::ptrdiff_t(y) * into.pitch, w, 0u);
    SDL_Vertex moved[4];
    for (int i = 0; i < 4; ++i)
        moved[i] = {{p.v[i].position.x - float(x0), p.v[i].position.y - float(y0)}, p.v[i].color, p.v[i].tex_coord};
    copyTriangle(*picture, moved[0], moved[1], moved[2], into);
    copyTriangle(*picture, moved[0], moved[2], moved[3], into);
    SDL_UnlockTexture(aside_);
    // Into a headless frame the engine blends it itself, as SDL blends the copy below.
    if (!map_.target && device_->surface) {
        Planned copy = p;
        copy.dst = {float(x0), float(y0), float(w), float(h)};
        copy.tint = {p.v[0].color.r, p.v[0].color.g, p.v[0].color.b};
        copy.alpha = p.v[0].color.a;
        copy.blend = true;
        if (copyIntoFrame(into, area, copy, nullptr)) {
            const bool plain = copy.alpha == 255 && copy.tint.r == 255 && copy.tint.g == 255 && copy.tint.b == 255;
            ++(plain ? counts_.blendedPlainHere : counts_.blendedHere);
            return;
        }
    }
    // The tint and opacity the triangles' corners carry.
    SDL_SetTextureColorMod(aside_, p.v[0].color.r, p.v[0].color.g, p.v[0].color.b);
    SDL_SetTextureAlphaMod(aside_, p.v[0].color.a);
    SDL_SetTextureBlendMode(aside_, SDL_BLENDMODE_BLEND);
    const SDL_Rect to{x0, y0, w, h};
    SDL_RenderCopy(r, aside_, &area, &to);
}



bool SdlRenderer::copyIntoFrame(const Pixels& from, const SDL_Rect& src, const Planned& p, const Parts* parts) {
    if (!drawsItself_) return false;
    SDL_Surface* frame = device_->surface;
    if (!rowsFit(frame)) return false;
    const bool plain = p.alpha == 255 && p.tint.r == 255 && p.tint.g == 255 && p.tint.b == 255;
    if (!p.blend && !plain) return false;  // an opaque picture tinted: SDL's own
    SDL_RenderFlush(device_->renderer);  // what was drawn before it, first
    if (!p.blend || !parts || parts->empty()) {
        copyIntoFrame(from, src, int(p.dst.x), int(p.dst.y), p, !p.blend);
        return true;
    }
    // A picture's clear parts leave the frame as it is, tinted or faded or not; its opaque ones,
    // untinted and unfaded, are copied as they are.
    for (const SDL_Rect& r : parts->opaque)
        copyIntoFrame(from, {src.x + r.x, src.y + r.y, r.w, r.h}, int(p.dst.x) + r.x, int(p.dst.y) + r.y, p, plain);
    for (const SDL_Rect& r : parts->mixed)
        copyIntoFrame(from, {src.x + r.x, src.y + r.y, r.w, r.h}, int(p.dst.x) + r.x, int(p.dst.y) + r.y, p, false);
    return true;
}


SDL_Rect SdlRenderer::frameClip() const {
    SDL_Rect clip{0, 0, 0, 0};
    if (device_->surface) clip = {0, 0, device_->surface->w, device_->surface->h};
    else SDL_GetRendererOutputSize(device_->renderer, &clip.w, &clip.h);
    if (map_.area.w > 0 && map_.area.h > 0) SDL_IntersectRect(&clip, &map_.area, &clip);
    if (clipped_) SDL_IntersectRect(&clip, &clip_, &clip);
    return clip;
}

void SdlRenderer::copyIntoFrame(const Pixels& from, const SDL_Rect& src, int x0, int y0, const Planned& p, bool opaque) {
    SDL_Surface* frame = device_->surface;
    const bool area = map_.area.w > 0 && map_.area.h > 0;
    const SDL_Rect clip = frameClip();
    const SDL_Rect to{x0 + (area ? map_.area.x : 0), y0 + (area ? map_.area.y : 0), src.w, src.h};
    SDL_Rect shown;
    if (!SDL_IntersectRect(&to, &clip, &shown)) return;
    for (int y = 0; y < shown.h; ++y) {
        const Uint32* in = from.data + std::ptrdiff_t(src.y + shown.y - to.y + y) * from.pitch + (src.x + shown.x - to.x);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame->pixels) + std::ptrdiff_t(shown.y + y) * frame->pitch) + shown.x;
        if (opaque)
            std::memcpy(out, in, std::size_t(shown.w) * 4);
        else
            blendRow(in, out, shown.w, p.tint.r, p.tint.g, p.tint.b, p.alpha);
    }
}

// A pulse (a picture drawn at a new size every frame, a title breathing) in a headless frame: a
// size not drawn before is scaled and blended straight into the frame, as a copy made for it
// would be and then blended, in the picture's parts (clear ones left out, opaque ones copied),
// without making the copy. A size drawn twice in a row gets its copy, which then costs less.
bool SdlRenderer::scaleIntoFrame(const Texture& texture, const SDL_Rect& src, const Planned& p) {
    if (!drawsItself_) return false;
    const int w = int(p.dst.w), h = int(p.dst.h);
    if (!p.blend || p.flip != SDL_FLIP_NONE || map_.target || !device_->surface || !texture.derived()) return false;
    if (!rowsFit(device_->surface)) return false;
    auto* owner = static_cast<ScaledCopies*>(texture.derived().get());
    // A pulse shows one size a frame: a picture drawn at another size in this frame already (a
    // calendar's circles) is not one.
    if (owner->drawnFrame == frames_) return false;
    bool pulse = false;
    for (const ScaledCopies::Copy& c : owner->copies) {
        if (!SDL_RectEquals(&c.src, &src)) continue;
        if ((c.w == w && c.h == h) || c.used == frames_) return false;  // it has its copy, or is no pulse
        pulse = true;
    }
    if (!pulse) return false;
    const bool again = owner->drawnW == w && owner->drawnH == h && SDL_RectEquals(&owner->drawnSrc, &src);
    if (again && owner->drawnFrame + 1 == frames_) return false;  // held: it gets its copy
    const std::optional<Pixels> picture = pixelsOf(texture);
    if (!picture) return false;
    owner->drawnSrc = src;
    owner->drawnW = w;
    owner->drawnH = h;
    owner->drawnFrame = frames_;
    SDL_RenderFlush(device_->renderer);  // what was drawn before it, first
    // The picture's pixel each scaled column and row shows (see firstShowing).
    const Uint32 stepY = (Uint32(src.h) << 16) / Uint32(h);
    scaledColumns(src.w, w, src.x, scaledColumns_);
    const Parts parts = owner->own.empty() || w * h < kMinPartsArea ? Parts{} : scaledParts(owner->own, src, w, h);
    const bool area = map_.area.w > 0 && map_.area.h > 0;
    const int ox = int(p.dst.x) + (area ? map_.area.x : 0), oy = int(p.dst.y) + (area ? map_.area.y : 0);
    const SDL_Rect clip = frameClip();
    SDL_Surface* frame = device_->surface;
    const bool plain = p.alpha == 255 && p.tint.r == 255 && p.tint.g == 255 && p.tint.b == 255;
    auto draw = [&](const SDL_Rect& part, bool opaque) {
        const SDL_Rect to{ox + part.x, oy + part.y, part.w, part.h};
        SDL_Rect shown;
        if (!SDL_IntersectRect(&to, &clip, &shown)) return;
        const int x0 = part.x + shown.x - to.x;  // in the scaled picture
        for (int y = 0; y < shown.h; ++y) {
            const int sy = src.y + int((stepY / 2 + Uint32(part.y + shown.y - to.y + y) * stepY) >> 16);
            const Uint32* row = picture->data + std::ptrdiff_t(sy) * picture->pitch;
            auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame->pixels) + std::ptrdiff_t(shown.y + y) * frame->pitch) + shown.x;
            Uint32* into = opaque && plain ? out : scaledRow_.data();
            if (!(opaque && plain) && scaledRow_.size() < std::size_t(shown.w)) {
                scaledRow_.resize(std::size_t(shown.w));
                into = scaledRow_.data();
            }
            scaleRow(row, picture->w, scaledColumns_.data() + x0, into, shown.w);
            if (!(opaque && plain)) blendRow(into, out, shown.w, p.tint.r, p.tint.g, p.tint.b, p.alpha);
        }
    };
    if (parts.empty()) {
        draw({0, 0, w, h}, false);
    } else {
        for (const SDL_Rect& r : parts.opaque) draw(r, true);
        for (const SDL_Rect& r : parts.mixed) draw(r, false);
    }
    return true;
}

// SDL's turned copy in software, turned and blended by the engine (turn.h).
bool SdlRenderer::turnIntoFrame(const Pixels& picture, const Planned& p, const SDL_FPoint& centre) {
    if (!drawsItself_) return false;
    SDL_Surface* frame = device_->surface;
    if (!rowsFit(frame)) return false;
    SDL_RenderFlush(device_->renderer);  // what was drawn before it, first
    const bool area = map_.area.w > 0 && map_.area.h > 0;
    Turn turn;
    turn.angle = p.angle;
    turn.centre = centre;
    turn.flip = p.flip;
    turn.x = int(p.dst.x) + (area ? map_.area.x : 0);
    turn.y = int(p.dst.y) + (area ? map_.area.y : 0);
    turn.tint = p.tint;
    turn.alpha = p.alpha;
    const Pixels into{static_cast<std::uint32_t*>(frame->pixels), frame->pitch / 4, frame->w, frame->h};
    return turnInto(picture, turn, into, frameClip());
}

void SdlRenderer::dropAside() {
    if (aside_) SDL_DestroyTexture(aside_);
    aside_ = nullptr;
    asideW_ = asideH_ = 0;
}

void SdlRenderer::dropScaledCopies() {
    flush();
    ++targetLosses_;  // every loss of the targets' pixels comes through here
    lastKnown_ = false;
    dropAside();
    copies_.dropAll();
}

std::size_t SdlRenderer::scaledCopiesKept() const { return copies_.kept(); }

std::size_t SdlRenderer::scaledCopyBytes() const { return copies_.bytes(); }

std::optional<Pixels> SdlRenderer::pixelsOf(const Texture& texture) {
    // A picture of the software renderer is streaming (see nativeFromReady).
    if (!software_) return std::nullopt;
    return streamingPixels(texture);
}

bool SdlRenderer::rebuildDevice(std::string& error) {
    // Nothing queued is drawn on the lost renderer, and no copy made on it outlives it.
    queue_.clear();
    lastKnown_ = false;
    saved_.clear();
    map_.clearOwed = false;
    dropScaledCopies();
    if (!device_->rebuild(error)) return false;
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(device_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    setMapping({float(w), float(h)}, w, h);
    return true;
}

SdlRenderer* currentRenderer() {
    if (!Runtime::exists()) return nullptr;
    return dynamic_cast<SdlRenderer*>(&platform().renderer());
}

}  // namespace engine::sdl
