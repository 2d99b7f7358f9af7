// Scene replacement, plain and through a fade, on the virtual clock.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

// A game-like layer: it notes its life cycle and counts its timer ticks.
class RoleLayer : public Layer {
public:
    static RoleLayer* create(std::vector<std::string>* log, std::string role) {
        auto* l = new RoleLayer();
        l->log_ = log;
        l->role_ = std::move(role);
        log->push_back("built " + l->role_);
        return l;
    }
    const char* typeName() const override { return "RoleLayer"; }
    void onEnter() override {
        Layer::onEnter();
        log_->push_back("enter " + role_);
        schedule("tick", [this](float) { ++ticks; }, 0.0f);
    }
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        log_->push_back("finished " + role_);
    }
    void onExit() override {
        log_->push_back("exit " + role_);
        Layer::onExit();
    }
    ~RoleLayer() override { log_->push_back("destroyed " + role_); }
    int ticks = 0;
private:
    RoleLayer() = default;
    std::vector<std::string>* log_ = nullptr;
    std::string role_;
};

class DirectorTest : public EngineTest {
protected:
    Scene* sceneWith(const std::string& role, RoleLayer** layer = nullptr) {
        Scene* s = Scene::create();
        RoleLayer* l = RoleLayer::create(&log, role);
        s->addChild(l);
        if (layer) *layer = l;
        return s;
    }
    void TearDown() override {
        EngineTest::TearDown();  // the layers note their exits into `log` while it still lives
    }
    std::vector<std::string> log;
};

TEST_F(DirectorTest, PlainReplacementHappensAtTheFrameBoundary) {
    RoleLayer* a;
    Scene* first = sceneWith("a", &a);
    rt_->director().replaceScene(first);
    frames(1);
    EXPECT_EQ(rt_->director().getRunningScene(), first);
    Scene* second = nullptr;
    a->scheduleOnce("leave", [&](float) {
        second = sceneWith("b");
        rt_->director().replaceScene(second);
        EXPECT_EQ(rt_->director().getRunningScene(), first);  // queued, not applied
        log.push_back("asked");
    }, 0.1f);
    frames(6);
    EXPECT_EQ(rt_->director().getRunningScene(), second);
    EXPECT_EQ(log, (std::vector<std::string>{"built a", "enter a", "finished a", "built b", "asked", "exit a",
                                             "enter b", "finished b", "destroyed a"}));
    const auto scenes = eventsOfKind("scene");
    ASSERT_EQ(scenes.size(), 3u);  // the fixture's empty scene, a, b
    EXPECT_EQ(scenes[0]["name"], "Scene");
    EXPECT_EQ(scenes[2]["name"], "RoleLayer");
    EXPECT_EQ(scenes[2]["transition"], "none");
    EXPECT_DOUBLE_EQ(scenes[2]["t"].get<double>(), 7 * kFrame);
}

TEST_F(DirectorTest, AFadeBringsTheBuiltSceneInAndDropsTheOldAtItsMidpoint) {
    RoleLayer* a;
    RoleLayer* b;
    Scene* first = sceneWith("a", &a);
    rt_->director().replaceScene(first);
    frames(1);
    log.clear();
    int touchesA = 0, touchesB = 0;
    TouchListener la;
    la.onTouchBegan = [&](const Touch&) { ++touchesA; return true; };
    rt_->touches().addListener(la, a);
    Scene* second = sceneWith("b", &b);
    TouchListener lb;
    lb.onTouchBegan = [&](const Touch&) { ++touchesB; return true; };
    rt_->touches().addListener(lb, b);
    rt_->director().replaceScene(second, Transition::fade(0.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"built b"}));  // fully built before the fade
    frames(1);  // the fade starts at this frame's boundary
    EXPECT_TRUE(rt_->director().isInTransition());
    EXPECT_EQ(log, (std::vector<std::string>{"built b", "enter b"}));
    EXPECT_EQ(rt_->director().getRunningScene(), first);
    const auto ev = eventsOfKind("scene").back();
    EXPECT_EQ(ev["name"], "RoleLayer");
    EXPECT_EQ(ev["transition"], "fade");
    EXPECT_FLOAT_EQ(ev["duration"].get<float>(), 0.5f);

    const int ticksA = a->ticks;
    tap({5, 5});  // touches are off while the old scene darkens
    frames(13);   // 0.233 s into the fade
    EXPECT_EQ(a->ticks, ticksA + 14);  // the old scene still runs
    EXPECT_EQ(b->ticks, 14);           // and so does the new one
    frames(1);   // 0.25 s: the old scene exits and dies
    EXPECT_EQ(rt_->director().getRunningScene(), second);
    EXPECT_TRUE(rt_->director().isInTransition());
    EXPECT_EQ(log, (std::vector<std::string>{"built b", "enter b", "exit a", "destroyed a"}));
    EXPECT_EQ(touchesA + touchesB, 0);
    tap({5, 5});  // and on from the midpoint, where the new scene is drawn under the lifting veil
    EXPECT_EQ(touchesB, 1);
    frames(13);  // 29 frames: still fading
    EXPECT_TRUE(rt_->director().isInTransition());
    frames(1);   // 0.5 s after the fade started
    EXPECT_FALSE(rt_->director().isInTransition());
    EXPECT_EQ(rt_->director().getRunningScene(), second);
    EXPECT_EQ(log.back(), "finished b");
    tap({5, 5});
    EXPECT_EQ(touchesA, 0);
    EXPECT_EQ(touchesB, 2);
}

TEST_F(DirectorTest, TheFadeDrawsTheOldSceneDarkeningThenTheNewBrightening) {
    Scene* first = sceneWith("a");
    rt_->director().replaceScene(first);
    frames(1);
    rt_->director().replaceScene(sceneWith("b"), Transition::fade(1.0f));
    frames(1);
    NullRenderer r;
    std::vector<float> veils;
    for (int i = 0; i < 4; ++i) {
        frames(15);  // 0.25 s
        r.fills.clear();
        rt_->director().impl().draw(r);
        veils.push_back(r.fills.empty() ? 0.0f : r.fills.back());
    }
    ASSERT_EQ(veils.size(), 4u);
    EXPECT_NEAR(veils[0], 0.5f, 1e-3);  // old scene, half dark
    EXPECT_NEAR(veils[1], 1.0f, 1e-3);  // the midpoint: new scene under a full veil
    EXPECT_NEAR(veils[2], 0.5f, 1e-3);
    EXPECT_EQ(veils[3], 0.0f);          // done: no veil
}

TEST_F(DirectorTest, AReplacementAskedDuringAFadeWaitsForItsEnd) {
    rt_->director().replaceScene(sceneWith("a"));
    frames(1);
    rt_->director().replaceScene(sceneWith("b"), Transition::fade(0.5f));
    frames(5);
    Scene* third = sceneWith("c");
    rt_->director().replaceScene(third, Transition::fade(0.5f));
    frames(26);  // 30 frames after it began, the first fade ends and the second begins
    EXPECT_TRUE(rt_->director().isInTransition());
    frames(30);
    EXPECT_FALSE(rt_->director().isInTransition());
    EXPECT_EQ(rt_->director().getRunningScene(), third);
    const std::vector<std::string> tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"enter c", "exit b", "destroyed b", "finished c"}));
}

TEST_F(DirectorTest, ANewerRequestReplacesAnOlderOneNotYetStarted) {
    rt_->director().replaceScene(sceneWith("x"));
    Scene* y = sceneWith("y");
    rt_->director().replaceScene(y);
    frames(1);
    EXPECT_EQ(rt_->director().getRunningScene(), y);
    // x was never run: it dies with the other released nodes at the end of the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"built x", "built y", "enter y", "finished y", "destroyed x"}));
}

TEST_F(DirectorTest, WindowAndDesignSizes) {
    Director& d = rt_->director();
    EXPECT_EQ(d.getWinSize(), (Size{1024, 768}));
    GLView* view = GLView::create("game");
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
    d.setOpenGLView(view);
    EXPECT_EQ(view->getFrameSize(), (Size{1024, 768}));
    view->setFrameSize({2048, 1536 / 2});  // exact fit: x and y stretch apart
    EXPECT_EQ(view->getScale(), Vec2(2.0f, 1.0f));
    EXPECT_EQ(view->windowToDesign({0, 0}), Vec2(0, 768));
    EXPECT_EQ(view->windowToDesign({2048, 768}), Vec2(1024, 0));
    EXPECT_EQ(view->designToWindow({512, 384}), Vec2(1024, 384));
    EXPECT_EQ(d.getWinSize(), (Size{1024, 768}));
}

}  // namespace
}  // namespace enginetest
