// engine/src/sdl/scaled_copies.h — the copies the software renderer keeps of its pictures, each
// scaled once to a whole-pixel size it is drawn at, so that drawing it there is a plain copy
// instead of SDL's software scaling (the slow path, paid per pixel per frame).
//
// Kept in the picture (Texture::derived), so they go with it. A copy not drawn for a while is
// dropped, and a picture keeps a few times its own pixels at most: one whose size changes every
// frame (a pulse) pays about what SDL itself pays for a scaled copy that reaches past the frame's
// edge. Every scaled draw goes through a copy, from the first one on, so a frame's pixels never
// depend on which sizes were drawn before. Each copy is scaled by the engine (scale.h) into a
// streaming picture, whose pixels it can then read (and copy or blend into a headless frame
// itself).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sdl/device.h"
#include "sdl/picture_parts.h"
#include "sdl/pixel_rows.h"

namespace engine {
class Texture;
}

namespace engine::sdl {

struct DrawCounts;  // what a frame handed to SDL (sdl_renderer.h)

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

// What the renderer keeps beside a picture that never changes.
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

    explicit ScaledCopies(std::shared_ptr<Device> d);
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;
    void drop(std::size_t i);
};

// The pixels of a copy, where SDL keeps them.
std::optional<Pixels> lockedPixels(const ScaledCopy& copy);

// Every picture's copies on one device, and the pictures of copies a pulse no longer draws, kept
// a little while for its next sizes.
class KeptCopies {
public:
    explicit KeptCopies(std::shared_ptr<Device> device);
    ~KeptCopies();
    KeptCopies(const KeptCopies&) = delete;
    KeptCopies& operator=(const KeptCopies&) = delete;

    // The picture's part `src` scaled to w x h, made now if need be (in frame `frame`); null
    // when it cannot be made (a render target, a picture whose pixels cannot be read, too large).
    ScaledCopy* scaledCopy(const Texture& texture, const SDL_Rect& src, int w, int h, std::uint64_t frame,
                           DrawCounts& counts);
    // A draw the frame keeps from the last one still shows its copy, which therefore stays.
    void keep(const Texture& texture, const SDL_Rect& src, int w, int h, std::uint64_t frame);
    // Copies not drawn for a while go, and spare pictures kept too long.
    void sweep(std::uint64_t frame);
    void dropSpares();
    void dropAll();                 // every copy of every picture, and the spares
    std::size_t kept() const;       // copies of every picture alive
    std::size_t bytes() const;      // their pixels and the spares', 4 bytes each

private:
    // What the renderer keeps beside a picture that never changes (made at the first ask); null
    // for a render target or a picture that cannot be queried.
    ScaledCopies* copiesOf(const Texture& texture);
    struct Spare {
        SDL_Texture* texture;
        int w, h;
        std::uint64_t since;  // the frame it was set aside
    };
    std::shared_ptr<Device> device_;
    std::vector<Spare> spare_;
    std::vector<int> columns_;
};

}  // namespace engine::sdl
