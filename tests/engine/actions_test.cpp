// Actions on the virtual clock: exact end frames, end values, composition over long frames,
// easing curves at their ends, and actions that remove or stop things while they run.
#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

// Runs actions on nodes in a live scene, steps the clock by hand and checks values and running
// counts at chosen frames. An action takes its first step at elapsed zero in the frame it was run
// in, so one lasting N frames ends on step N + 1, and the frame counts in the tests rest on this.
// Most tests step in sixtieths of a second; some take one long step to see how leftover time is
// carried on. Nodes must be in the scene before their frames are stepped.
class ActionsTest : public EngineTest {
protected:
    Node* runningNode() {
        Node* n = Node::create();
        n->setContentSize({10, 10});
        scene_->addChild(n);
        return n;
    }
    // Frames stepped until the node has no running action (at most `limit`).
    int framesUntilIdle(Node* n, int limit = 2000) {
        // The step comes before the check, so the result is at least 1, even for a node that was
        // idle from the start. Reaching the limit gives -1, which makes a test with an endless
        // action fail instead of hang.
        for (int i = 1; i <= limit; ++i) {
            rt_->step(kFrame);
            if (n->getNumberOfRunningActions() == 0) return i;
        }
        return -1;
    }
};

TEST_F(ActionsTest, EachActionEndsOnItsExactFrameWithItsExactValue) {
    // Each case holds a function that makes its action, because runAction takes the action over
    // and the table itself is const.
    struct Case {
        const char* what;
        std::function<ActionPtr()> make;
        int frames;  // of 1/60 s after the frame it was run in
        std::function<void(Node*)> check;
    };
    // The frame counts are the duration times 60: 0.2 s is 12, the two halves of the button pulse
    // make 24, and the repeat makes 2 * (0.3 + 0.3) * 60 = 72. Most end values are compared
    // exactly, so an action has to land on its target and not merely near it.
    const std::vector<Case> cases = {
        {"move-to", [] { return MoveTo(0.5f, {300, -40}); }, 30,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(300, -40)); }},
        {"scale-to", [] { return ScaleTo(0.2f, 0.9f); }, 12,
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 0.9f); EXPECT_EQ(n->getScaleY(), 0.9f); }},
        {"scale-to x y", [] { return ScaleTo(0.1f, 1.2f, 0.5f); }, 6,
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 1.2f); EXPECT_EQ(n->getScaleY(), 0.5f); }},
        {"rotate-to", [] { return RotateTo(1.0f, -10.0f); }, 60, [](Node* n) { EXPECT_EQ(n->getRotation(), -10.0f); }},
        {"skew-by", [] { return SkewBy(0.4f, 0.0f, 2.0f); }, 24,
         [](Node* n) { EXPECT_EQ(n->getSkewX(), 0.0f); EXPECT_FLOAT_EQ(n->getSkewY(), 2.0f); }},
        {"fade-out", [] { return FadeOut(0.5f); }, 30, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"fade-to", [] { return FadeTo(0.25f, 150); }, 15, [](Node* n) { EXPECT_EQ(n->getOpacity(), 150); }},
        {"delay", [] { return DelayTime(3.0f); }, 180, [](Node*) {}},
        {"long move", [] { return MoveTo(15.0f, {1, 1}); }, 900, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(1, 1)); }},
        {"button pulse", [] { return Sequence(ScaleTo(0.2f, 0.9f), ScaleTo(0.2f, 1.0f)); }, 24,
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.0f); }},
        {"placement pulse", [] { return Sequence(ScaleTo(0.1f, 1.05f), ScaleTo(0.1f, 1.0f)); }, 12,
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.0f); }},
        {"repeat twice", [] { return Repeat(Sequence(MoveTo(0.3f, {0, 10}), MoveTo(0.3f, {0, 0})), 2); }, 72,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, 0)); }},
        {"eased move", [] { return EaseBackInOut(MoveTo(1.0f, {0, 198})); }, 60,
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, 198)); }},
        {"elastic scale", [] { return EaseElasticInOut(ScaleTo(0.5f, 1.05f)); }, 30,
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.05f); }},
        {"instant", [] { return CallFunc([] {}); }, 0, [](Node*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = runningNode();
        n->runAction(c.make());
        EXPECT_EQ(n->getNumberOfRunningActions(), 1);
        rt_->step(kFrame);  // the frame it was run in: first step at elapsed 0
        if (c.frames == 0) {
            EXPECT_EQ(n->getNumberOfRunningActions(), 0);
        } else {
            // For a move of 30 frames, the step above plus these 29 leave it running at 29/60 s,
            // and the next step reaches 0.5 s and ends it. Checking both sides catches an end that
            // is one frame early or late.
            frames(c.frames - 1);
            EXPECT_EQ(n->getNumberOfRunningActions(), 1) << "ended a frame early";
            rt_->step(kFrame);
            EXPECT_EQ(n->getNumberOfRunningActions(), 0) << "did not end on its frame";
        }
        c.check(n);
        n->removeFromParent();
    }
}

// The move covers 60 units in one second, so each frame after the first adds exactly one unit. An
// action that already advanced in its first frame would stand at 1 after the first step.
TEST_F(ActionsTest, FirstStepIsAtElapsedZeroInTheFrameItWasRun) {
    Node* n = runningNode();
    n->setPosition(0, 0);
    n->runAction(MoveTo(1.0f, {60, 0}));
    EXPECT_EQ(n->getPositionX(), 0.0f);  // started, not stepped
    rt_->step(kFrame);
    EXPECT_EQ(n->getPositionX(), 0.0f);  // elapsed 0
    rt_->step(kFrame);
    EXPECT_NEAR(n->getPositionX(), 1.0f, 1e-4);
}

TEST_F(ActionsTest, PulseCountsAsRunningUntilThePassItEnds) {
    // A control that reacts only while no action runs on it: taps during the pulse are ignored,
    // the tap in the frame after the pulse's last pass is taken.
    Node* button = runningNode();
    int accepted = 0;
    TouchListener l;
    l.onTouchBegan = [&](const Touch&) {
        // Returning false declines the touch, and neither the count nor the pulse changes.
        if (button->getNumberOfRunningActions() != 0) return false;
        ++accepted;
        button->runAction(Sequence(ScaleTo(0.2f, 0.9f), ScaleTo(0.2f, 1.0f)));
        return true;
    };
    rt_->touches().addListener(l, button);
    tap({5, 5});  // frame 1: pulse starts, passes 1..25 step it, it ends in pass 25
    EXPECT_EQ(accepted, 1);
    frames(23);   // frames 2..24
    // The pulse lasts 24 frames and so ends in pass 25. The touch of that frame is handled before
    // the pass, finds the action still running and is refused, although the count is already 0
    // when tap returns.
    tap({5, 5});  // frame 25: still running at touch time
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(button->getNumberOfRunningActions(), 0);
    tap({5, 5});  // frame 26
    EXPECT_EQ(accepted, 2);
}

// A step of 0.75 s finishes the first move and has 0.25 s left, which is half of the second move,
// so y stands at 50. The callback between them has to run once on the way, and must not run again
// in the later step.
TEST_F(ActionsTest, SequenceCarriesLeftoverTimeIntoTheNextChild) {
    Node* n = runningNode();
    n->setPosition(0, 0);
    std::vector<std::string> calls;
    n->runAction(Sequence(MoveTo(0.5f, {100, 0}), CallFunc([&] { calls.push_back("mid"); }),
                          MoveTo(0.5f, {100, 100}), CallFunc([&] { calls.push_back("end"); })));
    rt_->step(kFrame);
    rt_->step(0.75);  // past the first move by 0.25 s
    EXPECT_EQ(n->getPositionX(), 100.0f);
    EXPECT_NEAR(n->getPositionY(), 50.0f, 1e-3);
    EXPECT_EQ(calls, (std::vector<std::string>{"mid"}));
    rt_->step(5.0);
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));
    EXPECT_EQ(calls, (std::vector<std::string>{"mid", "end"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

// One round lasts 1 s, so 2.25 s is two rounds plus 0.25 s. That is half of a move from 0 to 20,
// which puts x at 10. Dropping the overshoot at the end of a round would put the node that takes
// one long step in a different place from the one that takes short steps.
TEST_F(ActionsTest, RepeatForeverCarriesOvershootAcrossRounds) {
    Node* a = runningNode();
    Node* b = runningNode();
    int roundsA = 0;
    auto wiggle = [](int* rounds) {
        return RepeatForever(Sequence(MoveTo(0.5f, {20, 0}), MoveTo(0.5f, {0, 0}),
                                      CallFunc([rounds] { if (rounds) ++*rounds; })));
    };
    a->runAction(wiggle(&roundsA));
    b->runAction(wiggle(nullptr));
    // Spends the step at elapsed zero on both nodes, so that all the time stepped afterwards
    // counts in full. Each node is then paused while the other is moved forward.
    rt_->step(kFrame);
    // a: one long frame of 2.25 s; b: 135 frames of 1/60 s. Both are a quarter into round three.
    a->pause();
    frames(135);
    a->resume();
    b->pause();
    rt_->step(2.25);
    EXPECT_EQ(roundsA, 2);
    EXPECT_NEAR(a->getPositionX(), 10.0f, 1e-3);
    EXPECT_NEAR(b->getPositionX(), 10.0f, 1e-3);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1);
}

TEST_F(ActionsTest, RepeatRunsItsInnerActionTheGivenTimes) {
    Probe* n = Probe::create("n", nullptr, &alive);
    scene_->addChild(n);
    int calls = 0;
    n->runAction(Sequence(Repeat(Sequence(DelayTime(0.3f), CallFunc([&] { ++calls; })), 2), RemoveSelf()));
    // After 36 steps 35/60 s have passed, which is beyond the first delay of 0.3 s but short of
    // 0.6 s. Step 37 reaches 0.6 s, where the second call and the removal happen together.
    frames(36);  // the frame it ran in plus 35
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alive, 1);
    frames(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(alive, 0);  // removed itself and was destroyed at the end of the frame
}

// At 0.25 s the fade is halfway from 100 to 255, about 178. At 0.75 s the second move is halfway,
// and x tells when its start was read: 20 if it was read as that move began, but 15 if it had been
// read from (10, 10) at the beginning.
TEST_F(ActionsTest, StartValuesAreReadWhenTheActionStarts) {
    Node* n = runningNode();
    n->setPosition(10, 10);
    n->setOpacity(100);
    n->runAction(Sequence(MoveTo(0.5f, {20, 10}), MoveTo(0.5f, {20, 30})));
    n->runAction(FadeIn(0.5f));
    frames(16);  // halfway into both
    EXPECT_NEAR(n->getPositionX(), 15.0f, 1e-3);
    EXPECT_NEAR(n->getOpacity(), 178, 1);
    frames(30);
    EXPECT_EQ(n->getOpacity(), 255);
    EXPECT_EQ(n->getPositionX(), 20.0f);
    EXPECT_NEAR(n->getPositionY(), 30.0f * 0.5f + 10.0f * 0.5f, 1e-3);
}

TEST_F(ActionsTest, RotateToTurnsTheShortWay) {
    struct Case { float from, to, halfway; };
    // From 350 to 10 the turn goes up by 20 through 360, and from 0 to 270 it goes down by 90, so
    // halfway is -45. A start at 720 counts as 0, so the way to 90 passes 45.
    const Case cases[] = {{0, -10, -5}, {-10, 10, 0}, {350, 10, 360}, {10, 350, 0}, {0, 270, -45}, {720, 90, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Node* n = runningNode();
        n->setRotation(c.from);
        n->runAction(RotateTo(1.0f, c.to));
        frames(31);
        // remainder brings the difference into -180 to 180, so angles that are full turns apart,
        // such as 360 and 0, count as equal.
        EXPECT_NEAR(std::remainder(n->getRotation() - c.halfway, 360.0f), 0.0f, 1e-3);
        frames(30);
        EXPECT_NEAR(std::remainder(n->getRotation() - c.to, 360.0f), 0.0f, 1e-3);
        n->removeFromParent();
    }
}

TEST_F(ActionsTest, SkewByReverseUndoesIt) {
    Node* n = runningNode();
    auto skew = SkewBy(0.4f, 1.0f, 2.0f);
    // The reverse has to be made before skew is moved into the sequence, because the pointer
    // cannot be used after that.
    auto back = skew->reverse();
    n->runAction(Sequence(std::move(skew), std::move(back)));
    frames(25);
    EXPECT_NEAR(n->getSkewX(), 1.0f, 1e-4);
    EXPECT_NEAR(n->getSkewY(), 2.0f, 1e-4);
    frames(24);
    EXPECT_NEAR(n->getSkewX(), 0.0f, 1e-5);
    EXPECT_NEAR(n->getSkewY(), 0.0f, 1e-5);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

// The symmetric curves satisfy f(1 - t) = 1 - f(t), which forces 0.5 in the middle. Bounce-in is
// bounce-out mirrored, so their middle values add up to 1: 0.765625 + 0.234375. The ends are
// compared without tolerance, since a curve that misses 1 would leave an eased action beside its
// target.
TEST_F(ActionsTest, EasingCurvesAreExactAtTheirEnds) {
    struct Curve { const char* name; std::function<float(float)> f; float mid; bool symmetric; };
    const Curve curves[] = {
        {"linear", ease::linear, 0.5f, true},
        {"elastic in-out", [](float t) { return ease::elasticInOut(t, 0.3f); }, 0.5f, true},
        {"back in-out", ease::backInOut, 0.5f, true},
        {"bounce out", ease::bounceOut, 0.765625f, false},
        {"bounce in", ease::bounceIn, 0.234375f, false},
        {"sine in-out", ease::sineInOut, 0.5f, true},
    };
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.f(0.0f), 0.0f);
        EXPECT_EQ(c.f(1.0f), 1.0f);
        EXPECT_NEAR(c.f(0.5f), c.mid, 1e-6);
        if (c.symmetric) {
            for (float t : {0.1f, 0.2f, 0.35f}) EXPECT_NEAR(c.f(1.0f - t), 1.0f - c.f(t), 1e-5) << "t=" << t;
        }
    }
    EXPECT_LT(ease::backInOut(0.2f), 0.0f);         // pulls back before it goes
    EXPECT_GT(ease::backInOut(0.8f), 1.0f);         // overshoots before it settles
    EXPECT_GT(ease::elasticInOut(0.7f, 0.3f), 1.0f);
    EXPECT_NEAR(ease::bounceOut(1.0f / 2.75f), 1.0f, 1e-6);  // the first landing
    EXPECT_NEAR(ease::bounceIn(0.25f), 1.0f - ease::bounceOut(0.75f), 1e-6);
}

// Eased progress e below 0 or above 1 must reach the moves unclamped. The first move covers e from
// 0 to 0.5, so x is 200 * e and goes negative at the pull-back. The second covers the rest, so y
// is 100 * (2 * e - 1) and passes 100 at the overshoot.
TEST_F(ActionsTest, AnEasedSequenceKeepsThePullBackAndTheOvershoot) {
    Node* n = runningNode();
    n->setPosition(0, 0);
    n->runAction(EaseBackInOut(Sequence(MoveTo(0.5f, {100, 0}), MoveTo(0.5f, {100, 100}))));
    frames(7);  // t = 0.1
    EXPECT_NEAR(n->getPositionX(), 200 * ease::backInOut(0.1f), 1e-2);
    EXPECT_LT(n->getPositionX(), 0.0f);
    frames(48);  // t = 0.9
    EXPECT_NEAR(n->getPositionY(), 100 * (2 * ease::backInOut(0.9f) - 1), 1e-2);
    EXPECT_GT(n->getPositionY(), 100.0f);
    frames(6);
    EXPECT_EQ(n->getPosition(), Vec2(100, 100));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, BounceEasingsReverseIntoEachOther) {
    Node* n = runningNode();
    n->setScale(1.0f);
    auto up = EaseBounceOut(ScaleTo(0.3f, 1.1f));
    n->runAction(std::move(up));
    // Ten steps are 9/60 = 0.15 s, half of the 0.3 s, where the curve gives 0.765625 and the scale
    // is about 1.0766. The next ten steps go past the end, and the scale must then be exactly 1.1.
    frames(10);  // t = 0.5 of bounce-out
    EXPECT_NEAR(n->getScale(), 1.0f + 0.1f * 0.765625f, 1e-4);
    frames(10);
    EXPECT_EQ(n->getScale(), 1.1f);
}

TEST_F(ActionsTest, ActionsMayRemoveTheirNodeAndStopOtherActions) {
    Probe* p = Probe::create("p", nullptr, &alive);
    scene_->addChild(p);
    Node* other = runningNode();
    Action* otherMove = other->runAction(MoveTo(1.0f, {50, 50}));
    int after = 0;
    // The delay of 0.1 s is 6 frames, so everything after it happens in step 7. RemoveSelf must
    // not destroy the node at once, because the last callback still has to run in the same step.
    p->runAction(Sequence(DelayTime(0.1f), CallFunc([&] { other->stopAction(otherMove); }), RemoveSelf(),
                          CallFunc([&] { ++after; })));
    p->runAction(RepeatForever(ScaleTo(0.1f, 2.0f)));
    frames(7);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(after, 1);  // the rest of the sequence ran in the same step, on a live node
    EXPECT_EQ(other->getNumberOfRunningActions(), 0);
    other->stopAction(otherMove);  // harmless after it is gone
    frames(60);
    // No entry may stay behind for the removed node, whose endless scale was still running, nor
    // for the node whose only action was stopped.
    EXPECT_EQ(rt_->impl().actions->targetCount(), 0u);
}

TEST_F(ActionsTest, ACallbackMayStopItsOwnActionAndRunNewOnes) {
    Node* n = runningNode();
    Node* m = runningNode();
    Action* self = nullptr;
    int ticks = 0;
    // The lambda captures self by reference because runAction returns the pointer only after the
    // lambda is made. The first call comes in a later step, when self is already set.
    self = n->runAction(RepeatForever(Sequence(DelayTime(0.1f), CallFunc([&] {
        ++ticks;
        n->stopAction(self);
        n->runAction(MoveTo(0.5f, {5, 5}));
        m->stopAllActions();
        m->runAction(MoveTo(0.0f, {7, 7}));
    }))));
    frames(7);
    EXPECT_EQ(ticks, 1);
    // The actions run from inside the pass got their first step in it: the instant move is done.
    EXPECT_EQ(m->getPosition(), Vec2(7, 7));
    EXPECT_EQ(m->getNumberOfRunningActions(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    // The move started inside step 7 and had its step at elapsed zero there, so 30 more frames
    // complete its 0.5 s. Had it first been stepped in the following frame, this would be 31.
    EXPECT_EQ(framesUntilIdle(n), 30);
    EXPECT_EQ(n->getPosition(), Vec2(5, 5));
}

// Pausing stops the node's own actions and leaves those of its child running. The paused time is
// not made up later: 30 frames after resume the node is at 30, where the child was before it.
TEST_F(ActionsTest, PausedNodesKeepTheirActionsStill) {
    Node* n = runningNode();
    Node* child = Node::create();
    n->addChild(child);
    n->runAction(MoveTo(1.0f, {60, 0}));
    child->runAction(MoveTo(1.0f, {60, 0}));
    rt_->step(kFrame);
    n->pause();
    frames(30);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    EXPECT_NEAR(child->getPositionX(), 30.0f, 1e-3);  // children keep running
    n->resume();
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3);
}

TEST_F(ActionsTest, TagsFindAndStopActions) {
    Node* n = runningNode();
    auto a = MoveTo(1.0f, {1, 1});
    // The tag is set before the action is handed over. The pointer that runAction returns stays
    // usable for comparison, and the untagged delay has to survive the stop by tag.
    a->setTag(7);
    Action* handle = n->runAction(std::move(a));
    n->runAction(DelayTime(1.0f));
    EXPECT_EQ(n->getActionByTag(7), handle);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, ProgressToStartsFromTheBarsPercentage) {
    ProgressBar* bar = ProgressBar::create("missing_bar.png");
    scene_->addChild(bar);
    bar->setPercentage(100);
    bar->runAction(ProgressTo(15.0f, 0.0f));
    // 15 s are 900 frames, so 451 steps make 450 frames of elapsed time and half of the way from
    // 100 to 0. After 449 more, one frame is still to go, and the last step has to land on exactly
    // 0.
    frames(451);  // halfway
    EXPECT_NEAR(bar->getPercentage(), 50.0f, 0.01);
    frames(449);
    EXPECT_EQ(bar->getNumberOfRunningActions(), 1);
    frames(1);
    EXPECT_EQ(bar->getPercentage(), 0.0f);
    EXPECT_EQ(bar->getNumberOfRunningActions(), 0);
}

// The copy is taken before the original is moved into runAction, and it starts three frames later.
// After eight steps the first node has passed its 0.1 s delay and is visible, while the second is
// at 4/60 s and still hidden. Shared timing would make them change together.
TEST_F(ActionsTest, ShowHideAndClonesAreIndependent) {
    Node* a = runningNode();
    Node* b = runningNode();
    auto seq = Sequence(Hide(), DelayTime(0.1f), Show(), MoveTo(0.1f, {9, 9}));
    auto copy = seq->clone();
    a->runAction(std::move(seq));
    frames(3);
    b->runAction(std::move(copy));
    rt_->step(kFrame);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    frames(4);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    frames(20);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(a->getPosition(), Vec2(9, 9));
    EXPECT_EQ(b->getPosition(), Vec2(9, 9));
}

}  // namespace
}  // namespace enginetest
