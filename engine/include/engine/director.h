// engine/director.h — the scene runner and the graphics view.
//
// Exactly one scene runs at a time. replaceScene queues the change; it is applied at the frame
// boundary (after the action pass), so no scene is destroyed while its own handler runs. With a
// fade, the new scene (already fully built by the caller) enters when the fade starts, the old
// one keeps drawing under a darkening veil for the first half and is dropped at the midpoint;
// touches and keys are off for that first half (the screen on its way out hears nothing more),
// and from the midpoint on the new scene, drawn under the lifting veil, hears them (a click on
// a control already drawn where it rests is taken at once). After `duration` the new scene is
// the running one.
#pragma once

#include <memory>
#include <string>

#include "engine/types.h"

namespace engine {

class Scene;
class Node;

enum class ResolutionPolicy {
    ExactFit,             // the design area stretched over the whole frame, x and y apart
    ShowAll,              // the whole design area scaled evenly in every frame, centred; the
                          // rest of the frame shows the view's surround (black without one)
    StretchWide,          // ExactFit in a frame at least as wide as the design area's proportions,
                          // ShowAll in a narrower one (portrait, or nearly square)
};

// Window pixels along each edge of the frame that the design area keeps clear of: a phone's
// camera cutout and the system bars' places. None on the desktop.
struct SafeAreaInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const SafeAreaInsets&) const = default;
};

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// The window the game draws in: its size in pixels (the frame) and the design area that is
// stretched onto it. The design area is laid over the frame's safe area (the frame less its
// safe-area insets) by the policy; the rest of the frame stays black. Drawing, touches and
// photos all map through getScale() and getViewport(), so the insets act in this one place.
class GLView {
public:
    static GLView* create(const std::string& viewName);  // owned by the director once set
    const std::string& getViewName() const { return name_; }
    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size s) { frame_ = s; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Insets that are negative or not finite count as 0; insets that leave no area are ignored.
    void setSafeAreaInsets(SafeAreaInsets insets) { insets_ = insets; }
    SafeAreaInsets getSafeAreaInsets() const { return insets_; }
    Rect getSafeArea() const;                        // window pixels (origin top-left, origin field = top-left corner)
    Vec2 getScale() const;                           // design units -> frame pixels, by the policy
    // The part of the frame the design area covers, in window pixels (origin top-left, origin
    // field = top-left corner): the whole frame but for a letterbox's bars.
    Rect getViewport() const;
    Vec2 windowToDesign(Vec2 windowPixel) const;     // window pixels (origin top-left) -> design
    Vec2 designToWindow(Vec2 design) const;          //
    // A picture of the resource folder that fills the frame around a letterboxed design area
    // (scaled to cover the frame, centred, a little dimmed); "" keeps the bars black.
    void setSurroundPicture(std::string picture) { surround_ = std::move(picture); }
    const std::string& getSurroundPicture() const { return surround_; }
    std::string name_;
    Size frame_{1024, 768};
    Size design_{0, 0};                              // 0 until set: the frame size is used
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    SafeAreaInsets insets_;
    std::string surround_;
};

struct Transition {
    enum class Kind { None, Fade } kind = Kind::None;
    float duration = 0;
    static Transition none() { return {}; }
    static Transition fade(float seconds) { return {Kind::Fade, seconds}; }
};

class Director {
public:
    // Null before the first scene. During a fade: the old scene until the fade's midpoint (it
    // is on screen and still runs), then the new one (the old one is gone by then).
    Scene* getRunningScene() const;
    void runWithScene(Scene* scene);                 // the first scene, at once
    void replaceScene(Scene* scene, Transition t = Transition::none());  // applied at the frame boundary
    bool isInTransition() const;                     // true for the whole fade
    // The running scene hears touches and keys now: no fade, or a fade past its midpoint.
    bool takesInput() const;
    bool isChangePending() const;                    // a change asked for, not yet applied

    GLView* getOpenGLView() const { return view_; }
    void setOpenGLView(GLView* view);                // takes ownership
    Size getWinSize() const;                         // the design size (the frame size before one is set)
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }     // frames stop updating
    void startAnimation() { animating_ = true; }     //
    bool isAnimating() const { return animating_; }

    struct Impl;
    Director();
    ~Director();
    Impl& impl() { return *impl_; }
private:
    std::unique_ptr<Impl> impl_;
    GLView* view_ = nullptr;
    bool displayStats_ = false;
    double interval_ = 1.0 / 60.0;
    bool animating_ = true;
};

}  // namespace engine
