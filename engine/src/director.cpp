// The scene runner and the graphics view; see engine/director.h.
//
// getRunningScene() during a fade: the old scene until the fade's midpoint (it is the one on
// screen and it still runs), the new scene from the midpoint on, when the old one has been
// dropped. isInTransition() is true for the whole fade; input is off only for its first half. The new scene runs (its schedules and
// actions advance) from the moment the fade starts.
#include "engine/director.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/events.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/touch.h"
#include "node_access.h"
#include "runtime_impl.h"

namespace engine {

namespace {
// Absorbs rounding in the summed frame times: ten steps of 0.1 add up to just under 1.0, and
// without this slack a one-second fade would last a frame longer.
constexpr double kFadeEpsilon = 1e-6;
}

// --- GLView ---

GLView* GLView::create(const std::string& viewName) {
    auto* v = new GLView();
    v->name_ = viewName;
    return v;
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    design_ = {w, h};
    policy_ = policy;
}

// In window pixels, origin top-left. An inset that is negative, infinite or NaN counts as zero;
// insets that leave no room at all are ignored together, and the whole frame is returned.
Rect GLView::getSafeArea() const {
    auto clear = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    const float left = clear(insets_.left), top = clear(insets_.top);
    const Size safe{frame_.width - left - clear(insets_.right), frame_.height - top - clear(insets_.bottom)};
    if (safe.width <= 0 || safe.height <= 0) return {{0, 0}, frame_};
    return {{left, top}, safe};
}

// Window pixels per design unit. With a 960x640 design on a 1920x1080 area the stretches are 2 and
// 1.6875: ShowAll takes 1.6875 for both axes, while StretchWide keeps them apart, as the area is
// not the narrower one.
Vec2 GLView::getScale() const {
    const Size d = (design_.width > 0 && design_.height > 0) ? design_ : frame_;
    if (d.width <= 0 || d.height <= 0) return {1, 1};
    const Size area = getSafeArea().size;
    const Vec2 stretch{area.width / d.width, area.height / d.height};
    const bool narrower = stretch.x < stretch.y;  // the area is narrower than the design's proportions
    if (policy_ == ResolutionPolicy::ShowAll || (policy_ == ResolutionPolicy::StretchWide && narrower)) {
        const float even = std::min(stretch.x, stretch.y);
        return {even, even};
    }
    return stretch;
}

// Centres the scaled design in the safe area. In the 960x640 on 1920x1080 case ShowAll covers
// 1620x1080, which leaves 150 pixels on the left and on the right.
Rect GLView::getViewport() const {
    const Size d = (design_.width > 0 && design_.height > 0) ? design_ : frame_;
    const Vec2 s = getScale();
    const Size covered{d.width * s.x, d.height * s.y};
    const Rect area = getSafeArea();
    return {{area.origin.x + (area.size.width - covered.width) / 2, area.origin.y + (area.size.height - covered.height) / 2},
            covered};
}

// Window y grows downwards and design y upwards, so y is measured from the viewport's bottom edge.
// With that 1620x1080 viewport, window (960, 540) becomes design (480, 320).
Vec2 GLView::windowToDesign(Vec2 px) const {
    const Vec2 s = getScale();
    const Rect v = getViewport();
    return {(px.x - v.origin.x) / s.x, (v.origin.y + v.size.height - px.y) / s.y};
}

// The inverse of windowToDesign; the two must keep the same scale, viewport and y flip.
Vec2 GLView::designToWindow(Vec2 design) const {
    const Vec2 s = getScale();
    const Rect v = getViewport();
    return {v.origin.x + design.x * s.x, v.origin.y + v.size.height - design.y * s.y};
}

// --- Director ---

Director::Director() : impl_(std::make_unique<Impl>()) {
    impl_->fallbackView.name_ = "default";
    if (Runtime::exists()) {
        const Size frame = platform().frameSize();
        if (frame.width > 0 && frame.height > 0) impl_->fallbackView.frame_ = frame;
    }
}

Director::~Director() = default;

Scene* Director::getRunningScene() const {
    const Impl& d = *impl_;
    // `running` is null for the whole fade, so the answer has to come from the fade's own pair.
    if (d.fading) return d.fadeMidDone ? d.fadeTo : d.fadeFrom;
    return d.running;
}

bool Director::isInTransition() const { return impl_->fading; }

bool Director::takesInput() const { return !impl_->fading || impl_->fadeMidDone; }

bool Director::isChangePending() const { return impl_->pending != nullptr; }

// Takes ownership of the view; view_ is a plain pointer to the same object. A platform frame
// without a size leaves the view's own frame as it was.
void Director::setOpenGLView(GLView* view) {
    if (!view) return;
    impl_->view.reset(view);
    view_ = view;
    const Size frame = platform().frameSize();
    if (frame.width > 0 && frame.height > 0) view->setFrameSize(frame);
}

Size Director::getWinSize() const {
    const GLView& v = impl_->viewForDrawing();
    if (v.design_.width > 0 && v.design_.height > 0) return v.design_;
    return v.frame_;
}

// The first scene starts at once, not at the next update(). Its event is recorded before it is set
// running, so it precedes whatever the scene records on entering.
void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene: the scene is null (did its create() fail?)");
    if (!scene) return;
    Impl& d = *impl_;
    if (d.running || d.fading) {
        warn("runWithScene: a scene already runs; replacing it instead");
        replaceScene(scene);
        return;
    }
    d.hold(scene);
    d.running = scene;
    d.recordSceneEvent(scene, Transition::none());
    NodeAccess::setRunning(*scene, true);
    scene->onEnterTransitionDidFinish();
}

// Only queues the change: update() applies it, once any fade under way has ended. The calling
// scene therefore stays in place until then.
void Director::replaceScene(Scene* scene, Transition t) {
    assert(scene && "replaceScene: the scene is null (did its create() fail?)");
    if (!scene) return;
    Impl& d = *impl_;
    // Asking again for the waiting scene changes just its transition; going on would drop the very
    // scene that is to be shown.
    if (d.pending == scene) {
        d.pendingTransition = t;
        return;
    }
    // One change waits at a time: a newer request replaces an older one that has not started.
    if (d.pending) d.drop(d.pending);
    d.hold(scene);
    d.pending = scene;
    d.pendingTransition = t;
}

// --- Director::Impl ---

const GLView& Director::Impl::viewForDrawing() const { return view ? *view : fallbackView; }

void Director::Impl::hold(Scene* s) { NodeAccess::heldAsScene(*s) = true; }

// The counterpart of hold(). The scene is stopped before it is cleaned up, and its release is left
// to the runtime instead of happening inside this call.
void Director::Impl::drop(Scene* s) {
    if (!s) return;
    if (s->isRunning()) NodeAccess::setRunning(*s, false);
    NodeAccess::cleanup(*s);
    NodeAccess::heldAsScene(*s) = false;
    Runtime::current().releaseLater(s);
}

void Director::Impl::recordSceneEvent(Scene* next, Transition t) {
    const auto& kids = next->getChildren();
    nlohmann::json e{{"kind", "scene"},
                     {"name", kids.empty() ? "Scene" : kids.front()->typeName()},
                     {"transition", t.kind == Transition::Kind::Fade ? "fade" : "none"},
                     {"duration", t.kind == Transition::Kind::Fade ? t.duration : 0.0f}};
    Runtime::current().events().record(std::move(e));
}

void Director::Impl::apply(Scene* next, Transition t) {
    recordSceneEvent(next, t);
    // A fade needs a scene to fade from and a positive duration; anything else is a plain cut.
    if (t.kind == Transition::Kind::Fade && t.duration > 0 && running) {
        fading = true;
        fadeFrom = running;
        fadeTo = next;
        // The old scene now belongs to fadeFrom alone; left here as well, shutdown() would drop it
        // twice.
        running = nullptr;
        fadeDuration = t.duration;
        fadeElapsed = 0;
        fadeMidDone = false;
        Runtime::current().touches().setEnabled(false);
        NodeAccess::setRunning(*next, true);
        return;
    }
    Scene* old = running;
    running = next;
    // Replacing the running scene with itself must neither drop it nor, below, enter it a second
    // time.
    if (old && old != next) drop(old);
    if (!next->isRunning()) NodeAccess::setRunning(*next, true);
    next->onEnterTransitionDidFinish();
}

// The fade's state is cleared before the scene is told, so its callback already sees the
// transition as over.
void Director::Impl::finishFade() {
    fading = false;
    if (!fadeMidDone) drop(fadeFrom);
    fadeFrom = nullptr;
    running = fadeTo;
    fadeTo = nullptr;
    Runtime::current().touches().setEnabled(true);
    running->onEnterTransitionDidFinish();
}

// One long step may do everything: 1.2 s into a one-second fade passes the midpoint, finishes the
// fade and then starts a waiting change.
void Director::Impl::update(double dt) {
    if (fading) {
        fadeElapsed += dt;
        if (!fadeMidDone && fadeElapsed + kFadeEpsilon >= fadeDuration / 2) {
            fadeMidDone = true;
            drop(fadeFrom);
            fadeFrom = nullptr;
            Runtime::current().touches().setEnabled(true);  // the new scene is drawn from now on
        }
        if (fadeElapsed + kFadeEpsilon >= fadeDuration) finishFade();
    }
    if (!fading && pending) {
        Scene* next = pending;
        const Transition t = pendingTransition;
        // Cleared before apply(), so that a replaceScene() made while the scene enters queues a
        // new change and does not drop this one.
        pending = nullptr;
        apply(next, t);
    }
}

void Director::Impl::draw(Renderer& renderer) {
    const Affine identity;
    if (!fading) {
        if (running) running->visit(renderer, identity, 1.0f);
        return;
    }
    const double half = fadeDuration / 2;
    // Opacity of the black cover: for a one-second fade 0.5 at 0.25 s, 1 at the midpoint, 0.5
    // again at 0.75 s.
    double veil;
    if (!fadeMidDone) {
        if (fadeFrom) fadeFrom->visit(renderer, identity, 1.0f);
        veil = half > 0 ? fadeElapsed / half : 1.0;
    } else {
        if (fadeTo) fadeTo->visit(renderer, identity, 1.0f);
        veil = half > 0 ? 1.0 - (fadeElapsed - half) / half : 0.0;
    }
    // The midpoint may be taken a hair early because of kFadeEpsilon, which puts the second
    // formula slightly above 1.
    veil = std::clamp(veil, 0.0, 1.0);
    if (veil > 0) renderer.fillRect(renderer.viewport(), Color3B{0, 0, 0}, float(veil));
}

// Drops every scene still held, whatever the stage of a fade. The pointers are nulled, so a second
// call finds nothing to drop.
void Director::Impl::shutdown() {
    if (pending) drop(pending);
    pending = nullptr;
    if (fadeFrom) drop(fadeFrom);
    if (fadeTo) drop(fadeTo);
    fadeFrom = fadeTo = nullptr;
    fading = false;
    if (running) drop(running);
    running = nullptr;
}

}  // namespace engine
