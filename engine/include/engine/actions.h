// engine/actions.h — timed actions that change a node over time, and the easing curves.
//
// An action is started with Node::runAction, which owns it until it finishes. Its first update
// comes in the same frame's action pass at elapsed 0; each later frame adds the frame's time.
// An action of duration d therefore ends in the pass d seconds after the one that started it,
// and is removed from the node's count of running actions in that pass.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;

class Action {
public:
    virtual ~Action() = default;
    virtual void startWithTarget(Node* target) { target_ = target; }
    virtual void step(float dt) = 0;                 // advance by dt seconds
    virtual bool isDone() const = 0;                 //
    virtual void stop() { target_ = nullptr; }       //
    virtual std::unique_ptr<Action> clone() const = 0;
    Node* getTarget() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a duration; update(t) receives the progress 0..1.
class ActionInterval : public Action {
public:
    explicit ActionInterval(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return elapsed_ >= duration_ - 1e-6f; }
    virtual void update(float t) = 0;
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    virtual std::unique_ptr<ActionInterval> cloneInterval() const = 0;
    std::unique_ptr<Action> clone() const override { return cloneInterval(); }
    virtual std::unique_ptr<ActionInterval> reverse() const { return cloneInterval(); }
protected:
    float duration_;
    float elapsed_ = 0;
    bool firstTick_ = true;
    double elapsedExact_ = 0;  // summed in double so long actions end on the exact frame
};

using ActionPtr = std::unique_ptr<ActionInterval>;

// --- the actions ---
ActionPtr MoveTo(float duration, Vec2 to);                  // position
ActionPtr ScaleTo(float duration, float s);                 // both axes
ActionPtr ScaleTo(float duration, float sx, float sy);      //
ActionPtr RotateTo(float duration, float degrees);          // shortest way, as a wheel turns
ActionPtr SkewBy(float duration, float dx, float dy);       // reverse(): SkewBy(-dx, -dy)
ActionPtr FadeIn(float duration);                           // opacity to 255
ActionPtr FadeOut(float duration);                          // opacity to 0
ActionPtr FadeTo(float duration, std::uint8_t opacity);     //
ActionPtr DelayTime(float duration);                        // does nothing for a while
ActionPtr ProgressTo(float duration, float percent);        // a ProgressBar's percentage
ActionPtr CallFunc(std::function<void()> fn);               // instant
ActionPtr RemoveSelf();                                     // instant: removes the target (cleanup)
ActionPtr Show();                                           // instant
ActionPtr Hide();                                           // instant

ActionPtr Sequence(std::vector<ActionPtr> actions);         // one after another
template <class... A>
ActionPtr Sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return Sequence(std::move(v));
}
ActionPtr Repeat(ActionPtr action, unsigned times);         //
std::unique_ptr<Action> RepeatForever(ActionPtr action);    // never done

// --- easing wrappers ---
ActionPtr EaseElasticInOut(ActionPtr action, float period = 0.3f);
ActionPtr EaseBackInOut(ActionPtr action);
ActionPtr EaseBounceIn(ActionPtr action);
ActionPtr EaseBounceOut(ActionPtr action);
ActionPtr EaseSineInOut(ActionPtr action);

// The curves themselves: pure functions of t in 0..1, f(0) = 0 and f(1) = 1.
namespace ease {
float linear(float t);
float elasticInOut(float t, float period);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float sineInOut(float t);
}  // namespace ease

}  // namespace engine
