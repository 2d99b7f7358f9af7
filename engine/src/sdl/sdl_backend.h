// engine/src/sdl/sdl_backend.h — the SDL2 side of the engine, for the engine's own modules that
// make textures (texture cache, TrueType labels, render targets). Game code never sees it.
//
// Lifetime: the Device holds SDL's video subsystem reference, the window, the offscreen
// surface and the renderer. The platform and every texture made on it hold the Device, so a
// texture that outlives the runtime (a sprite in a scene torn down late, a render target held
// by a callback) is still destroyed before its renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/renderer.h"
#include "engine/textures.h"
#include "engine/types.h"
#include "sdl/triangle_copy.h"

namespace engine::sdl {

struct ScaledCopies;  // a picture's copies scaled to the sizes it is drawn at (sdl_renderer.cpp)
struct ScaledCopy;    // one of them
struct Parts;         // a picture's opaque and see-through rectangles

// How a texture's pixels are made again once the GPU has lost them: a fresh surface (which the
// caller frees), or null when they cannot be had. A render target has none: it comes back
// empty, as its pixels live only until the next capture.
using Remake = std::function<SDL_Surface*()>;

struct Device {
    bool video = false;               // holds a reference on SDL's video subsystem
    SDL_Window* window = nullptr;     // window runs only
    SDL_Surface* surface = nullptr;   // headless runs: the offscreen picture drawn into
    SDL_Renderer* renderer = nullptr;
    std::vector<ScaledCopies*> scaledCopies;  // of every living picture that has some
    ~Device();

    // Every texture alive on this device, with the way to make its pixels again (see
    // rebuild()). Textures add themselves when made and leave when destroyed.
    struct Made {
        Remake remake;                // empty: a render target
        bool target = false;
    };
    std::mutex texturesMutex;
    std::unordered_map<Texture*, Made> textures;
    void forget(Texture* texture);

    // The GPU lost its context (a phone's app was away): the renderer is made anew on the same
    // window or picture, and every live texture with it, from its source. Textures that cannot
    // be made again draw nothing (and are said once each). False when no renderer could be made.
    bool rebuild(std::string& error);
};

// A renderer for the window as a window run has it: accelerated with render targets, except
// under the offscreen driver (no screen to accelerate) unless SDL_RENDER_DRIVER asks; software
// when nothing else can be had.
SDL_Renderer* makeWindowRenderer(SDL_Window* window);

// SDL's video subsystem, counted: the first user initialises it, the last one shuts it down.
bool acquireVideo(std::string& error);
void releaseVideo();

// The 2D renderer over SDL_Renderer. Design coordinates (origin bottom-left) map to the pixels
// of the current target with independent x and y scales (the exact-fit policy):
//   px = x * pixelW / designW,  py = (designH - y) * pixelH / designH.
//
// Draws are planned at once (in the target's pixels) and queued; the queue goes to SDL at
// flush(), which every change of target, viewport or read-back does first. A queue that holds
// an opaque draw covering the whole target skips what comes before it, and a frame whose
// queue covers it so skips its clear.
class SdlRenderer final : public Renderer {
public:
    explicit SdlRenderer(std::shared_ptr<Device> device);
    ~SdlRenderer() override;

    void drawQuad(const Texture& texture, const Quad& quad, Color3B tint, float opacity) override;
    void fillRect(const Rect& designRect, Color3B color, float opacity) override;
    Rect viewport() const override { return {{0, 0}, {map_.designW, map_.designH}}; }

    // A frame begins on the current target: it is cleared to opaque black, unless its draws
    // cover all of it. finishFrame() draws what is queued (and the clear, if still owed).
    void beginFrame();
    void finishFrame();
    // A picture that covers the frame's clear (scaled to cover the whole target, centred, a
    // little dimmed) around a letterboxed viewport: set per frame, null for plain black.
    void setSurround(std::shared_ptr<Texture> picture) { surround_ = std::move(picture); }
    // Hands what is queued to SDL; a frame's owed clear waits for the first draws.
    void flush();
    // A headless software frame draws again only where its pixels can differ from the last
    // frame's: the rectangles of the draws that came, went, moved or changed (frame_changes.h),
    // each draw clipped to them. Everything else is the last frame's, already there, to the bit.
    // A frame whose draws reached the frame before its end (a picture read back mid-frame), a
    // letterbox with a surround, a new mapping or lost targets are drawn whole. On by default.
    void setDrawsOnlyChanges(bool on);
    // Whether what is drawn now is so drawn (into a headless software frame).
    bool drawsOnlyChanges() const { return drawsOnlyChanges_ && software_ && device_->surface && !map_.target; }
    // Checks each frame so drawn: drawn whole again at once and compared, a difference logged and
    // counted (tests). The frame is the whole one either way.
    void setChecksChanges(bool on) { checksChanges_ = on; }
    std::uint64_t changeMismatches() const { return changeMismatches_; }
    // Forgets every scaled copy made so far (they are made again as pictures are drawn); also
    // what a loss of the render targets' pixels needs, as the copies are targets.
    void dropScaledCopies();
    // The GPU lost its context: what was made on the old renderer goes (the queue, the scaled
    // copies), the device makes a new renderer and every picture again (Device::rebuild).
    bool rebuildDevice(std::string& error);

    // What the frame begun last handed to SDL so far (tests and benchmarks look at it).
    struct Counts {
        int copies = 0;        // upright copies, of which
        int fromScaled = 0;    //   drawn from a scaled copy
        int scaledHere = 0;    //   scaled and blended straight into the frame (a pulse's new size)
        int scaledMade = 0;    //   that had to make their scaled copy first, of which
        int madeInSpare = 0;   //     into a picture an earlier size of it left
        int turned = 0;        // turned copies, of which
        int turnedHere = 0;    //   turned and blended into the frame by the engine itself
        int triangles = 0;     // quads drawn as triangles, of which
        int trianglesCopied = 0;  //   drawn unblended into a picture aside, then copied
        int blendedHere = 0;   // tinted or faded copies blended into the frame by the engine itself
        int blendedPlainHere = 0;  // other blended copies (neither tinted nor faded) it blends itself
        int copiedHere = 0;    // opaque copies it puts into the frame itself, a row at a time
        int fills = 0;
        int inParts = 0;       //   drawn in opaque and see-through parts, clear ones left out
        int hidden = 0;        // draws skipped under an opaque draw that covers the target
        int clears = 0;
        int unchanged = 0;     // draws the last frame left in place: not drawn again, or only in part
        int changedRects = 0;  // rectangles drawn again, of
        int changedPixels = 0; //   so many pixels (0 and 0 with draws: the frame was drawn whole)
        bool whole = false;    // the frame was drawn whole
    };
    const Counts& counts() const { return counts_; }
    std::size_t scaledCopiesKept() const;  // of every picture alive
    std::size_t scaledCopyBytes() const;   // their pixels, 4 bytes each (and of pictures read back)

    // The mapping of the frame (or target) now drawn into: `design` spread over all of it, or
    // over the part `area` of it (the renderer's viewport; a letterbox leaves the rest alone).
    void setMapping(Size design, int pixelW, int pixelH);
    void setMapping(Size design, SDL_Rect area);
    // Draws into `target` (a TARGET texture of pixelW x pixelH) with `design` spread over it,
    // until endTarget(), which restores the previous target and mapping. Nests.
    void beginTarget(SDL_Texture* target, Size design, int pixelW, int pixelH);
    void endTarget();
    // Reads the pixels of the current target (or the frame) as a new RGBA32 surface.
    SDL_Surface* readPixels();

    SDL_Renderer* sdl() const { return device_->renderer; }
    bool software() const { return software_; }
    // The pixels the design area spans in what is drawn into now (the frame, or a target).
    int pixelWidth() const { return map_.pixelW; }
    int pixelHeight() const { return map_.pixelH; }
    // How many times the render targets' pixels were lost (a lost GPU context, or targets reset):
    // whoever keeps pixels in a target of its own draws them again when this moves.
    std::uint64_t targetLosses() const { return targetLosses_; }
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    // One draw as SDL is to get it, in the pixels of the target it was planned for.
    struct Planned {
        enum class Kind { Copy, Turned, Triangles, Fill } kind = Kind::Copy;
        const Texture* texture = nullptr;  // Copy, Turned, Triangles
        SDL_Rect src{};                    // Copy, Turned: the picture's part
        SDL_FRect dst{};                   // Copy, Turned (before the turn), Fill
        double angle = 0;                  // Turned: degrees clockwise on screen
        int flip = SDL_FLIP_NONE;          // Copy, Turned
        Color3B tint{255, 255, 255};
        Uint8 alpha = 255;
        bool blend = true;                 // false: an opaque picture at full opacity, copied as it is
        int vertices = 0;                  // Triangles: 4 (two triangles) or 5 (a fan round the centre)
        SDL_Vertex v[5]{};
        bool covers = false;               // opaque, and over every pixel of the target
    };
    bool plan(const Texture& texture, const Quad& quad, Color3B tint, float opacity, Planned& out) const;
    void execute(const Planned& p);
    void drawTriangles(const Planned& p);
    // What the renderer keeps beside a picture that never changes (made at the first ask); null
    // for a render target or a picture that cannot be queried.
    ScaledCopies* copiesOf(const Texture& texture);
    // The pixels of a picture (software only, where they stay put while it lives), or of a copy.
    std::optional<Pixels> pixelsOf(const Texture& texture);
    std::optional<Pixels> lockedPixels(const ScaledCopy& copy);
    // Into a headless frame, unscaled, as SDL copies or blends it: false when the engine does not
    // (a tinted opaque picture).
    bool copyIntoFrame(const Pixels& from, const SDL_Rect& src, const Planned& p, const Parts* parts);
    void copyIntoFrame(const Pixels& from, const SDL_Rect& src, int x, int y, const Planned& p, bool opaque);
    bool turnIntoFrame(const Pixels& picture, const Planned& p, const SDL_FPoint& centre);
    SDL_Rect frameClip() const;  // the part of the headless frame drawn into (the viewport, or a changed rectangle)
    bool scaleIntoFrame(const Texture& texture, const SDL_Rect& src, const Planned& p);
    std::vector<int> scaledColumns_;
    std::vector<Uint32> scaledRow_;
    std::vector<Uint32> turnedRow_;
    std::vector<int> turnedAt_;  // where each of a turned row's pixels lies in the picture
    // The picture's part `src` scaled to w x h, made now if need be; null when it cannot be made.
    ScaledCopy* scaledCopy(const Texture& texture, const SDL_Rect& src, int w, int h);
    void sweepScaledCopies();

    struct Mapping {
        float sx = 1, sy = 1;
        float designW = 0, designH = 0;
        int pixelW = 0, pixelH = 0;
        SDL_Rect area{0, 0, 0, 0};  // the viewport within the target; 0 x 0: all of it
        SDL_Texture* target = nullptr;
        bool clearOwed = false;  // a frame's clear, until its draws show whether they cover it
    };
    void clearTarget();  // the owed clear: black, then the surround when there is one
    bool surroundShows() const;  // the clear draws the surround round a letterboxed frame

    // Drawing only what changed (see setDrawsOnlyChanges).
    struct Drawn {
        Planned p;
        std::uint64_t picture = 0;  // its serial (0: a fill)
        std::uint64_t version = 0;  // a render target's: the last time it was drawn into
        bool clear = false;         // the frame's clear to black, as a draw under all others
        SDL_Rect bound{};           // the pixels of the frame it may touch
    };
    struct FrameKey {
        SDL_Surface* surface = nullptr;
        int w = 0, h = 0;
        SDL_Rect clip{};
        bool operator==(const FrameKey& o) const {
            return surface == o.surface && w == o.w && h == o.h && SDL_RectEquals(&clip, &o.clip);
        }
    };
    void drawQueue(bool frameEnds);
    void drawChanges(const std::vector<Planned>& queue, std::size_t first, bool clear);
    void drawWhole(const std::vector<Drawn>& draws);
    void drawIn(const std::vector<Drawn>& draws, const SDL_Rect& rect);
    void keepCopyOf(const Planned& p);
    void checkAgainstWhole(std::size_t rectsDrawn);
    Drawn drawnOf(const Planned& p) const;
    SDL_Rect boundOf(const Planned& p) const;
    static bool sameDraw(const Drawn& a, const Drawn& b);
    bool drawsOnlyChanges_ = true;
    bool checksChanges_ = false;
    std::uint64_t changeMismatches_ = 0;
    bool frameHanded_ = false;  // this frame's draws reached the frame before its end
    bool lastKnown_ = false;    // last_ is what the frame shows
    std::vector<Drawn> last_, now_;
    FrameKey lastKey_;
    std::vector<SDL_Rect> boundsBefore_, boundsNow_;  // each draw's bound, of last_ and now_
    std::vector<Uint32> checked_;
    bool clipped_ = false;      // drawing in clip_ only
    SDL_Rect clip_{};
    bool clipBroken_ = false;   // a draw in a changed rectangle took a path whose pixels a clip moves
    std::uint64_t targetDraws_ = 0;
    std::unordered_map<SDL_Texture*, std::uint64_t> targetVersions_;  // when each target was drawn into
    std::shared_ptr<Device> device_;
    std::shared_ptr<Texture> surround_;  // this frame's, or null
    Mapping map_;
    std::vector<Mapping> saved_;
    std::vector<Planned> queue_;
    bool software_ = false;      // SDL's software renderer, where a scaled copy is the slow path
    std::uint64_t frames_ = 0;   // frames begun, for the age of scaled copies
    std::uint64_t targetLosses_ = 0;
    // Software: the picture aside that blended triangles are drawn into first (as large as the
    // largest drawn so far; made again after a lost context).
    SDL_Texture* aside_ = nullptr;
    int asideW_ = 0, asideH_ = 0;
    void dropAside();
    // Pictures of scaled copies a pulse no longer draws, for its next sizes.
    struct Spare {
        SDL_Texture* texture;
        int w, h;
        std::uint64_t since;  // the frame it was set aside
    };
    std::vector<Spare> spare_;
    void dropSpares();
    Counts counts_;
};

// The current runtime's SDL renderer, or null (no runtime, or a platform of another kind).
SdlRenderer* currentRenderer();
// A texture of the current renderer holding a copy of the surface's pixels; null on failure
// (with the SDL message in `error`). The surface stays the caller's. `remake` gives the pixels
// again after a lost GPU context (none: the texture stays empty then).
std::shared_ptr<Texture> textureFromSurface(SDL_Surface* surface, std::string name, std::string* error = nullptr,
                                            Remake remake = {});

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
// Whether the current renderer draws large pictures in their parts (the software renderer).
bool drawsInParts();
// Engine thread: a texture of the current renderer holding the picture's pixels; null on failure
// (with the SDL message in `error`). `remake` as for textureFromSurface.
std::shared_ptr<Texture> textureFromReady(const ReadyPicture& picture, std::string name, std::string* error = nullptr,
                                          Remake remake = {});
// An empty render target of w x h pixels, cleared to transparent.
std::shared_ptr<Texture> makeTargetTexture(int w, int h, std::string name, std::string* error = nullptr);
inline SDL_Texture* native(const Texture& t) { return static_cast<SDL_Texture*>(t.native()); }

}  // namespace engine::sdl
