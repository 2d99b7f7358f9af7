// engine/src/sdl/sdl_renderer.cpp — the 2D renderer over SDL_Renderer, and the texture
// factory the engine's modules use.
//
// A quad that stays an upright rectangle on screen (no rotation or skew; mirroring allowed)
// is drawn with SDL_RenderCopy, SDL's fastest path in the software renderer; a turned
// rectangle with SDL_RenderCopyEx; a skewed quad goes through SDL_RenderGeometry as
// triangles, with the tint and opacity as the vertex colour. Quads that miss the target
// entirely are skipped.
//
// In software, where every pixel costs: an upright picture drawn at another size is copied from
// a copy scaled once to that size; a large one with clear and opaque parts is drawn in those
// parts (opaque ones unblended, clear ones not at all); a slight slant that a turn inside a
// squeezed layer makes is drawn as a turned copy; and a skewed quad's triangles are copied aside
// unblended and blended as one copy. Pictures there are streaming textures, whose pixels the
// engine reads where SDL keeps them, and into a headless frame it copies, turns and blends what
// it can read itself, to the bit as SDL does it but several times faster. A headless frame, which
// keeps its pixels from one frame to the next, is drawn again only where its draws changed.
#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/log.h"
#include "platform.h"
#include "sdl/frame_changes.h"
#include "sdl/sdl_backend.h"
#include "sdl/triangle_copy.h"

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

// A large picture with see-through parts, told apart once: the rectangles where it is opaque
// (copied without blending, as fast as a plain copy), the ones where it is partly see-through
// (blended), and, by being in neither, the ones where it is clear (not drawn at all). Drawn so,
// it gives the same pixels as one blended copy: blending an opaque pixel copies it, and a clear
// one leaves the frame as it was.
struct Parts {
    std::vector<SDL_Rect> opaque, mixed;
    bool empty() const { return opaque.empty() && mixed.empty(); }
};

// A picture's copies, each scaled once to a whole-pixel size it is drawn at, so that drawing it
// there is a plain copy instead of SDL's software scaling (the slow path, paid per pixel per
// frame). Kept in the picture (Texture::derived), so they go with it. A copy not drawn for a
// while is dropped, and a picture keeps a few times its own pixels at most: one whose size
// changes every frame (a pulse) pays about what SDL itself pays for a scaled copy that reaches
// past the frame's edge. Every scaled draw goes through a copy, from the first one on, so a
// frame's pixels never depend on which sizes were drawn before.
// Each copy is scaled by the engine into a streaming picture, whose pixels it can then read (and
// copy or blend into a headless frame itself).
struct ScaledCopy {
    SDL_Rect src;
    int w, h;
    SDL_Texture* texture;  // its top-left w x h (a pulse's copies have room to spare)
    int textureW, textureH;
    std::uint64_t used;  // the frame it was last asked for
    Parts parts;         // of the copy: the picture's own, scaled with it; or, for a small picture
    bool partsKnown = false;  // scaled up large, read from the copy once it is drawn again
    std::uint64_t frames = 1;  // how many frames it was drawn in: one drawn long is held (see scaledCopy)
};

struct ScaledCopies {
    using Copy = ScaledCopy;
    std::shared_ptr<Device> device;
    std::vector<Copy> copies;
    Parts own;                 // of the picture itself, drawn at its own size
    // A pulse's size last drawn straight from the picture (no copy made for it): drawn again at
    // once, it gets a copy.
    SDL_Rect drawnSrc{0, 0, 0, 0};
    int drawnW = 0, drawnH = 0;
    std::uint64_t drawnFrame = 0;

    explicit ScaledCopies(std::shared_ptr<Device> d) : device(std::move(d)) { device->scaledCopies.push_back(this); }
    ~ScaledCopies() {
        for (Copy& c : copies)
            if (c.texture) SDL_DestroyTexture(c.texture);
        std::erase(device->scaledCopies, this);
    }
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;
    void drop(std::size_t i) {
        if (copies[i].texture) SDL_DestroyTexture(copies[i].texture);
        copies.erase(copies.begin() + std::ptrdiff_t(i));
    }
};

namespace {

constexpr int kMinPartsArea = 128 * 128;  // smaller pictures are drawn whole
constexpr std::size_t kMaxParts = 96;     // more rectangles than that cost more than they save

// The parts of ARGB8888 pixels: tiles of `tile` pixels are opaque, clear or mixed; same-kind
// runs along a row of tiles, and the same runs in the rows below, make one rectangle. Empty
// when the picture is all one kind, or too cut up to gain.
Parts partsOf(const Uint32* pixels, int pitch, int w, int h, int tile) {
    enum Kind : std::uint8_t { Clear, Opaque, Mixed };
    const int cols = (w + tile - 1) / tile, rows = (h + tile - 1) / tile;
    std::vector<std::uint8_t> kinds(std::size_t(cols) * std::size_t(rows));
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < cols; ++tx) {
            bool anyOpaque = false, anyClear = false, anyPartial = false;
            for (int y = ty * tile; y < std::min(h, (ty + 1) * tile) && !anyPartial; ++y) {
                const Uint32* row = pixels + std::ptrdiff_t(y) * pitch;
                for (int x = tx * tile; x < std::min(w, (tx + 1) * tile); ++x) {
                    const Uint32 a = row[x] >> 24;
                    anyOpaque |= a == 0xFF;
                    anyClear |= a == 0;
                    anyPartial |= a != 0 && a != 0xFF;
                }
            }
            kinds[std::size_t(ty) * std::size_t(cols) + std::size_t(tx)] =
                anyPartial || (anyOpaque && anyClear) ? Mixed : anyOpaque ? Opaque : Clear;
        }
    struct Open {
        int x0, x1;  // tiles
        Kind kind;
        int y0;      // tile row it began on
        bool seen;   // continued by the row now read
    };
    Parts out;
    std::vector<Open> open;
    auto close = [&](const Open& o, int yEnd) {
        const SDL_Rect r{o.x0 * tile, o.y0 * tile, std::min(w, o.x1 * tile) - o.x0 * tile, std::min(h, yEnd * tile) - o.y0 * tile};
        (o.kind == Opaque ? out.opaque : out.mixed).push_back(r);
    };
    for (int ty = 0; ty <= rows; ++ty) {
        for (Open& o : open) o.seen = false;
        std::vector<Open> fresh;
        for (int tx = 0; ty < rows && tx < cols;) {
            const Kind k = Kind(kinds[std::size_t(ty) * std::size_t(cols) + std::size_t(tx)]);
            int end = tx + 1;
            while (end < cols && kinds[std::size_t(ty) * std::size_t(cols) + std::size_t(end)] == k) ++end;
            if (k != Clear) {
                bool continued = false;
                for (Open& o : open)
                    if (!o.seen && o.x0 == tx && o.x1 == end && o.kind == k) continued = o.seen = true;
                if (!continued) fresh.push_back({tx, end, k, ty, true});
            }
            tx = end;
        }
        for (const Open& o : open)
            if (!o.seen) close(o, ty);
        std::erase_if(open, [](const Open& o) { return !o.seen; });
        open.insert(open.end(), fresh.begin(), fresh.end());
    }
    if (out.mixed.size() == 1 && out.opaque.empty() && out.mixed[0].w == w && out.mixed[0].h == h) return {};
    if (out.opaque.size() + out.mixed.size() > kMaxParts) return {};
    return out;
}

// The parts of a large picture, from its pixels (ARGB8888), at the finest tiles that stay few.
Parts partsOfPicture(const Uint32* pixels, int pitch, int w, int h) {
    if (w * h < kMinPartsArea) return {};
    for (int tile : {16, 32, 64}) {
        Parts p = partsOf(pixels, pitch, w, h, tile);
        if (!p.empty()) return p;
    }
    return {};
}

// For each edge i (0..from) between source pixels, the first of `to` scaled pixels that shows
// source pixel i or a later one, as SDL's nearest scaling picks them: steps of from/to in 16.16
// fixed point, the first one half a step in. (`to` when no scaled pixel does.)
std::vector<int> firstShowing(int from, int to) {
    std::vector<int> first(std::size_t(from) + 1, to);
    const Uint32 step = (Uint32(from) << 16) / Uint32(to);
    int edge = 0;
    for (int d = 0; d < to && edge <= from; ++d) {
        const int shown = int((step / 2 + Uint32(d) * step) >> 16);
        while (edge <= shown && edge <= from) first[std::size_t(edge++)] = d;
    }
    return first;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GRILLVANE_AVX2 __attribute__((target("avx2")))
const bool kAvx2 = [] {
    __builtin_cpu_init();  // this may run before the run-time's own set-up
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// out[x] = from[at[x]] for n pixels (a scaled or turned row), four loads before their stores (the
// processor's gather instruction is slower here than plain loads).
void gatherRow(const Uint32* __restrict from, const int* __restrict at, Uint32* __restrict out, int n) {
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const Uint32 a = from[at[x]], b = from[at[x + 1]], c = from[at[x + 2]], d = from[at[x + 3]];
        out[x] = a;
        out[x + 1] = b;
        out[x + 2] = c;
        out[x + 3] = d;
    }
    for (; x < n; ++x) out[x] = from[at[x]];
}

#ifdef GRILLVANE_AVX2
// A scaled row, eight pixels at a time where they come from within sixteen of the row's pixels
// (any scale above a half): those sixteen read in two loads and the eight picked from them.
GRILLVANE_AVX2 void scaleRowAvx2(const Uint32* row, int rowW, const int* columns, Uint32* out, int n) {
    const __m256i seven = _mm256_set1_epi32(7);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const int first = columns[x];
        if (columns[x + 7] - first >= 16 || first + 16 > rowW) {
            gatherRow(row, columns + x, out + x, 8);
            continue;
        }
        const __m256i at = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)), _mm256_set1_epi32(first));
        // The permute reads the low three bits of each place.
        const __m256i lo = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first)), at);
        const __m256i hi = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first + 8)), at);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_blendv_epi8(lo, hi, _mm256_cmpgt_epi32(at, seven)));
    }
    gatherRow(row, columns + x, out + x, n - x);
}
#endif

// out[x] = row[columns[x]] for the n pixels of a scaled row (columns rising, below rowW).
void scaleRow(const Uint32* row, int rowW, const int* columns, Uint32* out, int n) {
#ifdef GRILLVANE_AVX2
    if (kAvx2) return scaleRowAvx2(row, rowW, columns, out, n);
#endif
    (void)rowW;
    gatherRow(row, columns, out, n);
}

// The picture's column each of `to` scaled columns shows, from `first` (SDL's nearest scaling:
// steps of from/to in 16.16 fixed point, the first one half a step in).
void scaledColumns(int from, int to, int first, std::vector<int>& out) {
    const Uint32 step = (Uint32(from) << 16) / Uint32(to);
    out.resize(std::size_t(to));
    for (int x = 0; x < to; ++x) out[std::size_t(x)] = first + int((step / 2 + Uint32(x) * step) >> 16);
}

// The picture's part `src` scaled into `to` (its w x h) as SDL's nearest scaling does it.
void scalePixels(const Pixels& from, const SDL_Rect& src, const Pixels& to, std::vector<int>& columns) {
    const Uint32 stepY = (Uint32(src.h) << 16) / Uint32(to.h);
    scaledColumns(src.w, to.w, src.x, columns);
    for (int y = 0; y < to.h; ++y) {
        const Uint32* row = from.data + std::ptrdiff_t(src.y + int((stepY / 2 + Uint32(y) * stepY) >> 16)) * from.pitch;
        scaleRow(row, from.w, columns.data(), to.data + std::ptrdiff_t(y) * to.pitch, to.w);
    }
}

// The parts of a copy of the picture's part `src` scaled to w x h, from the picture's own: each
// scaled pixel shows exactly one pixel of the picture, so a part of the picture becomes exactly
// the rectangle of scaled pixels that show it (or nothing, shrunk between two of them).
Parts scaledParts(const Parts& own, const SDL_Rect& src, int w, int h) {
    const std::vector<int> fx = firstShowing(src.w, w), fy = firstShowing(src.h, h);
    auto scale = [&](const std::vector<SDL_Rect>& rects, std::vector<SDL_Rect>& out) {
        for (const SDL_Rect& r : rects) {
            const int x0 = std::max(r.x, src.x) - src.x, x1 = std::min(r.x + r.w, src.x + src.w) - src.x;
            const int y0 = std::max(r.y, src.y) - src.y, y1 = std::min(r.y + r.h, src.y + src.h) - src.y;
            if (x0 >= x1 || y0 >= y1) continue;
            const int dx0 = fx[std::size_t(x0)], dx1 = fx[std::size_t(x1)], dy0 = fy[std::size_t(y0)], dy1 = fy[std::size_t(y1)];
            if (dx0 < dx1 && dy0 < dy1) out.push_back({dx0, dy0, dx1 - dx0, dy1 - dy0});
        }
    };
    Parts out;
    scale(own.opaque, out.opaque);
    scale(own.mixed, out.mixed);
    if (out.opaque.empty() && out.mixed.size() == 1 && out.mixed[0].w == w && out.mixed[0].h == h) return {};
    return out;
}

}  // namespace

namespace {

constexpr int kMaxCopySide = 8192;
// The copies a picture keeps, in pixels: four times its own, and room for a few parts of a
// small one (a font's page holds many letters).
constexpr long kCopyPixelsPerPicturePixel = 4;
constexpr long kCopyPixelsAtLeast = 256 * 256;
constexpr std::uint64_t kCopyKeptFrames = 120;     // a copy not drawn for two seconds goes
constexpr std::uint64_t kHeldFrames = 20;          // a copy drawn in this many frames is held
constexpr std::uint64_t kSweepEveryFrames = 30;
// A pulse's copies are a multiple of this many pixels wide and high, and the pictures that its
// earlier sizes leave are kept half a second (at most a few) for its next sizes to be scaled into:
// a picture made anew costs more than the scaling itself (fresh memory, page by page).
constexpr int kSpareStep = 16;
constexpr std::size_t kMaxSpares = 3;
constexpr std::uint64_t kSpareKeptFrames = 30;

// How far a slanted quad may be from square and still be drawn as a turned rectangle: a rocking
// button (10 degrees) in the 0.85 squeeze is 3.2 degrees off.
constexpr float kMaxSlantRadians = 6.0f * 3.14159265f / 180.0f;
// The largest side of the picture aside that blended triangles are drawn into first.
constexpr int kMaxAsideSide = 1024;


}  // namespace

SdlRenderer::SdlRenderer(std::shared_ptr<Device> device) : device_(std::move(device)) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(device_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(device_->renderer, &w, &h);
    setMapping({float(w), float(h)}, w, h);
}

SdlRenderer::~SdlRenderer() {
    flush();
    dropAside();
    dropSpares();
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

SDL_Surface* SdlRenderer::readPixels() {
    flush();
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

void SdlRenderer::beginFrame() {
    flush();
    queue_.clear();
    map_.clearOwed = true;
    frameHanded_ = false;
    counts_ = {};
    if (++frames_ % kSweepEveryFrames == 0) sweepScaledCopies();
}

void SdlRenderer::finishFrame() {
    drawQueue(true);
    if (!map_.clearOwed) return;
    map_.clearOwed = false;
    clearTarget();
    if (!map_.target) lastKnown_ = false;  // a frame of nothing, not worth keeping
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
    const bool intoFrame = !map_.target && device_->surface;
    if (intoFrame && frameEnds && !frameHanded_ && drawsOnlyChanges_ && software_ && !(clear && surroundShows())) {
        drawChanges(queue, first, clear);
    } else {
        if (clear) clearTarget();
        for (std::size_t i = first; i < queue.size(); ++i) execute(queue[i]);
        if (intoFrame) {
            frameHanded_ = true;
            lastKnown_ = false;
        }
    }
    queue.clear();
    if (queue_.empty()) queue_.swap(queue);  // keeps the storage
}

// The frame's draws, and the clear when it is owed, against the last frame's: drawn again only in
// the rectangles where they differ (all of it when that is most of it, or nothing is known).
void SdlRenderer::drawChanges(const std::vector<Planned>& queue, std::size_t first, bool clear) {
    now_.clear();
    boundsNow_.clear();
    if (clear) {
        Drawn d;
        d.clear = true;
        d.bound = {0, 0, device_->surface->w, device_->surface->h};
        now_.push_back(d);
    }
    for (std::size_t i = first; i < queue.size(); ++i) now_.push_back(drawnOf(queue[i]));
    for (const Drawn& d : now_) boundsNow_.push_back(d.bound);
    const FrameKey key{device_->surface, device_->surface->w, device_->surface->h, frameClip()};
    std::vector<SDL_Rect> rects;
    bool whole = !lastKnown_ || !(key == lastKey_);
    if (!whole) {
        rects = changedRects(boundsBefore_, boundsNow_, [&](std::size_t i, std::size_t j) { return sameDraw(last_[i], now_[j]); },
                             key.clip);
        long changed = 0;
        for (const SDL_Rect& r : rects) changed += long(r.w) * long(r.h);
        whole = changed * 10 >= long(key.clip.w) * long(key.clip.h) * 6;  // most of it: at once, unclipped
    }
    if (whole) {
        drawWhole(now_);
        counts_.whole = true;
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
        } else if (checksChanges_) {
            checkAgainstWhole(rects.size());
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
    const auto differs = std::mismatch(checked_.begin(), checked_.end(), pixels).first;
    if (differs == checked_.end()) return;
    const std::size_t i = std::size_t(differs - checked_.begin());
    if (changeMismatches_++ < 5)
        warn("a frame drawn only where it changed differs from the whole frame at %d,%d: %08x, not %08x "
             "(%zu rectangles drawn again)",
             int(i % row), int(i / row), unsigned(checked_[i]), unsigned(pixels[i]), rectsDrawn);
}

// A draw the frame keeps from the last one still shows its scaled copy, which therefore stays
// (copies not drawn for a while go: see sweepScaledCopies).
void SdlRenderer::keepCopyOf(const Planned& p) {
    if (!p.texture || !p.texture->derived() || (p.kind != Planned::Kind::Copy && p.kind != Planned::Kind::Turned)) return;
    const int w = int(p.dst.w), h = int(p.dst.h);
    if (p.src.w == w && p.src.h == h) return;
    for (ScaledCopy& c : static_cast<ScaledCopies*>(p.texture->derived().get())->copies)
        if (c.w == w && c.h == h && SDL_RectEquals(&c.src, &p.src)) {
            c.used = frames_;
            return;
        }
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

// The frame's pixels a draw may touch: its rectangle, turned if it is, with a margin for the
// rounding of a turn's or a triangle's edges; within the frame's part drawn into.
SDL_Rect SdlRenderer::boundOf(const Planned& p) const {
    float x0 = p.dst.x, y0 = p.dst.y, x1 = p.dst.x + p.dst.w, y1 = p.dst.y + p.dst.h;
    int margin = 1;
    switch (p.kind) {
        case Planned::Kind::Copy:
        case Planned::Kind::Fill:
            break;
        case Planned::Kind::Turned: {
            const double rad = p.angle * (3.14159265358979323846 / 180.0);
            const float c = float(std::fabs(std::cos(rad))), s = float(std::fabs(std::sin(rad)));
            const float cx = p.dst.x + p.dst.w / 2, cy = p.dst.y + p.dst.h / 2;
            const float ex = (p.dst.w * c + p.dst.h * s) / 2, ey = (p.dst.w * s + p.dst.h * c) / 2;
            x0 = cx - ex, x1 = cx + ex, y0 = cy - ey, y1 = cy + ey;
            margin = 3;
            break;
        }
        case Planned::Kind::Triangles:
            x0 = y0 = 1e30f;
            x1 = y1 = -1e30f;
            for (int i = 0; i < p.vertices; ++i) {
                x0 = std::min(x0, p.v[i].position.x);
                y0 = std::min(y0, p.v[i].position.y);
                x1 = std::max(x1, p.v[i].position.x);
                y1 = std::max(y1, p.v[i].position.y);
            }
            margin = 2;
            break;
    }
    const bool area = map_.area.w > 0 && map_.area.h > 0;
    const int ox = area ? map_.area.x : 0, oy = area ? map_.area.y : 0;
    const auto clampToInt = [](float v) { return int(std::clamp(v, -1e8f, 1e8f)); };
    const int left = clampToInt(std::floor(x0)) - margin, top = clampToInt(std::floor(y0)) - margin;
    const int right = clampToInt(std::ceil(x1)) + margin, bottom = clampToInt(std::ceil(y1)) + margin;
    SDL_Rect bound{left + ox, top + oy, std::max(0, right - left), std::max(0, bottom - top)};
    const SDL_Rect clip = frameClip();
    if (!SDL_IntersectRect(&bound, &clip, &bound)) bound = {0, 0, 0, 0};
    return bound;
}

bool SdlRenderer::sameDraw(const Drawn& a, const Drawn& b) {
    if (a.clear != b.clear || a.picture != b.picture || a.version != b.version) return false;
    if (a.clear) return true;
    const Planned &x = a.p, &y = b.p;
    const auto rectsEqual = [](const SDL_FRect& r, const SDL_FRect& q) { return r.x == q.x && r.y == q.y && r.w == q.w && r.h == q.h; };
    if (x.kind != y.kind || x.alpha != y.alpha || x.blend != y.blend || x.flip != y.flip || x.covers != y.covers ||
        x.tint.r != y.tint.r || x.tint.g != y.tint.g || x.tint.b != y.tint.b)
        return false;
    switch (x.kind) {
        case Planned::Kind::Fill:
            return rectsEqual(x.dst, y.dst);
        case Planned::Kind::Copy:
            return SDL_RectEquals(&x.src, &y.src) && rectsEqual(x.dst, y.dst);
        case Planned::Kind::Turned:
            return SDL_RectEquals(&x.src, &y.src) && rectsEqual(x.dst, y.dst) && x.angle == y.angle;
        case Planned::Kind::Triangles:
            if (x.vertices != y.vertices) return false;
            for (int i = 0; i < x.vertices; ++i) {
                const SDL_Vertex &v = x.v[i], &w = y.v[i];
                if (v.position.x != w.position.x || v.position.y != w.position.y || v.tex_coord.x != w.tex_coord.x ||
                    v.tex_coord.y != w.tex_coord.y || v.color.r != w.color.r || v.color.g != w.color.g ||
                    v.color.b != w.color.b || v.color.a != w.color.a)
                    return false;
            }
            return true;
    }
    return false;
}

void SdlRenderer::drawQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity) {
    Planned p;
    if (plan(texture, quad, tint, opacity, p)) queue_.push_back(p);
}

void SdlRenderer::fillRect(const Rect& designRect, Color3B color, float opacity) {
    if (opacity <= 0.0f) return;
    Planned p;
    p.kind = Planned::Kind::Fill;
    p.dst = {designRect.minX() * map_.sx, (map_.designH - designRect.maxY()) * map_.sy, designRect.size.width * map_.sx,
             designRect.size.height * map_.sy};
    p.tint = color;
    p.alpha = alphaOf(opacity);
    p.covers = p.alpha == 255 && p.dst.x <= 0 && p.dst.y <= 0 && p.dst.x + p.dst.w >= float(map_.pixelW) &&
               p.dst.y + p.dst.h >= float(map_.pixelH);
    queue_.push_back(p);
}

bool SdlRenderer::plan(const Texture& texture, const Quad& quad, Color3B tint, float opacity, Planned& out) const {
    if (!native(texture) || opacity <= 0.0f) return false;
    SDL_FPoint p[4];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        p[i] = {quad.corners[i].x * map_.sx, (map_.designH - quad.corners[i].y) * map_.sy};
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    if (maxX <= 0 || maxY <= 0 || minX >= float(map_.pixelW) || minY >= float(map_.pixelH)) return false;
    out.texture = &texture;
    out.tint = tint;
    out.alpha = alphaOf(opacity);

    // corners: 0 bottom-left, 1 bottom-right, 2 top-right, 3 top-left (in pixels y grows down)
    // The picture's part as a source rectangle, when the uv corners form one.
    const bool uvAligned = nearly(quad.uv[0].y, quad.uv[1].y) && nearly(quad.uv[2].y, quad.uv[3].y) &&
                           nearly(quad.uv[0].x, quad.uv[3].x) && nearly(quad.uv[1].x, quad.uv[2].x);
    const float u0 = quad.uv[0].x, u1 = quad.uv[1].x, vBottom = quad.uv[0].y, vTop = quad.uv[3].y;
    if (uvAligned) {
        const float tw = float(texture.width()), th = float(texture.height());
        SDL_Rect& src = out.src;
        src.x = int(std::lround(std::min(u0, u1) * tw));
        src.y = int(std::lround(std::min(vTop, vBottom) * th));
        src.w = int(std::lround(std::max(u0, u1) * tw)) - src.x;
        src.h = int(std::lround(std::max(vTop, vBottom) * th)) - src.y;
        if (src.w <= 0 || src.h <= 0) return false;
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
        out.kind = Planned::Kind::Copy;
        out.dst = {x0, y0, std::round(maxX) - x0, std::round(maxY) - y0};
        if (out.dst.w <= 0 || out.dst.h <= 0) return false;
        out.flip = uvFlip;
        if (p[1].x < p[0].x) out.flip ^= SDL_FLIP_HORIZONTAL;  // mirrored on screen
        if (p[3].y > p[0].y) out.flip ^= SDL_FLIP_VERTICAL;    // on screen the top has the smaller y
        // An opaque picture at full opacity is a plain copy: no per-pixel blending.
        out.blend = !(texture.isOpaque() && out.alpha == 255);
        out.covers = !out.blend && out.dst.x <= 0 && out.dst.y <= 0 && out.dst.x + out.dst.w >= float(map_.pixelW) &&
                     out.dst.y + out.dst.h >= float(map_.pixelH);
        return true;
    }

    // A turned rectangle (rotation and scale, no skew): SDL's rotating copy is several times
    // faster than triangles in the software renderer.
    const SDL_FPoint e1{p[1].x - p[0].x, p[1].y - p[0].y};  // along the bottom edge
    const SDL_FPoint e2{p[3].x - p[0].x, p[3].y - p[0].y};  // up the left edge
    const float w = std::hypot(e1.x, e1.y), h = std::hypot(e2.x, e2.y);
    const bool parallelogram = nearly(p[2].x, p[1].x + e2.x) && nearly(p[2].y, p[1].y + e2.y);
    const bool rectangle = uvAligned && w > 0 && h > 0 && std::fabs(e1.x * e2.x + e1.y * e2.y) < 1e-3f * w * h &&
                           parallelogram;
    const float cross = e1.x * e2.y - e1.y * e2.x;  // > 0: the up edge points down, mirrored
    // A slight slant that only a turn inside a squeeze makes: in software, the turned rectangle
    // closest to it, at the mean of the two edges' directions (triangles cost several times as
    // much there; a GPU draws the slant as it is).
    bool slight = false;
    double angle = 0;
    if (software_ && !rectangle && quad.unskewed && uvAligned && w > 0 && h > 0 && parallelogram) {
        // The up edge turned a quarter back onto the bottom edge's direction.
        const float side = cross > 0 ? -1.0f : 1.0f;
        const SDL_FPoint e2r{-e2.y * side, e2.x * side};
        const double a1 = std::atan2(double(e1.y), double(e1.x)), a2 = std::atan2(double(e2r.y), double(e2r.x));
        double d = a2 - a1;
        d = std::remainder(d, 2 * 3.14159265358979323846);
        slight = std::fabs(d) <= kMaxSlantRadians;
        angle = (a1 + d / 2) * 180.0 / 3.14159265358979323846;
    }
    if (rectangle || slight) {
        const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2;
        out.kind = Planned::Kind::Turned;
        out.dst = {cx - w / 2, cy - h / 2, w, h};
        out.angle = rectangle ? std::atan2(double(e1.y), double(e1.x)) * 180.0 / 3.14159265358979323846  // clockwise on screen
                              : angle;
        out.flip = uvFlip;
        if (cross > 0) out.flip ^= SDL_FLIP_VERTICAL;
        out.blend = true;  // turned: the corners outside are see-through
        return true;
    }

    out.kind = Planned::Kind::Triangles;
    const SDL_Color colour{tint.r, tint.g, tint.b, out.alpha};
    for (int i = 0; i < 4; ++i) out.v[i] = {p[i], colour, {quad.uv[i].x, quad.uv[i].y}};
    out.vertices = 4;
    // SDL (2.26) redraws two triangles that form a screen-aligned rectangle as a plain, at
    // most mirrored, copy, which turns a quarter turn into a mirror image. A quad that lies
    // screen-aligned with its picture turned (90 or 270 degrees) is therefore drawn as four
    // triangles around its centre, which SDL draws as they are.
    const bool screenAligned = nearly(p[0].x, p[1].x) && nearly(p[2].x, p[3].x) && nearly(p[0].y, p[3].y) &&
                               nearly(p[1].y, p[2].y);
    if (screenAligned) {
        out.v[4] = {{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2}, colour,
                    {(quad.uv[0].x + quad.uv[2].x) / 2, (quad.uv[0].y + quad.uv[2].y) / 2}};
        out.vertices = 5;
    }

    return true;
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
                if ((copy = scaledCopy(*p.texture, src, int(p.dst.w), int(p.dst.h)))) {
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
                if (const ScaledCopy* copy = scaledCopy(*p.texture, src, w, h)) {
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

ScaledCopies* SdlRenderer::copiesOf(const Texture& texture) {
    std::shared_ptr<void>& slot = texture.derived();
    if (!slot) {
        // Only pictures that never change: a render target's pixels are drawn anew.
        int access = 0;
        if (SDL_QueryTexture(native(texture), nullptr, &access, nullptr, nullptr) != 0 || access == SDL_TEXTUREACCESS_TARGET)
            return nullptr;
        slot = std::make_shared<ScaledCopies>(device_);
    }
    return static_cast<ScaledCopies*>(slot.get());
}

std::optional<Pixels> SdlRenderer::pixelsOf(const Texture& texture) {
    // A picture of the software renderer is streaming (see nativeFromReady): locking it hands out
    // its own pixels, where they stay while it lives; nothing is written to them.
    SDL_Texture* tex = native(texture);
    int access = 0;
    void* locked = nullptr;
    int pitch = 0;
    if (!software_ || !tex || SDL_QueryTexture(tex, nullptr, &access, nullptr, nullptr) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || SDL_LockTexture(tex, nullptr, &locked, &pitch) != 0)
        return std::nullopt;
    SDL_UnlockTexture(tex);
    return Pixels{static_cast<Uint32*>(locked), pitch / 4, texture.width(), texture.height()};
}

std::optional<Pixels> SdlRenderer::lockedPixels(const ScaledCopy& copy) {
    const SDL_Rect whole{0, 0, copy.w, copy.h};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy.texture, &whole, &locked, &pitch) != 0) return std::nullopt;
    SDL_UnlockTexture(copy.texture);  // a software picture's pixels stay where they are
    return Pixels{static_cast<Uint32*>(locked), pitch / 4, copy.w, copy.h};
}

namespace {

Uint32 div255(Uint32 x) { return (x + 1 + (x >> 8)) >> 8; }  // x / 255 for x up to 255 * 255

// One pixel of SDL's blending of a tinted or faded copy (its generated ARGB8888 blitter with
// colour and alpha modulation), to the bit: the picture's colour and alpha scaled by the tint and
// opacity (by 255 when there is none, which changes nothing), the colour by that alpha, then over
// the frame by what is left of it.
Uint32 blendPixel(Uint32 s, Uint32 d, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    const Uint32 sa = div255((s >> 24) * ma);
    const Uint32 sr = div255(div255(((s >> 16) & 0xFF) * mr) * sa), sg = div255(div255(((s >> 8) & 0xFF) * mg) * sa);
    const Uint32 sb = div255(div255((s & 0xFF) * mb) * sa), keep = 255 - sa;
    return ((sa + div255(keep * (d >> 24))) << 24) | ((sr + div255(keep * ((d >> 16) & 0xFF))) << 16) |
           ((sg + div255(keep * ((d >> 8) & 0xFF))) << 8) | (sb + div255(keep * (d & 0xFF)));
}

// One pixel of SDL's plain blending (its MMX blitter for ARGB8888 with per-pixel alpha): clear
// leaves the frame, opaque is copied, anything between mixes each channel in 8 bits, the frame's
// alpha with what the picture leaves of it.
Uint32 blendPlainPixel(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    const Uint32 keep = 255 - a;
    const Uint32 oa = ((255 * a) >> 8) + (((d >> 24) * keep) >> 8);
    const Uint32 orr = ((((s >> 16) & 0xFF) * a) >> 8) + ((((d >> 16) & 0xFF) * keep) >> 8);
    const Uint32 og = ((((s >> 8) & 0xFF) * a) >> 8) + ((((d >> 8) & 0xFF) * keep) >> 8);
    const Uint32 ob = (((s & 0xFF) * a) >> 8) + (((d & 0xFF) * keep) >> 8);
    return (oa << 24) | (orr << 16) | (og << 8) | ob;
}

#ifdef __SSE2__
// Two pixels of it, their channels in 16-bit lanes (blue, green, red, alpha each).
__m128i blendPlainTwo(__m128i s, __m128i d) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i by = _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, full));
    const __m128i keep = _mm_sub_epi16(full, a);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, by), 8), _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
}
// Four pixels: clear ones leave the frame as it is, opaque ones are copied.
__m128i blendPlainFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero), opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
    if (_mm_movemask_epi8(opaque) == 0xFFFF) return s;  // most of a picture is all one or the other
    if (_mm_movemask_epi8(clear) == 0xFFFF) return d;
    const __m128i mixed = _mm_packus_epi16(blendPlainTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                           blendPlainTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i either = _mm_or_si128(clear, opaque);
    return _mm_or_si128(_mm_andnot_si128(either, mixed), _mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)));
}
#endif

#ifdef __SSE2__
__m128i div255(__m128i x) {  // per 16-bit lane: x / 255 = (x + 1) * 257 / 65536 for x below 65535
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_set1_epi16(257));
}
// Two pixels, their channels in 16-bit lanes (blue, green, red, alpha each).
__m128i blendTwo(__m128i s, __m128i d, __m128i mod) {
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i m = div255(_mm_mullo_epi16(s, mod));                                  // tinted, faded
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, 0xFF), 0xFF);          // its alpha, in every lane
    __m128i over = div255(_mm_mullo_epi16(m, a));                                       // colour by alpha
    over = _mm_or_si128(_mm_andnot_si128(alphaLanes, over), _mm_and_si128(alphaLanes, m));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(over, div255(_mm_mullo_epi16(keep, d)));
}
#endif

#ifdef GRILLVANE_AVX2
// The same as blendTwo, eight pixels at a time where the processor has AVX2 (16-bit lanes within
// each 128-bit half, as SSE2 has them); blendRowAvx2 returns how many of the n pixels it blended.
GRILLVANE_AVX2 __m256i div255Avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_set1_epi16(257));
}
GRILLVANE_AVX2 __m256i blendFourAvx2(__m256i s, __m256i d, __m256i mod) {
    const __m256i m = div255Avx2(_mm256_mullo_epi16(s, mod));
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, 0xFF), 0xFF);
    const __m256i over = _mm256_blend_epi16(div255Avx2(_mm256_mullo_epi16(m, a)), m, 0x88);  // the alpha lanes: m's
    return _mm256_add_epi16(over, div255Avx2(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), a), d)));
}
// The last n (below 8) pixels of a row, read and written under a mask.
GRILLVANE_AVX2 __m256i tailMask(int n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
GRILLVANE_AVX2 __m256i blendEightAvx2(__m256i s, __m256i d, __m256i mod) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(blendFourAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mod),
                               blendFourAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mod));
}
GRILLVANE_AVX2 void blendRowAvx2(const Uint32* in, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    const __m256i mod = _mm256_set_epi16(short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb),
                                         short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), blendEightAvx2(s, d, mod));
    }
    if (x == n) return;
    const __m256i mask = tailMask(n - x);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + x), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + x), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + x), mask, blendEightAvx2(s, d, mod));
}
// And blendPlainFour's, eight pixels at a time.
GRILLVANE_AVX2 __m256i blendPlainFourAvx2(__m256i s, __m256i d) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i by = _mm256_blend_epi16(a, full, 0x88);  // the alpha lanes: 255
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, by), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, a)), 8));
}
GRILLVANE_AVX2 __m256i blendPlainEightAvx2(__m256i s, __m256i d, __m256i clear, __m256i opaque) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mixed = _mm256_packus_epi16(blendPlainFourAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)),
                                              blendPlainFourAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
    const __m256i either = _mm256_or_si256(clear, opaque);
    return _mm256_or_si256(_mm256_andnot_si256(either, mixed), _mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_and_si256(clear, d)));
}
GRILLVANE_AVX2 void blendPlainRowAvx2(const Uint32* in, Uint32* out, int n) {
    const __m256i zero = _mm256_setzero_si256(), opaqueAlpha = _mm256_set1_epi32(255);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i clear = _mm256_cmpeq_epi32(alpha, zero), opaque = _mm256_cmpeq_epi32(alpha, opaqueAlpha);
        if (_mm256_movemask_epi8(opaque) == -1) {  // most of a picture is all one or the other
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), s);
            continue;
        }
        if (_mm256_movemask_epi8(clear) == -1) continue;
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), blendPlainEightAvx2(s, d, clear, opaque));
    }
    if (x == n) return;
    const __m256i mask = tailMask(n - x);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + x), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(out + x), mask);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero), opaque = _mm256_cmpeq_epi32(alpha, opaqueAlpha);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + x), mask, blendPlainEightAvx2(s, d, clear, opaque));
}
#endif

}  // namespace

bool SdlRenderer::copyIntoFrame(const Pixels& from, const SDL_Rect& src, const Planned& p, const Parts* parts) {
    SDL_Surface* frame = device_->surface;
    if (frame->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(frame)) return false;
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

namespace {

// A row of n pixels of a picture blended over the frame's, as SDL blends them (see above).
void blendRow(const Uint32* in, Uint32* out, int n, Uint32 mr, Uint32 mg, Uint32 mb, Uint32 ma) {
    int x = 0;
    if (mr == 255 && mg == 255 && mb == 255 && ma == 255) {
#ifdef GRILLVANE_AVX2
        if (kAvx2) return blendPlainRowAvx2(in, out, n);
#endif
#ifdef __SSE2__
        for (; x + 4 <= n; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), blendPlainFour(s, d));
        }
#endif
        for (; x < n; ++x) out[x] = blendPlainPixel(in[x], out[x]);
        return;
    }
#ifdef GRILLVANE_AVX2
    if (kAvx2) return blendRowAvx2(in, out, n, mr, mg, mb, ma);
#endif
#ifdef __SSE2__
    const __m128i mod = _mm_set_epi16(short(ma), short(mr), short(mg), short(mb), short(ma), short(mr), short(mg), short(mb));
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        const __m128i lo = blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod);
        const __m128i hi = blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x) out[x] = blendPixel(in[x], out[x], mr, mg, mb, ma);
}

// Where the pixels of a turned row lie in the picture: the n pixels at (u, v), (u + du, v + dv),
// ... in 16.16 fixed point, each at base + (u >> 16) * dx + (v >> 16) * dy (the flips in the signs).
struct TurnedPixel {
    int base, dx, dy;
};
#ifdef GRILLVANE_AVX2
GRILLVANE_AVX2 int turnedIndicesAvx2(int u, int v, int du, int dv, int n, const TurnedPixel& at, int* out) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uv = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
    const __m256i du8 = _mm256_set1_epi32(du * 8), dv8 = _mm256_set1_epi32(dv * 8);
    const __m256i base = _mm256_set1_epi32(at.base), dx = _mm256_set1_epi32(at.dx), dy = _mm256_set1_epi32(at.dy);
    int x = 0;
    for (; x + 8 <= n; x += 8, uv = _mm256_add_epi32(uv, du8), vv = _mm256_add_epi32(vv, dv8)) {
        const __m256i across = _mm256_mullo_epi32(_mm256_srai_epi32(uv, 16), dx);
        const __m256i down = _mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), dy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_add_epi32(base, _mm256_add_epi32(across, down)));
    }
    return x;
}
#endif
void turnedIndices(int u, int v, int du, int dv, int n, const TurnedPixel& at, int* out) {
    int x = 0;
#ifdef GRILLVANE_AVX2
    if (kAvx2) {
        x = turnedIndicesAvx2(u, v, du, dv, n, at, out);
        u += x * du;
        v += x * dv;
    }
#endif
    for (; x < n; ++x, u += du, v += dv) out[x] = at.base + (u >> 16) * at.dx + (v >> 16) * at.dy;
}

long long floorDivide(long long n, long long d) {  // d > 0
    const long long q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// Where x0 + x * step (x = 0, 1, ...) shifted down by 16 lies in [0, size): [lo, hi] of x (hi < lo
// when nowhere). Exact: the shift is a floor.
void within(long long x0, long long step, long long size, long long& lo, long long& hi) {
    const long long top = size * 65536 - 1;  // the largest value that still shifts below size
    if (step == 0) {
        if (x0 < 0 || x0 > top) hi = lo - 1;
        return;
    }
    if (step > 0) {
        lo = std::max(lo, -floorDivide(x0, step));  // the first x with x0 + x * step >= 0
        hi = std::min(hi, floorDivide(top - x0, step));
    } else {
        lo = std::max(lo, -floorDivide(top - x0, -step));
        hi = std::min(hi, floorDivide(x0, -step));
    }
}

}  // namespace

SDL_Rect SdlRenderer::frameClip() const {
    SDL_Rect clip{0, 0, device_->surface->w, device_->surface->h};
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
    const int w = int(p.dst.w), h = int(p.dst.h);
    if (!p.blend || p.flip != SDL_FLIP_NONE || map_.target || !device_->surface || !texture.derived()) return false;
    if (device_->surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(device_->surface)) return false;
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

// SDL's turned copy in software (its rotating surface code, without smoothing, then one blended
// copy of what that made), to the bit: the box the turned picture's pixel centres fill, and for
// each pixel of it the picture's pixel under it in 16.16 fixed point (none outside: clear).
// Here each row is turned into a row of its own and blended at once, with nothing made anew.
bool SdlRenderer::turnIntoFrame(const Pixels& picture, const Planned& p, const SDL_FPoint& centre) {
    SDL_Surface* frame = device_->surface;
    if (frame->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(frame)) return false;
    const double angle = p.angle;
    if (int(angle / 90) == angle / 90) return false;  // SDL turns quarter turns otherwise
    const int w = picture.w, h = picture.h;
    const double rad = angle * (3.14159265358979323846 / 180.0), sine = std::sin(rad), cosine = std::cos(rad);
    const double cx = centre.x, cy = centre.y;
    double xs[4], ys[4];
    const double corners[4][2] = {{0.5, 0.5}, {w - 0.5, 0.5}, {0.5, h - 0.5}, {w - 0.5, h - 0.5}};
    for (int i = 0; i < 4; ++i) {
        const double sx = corners[i][0] - cx, sy = corners[i][1] - cy;
        xs[i] = cosine * sx - sine * sy + cx;
        ys[i] = sine * sx + cosine * sy + cy;
    }
    const int minX = int(std::floor(std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3]))));
    const int maxX = int(std::ceil(std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3]))));
    const int minY = int(std::floor(std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3]))));
    const int maxY = int(std::ceil(std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3]))));
    const int boxW = maxX - minX, boxH = maxY - minY;
    if (boxW <= 0 || boxH <= 0) return true;
    const int isin = int(-sine * 65536.0), icos = int(cosine * 65536.0);  // turned back, for each pixel
    const int fx = int(cx * 65536.0), fy = int(cy * 65536.0), half = 1 << 15;
    const bool flipX = (p.flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (p.flip & SDL_FLIP_VERTICAL) != 0;
    SDL_RenderFlush(device_->renderer);  // what was drawn before it, first
    // The box's place in the frame, and the part of it the frame shows.
    const bool area = map_.area.w > 0 && map_.area.h > 0;
    const int boxX = int(p.dst.x) + minX + (area ? map_.area.x : 0), boxY = int(p.dst.y) + minY + (area ? map_.area.y : 0);
    const SDL_Rect clip = frameClip();
    turnedRow_.resize(std::size_t(boxW));
    turnedAt_.resize(std::size_t(boxW));
    // The pixel (u, v) of the picture, in 16.16 fixed point, is at base + (u >> 16) * dx + (v >> 16) * dy.
    const TurnedPixel at{(flipY ? (h - 1) * picture.pitch : 0) + (flipX ? w - 1 : 0), flipX ? -1 : 1,
                         flipY ? -picture.pitch : picture.pitch};
    for (int y = std::max(0, clip.y - boxY); y < boxH && boxY + y < clip.y + clip.h; ++y) {
        const double sx = minX + 0 + 0.5 - cx, sy = minY + y + 0.5 - cy;
        const int u0 = int((icos * sx - isin * sy) + fx - half), v0 = int((isin * sx + icos * sy) + fy - half);
        // The run of the row over the picture (clear elsewhere, which blending leaves as it is).
        long long lo = std::max(0, clip.x - boxX), hi = std::min(boxW, clip.x + clip.w - boxX) - 1;
        within(u0, icos, w, lo, hi);
        within(v0, isin, h, lo, hi);
        if (lo > hi) continue;
        const int n = int(hi - lo) + 1;
        turnedIndices(u0 + int(lo) * icos, v0 + int(lo) * isin, icos, isin, n, at, turnedAt_.data());
        gatherRow(picture.data, turnedAt_.data(), turnedRow_.data(), n);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(frame->pixels) + std::ptrdiff_t(boxY + y) * frame->pitch) + boxX + lo;
        blendRow(turnedRow_.data(), out, n, p.tint.r, p.tint.g, p.tint.b, p.alpha);
    }
    return true;
}

void SdlRenderer::dropAside() {
    if (aside_) SDL_DestroyTexture(aside_);
    aside_ = nullptr;
    asideW_ = asideH_ = 0;
}


ScaledCopies::Copy* SdlRenderer::scaledCopy(const Texture& texture, const SDL_Rect& src, int w, int h) {
    if (w > kMaxCopySide || h > kMaxCopySide) return nullptr;
    ScaledCopies* owner = copiesOf(texture);
    if (!owner) return nullptr;
    for (ScaledCopies::Copy& c : owner->copies)
        if (c.w == w && c.h == h && c.src.x == src.x && c.src.y == src.y && c.src.w == src.w && c.src.h == src.h) {
            if (c.used != frames_) ++c.frames;
            c.used = frames_;
            if (!c.partsKnown) {
                c.partsKnown = true;
                if (!texture.isOpaque() && w * h >= kMinPartsArea)
                    if (const auto pixels = lockedPixels(c)) c.parts = partsOfPicture(pixels->data, pixels->pitch, w, h);
            }
            return &c;
        }
    const std::optional<Pixels> picture = pixelsOf(texture);
    if (!picture) return nullptr;
    // A second size of the same part is most likely a pulse: its copies get a little room to
    // spare, so that the next sizes can be scaled into the pictures the earlier ones leave.
    bool pulse = false;
    for (const ScaledCopies::Copy& c : owner->copies) pulse |= SDL_RectEquals(&c.src, &src);
    const int tw = pulse ? (w + kSpareStep - 1) / kSpareStep * kSpareStep : w;
    const int th = pulse ? (h + kSpareStep - 1) / kSpareStep * kSpareStep : h;
    // Room for it: the copies drawn longest ago go first, their pictures kept aside a while; a
    // held one (drawn in many frames: a breathing title's size at rest) only when no other is
    // left, so that a pulse's passing sizes do not push out the size it comes back to.
    const long budget = std::max(kCopyPixelsAtLeast, kCopyPixelsPerPicturePixel * texture.width() * texture.height());
    long kept = long(tw) * th;
    for (const ScaledCopies::Copy& c : owner->copies) kept += long(c.textureW) * c.textureH;
    while (kept > budget && !owner->copies.empty()) {
        const std::size_t none = owner->copies.size();
        std::size_t oldest = none;
        for (const bool held : {false, true}) {
            for (std::size_t k = 0; k < owner->copies.size(); ++k)
                if ((owner->copies[k].frames >= kHeldFrames) == held &&
                    (oldest == none || owner->copies[k].used < owner->copies[oldest].used))
                    oldest = k;
            if (oldest != none) break;
        }
        ScaledCopies::Copy& gone = owner->copies[oldest];
        kept -= long(gone.textureW) * gone.textureH;
        spare_.push_back({gone.texture, gone.textureW, gone.textureH, frames_});
        gone.texture = nullptr;
        owner->drop(oldest);
    }
    // Scaled once, exactly as SDL scales a copy that reaches past the target's edge (into a
    // picture of the destination's size, unblended, then copied), by the engine into a streaming
    // picture whose pixels it can read: into the top-left of a picture set aside that has room
    // for it and not much more, or else a new one.
    SDL_Texture* copy = nullptr;
    int copyW = tw, copyH = th;
    std::size_t best = spare_.size();
    for (std::size_t k = 0; k < spare_.size(); ++k) {
        const Spare& c = spare_[k];
        if (c.w >= w && c.h >= h && long(c.w) * c.h * 2 <= long(w) * h * 3 &&
            (best == spare_.size() || long(c.w) * c.h < long(spare_[best].w) * spare_[best].h))
            best = k;
    }
    if (best < spare_.size()) {
        copy = spare_[best].texture;
        copyW = spare_[best].w;
        copyH = spare_[best].h;
        spare_.erase(spare_.begin() + std::ptrdiff_t(best));
        ++counts_.madeInSpare;
    } else {
        copy = SDL_CreateTexture(device_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
    }
    while (spare_.size() > kMaxSpares) {
        SDL_DestroyTexture(spare_.front().texture);
        spare_.erase(spare_.begin());
    }
    if (!copy) return nullptr;
    const SDL_Rect whole{0, 0, w, h};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy, &whole, &locked, &pitch) != 0) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    scalePixels(*picture, src, {static_cast<Uint32*>(locked), pitch / 4, w, h}, scaledColumns_);
    SDL_UnlockTexture(copy);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    owner->copies.push_back({src, w, h, copy, copyW, copyH, frames_, {}, false});
    ++counts_.scaledMade;
    // A large picture's parts were told apart when it was made (none: not worth drawing in parts);
    // its copies have the same ones, scaled.
    if (!texture.isOpaque() && texture.width() * texture.height() >= kMinPartsArea) {
        ScaledCopy& made = owner->copies.back();
        made.partsKnown = true;
        if (!owner->own.empty() && w * h >= kMinPartsArea) made.parts = scaledParts(owner->own, src, w, h);
    }
    return &owner->copies.back();
}

void SdlRenderer::sweepScaledCopies() {
    for (ScaledCopies* s : device_->scaledCopies)
        for (std::size_t i = s->copies.size(); i-- > 0;)
            if (s->copies[i].used + kCopyKeptFrames < frames_) s->drop(i);
    std::erase_if(spare_, [&](const Spare& c) {
        if (c.since + kSpareKeptFrames >= frames_) return false;
        SDL_DestroyTexture(c.texture);
        return true;
    });
}

void SdlRenderer::dropSpares() {
    for (const Spare& c : spare_) SDL_DestroyTexture(c.texture);
    spare_.clear();
}

std::size_t SdlRenderer::scaledCopiesKept() const {
    std::size_t n = 0;
    for (const ScaledCopies* s : device_->scaledCopies) n += s->copies.size();
    return n;
}

std::size_t SdlRenderer::scaledCopyBytes() const {
    std::size_t n = 0;
    for (const Spare& c : spare_) n += std::size_t(c.w) * std::size_t(c.h) * 4;
    for (const ScaledCopies* s : device_->scaledCopies)
        for (const ScaledCopy& c : s->copies) n += std::size_t(c.textureW) * std::size_t(c.textureH) * 4;
    return n;
}

void SdlRenderer::dropScaledCopies() {
    flush();
    ++targetLosses_;  // every loss of the targets' pixels comes through here
    lastKnown_ = false;
    dropAside();
    dropSpares();
    for (ScaledCopies* s : device_->scaledCopies)
        while (!s->copies.empty()) s->drop(s->copies.size() - 1);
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

namespace {

// A texture of `r` with the picture's pixels (ARGB8888).
SDL_Texture* nativeFromReady(SDL_Renderer* r, const ReadyPicture& picture) {
    const SDL_Surface* s = picture.pixels;
    if (!s) {
        SDL_SetError("no pixels");
        return nullptr;
    }
    // In software a streaming picture: SDL hands its pixels out to be read, at no cost (see
    // SdlRenderer::pixelsOf); elsewhere the GPU has them.
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888,
                                         software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, s->w, s->h);
    if (!tex) return nullptr;
    if (SDL_UpdateTexture(tex, nullptr, s->pixels, s->pitch) != 0) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return tex;
}

// Bytes R, G, B, A in memory (what a PNG with an alpha channel decodes to), turned into ARGB8888
// in place; whether every pixel is opaque.
bool rgbaToArgbInPlace(SDL_Surface* s) {
    Uint8 all = 0xFF;
    for (int y = 0; y < s->h; ++y) {
        Uint8* p = static_cast<Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x, p += 4) {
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

bool allOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + std::ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// An empty render target of w x h pixels of `r`, cleared to transparent.
SDL_Texture* nativeTarget(SDL_Renderer* r, int w, int h) {
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, tex);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetRenderTarget(r, previous);
    return tex;
}

void registerTexture(const std::shared_ptr<Device>& device, Texture* texture, Device::Made made) {
    std::lock_guard lock(device->texturesMutex);
    device->textures.emplace(texture, std::move(made));
}

}  // namespace

void Device::forget(Texture* texture) {
    std::lock_guard lock(texturesMutex);
    textures.erase(texture);
}

SDL_Renderer* makeWindowRenderer(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::string_view(driver) == "offscreen" && !SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* r = nullptr;
    if (!offscreen) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return r;
}

bool Device::rebuild(std::string& error) {
    std::lock_guard lock(texturesMutex);
    // The old handles first, while their renderer is still there (on a lost context SDL only
    // frees its own records of them).
    for (auto& [texture, made] : textures) {
        if (texture->native()) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->native()));
        texture->setNative(nullptr);
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = window ? makeWindowRenderer(window) : surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        error = SDL_GetError();
        return false;
    }
    for (auto& [texture, made] : textures) {
        SDL_Texture* tex = nullptr;
        if (made.target) {
            tex = nativeTarget(renderer, texture->width(), texture->height());
        } else if (SDL_Surface* pixels = made.remake ? made.remake() : nullptr) {
            tex = nativeFromReady(renderer, readyPicture(pixels, false));
        }
        if (!tex) engine::warn("renderer: \"%s\" cannot be made again after the lost context: %s", texture->file().c_str(),
                               SDL_GetError());
        texture->setNative(tex);
    }
    return true;
}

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
    std::swap(owner, other.owner);
    std::swap(opaque, other.opaque);
    std::swap(parts, other.parts);
    return *this;
}

ReadyPicture readyPicture(SDL_Surface* decoded, bool withParts) {
    ReadyPicture out;
    if (!decoded) return out;
    const Uint32 format = decoded->format->format;
    const bool plain = !SDL_MUSTLOCK(decoded) && !SDL_HasColorKey(decoded) && decoded->format->palette == nullptr;
    bool known = false;  // whether `out.opaque` is already known
    if (format == SDL_PIXELFORMAT_ARGB8888) {
        out.pixels = decoded;
    } else if (plain && format == SDL_PIXELFORMAT_RGBA32) {
        // The decoder's own memory, its bytes put in order: no second picture.
        out.opaque = rgbaToArgbInPlace(decoded);
        known = true;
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
        if (out.owner) SDL_FreeSurface(std::exchange(out.owner, nullptr));
        return out;
    }
    if (SDL_LockSurface(out.pixels) != 0) return out;
    if (!known) out.opaque = allOpaque(out.pixels);
    const int w = out.pixels->w, h = out.pixels->h;
    if (withParts && !out.opaque && w * h >= kMinPartsArea) {
        Parts parts = partsOfPicture(static_cast<const Uint32*>(out.pixels->pixels), out.pixels->pitch / 4, w, h);
        if (!parts.empty()) out.parts = std::make_shared<const Parts>(std::move(parts));
    }
    SDL_UnlockSurface(out.pixels);
    return out;
}

bool drawsInParts() {
    const SdlRenderer* renderer = currentRenderer();
    return renderer && renderer->software();
}

std::shared_ptr<Texture> textureFromReady(const ReadyPicture& picture, std::string name, std::string* error, Remake remake) {
    SdlRenderer* renderer = currentRenderer();
    if (!renderer) {
        if (error) *error = "no renderer (no runtime)";
        return nullptr;
    }
    SDL_Texture* tex = nativeFromReady(renderer->sdl(), picture);
    if (!tex) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(name), picture.pixels->w, picture.pixels->h, tex);
    texture->setOwner(renderer->device());
    texture->setOpaque(picture.opaque);
    if (renderer->software() && picture.parts && !picture.parts->empty()) {
        auto extras = std::make_shared<ScaledCopies>(renderer->device());
        extras->own = *picture.parts;
        texture->derived() = std::move(extras);
    }
    registerTexture(renderer->device(), texture.get(), {std::move(remake), false});
    return texture;
}

std::shared_ptr<Texture> textureFromSurface(SDL_Surface* surface, std::string name, std::string* error, Remake remake) {
    if (!surface) {
        if (error) *error = "no pixels";
        return nullptr;
    }
    // The surface stays the caller's: held once more when it is already ARGB8888, else copied.
    SDL_Surface* mine = nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        ++surface->refcount;
        mine = surface;
    } else {
        mine = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!mine) {
            if (error) *error = SDL_GetError();
            return nullptr;
        }
    }
    return textureFromReady(readyPicture(mine, drawsInParts()), std::move(name), error, std::move(remake));
}

std::shared_ptr<Texture> makeTargetTexture(int w, int h, std::string name, std::string* error) {
    SdlRenderer* renderer = currentRenderer();
    if (!renderer) {
        if (error) *error = "no renderer (no runtime)";
        return nullptr;
    }
    SDL_Texture* tex = nativeTarget(renderer->sdl(), w, h);
    if (!tex) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(std::move(name), w, h, tex);
    texture->setOwner(renderer->device());
    registerTexture(renderer->device(), texture.get(), {{}, true});
    return texture;
}

}  // namespace engine::sdl
