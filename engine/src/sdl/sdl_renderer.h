// engine/src/sdl/sdl_renderer.h — the 2D renderer over SDL_Renderer: the order in which a frame
// is drawn. What it draws with lives beside it: the device (device.h), the textures it draws
// (texture_factory.h), the scaled copies it keeps (scaled_copies.h), where a frame changed
// (engine/src/frame_changes.h), and the pixel kernels it draws a headless frame with itself (blend.h,
// scale.h, turn.h, triangle_copy.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/renderer.h"
#include "engine/textures.h"
#include "engine/types.h"
#include "sdl/device.h"
#include "sdl/pixel_rows.h"
#include "sdl/plan.h"
#include "sdl/scaled_copies.h"

namespace engine::sdl {

struct Parts;

// What the frame begun last handed to SDL so far (tests and benchmarks look at it).
struct DrawCounts {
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
    // Whether what is drawn now is so drawn (into a software frame, headless or a window's).
    bool drawsOnlyChanges() const override { return drawsOnlyChanges_ && software_ && device_->surface && !map_.target; }
    // A window's software frame is drawn so too: the window's own pixels are the frame, and only
    // the changed rectangles go to the screen (changedRectsShown). On every renderer a frame whose
    // draws are the last frame's is neither drawn nor shown (frameChange() is None).
    enum class Change { None, Rects, Whole };
    Change frameChange() const { return change_; }           // of the frame finished last
    const std::vector<SDL_Rect>& changedRectsShown() const { return shownRects_; }  // Rects: in the frame's pixels
    // What the screen shows is no longer the last frame (a window shown again, uncovered, resized):
    // the next frame is drawn whole.
    void forgetLastFrame() { lastKnown_ = false; }
    // Checks each frame so drawn: drawn whole again at once and compared, a difference logged and
    // counted (tests). The frame is the whole one either way.
    void setChecksChanges(bool on) { checksChanges_ = on; }
    std::uint64_t changeMismatches() const { return changeMismatches_; }
    // The engine copies, scales, turns and blends into a software frame what it can read itself (on
    // by default); off, SDL draws all of it (tests hold the two to the same pixels).
    void setDrawsItself(bool on) { drawsItself_ = on; }
    // Forgets every scaled copy made so far (they are made again as pictures are drawn); also
    // what a loss of the render targets' pixels needs, as the copies are targets.
    void dropScaledCopies();
    // The GPU lost its context: what was made on the old renderer goes (the queue, the scaled
    // copies), the device makes a new renderer and every picture again (Device::rebuild).
    bool rebuildDevice(std::string& error);

    using Counts = DrawCounts;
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
    void beginTarget(const Texture& target, Size design, int pixelW, int pixelH) override;
    void endTarget() override;
    bool drawsIntoTarget() const override { return SDL_GetRenderTarget(device_->renderer) != nullptr; }
    void placeDesign(Size design, const PixelRect& area) override { setMapping(design, SDL_Rect{area.x, area.y, area.w, area.h}); }
    void fillTarget(Color3B color, std::uint8_t alpha) override;
    void copyTarget(const Texture& target, const PixelRect& from, const PixelRect& to) override;
    std::shared_ptr<Texture> makeTarget(int w, int h, std::string name, std::string* error = nullptr) override;
    // Reads the pixels of the current target (or the frame).
    bool readPixels(Image& out) override;

    SDL_Renderer* sdl() const { return device_->renderer; }
    bool software() const override { return software_; }
    // The pixels the design area spans in what is drawn into now (the frame, or a target).
    int pixelWidth() const override { return map_.pixelW; }
    int pixelHeight() const override { return map_.pixelH; }
    std::uint64_t targetLosses() const override { return targetLosses_; }
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    Placement placement() const { return {map_.sx, map_.sy, map_.designH, map_.pixelW, map_.pixelH}; }
    void execute(const Planned& p);
    void drawTriangles(const Planned& p);
    // The pixels of a picture (software only, where they stay put while it lives).
    std::optional<Pixels> pixelsOf(const Texture& texture);
    // Into a headless frame, unscaled, as SDL copies or blends it: false when the engine does not
    // (a tinted opaque picture).
    bool copyIntoFrame(const Pixels& from, const SDL_Rect& src, const Planned& p, const Parts* parts);
    void copyIntoFrame(const Pixels& from, const SDL_Rect& src, int x, int y, const Planned& p, bool opaque);
    bool turnIntoFrame(const Pixels& picture, const Planned& p, const SDL_FPoint& centre);
    SDL_Rect frameClip() const;  // the part of the headless frame drawn into (the viewport, or a changed rectangle)
    bool scaleIntoFrame(const Texture& texture, const SDL_Rect& src, const Planned& p);
    std::vector<int> scaledColumns_;
    std::vector<Uint32> scaledRow_;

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
    // The frame's draws (and its clear) as the last frame's, for a frame drawn whole: true when
    // they are the same, so that nothing needs drawing; they are kept as the last frame's either way.
    bool sameAsLast(const std::vector<Planned>& queue, std::size_t first, bool clear);
    Drawn clearDrawn() const;
    void drawWhole(const std::vector<Drawn>& draws);
    void drawIn(const std::vector<Drawn>& draws, const SDL_Rect& rect);
    void keepCopyOf(const Planned& p);
    void checkAgainstWhole(std::size_t rectsDrawn);
    Drawn drawnOf(const Planned& p) const;
    SDL_Rect boundOf(const Planned& p) const;
    static bool sameDraw(const Drawn& a, const Drawn& b);
    bool drawsOnlyChanges_ = true;
    bool checksChanges_ = false;
    bool drawsItself_ = true;
    std::uint64_t changeMismatches_ = 0;
    bool frameHanded_ = false;  // this frame's draws reached the frame before its end
    bool lastKnown_ = false;    // last_ is what the frame shows
    Change change_ = Change::None;      // what the frame finished last changed
    std::vector<SDL_Rect> shownRects_;  //   where, when in part
    std::vector<Drawn> last_, now_;
    FrameKey lastKey_;
    std::vector<PixelRect> boundsBefore_, boundsNow_;  // each draw's bound, of last_ and now_
    std::vector<Uint32> checked_;
    bool clipped_ = false;      // drawing in clip_ only
    SDL_Rect clip_{};
    bool clipBroken_ = false;   // a draw in a changed rectangle took a path whose pixels a clip moves
    std::uint64_t targetDraws_ = 0;
    std::unordered_map<SDL_Texture*, std::uint64_t> targetVersions_;  // when each target was drawn into
    std::shared_ptr<Device> device_;
    KeptCopies copies_;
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
    Counts counts_;
};

// The current runtime's SDL renderer, or null (no runtime, or a platform of another kind): for
// tests and benchmarks, which look at what it drew. The engine hands its parts their renderer.
SdlRenderer* currentRenderer();

}  // namespace engine::sdl
