// engine/src/sdl/scaled_copies.cpp — see scaled_copies.h.
#include "sdl/scaled_copies.h"

#include <algorithm>

#include "engine/textures.h"
#include "sdl/picture_parts.h"
#include "sdl/scale.h"
#include "sdl/sdl_renderer.h"
#include "sdl/texture_factory.h"

namespace engine::sdl {
namespace {

constexpr int kMaxCopySide = 8192;
// The copies a picture keeps, in pixels: four times its own, and room for a few parts of a
// small one (a font's page holds many letters).
constexpr long kCopyPixelsPerPicturePixel = 4;
constexpr long kCopyPixelsAtLeast = 256 * 256;
constexpr std::uint64_t kCopyKeptFrames = 120;     // a copy not drawn for two seconds goes
constexpr std::uint64_t kHeldFrames = 20;          // a copy drawn in this many frames is held
// A pulse's copies are a multiple of this many pixels wide and high, and the pictures that its
// earlier sizes leave are kept half a second (at most a few) for its next sizes to be scaled into:
// a picture made anew costs more than the scaling itself (fresh memory, page by page).
constexpr int kSpareStep = 16;
constexpr std::size_t kMaxSpares = 3;
constexpr std::uint64_t kSpareKeptFrames = 30;

}  // namespace

ScaledCopies::ScaledCopies(std::shared_ptr<Device> d) : device(std::move(d)) { device->scaledCopies.push_back(this); }

ScaledCopies::~ScaledCopies() {
    for (Copy& c : copies)
        if (c.texture) SDL_DestroyTexture(c.texture);
    std::erase(device->scaledCopies, this);
}

void ScaledCopies::drop(std::size_t i) {
    if (copies[i].texture) SDL_DestroyTexture(copies[i].texture);
    copies.erase(copies.begin() + std::ptrdiff_t(i));
}

std::optional<Pixels> lockedPixels(const ScaledCopy& copy) {
    const SDL_Rect whole{0, 0, copy.w, copy.h};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy.texture, &whole, &locked, &pitch) != 0) return std::nullopt;
    SDL_UnlockTexture(copy.texture);  // a software picture's pixels stay where they are
    return Pixels{static_cast<Uint32*>(locked), pitch / 4, copy.w, copy.h};
}

KeptCopies::KeptCopies(std::shared_ptr<Device> device) : device_(std::move(device)) {}

KeptCopies::~KeptCopies() { dropSpares(); }

ScaledCopies* KeptCopies::copiesOf(const Texture& texture) {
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

ScaledCopy* KeptCopies::scaledCopy(const Texture& texture, const SDL_Rect& src, int w, int h, std::uint64_t frame,
                                   DrawCounts& counts) {
    if (w > kMaxCopySide || h > kMaxCopySide) return nullptr;
    ScaledCopies* owner = copiesOf(texture);
    if (!owner) return nullptr;
    for (ScaledCopy& c : owner->copies)
        if (c.w == w && c.h == h && c.src.x == src.x && c.src.y == src.y && c.src.w == src.w && c.src.h == src.h) {
            if (c.used != frame) ++c.frames;
            c.used = frame;
            if (!c.partsKnown) {
                c.partsKnown = true;
                if (!texture.isOpaque() && w * h >= kMinPartsArea)
                    if (const auto pixels = lockedPixels(c)) c.parts = partsOfPicture(pixels->data, pixels->pitch, w, h);
            }
            return &c;
        }
    const std::optional<Pixels> picture = streamingPixels(texture);
    if (!picture) return nullptr;
    // A second size of the same part is most likely a pulse: its copies get a little room to
    // spare, so that the next sizes can be scaled into the pictures the earlier ones leave.
    bool pulse = false;
    for (const ScaledCopy& c : owner->copies) pulse |= SDL_RectEquals(&c.src, &src);
    const int tw = pulse ? (w + kSpareStep - 1) / kSpareStep * kSpareStep : w;
    const int th = pulse ? (h + kSpareStep - 1) / kSpareStep * kSpareStep : h;
    // Room for it: the copies drawn longest ago go first, their pictures kept aside a while; a
    // held one (drawn in many frames: a breathing title's size at rest) only when no other is
    // left, so that a pulse's passing sizes do not push out the size it comes back to.
    const long budget = std::max(kCopyPixelsAtLeast, kCopyPixelsPerPicturePixel * texture.width() * texture.height());
    long kept = long(tw) * th;
    for (const ScaledCopy& c : owner->copies) kept += long(c.textureW) * c.textureH;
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
        ScaledCopy& gone = owner->copies[oldest];
        kept -= long(gone.textureW) * gone.textureH;
        spare_.push_back({gone.texture, gone.textureW, gone.textureH, frame});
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
        ++counts.madeInSpare;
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
    scalePixels(*picture, src, {static_cast<Uint32*>(locked), pitch / 4, w, h}, columns_);
    SDL_UnlockTexture(copy);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    owner->copies.push_back({src, w, h, copy, copyW, copyH, frame, {}, false});
    ++counts.scaledMade;
    // A large picture's parts were told apart when it was made (none: not worth drawing in parts);
    // its copies have the same ones, scaled.
    if (!texture.isOpaque() && texture.width() * texture.height() >= kMinPartsArea) {
        ScaledCopy& made = owner->copies.back();
        made.partsKnown = true;
        if (!owner->own.empty() && w * h >= kMinPartsArea) made.parts = scaledParts(owner->own, src, w, h);
    }
    return &owner->copies.back();
}

void KeptCopies::sweep(std::uint64_t frame) {
    for (ScaledCopies* s : device_->scaledCopies)
        for (std::size_t i = s->copies.size(); i-- > 0;)
            if (s->copies[i].used + kCopyKeptFrames < frame) s->drop(i);
    std::erase_if(spare_, [&](const Spare& c) {
        if (c.since + kSpareKeptFrames >= frame) return false;
        SDL_DestroyTexture(c.texture);
        return true;
    });
}

void KeptCopies::dropSpares() {
    for (const Spare& c : spare_) SDL_DestroyTexture(c.texture);
    spare_.clear();
}

std::size_t KeptCopies::kept() const {
    std::size_t n = 0;
    for (const ScaledCopies* s : device_->scaledCopies) n += s->copies.size();
    return n;
}

std::size_t KeptCopies::bytes() const {
    std::size_t n = 0;
    for (const Spare& c : spare_) n += std::size_t(c.w) * std::size_t(c.h) * 4;
    for (const ScaledCopies* s : device_->scaledCopies)
        for (const ScaledCopy& c : s->copies) n += std::size_t(c.textureW) * std::size_t(c.textureH) * 4;
    return n;
}

void KeptCopies::keep(const Texture& texture, const SDL_Rect& src, int w, int h, std::uint64_t frame) {
    if (!texture.derived() || (src.w == w && src.h == h)) return;
    for (ScaledCopy& c : static_cast<ScaledCopies*>(texture.derived().get())->copies)
        if (c.w == w && c.h == h && SDL_RectEquals(&c.src, &src)) {
            c.used = frame;
            return;
        }
}

void KeptCopies::dropAll() {
    dropSpares();
    for (ScaledCopies* s : device_->scaledCopies)
        while (!s->copies.empty()) s->drop(s->copies.size() - 1);
}

}  // namespace engine::sdl
