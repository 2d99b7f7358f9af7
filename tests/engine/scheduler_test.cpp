// Timers on the virtual clock: when they fire, how often, in which order, and what a callback
// may do to the timers and nodes around it.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

class SchedulerTest : public EngineTest {
protected:
    Node* runningNode() {
        Node* n = Node::create();
        scene_->addChild(n);
        return n;
    }
    // The 1-based frame numbers (since the start of the test) at which the callback ran.
    std::vector<std::uint64_t> fires;
    std::function<void(float)> recorder() {
        return [this](float) { fires.push_back(rt_->frames()); };
    }
};

TEST_F(SchedulerTest, OnceFiresAfterItsDelayOnTheExactFrame) {
    Node* n = runningNode();
    n->scheduleOnce("once", recorder(), 0.1f);
    frames(20);
    EXPECT_EQ(fires, (std::vector<std::uint64_t>{6}));
    EXPECT_FALSE(n->isScheduled("once"));
}

TEST_F(SchedulerTest, TimerRegisteredDuringAFrameStartsCountingNextFrame) {
    // From a touch handler in frame 3, a 0.1 s timer fires six frames later (frame 9).
    Node* n = runningNode();
    TouchListener l;
    l.onTouchBegan = [&](const Touch&) {
        n->scheduleOnce("reset", recorder(), 0.1f);
        return true;
    };
    rt_->touches().addListener(l, n);
    frames(2);
    rt_->injectTouch(TouchPhase::Began, {10, 10});
    frames(20);
    EXPECT_EQ(fires, (std::vector<std::uint64_t>{9}));
}

TEST_F(SchedulerTest, IntervalsRepeatsAndDelays) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<std::uint64_t> expected;  // within 40 frames
    };
    const Case cases[] = {
        {"every 0.1 s", 0.1f, kRepeatForever, 0.0f, {6, 12, 18, 24, 30, 36}},
        {"every 0.25 s", 0.25f, kRepeatForever, 0.0f, {15, 30}},
        {"repeat 2 fires three times", 0.1f, 2, 0.0f, {6, 12, 18}},
        {"delay then interval", 0.1f, kRepeatForever, 0.2f, {12, 18, 24, 30, 36}},
        {"delay with repeat 1", 0.05f, 1, 0.5f, {30, 33}},
        {"interval 0 is every frame", 0.0f, 3, 0.0f, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fires.clear();
        Node* n = runningNode();
        const std::uint64_t start = rt_->frames();
        n->schedule("t", [&, start](float) { fires.push_back(rt_->frames() - start); }, c.interval, c.repeat,
                    c.delay);
        frames(40);
        EXPECT_EQ(fires, c.expected);
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, ALongFrameCatchesUpOncePerDueInterval) {
    Node* n = runningNode();
    std::vector<float> args;
    n->schedule("tick", [&](float dt) { args.push_back(dt); }, 0.3f);
    rt_->step(1.0);
    EXPECT_EQ(args.size(), 3u);  // 0.9 s due, 0.1 s carried
    for (float a : args) EXPECT_FLOAT_EQ(a, 0.3f);
    rt_->step(0.2);
    EXPECT_EQ(args.size(), 4u);  // 0.1 + 0.2 reaches the fourth
    rt_->step(0.29);
    EXPECT_EQ(args.size(), 4u);
}

TEST_F(SchedulerTest, RescheduleKeepsAccumulatedTimeRepeatAndPlace) {
    Node* n = runningNode();
    int a = 0, b = 0;
    std::vector<char> order;
    n->schedule("a", [&](float) { ++a; order.push_back('a'); }, 0.5f, 1);
    n->schedule("b", [&](float) { ++b; order.push_back('b'); }, 0.4f);
    rt_->step(0.3);
    n->schedule("a", [&](float) { a += 100; }, 0.4f);  // only the interval changes
    rt_->step(0.1);  // a has 0.4 now, b too: both fire, a first (scheduled first)
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
    rt_->step(0.4);  // a's second and last firing (repeat 1 kept)
    rt_->step(0.4);
    EXPECT_EQ(a, 2);
    EXPECT_FALSE(n->isScheduled("a"));
    EXPECT_TRUE(n->isScheduled("b"));
}

TEST_F(SchedulerTest, TimersFireInTheOrderTheyWereFirstScheduledAcrossNodes) {
    Node* x = runningNode();
    Node* y = runningNode();
    std::string order;
    y->schedule("1", [&](float) { order += "y1 "; }, 0.1f);
    x->schedule("2", [&](float) { order += "x2 "; }, 0.1f);
    y->schedule("3", [&](float) { order += "y3 "; }, 0.1f);
    x->schedule("2", [&](float) {}, 0.1f);  // rescheduling keeps the place
    frames(6);
    EXPECT_EQ(order, "y1 x2 y3 ");
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesOthersAndAll) {
    Node* n = runningNode();
    int self = 0, other = 0, later = 0;
    n->schedule("self", [&](float) { ++self; n->unschedule("self"); n->unschedule("other"); }, 0.1f);
    n->schedule("other", [&](float) { ++other; }, 0.1f);
    n->schedule("later", [&](float) { ++later; n->unscheduleAllCallbacks(); }, 0.2f);
    frames(30);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 0);  // removed before its turn in the same pass
    EXPECT_EQ(later, 1);
    EXPECT_EQ(rt_->impl().scheduler->timerCount(), 0u);
    n->unschedule("self");  // harmless twice
}

TEST_F(SchedulerTest, ChainedOnceTimersMayReuseTheirOwnKey) {
    // The game chains work by scheduling the next step once; a step that schedules its own key
    // again from its callback must get a new timer, not be lost.
    Node* n = runningNode();
    int runs = 0;
    std::function<void(float)> again = [&](float) {
        if (++runs < 3) n->scheduleOnce("step", again, 0.1f);
    };
    n->scheduleOnce("step", again, 0.1f);
    frames(30);
    EXPECT_EQ(runs, 3);
}

TEST_F(SchedulerTest, NewTimersFromCallbacksWaitForTheNextPass) {
    Node* n = runningNode();
    std::vector<std::uint64_t> child;
    n->scheduleOnce("parent", [&](float) { n->schedule("child", [&](float) { child.push_back(rt_->frames()); }, 0.0f); },
                    0.1f);
    frames(8);
    EXPECT_EQ(child, (std::vector<std::uint64_t>{7, 8}));
}

TEST_F(SchedulerTest, PausedAndDetachedNodesDoNotAdvance) {
    Node* n = runningNode();
    Node* loose = Node::create();
    scene_->addChild(loose);
    loose->removeFromParentAndCleanup(false);  // not running, schedules kept
    int fired = 0, looseFired = 0;
    n->schedule("t", [&](float) { ++fired; }, 0.1f);
    loose->schedule("t", [&](float) { ++looseFired; }, 0.0f);
    frames(3);  // 0.05 s accumulated
    n->pause();
    frames(30);
    EXPECT_EQ(fired, 0);
    n->resume();
    frames(2);
    EXPECT_EQ(fired, 0);
    frames(1);  // 0.05 + 0.05: the accumulated time was kept over the pause
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(looseFired, 0);
}

TEST_F(SchedulerTest, PauseFromInsideACatchUpStopsFurtherFirings) {
    Node* n = runningNode();
    int fired = 0;
    n->schedule("t", [&](float) { if (++fired == 2) n->pause(); }, 0.1f);
    rt_->step(1.0);
    EXPECT_EQ(fired, 2);
}

TEST_F(SchedulerTest, ANodeMayRemoveItselfFromItsOwnCallback) {
    Probe* p = Probe::create("p", nullptr, &alive);
    scene_->addChild(p);
    int fired = 0;
    p->schedule("bye", [&](float) {
        ++fired;
        p->removeFromParent();
        p->schedule("after", [&](float) { ++fired; }, 0.0f);  // scheduling on a dying node is harmless
    }, 0.1f);
    frames(6);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(alive, 0);  // destroyed at the end of that frame
    frames(10);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(rt_->impl().scheduler->timerCount(), 0u);
}

}  // namespace
}  // namespace enginetest
