// engine/src/progress.cpp — a bar progress indicator over a picture.
//
// The visible part is a window of the picture (in 0..1 units of its width and height): along
// each axis it spans 1 - rate + rate * percent/100, is centred on the midpoint and then pushed
// back inside the picture. Midpoint (0, 0) with rate (1, 0) is the usual bar growing from the
// left edge, full height.
#include <algorithm>

#include "engine/progress.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/textures.h"

namespace engine {

ProgressBar* ProgressBar::create(const std::string& file) {
    auto* bar = new ProgressBar();
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->file_ = file;
    bar->texture_ = engine::textures().addImage(file);
    bar->setContentSize(bar->texture_ ? bar->texture_->size() : Size{});
    return bar;
}

void ProgressBar::setPercentage(float p) {
    if (!(p >= 0.0f)) p = 0.0f;  // NaN too
    percent_ = std::min(p, 100.0f);
}

namespace {

// The visible span [lo, hi] along one axis.
void span(float midpoint, float rate, float alpha, float& lo, float& hi) {
    rate = std::clamp(rate, 0.0f, 1.0f);
    midpoint = std::clamp(midpoint, 0.0f, 1.0f);
    const float half = (1.0f - rate + rate * alpha) / 2.0f;
    lo = midpoint - half;
    hi = midpoint + half;
    if (lo < 0) {
        hi -= lo;
        lo = 0;
    }
    if (hi > 1) {
        lo -= hi - 1;
        hi = 1;
    }
    lo = std::max(lo, 0.0f);
}

}  // namespace

void ProgressBar::draw(Renderer& renderer, const Affine& toWorld, float opacity) {
    if (!texture_) return;
    const float alpha = percent_ / 100.0f;
    float x0, x1, y0, y1;
    span(midpoint_.x, changeRate_.x, alpha, x0, x1);
    span(midpoint_.y, changeRate_.y, alpha, y0, y1);
    if (x1 <= x0 || y1 <= y0) return;
    const Size s = getContentSize();
    Quad q;
    q.corners = {toWorld.apply({x0 * s.width, y0 * s.height}), toWorld.apply({x1 * s.width, y0 * s.height}),
                 toWorld.apply({x1 * s.width, y1 * s.height}), toWorld.apply({x0 * s.width, y1 * s.height})};
    // y grows upwards in the node, v downwards in the picture.
    q.uv = {Vec2{x0, 1 - y0}, Vec2{x1, 1 - y0}, Vec2{x1, 1 - y1}, Vec2{x0, 1 - y1}};
    renderer.drawQuad(*texture_, q, getColor(), opacity);
}

}  // namespace engine
