// The runtime's frame: posted tasks, injected input, the clock, the event log and its
// recorders (log, message box, host calls), launching, and the scene dump.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

using RuntimeTest = EngineTest;

// Each step logs its name, so the order of the strings shows the order inside one frame. The
// touch, the timer, the action and the task are set up in a different order from the one they run
// in, so the result comes from the frame and not from the setup.
TEST_F(RuntimeTest, OneFrameRunsTasksInputTimersActionsThenTheSceneChange) {
    std::vector<std::string> order;
    Node* n = Node::create();
    scene_->addChild(n);
    TouchListener l;
    l.onTouchBegan = [&](const Touch&) { order.push_back("touch"); return true; };
    rt_->touches().addListener(l, n);
    n->schedule("t", [&](float) { order.push_back("timer"); }, 0.0f, 0);
    n->runAction(CallFunc([&] { order.push_back("action"); }));
    // The inner post happens while the frame is already running its tasks. It has to wait for the
    // next frame, which is why the first expected list ends at "action"; otherwise a task that
    // keeps posting itself could hold up a frame.
    rt_->post([&] {
        order.push_back("task");
        rt_->post([&] { order.push_back("task posted by a task"); });
    });
    rt_->injectTouch(TouchPhase::Began, {1, 1});
    Scene* next = Scene::create();
    // The timer asks for the new scene in the middle of the frame. The first step still runs the
    // old scene's action, and by the end of that same step the new scene is the running one.
    n->scheduleOnce("swap", [&](float) { rt_->director().replaceScene(next); }, 0.0f);
    EXPECT_TRUE(order.empty());  // nothing happens between frames
    rt_->step(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "touch", "timer", "action"}));
    EXPECT_EQ(rt_->director().getRunningScene(), next);
    rt_->step(kFrame);
    EXPECT_EQ(order.back(), "task posted by a task");
}

TEST_F(RuntimeTest, TasksMayBePostedFromOtherThreads) {
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 250; ++k) rt_->post([&] { ++ran; });
        });
    // Joining first puts all 4 * 250 = 1000 tasks in the queue before the single step that must
    // run them.
    for (auto& t : threads) t.join();
    rt_->step(kFrame);
    EXPECT_EQ(ran.load(), 1000);
}

// A host thread that floods the game with work between two frames: what waits is bounded, the
// rest is refused (the caller hears so), and once a frame has taken what waited, the host may
// post again. The engine's own posts are never refused.
TEST_F(RuntimeTest, WorkFromHostThreadsWaitingForAFrameIsBounded) {
    std::atomic<int> ran{0};
    // Plain counters are enough: only the host thread writes them, and the test reads them after
    // the join.
    std::size_t accepted = 0, refused = 0;
    testing::internal::CaptureStderr();
    std::thread host([&] {
        for (int i = 0; i < 3 * int(Runtime::kMostHostTasks); ++i)
            (Runtime::postFromHost([&] { ++ran; }) ? accepted : refused)++;
    });
    host.join();
    // The host's share is full by now, so these 100 show that the engine's own posts do not count
    // against that limit.
    for (int i = 0; i < 100; ++i) rt_->post([&] { ++ran; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(accepted, Runtime::kMostHostTasks);
    EXPECT_EQ(refused, 2 * Runtime::kMostHostTasks);
    EXPECT_NE(said.find("more are dropped"), std::string::npos) << said;
    // The first and the last match are at the same place, so the many refusals printed one warning
    // between them.
    EXPECT_EQ(said.find("more are dropped"), said.rfind("more are dropped")) << "said once";
    rt_->step(kFrame);
    EXPECT_EQ(ran.load(), int(Runtime::kMostHostTasks) + 100);
    EXPECT_TRUE(Runtime::postFromHost([&] { ++ran; })) << "the queue drained";
}

TEST_F(RuntimeTest, TheClockAdvancesOnlyWhileAnimating) {
    frames(3);
    EXPECT_DOUBLE_EQ(rt_->time(), 3 * kFrame);
    EXPECT_EQ(rt_->frames(), 3u);
    int ticks = 0;
    scene_->schedule("t", [&](float) { ++ticks; }, 0.0f);
    rt_->director().stopAnimation();
    frames(5);
    EXPECT_EQ(rt_->frames(), 3u);
    EXPECT_EQ(ticks, 0);
    // The five stopped steps are not made up for: one frame after the restart gives one tick, not
    // six.
    rt_->director().startAnimation();
    frames(1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(RuntimeTest, EventsCarryTheTimeOfTheirFrame) {
    scene_->scheduleOnce("say", [](float) { log("ready %d", 42); }, 1.0f);
    frames(60);
    const auto logs = eventsOfKind("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["text"], "ready 42");
    EXPECT_NEAR(logs[0]["t"].get<double>(), 1.0, 1e-9);
    rt_->events().setCapacity(2);
    for (int i = 0; i < 5; ++i) log("line %d", i);
    const auto drained = rt_->events().drain();
    ASSERT_EQ(drained.size(), 2u);
    EXPECT_EQ(drained[1]["text"], "line 4");
    EXPECT_TRUE(rt_->events().pending().empty());
}

TEST_F(RuntimeTest, MessageBoxesAreRecordedAndLogged) {
    // Starting from an empty log lets the checks use fixed positions: the message event comes
    // first, its log line second.
    rt_->events().clear();
    messageBox("Title", "Body text");
    const auto ev = rt_->events().drain();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[0]["kind"], "message");
    EXPECT_EQ(ev[0]["title"], "Title");
    EXPECT_EQ(ev[0]["text"], "Body text");
    EXPECT_EQ(ev[1]["kind"], "log");
    EXPECT_FALSE(ev[0].contains("detail"));
}

// The host may add a line to a message box to come (where a picture went): each box takes the
// oldest line waiting, and a box with none waiting has no detail.
TEST_F(RuntimeTest, MessageBoxDetailsGoWithTheBoxesInTurn) {
    rt_->events().clear();
    queueMessageBoxDetail("Saved as /tmp/1.png");
    queueMessageBoxDetail("Saved as /tmp/2.png");
    messageBox("Title", "Body text");
    messageBox("Title", "Again");
    messageBox("Title", "Third");
    std::vector<nlohmann::json> boxes;
    // Each box also writes a log event, so the message events are picked out before they are
    // counted.
    for (const auto& e : rt_->events().drain())
        if (e["kind"] == "message") boxes.push_back(e);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]["text"], "Body text") << "the game's own words stay as they are";
    EXPECT_EQ(boxes[0].value("detail", ""), "Saved as /tmp/1.png");
    EXPECT_EQ(boxes[1].value("detail", ""), "Saved as /tmp/2.png");
    EXPECT_FALSE(boxes[2].contains("detail"));
}

// Plays the host's side: it keeps each call as class.method/argument count, such as
// "org/example/Host.Share/4", and reports failure for the method "missing" so that a refusal can
// be tested too.
class RecordingEndpoint : public HostEndpoint {
public:
    bool callStaticVoid(std::string_view cls, std::string_view method, std::string_view,
                        std::span<const HostArg> args) override {
        calls.push_back(std::string(cls) + "." + std::string(method) + "/" + std::to_string(args.size()));
        return method != "missing";
    }
    std::vector<std::string> calls;
};

TEST_F(RuntimeTest, HostCallsAreRecordedThenHandedToTheEndpoint) {
    rt_->events().clear();
    EXPECT_FALSE(rt_->host().callStaticVoid("org/example/Host", "ShowAd", "()V"));  // no endpoint
    auto endpoint = std::make_shared<RecordingEndpoint>();
    rt_->host().setEndpoint(endpoint);
    const HostArg args[] = {true, std::int32_t(3), 2.5, std::string("x")};
    EXPECT_TRUE(rt_->host().callStaticVoid("org/example/Host", "Share", "(ZIDLjava/lang/String;)V", args));
    // The endpoint's false must come back to the caller, and the empty class name must still reach
    // the endpoint, as ".missing/0".
    EXPECT_FALSE(rt_->host().callStaticVoid("", "missing", "()V"));
    EXPECT_EQ(endpoint->calls, (std::vector<std::string>{"org/example/Host.Share/4", ".missing/0"}));
    const auto ev = eventsOfKind("host");
    // Three events for two endpoint calls: the first call was recorded although no endpoint was
    // set, so Share is at index 1.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1]["class"], "org/example/Host");
    EXPECT_EQ(ev[1]["method"], "Share");
    EXPECT_EQ(ev[1]["args"], nlohmann::json::parse(R"([true, 3, 2.5, "x"])"));
    EXPECT_FALSE(ev[2].contains("class"));
}

class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        calls.push_back("launched");
        GLContextAttrs a;
        a.depth = 16;
        setGLContextAttrs(a);
        return true;
    }
    void initGLContextAttrs() override { calls.push_back("attrs"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

TEST_F(RuntimeTest, LaunchAndTheAppsLifeCycle) {
    TestApp app;
    EXPECT_TRUE(rt_->launch(app));
    rt_->enterBackground();
    rt_->enterForeground();
    // The attributes hook must run before the launch hook.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"attrs", "launched", "background", "foreground"}));
    EXPECT_EQ(Application::getGLContextAttrs().depth, 16);
    // The attributes belong to the class and outlive this app, so the defaults are put back for
    // tests that run later in the same process.
    Application::setGLContextAttrs(GLContextAttrs{});
}

// Going to the background (a phone's home button, a minimised window, a hidden page) commits
// what the game changed: the system may end the app there at any moment.
TEST_F(RuntimeTest, GoingToTheBackgroundCommitsTheStore) {
    SettingsStore& s = rt_->store();
    ASSERT_TRUE(s.isPersistent()) << s.problem();
    s.setIntegerForKey("Coins", 12);
    rt_->deliver(SystemEvent::Background);
    EXPECT_EQ(s.dirtyCount(), 0u);
    // A second store opened on the same path reads the file, not the values the first one holds in
    // memory.
    EXPECT_EQ(SettingsStore(s.path()).getIntegerForKey("Coins"), 12) << "not on the disk";
    s.setIntegerForKey("Coins", 13);
    rt_->deliver(SystemEvent::Background);  // already there: heard once, and nothing more
    EXPECT_EQ(s.dirtyCount(), 1u);
    // Only a change from foreground to background commits, so the app has to come forward before
    // 13 can reach the disk.
    rt_->deliver(SystemEvent::Foreground);
    rt_->deliver(SystemEvent::Background);
    EXPECT_EQ(SettingsStore(s.path()).getIntegerForKey("Coins"), 13);
}

TEST_F(RuntimeTest, TheSceneDumpDescribesEveryNode) {
    Layer* layer = Layer::create();
    layer->setScaleX(0.85f);
    scene_->addChild(layer, 0, 5);
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(512, 384);
    n->setName("thing");
    n->runAction(DelayTime(1.0f));
    layer->addChild(n, 3, 77);
    Menu* menu = Menu::create();
    menu->setEnabled(false);
    layer->addChild(menu);
    ProgressBar* bar = ProgressBar::create("bar.png");
    bar->setPercentage(40);
    layer->addChild(bar);
    const nlohmann::json j = dumpNode(scene_);
    EXPECT_EQ(j["type"], "Scene");
    const auto& lj = j["children"][0];
    EXPECT_EQ(lj["type"], "Layer");
    EXPECT_EQ(lj["tag"], 5);
    // Both sides go through float, because 0.85f and the double 0.85 are different numbers.
    EXPECT_EQ(lj["scale"], nlohmann::json::parse("[0.85, 1.0]").get<std::vector<float>>());
    // Children are listed in the order they were added: n comes first even with z 3, then the
    // menu, then the bar.
    const auto& nj = lj["children"][0];
    EXPECT_EQ(nj["name"], "thing");
    EXPECT_EQ(nj["tag"], 77);
    EXPECT_EQ(nj["z"], 3);
    EXPECT_EQ(nj["actions"], 1);
    // The box is left, bottom, right, top after the parent's scale. Half the width is 50 * 0.85 =
    // 42.5, giving 469.5 to 554.5 around x = 512; y is not scaled, so 384 - 25 and 384 + 25 give
    // 359 and 409.
    const auto box = nj["box"].get<std::vector<float>>();
    ASSERT_EQ(box.size(), 4u);
    EXPECT_NEAR(box[0], 512 - 50 * 0.85f, 1e-3);
    EXPECT_NEAR(box[1], 359, 1e-3);
    EXPECT_NEAR(box[2], 512 + 50 * 0.85f, 1e-3);
    EXPECT_NEAR(box[3], 409, 1e-3);
    EXPECT_EQ(lj["children"][1]["type"], "Menu");
    EXPECT_EQ(lj["children"][1]["enabled"], false);
    EXPECT_EQ(lj["children"][2]["texture"], "bar.png");
    EXPECT_EQ(lj["children"][2]["percent"], 40.0);
    EXPECT_TRUE(nj["children"].empty());
}

TEST_F(RuntimeTest, TheDesktopLoopStepsByRealTimeUntilAskedToQuit) {
    int ticks = 0;
    scene_->schedule("tick", [&](float) { ++ticks; }, 0.0f);
    scene_->scheduleOnce("quit", [&](float) { rt_->requestQuit(); }, 0.1f);
    EXPECT_EQ(rt_->runLoop(), 0);
    EXPECT_GE(rt_->time(), 0.1 - 1e-6);
    // The loop runs on real time, so the upper bound is loose enough for a slow machine.
    EXPECT_LT(rt_->time(), 5.0);
    // An interval of 0 fires once a frame, and the frame that asks to quit counts as well.
    EXPECT_EQ(std::uint64_t(ticks), rt_->frames());
    EXPECT_GE(rt_->frames(), 2u);
}

TEST_F(RuntimeTest, DestroyingTheRuntimeTearsDownALiveGame) {
    // Nodes with actions, timers and listeners, a pending scene and a fade in progress: the
    // runtime goes down without touching freed memory (the sanitizer build checks).
    Scene* a = Scene::create();
    for (int i = 0; i < 10; ++i) {
        Node* n = Node::create();
        n->runAction(RepeatForever(MoveTo(0.5f, {1, 1})));
        n->schedule("t", [](float) {}, 0.1f);
        TouchListener l;
        l.onTouchBegan = [](const Touch&) { return true; };
        rt_->touches().addListener(l, n);
        a->addChild(n);
    }
    rt_->director().replaceScene(a, Transition::fade(0.5f));
    // Three frames are far less than the 0.5 s fade, so the next replacement arrives while the
    // fade is still running.
    frames(3);
    rt_->director().replaceScene(Scene::create());
    Node::create();  // unowned
    // Destroying the runtime here, not in the fixture's teardown, lets the test check afterwards
    // that it is gone.
    rt_.reset();
    EXPECT_FALSE(Runtime::exists());
}

}  // namespace
}  // namespace enginetest
