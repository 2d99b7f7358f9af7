// engine/kept_layer.h — a layer whose pictures and texts are drawn into a picture the renderer
// keeps, and drawn again only where something on them changed: for a screen whose large
// pictures stand still (a wall, a page, a grid of dates) under a few things that move.
//
// Kept are the children made only of plain nodes, layers, sprites and labels. Each frame they
// are looked over (their place on the screen, size, opacity, tint, picture or text, visibility,
// order); only the rectangles where one of them changed are drawn again, bottom up, and the kept
// picture is then copied to the frame as one opaque picture. The other children (a menu of
// buttons, say) are drawn over it, as they are, every frame.
//
// The pixels are those of drawing every child directly: the picture starts from the frame's
// black, every draw is the same draw in the same order, only clipped; and a child drawn over the
// picture must overlap nothing kept that comes after it. The kept children must cover the design
// area with an opaque picture (what lies outside the design area is never seen anyway). When
// that order cannot be kept (a button over a kept text), at an opacity under full, drawn into
// anything but the frame (a photo), or by a GPU renderer (where drawing costs little and a
// target's edges may round a pixel otherwise than the window's), the layer draws its children
// directly, as any layer does. So it does into a headless frame, which the renderer itself draws
// again only where something changed (a software window's frame is drawn whole each time).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/node.h"

namespace engine {

class KeptLayer : public Layer {
public:
    static KeptLayer* create();
    ~KeptLayer() override;
    const char* typeName() const override { return "KeptLayer"; }
    void visit(Renderer& renderer, const Affine& parentToWorld, float parentOpacity) override;

    // What the frames did so far (tests and benchmarks).
    struct Counts {
        std::uint64_t kept = 0;         // frames drawn from the kept picture
        std::uint64_t whole = 0;        //   of which drew all of it again first
        std::uint64_t partly = 0;       //   of which drew some rectangles of it again first
        std::uint64_t direct = 0;       // frames drawn directly (see above)
        std::uint64_t pixelsDrawn = 0;  // pixels of the kept picture drawn again, in all
    };
    const Counts& keptCounts() const { return counts_; }

    struct Impl;

protected:
    KeptLayer();

private:
    std::unique_ptr<Impl> impl_;
    Counts counts_;
};

}  // namespace engine
