// The actions and easing curves of engine/actions.h.
#include "engine/actions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/node.h"
#include "engine/progress.h"

namespace engine {

namespace {
// Turns frame time into changes on nodes. ActionInterval::step() keeps the clock and hands
// update() a fraction of the duration; property actions read their start value in
// startWithTarget() and blend from there. Sequence, Repeat and the easing wrapper drive their
// children through update() with fractions of their own clock, bypassing the child's step(), while
// RepeatForever steps its child with real time. startWithTarget() must come before update(), and a
// child is stopped before it is started again. This margin lets a clock that falls a rounding
// error short of an end count as having reached it.
constexpr float kTimeEpsilon = 1e-6f;
}

// --- ActionInterval ---

ActionInterval::ActionInterval(float duration) : duration_(duration > 0 ? duration : 0) {}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    elapsedExact_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsedExact_ = 0;
    } else {
        elapsedExact_ += dt;
    }
    elapsed_ = float(elapsedExact_);
    // 1 is the default, so a zero duration is complete on its first step without a division by
    // zero, and an interval within the margin of its end gets exactly 1.
    float t = 1.0f;
    if (duration_ > 0 && elapsed_ < duration_ - kTimeEpsilon) t = std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
    update(t);
}

namespace {

// Gives each concrete action its clone by copying it as its own type. Derived must be the class
// itself, or the cast below would be invalid.
template <class Derived>
class Interval : public ActionInterval {
public:
    using ActionInterval::ActionInterval;
    std::unique_ptr<ActionInterval> cloneInterval() const override {
        auto c = std::make_unique<Derived>(static_cast<const Derived&>(*this));
        c->resetForClone();
        return c;
    }
    // The copy may come from an action that is already running, so its target and clock are
    // cleared. Start values copied along with it are read anew by startWithTarget().
    void resetForClone() {
        target_ = nullptr;
        elapsed_ = 0;
        elapsedExact_ = 0;
        firstTick_ = true;
    }
};

// --- property actions ---

class MoveToAction final : public Interval<MoveToAction> {
public:
    MoveToAction(float d, Vec2 to) : Interval(d), to_(to) {}
    void startWithTarget(Node* target) override {
        Interval::startWithTarget(target);
        // Read at the start and not at construction, so a move later in a sequence sets out from
        // wherever the earlier ones left the node.
        from_ = target->getPosition();
    }
    void update(float t) override {
        // t is not clamped here: a curve that gives 1.1 carries the node a tenth of the way past
        // the goal, and one that gives -0.1 pulls it back behind its start.
        if (target_) target_->setPosition(from_ + (to_ - from_) * t);
    }
private:
    Vec2 to_, from_;
};

class ScaleToAction final : public Interval<ScaleToAction> {
public:
    ScaleToAction(float d, float sx, float sy) : Interval(d), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* target) override {
        Interval::startWithTarget(target);
        fromX_ = target->getScaleX();
        fromY_ = target->getScaleY();
    }
    void update(float t) override {
        if (target_) target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
    }
private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateToAction final : public Interval<RotateToAction> {
public:
    RotateToAction(float d, float deg) : Interval(d), to_(deg) {}
    void startWithTarget(Node* target) override {
        Interval::startWithTarget(target);
        // Turn the short way, as a wheel would: at most half a turn either direction.
        from_ = std::fmod(target->getRotation(), 360.0f);
        delta_ = to_ - from_;
        // remainder() brings the turn into -180 to 180. From 350 to 10 the difference is -340,
        // which becomes 20, so the node turns on through 360 to 370 and not back through 180.
        delta_ = std::remainder(delta_, 360.0f);
    }
    void update(float t) override {
        if (!target_) return;
        // At the end the node shows exactly the asked angle when that is the same direction.
        if (t >= 1.0f && std::fabs(std::remainder(from_ + delta_ - to_, 360.0f)) < 1e-3f)
            target_->setRotation(to_);
        else
            target_->setRotation(from_ + delta_ * t);
    }
private:
    float to_, from_ = 0, delta_ = 0;
};

// The amounts are relative to the skew found at each start. Repeated three times with dx 10, the
// rounds add up to 30, since every round reads the skew the last one left.
class SkewByAction final : public Interval<SkewByAction> {
public:
    SkewByAction(float d, float dx, float dy) : Interval(d), dx_(dx), dy_(dy) {}
    void startWithTarget(Node* target) override {
        Interval::startWithTarget(target);
        fromX_ = target->getSkewX();
        fromY_ = target->getSkewY();
    }
    void update(float t) override {
        if (!target_) return;
        target_->setSkewX(fromX_ + dx_ * t);
        target_->setSkewY(fromY_ + dy_ * t);
    }
    std::unique_ptr<ActionInterval> reverse() const override {
        return std::make_unique<SkewByAction>(duration_, -dx_, -dy_);
    }
private:
    float dx_, dy_, fromX_ = 0, fromY_ = 0;
};

class FadeToAction final : public Interval<FadeToAction> {
public:
    FadeToAction(float d, std::uint8_t to) : Interval(d), to_(to) {}
    void startWithTarget(Node* target) override {
        Interval::startWithTarget(target);
        from_ = target->getOpacity();
    }
    void update(float t) override {
        if (!target_) return;
        const float v = float(from_) + (float(to_) - float(from_)) * t;
        // The sum is done in float and clamped before narrowing, because an overshooting curve
        // leaves the byte range: from 0 to 255 at t 1.1 gives about 280, which would wrap without
        // the clamp. Halfway from 255 to 0 is 127.5 and rounds to 128.
        target_->setOpacity(std::uint8_t(std::clamp(std::lround(v), 0L, 255L)));
    }
private:
    std::uint8_t to_, from_ = 255;
};

class ProgressToAction final : public Interval<ProgressToAction> {
public:
    ProgressToAction(float d, float to) : Interval(d), to_(to) {}
    void startWithTarget(Node* target) override {
        Interval::startWithTarget(target);
        // On a node that is not a ProgressBar the cast gives null: the action then changes nothing
        // but still takes its full duration.
        bar_ = dynamic_cast<ProgressBar*>(target);
        from_ = bar_ ? bar_->getPercentage() : 0;
    }
    void update(float t) override {
        if (bar_ && target_) bar_->setPercentage(t >= 1.0f ? to_ : from_ + (to_ - from_) * t);
    }
private:
    float to_, from_ = 0;
    ProgressBar* bar_ = nullptr;
};

// Changes nothing; its duration alone holds back what follows it in a sequence.
class DelayAction final : public Interval<DelayAction> {
public:
    using Interval::Interval;
    void update(float) override {}
};

// --- instants: duration 0, act once per start ---

template <class Derived>
class Instant : public Interval<Derived> {
public:
    // With duration 0 the first step passes t = 1, so the action happens on the frame it starts.
    // Starting again clears done_, which is how a repeated instant acts once in each round.
    Instant() : Interval<Derived>(0) {}
    void startWithTarget(Node* target) override {
        Interval<Derived>::startWithTarget(target);
        done_ = false;
    }
    void update(float) override {
        if (done_ || !this->target_) return;
        // Set before act(), so that an update() reached again from inside the callback does not
        // act a second time.
        done_ = true;
        static_cast<Derived*>(this)->act(this->target_);
    }
private:
    bool done_ = false;
};

class CallFuncAction final : public Instant<CallFuncAction> {
public:
    explicit CallFuncAction(std::function<void()> fn) : fn_(std::move(fn)) {}
    void act(Node*) {
        // Calling an empty std::function throws, so an empty one is passed over and the instant
        // just completes.
        if (fn_) fn_();
    }
private:
    std::function<void()> fn_;
};

class RemoveSelfAction final : public Instant<RemoveSelfAction> {
public:
    void act(Node* n) { n->removeFromParentAndCleanup(true); }  // destroyed at the end of the frame
};

class ShowAction final : public Instant<ShowAction> {
public:
    void act(Node* n) { n->setVisible(true); }
    // Showing is undone by hiding, and the other way round, so a reversed sequence swaps the two.
    std::unique_ptr<ActionInterval> reverse() const override { return engine::Hide(); }
};

class HideAction final : public Instant<HideAction> {
public:
    void act(Node* n) { n->setVisible(false); }
    std::unique_ptr<ActionInterval> reverse() const override { return engine::Show(); }
};

// --- composition ---

// Children run one after another on the sequence's own clock: when a frame passes the end of
// a child, the child is finished and the rest of the frame's time goes to the next one.
class SequenceAction final : public ActionInterval {
public:
    // The base is initialised before the members, so total() reads the list before it is moved
    // into actions_. The body must then use actions_, as the parameter has been emptied. starts_
    // holds each child's start time on the sequence's clock.
    explicit SequenceAction(std::vector<ActionPtr> actions) : ActionInterval(total(actions)), actions_(std::move(actions)) {
        starts_.reserve(actions_.size());
        double s = 0;
        for (const auto& a : actions_) {
            starts_.push_back(s);
            s += a->getDuration();
        }
    }
    // No child is started here. Each is started when the clock reaches it, so it reads the node as
    // its predecessors left it.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        current_ = 0;
        currentStarted_ = false;
    }
    void update(float t) override {
        // Take a 1 s move, a callback and another 1 s move, at t = 0.6: local is 1.2, so the first
        // move is finished, the callback runs, and the second move gets 0.2, all in this one call.
        // current_ does not go back, even when a curve makes t fall again.
        const double local = double(t) * double(duration_);
        // target_ is looked at on every turn because a child that has just finished may have run
        // outside code.
        while (current_ < actions_.size() && target_) {
            ActionInterval* a = actions_[current_].get();
            if (!currentStarted_) {
                a->startWithTarget(target_);
                currentStarted_ = true;
            }
            const double d = a->getDuration();
            const double end = starts_[current_] + d;
            const bool last = current_ + 1 == actions_.size();
            // t == 1 is the end; an eased t above 1 is an overshoot the last child should show.
            if (t == 1.0f || ((!last || d <= 0) && local + kTimeEpsilon >= end)) {
                a->update(1.0f);
                a->stop();
                ++current_;
                currentStarted_ = false;
                continue;
            }
            // The first child may see time before 0 and the last past 1 when an easing curve
            // pulls back or overshoots; the ones between are clamped at their start.
            double frac = d > 0 ? (local - starts_[current_]) / d : 1.0;
            if (current_ > 0) frac = std::max(0.0, frac);
            a->update(float(frac));
            break;
        }
    }
    void stop() override {
        // Finished children were stopped as the clock passed them, and later ones have not
        // started, so at most the current one needs it.
        if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
        ActionInterval::stop();
    }
    std::unique_ptr<ActionInterval> cloneInterval() const override {
        std::vector<ActionPtr> v;
        for (const auto& a : actions_) v.push_back(a->cloneInterval());
        return std::make_unique<SequenceAction>(std::move(v));
    }
    // Both the order and each child are reversed; the constructor then works out new start times,
    // which differ when the children's lengths do.
    std::unique_ptr<ActionInterval> reverse() const override {
        std::vector<ActionPtr> v;
        for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) v.push_back((*it)->reverse());
        return std::make_unique<SequenceAction>(std::move(v));
    }
private:
    // Summed in double and narrowed once, so that rounding does not build up over a long list.
    static float total(const std::vector<ActionPtr>& v) {
        double s = 0;
        for (const auto& a : v) s += a->getDuration();
        return float(s);
    }
    std::vector<ActionPtr> actions_;
    std::vector<double> starts_;
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

class RepeatAction final : public ActionInterval {
public:
    // The duration is read from inner before the member initialiser moves it away. With times 0
    // the duration is 0 and the inner action is neither started nor updated.
    RepeatAction(ActionPtr inner, unsigned times)
        : ActionInterval(inner->getDuration() * float(times)), inner_(std::move(inner)), times_(times) {}
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        done_ = 0;
        if (times_ > 0) inner_->startWithTarget(target);
    }
    void update(float t) override {
        if (times_ == 0 || !target_) return;
        const double d = inner_->getDuration();
        // For a 0.5 s action repeated 3 times, t = 0.8 is 1.2 s: the rounds ending at 0.5 and 1.0
        // are finished and the third gets (1.2 - 1.0) / 0.5 = 0.4.
        const double local = double(t) * double(duration_);
        // Finish every round the clock has passed, restarting the inner action for the next.
        while (done_ < times_ && target_) {
            const double roundEnd = d * double(done_ + 1);
            const bool lastRound = done_ + 1 == times_;
            // A zero-length inner action runs all its rounds in one update, so a callback repeated
            // 3 times is called 3 times in that frame. The last round of a longer one waits for t
            // to be exactly 1, so an overshoot above 1 still reaches it.
            if (t == 1.0f || d <= 0 || (!lastRound && local + kTimeEpsilon >= roundEnd)) {
                inner_->update(1.0f);
                inner_->stop();
                ++done_;
                if (done_ < times_ && target_) inner_->startWithTarget(target_);
                continue;
            }
            double frac = (local - d * double(done_)) / d;
            if (done_ > 0) frac = std::max(0.0, frac);  // only the first round sees an eased pull-back
            inner_->update(float(frac));
            break;
        }
    }
    void stop() override {
        // After the last round the inner action has already been stopped by update(), so it is not
        // stopped twice.
        if (done_ < times_) inner_->stop();
        ActionInterval::stop();
    }
    std::unique_ptr<ActionInterval> cloneInterval() const override {
        return std::make_unique<RepeatAction>(inner_->cloneInterval(), times_);
    }
    std::unique_ptr<ActionInterval> reverse() const override {
        return std::make_unique<RepeatAction>(inner_->reverse(), times_);
    }
private:
    ActionPtr inner_;
    unsigned times_;
    unsigned done_ = 0;
};

// Never done. The time a frame runs past the end of a round carries into the next round.
class RepeatForeverAction final : public Action {
public:
    explicit RepeatForeverAction(ActionPtr inner) : inner_(std::move(inner)) {}
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    void step(float dt) override {
        if (!target_) return;
        inner_->step(dt);
        // Bounded, so a zero-length inner action cannot spin.
        for (int rounds = 0; rounds < 1000 && target_ && inner_->isDone(); ++rounds) {
            // Read before the restart, which sets the elapsed time back to 0. If a 1 s action
            // stands at 2.3, 1.3 is carried over; that fills another round and leaves 0.3 for the
            // one after.
            const float over = inner_->getElapsed() - inner_->getDuration();
            inner_->stop();
            inner_->startWithTarget(target_);
            // This step also uses up the one that ignores its dt; without it the carried time
            // given to the next step would be lost.
            inner_->step(0.0f);  // the first step of a round, at elapsed 0
            // A zero-length action is restarted at most once per step; carrying time over would
            // finish it again immediately.
            if (inner_->getDuration() <= 0) break;
            if (over > kTimeEpsilon) inner_->step(over);
            else break;
        }
    }
    bool isDone() const override { return false; }
    void stop() override {
        inner_->stop();
        Action::stop();
    }
    std::unique_ptr<Action> clone() const override {
        return std::make_unique<RepeatForeverAction>(inner_->cloneInterval());
    }
private:
    ActionPtr inner_;
};

// --- easing ---

using Curve = float (*)(float);

// Bends the time of another action: it has the inner action's duration, and passes the curve's
// value to the inner update(). The inner clock stands still meanwhile. period matters to
// ElasticInOut alone.
class EaseAction final : public ActionInterval {
public:
    enum class Kind { ElasticInOut, BackInOut, BounceIn, BounceOut, SineInOut };
    EaseAction(ActionPtr inner, Kind kind, float period = 0.3f)
        : ActionInterval(inner->getDuration()), inner_(std::move(inner)), kind_(kind), period_(period) {}
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    void update(float t) override { inner_->update(curve(t)); }
    void stop() override {
        inner_->stop();
        ActionInterval::stop();
    }
    std::unique_ptr<ActionInterval> cloneInterval() const override {
        return std::make_unique<EaseAction>(inner_->cloneInterval(), kind_, period_);
    }
    std::unique_ptr<ActionInterval> reverse() const override {
        Kind k = kind_;
        // Played backwards, a bounce at the start belongs at the end, so the two bounce kinds
        // trade places. The in-out curves are symmetric about their middle and stay as they are.
        if (k == Kind::BounceIn) k = Kind::BounceOut;
        else if (k == Kind::BounceOut) k = Kind::BounceIn;
        return std::make_unique<EaseAction>(inner_->reverse(), k, period_);
    }
private:
    float curve(float t) const {
        switch (kind_) {
            case Kind::ElasticInOut: return ease::elasticInOut(t, period_);
            case Kind::BackInOut: return ease::backInOut(t);
            case Kind::BounceIn: return ease::bounceIn(t);
            case Kind::BounceOut: return ease::bounceOut(t);
            case Kind::SineInOut: return ease::sineInOut(t);
        }
        // Reached just for a value outside the listed kinds, which then runs without easing.
        return t;
    }
    ActionPtr inner_;
    Kind kind_;
    float period_;
};

}  // namespace

// --- factories ---

ActionPtr MoveTo(float duration, Vec2 to) { return std::make_unique<MoveToAction>(duration, to); }
ActionPtr ScaleTo(float duration, float s) { return std::make_unique<ScaleToAction>(duration, s, s); }
ActionPtr ScaleTo(float duration, float sx, float sy) { return std::make_unique<ScaleToAction>(duration, sx, sy); }
ActionPtr RotateTo(float duration, float degrees) { return std::make_unique<RotateToAction>(duration, degrees); }
ActionPtr SkewBy(float duration, float dx, float dy) { return std::make_unique<SkewByAction>(duration, dx, dy); }
// Fades from the opacity the node has at the start, not from 0: a node that should appear from
// nothing must be made transparent first.
ActionPtr FadeIn(float duration) { return std::make_unique<FadeToAction>(duration, 255); }
ActionPtr FadeOut(float duration) { return std::make_unique<FadeToAction>(duration, 0); }
ActionPtr FadeTo(float duration, std::uint8_t opacity) { return std::make_unique<FadeToAction>(duration, opacity); }
ActionPtr DelayTime(float duration) { return std::make_unique<DelayAction>(duration); }
ActionPtr ProgressTo(float duration, float percent) { return std::make_unique<ProgressToAction>(duration, percent); }
ActionPtr CallFunc(std::function<void()> fn) { return std::make_unique<CallFuncAction>(std::move(fn)); }
ActionPtr RemoveSelf() { return std::make_unique<RemoveSelfAction>(); }
ActionPtr Show() { return std::make_unique<ShowAction>(); }
ActionPtr Hide() { return std::make_unique<HideAction>(); }

ActionPtr Sequence(std::vector<ActionPtr> actions) {
    // Null entries must go before the constructor, which reads every duration. A list left empty
    // is fine: its duration is 0 and its update() does nothing.
    std::erase_if(actions, [](const ActionPtr& a) { return !a; });
    return std::make_unique<SequenceAction>(std::move(actions));
}
ActionPtr Repeat(ActionPtr action, unsigned times) { return std::make_unique<RepeatAction>(std::move(action), times); }
// Returns a plain Action, not an ActionPtr: with no end it has no duration to give, so the types
// keep it out of Sequence, Repeat and the easing wrappers.
std::unique_ptr<Action> RepeatForever(ActionPtr action) {
    return std::make_unique<RepeatForeverAction>(std::move(action));
}

ActionPtr EaseElasticInOut(ActionPtr action, float period) {
    return std::make_unique<EaseAction>(std::move(action), EaseAction::Kind::ElasticInOut, period);
}
ActionPtr EaseBackInOut(ActionPtr action) {
    return std::make_unique<EaseAction>(std::move(action), EaseAction::Kind::BackInOut);
}
ActionPtr EaseBounceIn(ActionPtr action) {
    return std::make_unique<EaseAction>(std::move(action), EaseAction::Kind::BounceIn);
}
ActionPtr EaseBounceOut(ActionPtr action) {
    return std::make_unique<EaseAction>(std::move(action), EaseAction::Kind::BounceOut);
}
ActionPtr EaseSineInOut(ActionPtr action) {
    return std::make_unique<EaseAction>(std::move(action), EaseAction::Kind::SineInOut);
}

// --- the curves: exact at both ends ---

namespace ease {

// Unlike the other curves here, this one lets values below 0 and above 1 through unchanged.
float linear(float t) { return t; }

float elasticInOut(float t, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (period <= 0) period = 0.3f * 1.5f;
    // A quarter period of shift makes the sine -1 at the middle, so both halves meet at 0.5. A
    // period of 0 or less was replaced by 0.45 above, as it is divided by below.
    const float s = period / 4.0f;
    const float u = t * 2.0f - 1.0f;
    const float w = 2.0f * std::numbers::pi_v<float> / period;
    if (u < 0) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * w);
    return std::pow(2.0f, -10.0f * u) * std::sin((u - s) * w) * 0.5f + 1.0f;
}

// Leaves the range 0 to 1 on purpose: it gives about -0.1 at t = 0.25 and about 1.1 at t = 0.75.
// Actions driven by it must cope with such values.
float backInOut(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float k = 1.70158f * 1.525f;
    float u = t * 2.0f;
    if (u < 1.0f) return (u * u * ((k + 1.0f) * u - k)) / 2.0f;
    u -= 2.0f;
    return (u * u * ((k + 1.0f) * u + k)) / 2.0f + 1.0f;
}

// Four parabolas joined where each reaches 1, at t = 1/2.75, 2/2.75 and 2.5/2.75, with the last
// ending at t = 1. The later three dip to 0.75, 0.9375 and 0.984375. 7.5625 is 2.75 squared, so
// changing one constant alone opens a jump at the joins.
float bounceOut(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// bounceOut turned round in both time and value: at t = 0.5 that one gives 0.765625, so this gives
// 0.234375.
float bounceIn(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return 1.0f - bounceOut(1.0f - t);
}

// Half a cosine wave, slow at both ends: t = 0.25 gives about 0.146 and t = 0.5 gives 0.5. Input
// outside 0 to 1 is held at the ends, so an overshoot from an outer easing is flattened here.
float sineInOut(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1.0f);
}

}  // namespace ease

}  // namespace engine
