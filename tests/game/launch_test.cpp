// Launch: the order of the launch sequence, the first-run writes and the load, the display
// set-up by orientation, the background/foreground handlers, and the shared helpers.
#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/Shared.h"
#include "game_fixture.h"
#include "menus/SplashScreen.h"

using nlohmann::json;

namespace {

// Drives a whole launch and checks it from outside, through the recorded event list, the settings
// store, the globals and the director. Most tests call `launch()` first and then read what it left
// behind; those about a later launch put `restart()` between. The step order is read from
// positions in the one event list that logs, plugin calls, store writes, music and scenes share.
// The helper and pulse suites skip the launch and work on a bare running scene, and the globals
// test needs no fixture at all.
class LaunchTest : public gametest::GameTest {
protected:
    // The store's sets and flushes as "set KEY=VALUE" / "flush" lines, in order.
    std::vector<std::string> storeOps() const {
        // An event whose op is not "flush" is taken as a set and must carry a key and a value.
        // `dump()` gives the value as JSON text, so an integer 100 reads "set
        // TotalTaskMoney_1_1=100" and a bool reads "=true", without quotes.
        std::vector<std::string> out;
        for (const json& e : eventsOfKind("store")) {
            if (e["op"] == "flush")
                out.push_back("flush");
            else
                out.push_back("set " + e["key"].get<std::string>() + "=" + e["value"].dump());
        }
        return out;
    }
    // Index of the first event matching `pred`, or -1.
    template <class Pred>
    int indexOf(Pred pred) const {
        // The index counts events of every kind, so results for different predicates can be
        // compared, and used on another `events()` list, as long as nothing is recorded in
        // between.
        const auto all = events();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (pred(all[i])) return int(i);
        return -1;
    }
};

// Order matters here: the fresh-install test compares the writes one by one. The second member is
// the value's JSON text as `storeOps()` prints it. The keys are distinct, so the table's size also
// serves as the number of stored entries.
const std::vector<std::pair<std::string, std::string>> kFirstRunWrites = {
    {"IasAppLoadeFirstTime", "true"},  {"WhichMonth", "1"},           {"WhichDate", "1"},
    {"WhichDay", "1"},                 {"TimerModeCount", "0"},       {"DateFill_1_1", "true"},
    {"TapDateData_1_1", "true"},       {"TotalMixburgerDrink_1_1", "0"}, {"TotalMoney_1_1", "0"},
    {"TotalBurger_1_1", "0"},          {"TotalPopkon_1_1", "0"},      {"TotalDrink_1_1", "0"},
    {"TotalIceCream_1_1", "0"},        {"TotalGetMoney_1_1", "0"},    {"TotalCoin_1_1", "0"},
    {"TotalTaskMoney_1_1", "100"},
};

TEST_F(LaunchTest, FreshInstallWritesTheFirstRunKeysInOrderInOneCommitThenLoadsThem) {
    ASSERT_TRUE(launch());

    // Comparing whole lists pins more than the order: a second flush, a repeated key or a write
    // after the flush would make them differ.
    std::vector<std::string> expected;
    for (const auto& [key, value] : kFirstRunWrites) expected.push_back("set " + key + "=" + value);
    expected.push_back("flush");
    EXPECT_EQ(storeOps(), expected);

    EXPECT_EQ(WhichMonth, 1);
    EXPECT_EQ(WhichDate, 1);
    EXPECT_EQ(WhichDay, 1);
    EXPECT_EQ(TimerModeCount, 0);
    const auto lines = logLines();
    const auto at = std::find(lines.begin(), lines.end(), "TimerModeCount :0");
    ASSERT_NE(at, lines.end());
    // Keeps `at + 4` below inside the log; the four lines must also follow each other without a
    // gap.
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_EQ(std::vector<std::string>(at, at + 4),
              (std::vector<std::string>{"TimerModeCount :0", "Month :1", "Date :1", "Day :1"}));

    // The values are durable: a store opened on the file after the runtime is gone has them.
    rt_.reset();
    engine::SettingsStore onDisk(storePath());
    // An equal count means the launch stored no key outside the table.
    EXPECT_EQ(onDisk.entries().size(), kFirstRunWrites.size());
    EXPECT_TRUE(onDisk.getBoolForKey("IasAppLoadeFirstTime"));
    EXPECT_TRUE(onDisk.getBoolForKey("TapDateData_1_1"));
    EXPECT_EQ(onDisk.getIntegerForKey("TotalTaskMoney_1_1"), 100);
}

TEST_F(LaunchTest, SecondLaunchWritesNothingAndLoadsWhatTheScenesStored) {
    // This first launch leaves the first-run marker in the store. Without it the second launch
    // would write the first-run values over the ones set below.
    ASSERT_TRUE(launch());
    // What a season of play leaves behind.
    engine::store().setIntegerForKey("WhichMonth", 3);
    engine::store().setIntegerForKey("WhichDate", 5);
    engine::store().setIntegerForKey("WhichDay", 67);
    engine::store().setIntegerForKey("TimerModeCount", 4);
    engine::store().setBoolForKey("DateFill_3_5", true);
    engine::store().flush();

    restart();
    ASSERT_TRUE(launch());
    // `storeOps()` must cover the second launch alone, or the first launch's writes would show up
    // here. The message is built only when the check fails, so `front()` is not reached on an
    // empty list.
    EXPECT_TRUE(storeOps().empty()) << "a second launch wrote: " << storeOps().front();
    EXPECT_EQ(WhichMonth, 3);
    EXPECT_EQ(WhichDate, 5);
    EXPECT_EQ(WhichDay, 67);
    EXPECT_EQ(TimerModeCount, 4);
    const auto lines = logLines();
    for (const char* line : {"TimerModeCount :4", "Month :3", "Date :5", "Day :67"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(LaunchTest, AStoreThatLostItsFirstRunMarkerGetsTheFirstRunValuesAgain) {
    // No launch comes before these writes, so the marker key is absent while other keys hold
    // values. The marker alone decides: the first-run writes replace 7, 190 and 55 with 1, 1 and
    // 100.
    engine::store().setIntegerForKey("WhichMonth", 7);
    engine::store().setIntegerForKey("WhichDay", 190);
    engine::store().setIntegerForKey("TotalTaskMoney_1_1", 55);
    engine::store().flush();
    restart();

    ASSERT_TRUE(launch());
    EXPECT_EQ(storeSets().size(), kFirstRunWrites.size());
    EXPECT_EQ(WhichMonth, 1);
    EXPECT_EQ(WhichDay, 1);
    EXPECT_EQ(engine::store().getIntegerForKey("TotalTaskMoney_1_1"), 100);
}

TEST_F(LaunchTest, RunsTheStepsInTheirOrder) {
    ASSERT_TRUE(launch());
    // Builds a predicate for `indexOf()`. The captures are by copy because the returned lambda
    // outlives this call. The kind is tested first: events of other kinds need not have a "plugin"
    // key, and reading a missing key of a const json object is not allowed.
    auto plugin = [](const char* p, const char* op) {
        return [=](const json& e) { return e["kind"] == "plugin" && e["plugin"] == p && e["op"] == op; };
    };
    const int ratingInit = indexOf(plugin("rating", "init"));
    const int servicesInit = indexOf(plugin("gameServices", "init"));
    const int title = indexOf(plugin("rating", "setTitle"));
    const int laterButton = indexOf(plugin("rating", "setRateLaterButtonTitle"));
    const int listener = indexOf(plugin("interstitial", "setListener"));
    // Matches on the prefix only, since the rest of the line depends on the window's size. As
    // above, the kind check guards the read of "text".
    const int winSize = indexOf([](const json& e) {
        return e["kind"] == "log" && e["text"].get<std::string>().starts_with("winSize=");
    });
    const int music = indexOf([](const json& e) { return e["kind"] == "music"; });
    const int volume = indexOf([](const json& e) { return e["kind"] == "volume"; });
    const int firstWrite = indexOf([](const json& e) { return e["kind"] == "store"; });
    const int loadLog = indexOf([](const json& e) { return e["kind"] == "log" && e["text"] == "TimerModeCount :0"; });
    const int scene = indexOf([](const json& e) { return e["kind"] == "scene"; });

    const std::vector<int> order{ratingInit, servicesInit, title, laterButton, listener, winSize,
                                 music,      volume,       firstWrite, loadLog, scene};
    // Has to run before the sort check: a step that never happened has index -1, and a list such
    // as -1, 4, 9 still counts as sorted. It also makes the indexes fit for use on `all` below.
    for (int i : order) ASSERT_GE(i, 0);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << ::testing::PrintToString(order);

    const auto all = events();
    EXPECT_EQ(all[music]["file"], "bg.mp3");
    EXPECT_EQ(all[music]["loop"], true);
    EXPECT_EQ(all[volume]["channel"], "music");
    EXPECT_EQ(all[volume]["value"], 1.0);
    EXPECT_EQ(eventsOfKind("music").size(), 1u);
    EXPECT_EQ(eventsOfKind("volume").size(), 1u) << "the effects volume is left alone";
    EXPECT_EQ(all[scene]["name"], "SplashScreen");
    EXPECT_EQ(all[scene]["transition"], "none");
}

TEST_F(LaunchTest, TheInterstitialListenerIsRegisteredAndLetsAdsShow) {
    ASSERT_TRUE(launch());
    InterstitialListener* listener = plugins_->interstitialListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->shouldDisplayInterstitial("Default"));
    EXPECT_TRUE(listener->shouldDisplayInterstitial("Game Over"));
    // A second launch (a new process would have its own) registers the same one listener.
    restart();
    launch();
    EXPECT_EQ(plugins_->interstitialListener(), listener);
}

TEST_F(LaunchTest, TheGraphicsViewAndItsContext) {
    // Six values that differ from what the launch sets, so the 8, 8, 8, 8, 24, 8 read back can
    // only come from the launch itself.
    engine::Application::setGLContextAttrs({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(launch());
    const engine::GLContextAttrs a = engine::Application::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    engine::GLView* view = engine::director().getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "myDemo");
    EXPECT_FALSE(engine::director().isDisplayStats());
    EXPECT_DOUBLE_EQ(engine::director().getAnimationInterval(), 1.0 / 60);
}

TEST_F(LaunchTest, KeepsAGraphicsViewThePlatformAlreadySet) {
    // The view must be in place before `launch()`, which makes its own "myDemo" view only when the
    // director has none.
    engine::director().setOpenGLView(engine::GLView::create("platform view"));
    ASSERT_TRUE(launch());
    EXPECT_EQ(engine::director().getOpenGLView()->getViewName(), "platform view");
}

// A window size with the design size and log line it should lead to. The design size takes one of
// two values, 1024x768 or 768x1024, whatever the window measures.
struct ScreenCase {
    int width, height;
    float designWidth, designHeight;
    const char* logLine;
};

class LaunchOrientationTest : public LaunchTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LaunchOrientationTest, OnlyAWindowStrictlyWiderThanTallIsLandscape) {
    const ScreenCase c = GetParam();
    // The size is set before `createRuntime()` so that the new runtime's window has it; the
    // runtime from the fixture's set-up was made without it.
    width = c.width;
    height = c.height;
    createRuntime();
    ASSERT_TRUE(launch());
    engine::GLView* view = engine::director().getOpenGLView();
    EXPECT_EQ(view->getDesignResolutionSize(), (engine::Size{c.designWidth, c.designHeight}));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit);
    const auto lines = logLines();
    // The logged size is the window's, not the design's: a 1920x1080 window logs those numbers
    // while its design size is 1024x768.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.logLine), lines.end()) << c.logLine;
    // Every screen gets the wide-screen layout.
    EXPECT_TRUE(isIphone);
    EXPECT_EQ(I5Width, 44.0f);
}

// 801x800 and 900x900 mark the boundary: one pixel more in width is enough for landscape, while a
// square window is laid out as portrait.
INSTANTIATE_TEST_SUITE_P(Screens, LaunchOrientationTest,
                         ::testing::Values(ScreenCase{1024, 768, 1024, 768, "winSize=1024.000000,768.000000"},
                                           ScreenCase{1920, 1080, 1024, 768, "winSize=1920.000000,1080.000000"},
                                           ScreenCase{801, 800, 1024, 768, "winSize=801.000000,800.000000"},
                                           ScreenCase{720, 1280, 768, 1024, "winSize=720.000000,1280.000000"},
                                           ScreenCase{900, 900, 768, 1024, "winSize=900.000000,900.000000"}));

TEST_F(LaunchTest, TheSplashRunsFirstWithItsPicturesAtTheDesignCentre) {
    ASSERT_TRUE(launch());
    auto* splash = runningLayer<SplashScreen>();
    ASSERT_NE(splash, nullptr);
    EXPECT_STREQ(splash->typeName(), "SplashScreen");
    const auto& kids = splash->getChildren();
    // Stops the test before `kids[0]` and `kids[1]` could read past the end.
    ASSERT_EQ(kids.size(), 2u);
    auto* background = dynamic_cast<engine::Sprite*>(kids[0]);
    auto* logo = dynamic_cast<engine::Sprite*>(kids[1]);
    ASSERT_TRUE(background && logo);
    EXPECT_EQ(background->getTextureFile(), "splash_bg.png");
    EXPECT_EQ(logo->getTextureFile(), "splash_logo.png");
    // Half of the 1024x768 landscape design size, so this relies on the fixture's default window
    // being wider than tall.
    EXPECT_EQ(background->getPosition(), (engine::Vec2{512, 384}));
    EXPECT_EQ(logo->getPosition(), (engine::Vec2{512, 384}));
    // The logo is narrowed in x only; its height keeps full scale.
    EXPECT_FLOAT_EQ(logo->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 1.0f);
    // The file name is no proof that the picture was loaded; a width above zero is.
    EXPECT_GT(background->getContentSize().width, 0) << "the built content is missing splash_bg.png";
}

TEST_F(LaunchTest, BackgroundStopsFramesAndForegroundRestartsThemWithoutAnyAudioCall) {
    ASSERT_TRUE(launch());
    frames(3);
    // Drops the launch's own music and volume events, which would fail the audio check at the end.
    clearEvents();
    const std::uint64_t before = rt_->frames();
    const double timeBefore = rt_->time();

    rt_->enterBackground();
    EXPECT_FALSE(engine::director().isAnimating());
    // Frames asked for in the background must neither count nor move the clock, so both are
    // compared exactly.
    frames(30);
    EXPECT_EQ(rt_->frames(), before);
    EXPECT_EQ(rt_->time(), timeBefore);

    rt_->enterForeground();
    EXPECT_TRUE(engine::director().isAnimating());
    frames(30);
    // Exactly 30 more: the frames skipped in the background are not made up on return.
    EXPECT_EQ(rt_->frames(), before + 30);

    for (const json& e : events()) {
        const std::string kind = e["kind"];
        EXPECT_TRUE(kind != "music" && kind != "music_stop" && kind != "volume" && kind != "effect" &&
                    kind != "effects_stop")
            << e.dump();
    }
}

// --- shared helpers ---

class SharedHelpersTest : public gametest::GameTest {
protected:
    // The base set-up runs first, because the scene is created and run on the engine it prepares.
    // With no `launch()`, the tests start from an empty scene instead of the splash.
    void SetUp() override {
        GameTest::SetUp();
        scene_ = engine::Scene::create();
        runScene(scene_);
    }
    engine::Scene* scene_ = nullptr;
};

TEST_F(SharedHelpersTest, CreateSpriteAddsAPositionedTaggedSpriteAtItsZOrder) {
    engine::Node* parent = engine::Node::create();
    scene_->addChild(parent);
    // Position, tag and z-order all get different numbers, so arguments passed on in the wrong
    // order would show.
    engine::Sprite* sprite = createSprite(parent, "splash_logo.png", {120, 340}, 1001, 7);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), parent);
    EXPECT_EQ(sprite->getTextureFile(), "splash_logo.png");
    EXPECT_EQ(sprite->getPosition(), (engine::Vec2{120, 340}));
    EXPECT_EQ(sprite->getTag(), 1001);
    EXPECT_EQ(sprite->getLocalZOrder(), 7);
    EXPECT_EQ(parent->getChildByTag(1001), sprite);
}

// `make` is a function rather than a ready action because the parameter list is built before any
// fixture exists; each test creates its action once the scene is running.
struct PulseCase {
    const char* name;
    engine::ActionPtr (*make)();
    float peak;      // the scale at the turn
    float halfTime;  // seconds to the turn
};

class PulseTest : public SharedHelpersTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(PulseTest, ScalesToItsPeakAndBack) {
    const PulseCase c = GetParam();
    engine::Sprite* sprite = createSprite(scene_, "splash_logo.png", {100, 100}, 1, 0);
    sprite->runAction(c.make());
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
    frames(1);  // the action's first pass, at elapsed 0
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
    // One step of the whole half time lands on the turn: the button pulse is at 0.9 after 0.2 s
    // and back at 1.0 after 0.4 s. It depends on the frame above having used up the action's first
    // pass; otherwise this step would be spent at elapsed 0 and the peak would come a step late.
    step(c.halfTime);
    EXPECT_NEAR(sprite->getScaleX(), c.peak, 1e-4);
    EXPECT_NEAR(sprite->getScaleY(), c.peak, 1e-4);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1) << "still on its way back";
    step(c.halfTime);
    EXPECT_NEAR(sprite->getScaleX(), 1.0f, 1e-4);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0) << "done after twice the half time";
}

// The lambda makes the case name part of the test name, so names must be unique and use only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Pulses, PulseTest,
                         ::testing::Values(PulseCase{"Button", &ButtonPulse, 0.9f, 0.2f},
                                           PulseCase{"Placement", &PlacementPulse, 1.05f, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlobalsTest, ResetRestoresEveryInitialValue) {
    // Each variable is first moved off its initial value, so one that the reset forgets would be
    // noticed. None of the plain numbers starts at 9, and the flags are set to the opposite of
    // their start.
    WhichGames = WhichMonth = WhichDate = WhichDay = TimerModeCount = 9;
    TotalTaskMoney = TotleNoOfLavels = 9;
    isSoundOn = false;
    isIphone = IsPauseScene = true;
    I5Width = 9;
    scaleRatio = 9;
    SCORE = TotalMoney = TotalCoin = TotalGetMoney = TotalMixburgerDrink = TotalBurger = TotalDrink = 9;
    TotalPopkon = TotalIceCream = WhichShow = Which = 9;
    std::fill(std::begin(arrFill), std::end(arrFill), 9);
    std::fill(std::begin(arr), std::end(arr), 9);
    std::fill(std::begin(WhichButtonTapShow), std::end(WhichButtonTapShow), true);
    std::fill(std::begin(WhichButtonTap), std::end(WhichButtonTap), true);

    ResetGlobalsForTests();

    // Two of these do not go back to zero: `TotalTaskMoney` returns to 100, the same amount the
    // first launch stores, and `TotleNoOfLavels` to 31.
    EXPECT_EQ((std::vector<int>{WhichGames, WhichMonth, WhichDate, WhichDay, TimerModeCount, TotalTaskMoney,
                                TotleNoOfLavels}),
              (std::vector<int>{0, 0, 0, 0, 0, 100, 31}));
    EXPECT_TRUE(isSoundOn);
    EXPECT_FALSE(isIphone);
    EXPECT_FALSE(IsPauseScene);
    EXPECT_EQ(I5Width, 0.0f);
    EXPECT_EQ(scaleRatio, 1.0f);
    // The 11 must equal the number of variables listed; vectors of different length never compare
    // equal.
    EXPECT_EQ((std::vector<int>{SCORE, TotalMoney, TotalCoin, TotalGetMoney, TotalMixburgerDrink, TotalBurger,
                                TotalDrink, TotalPopkon, TotalIceCream, WhichShow, Which}),
              std::vector<int>(11, 0));
    // Both arrays start with the same eleven values, 0 and 2 to 11, in different orders, and end
    // with four zeros. Comparing them in full checks the order and the padding as well.
    EXPECT_EQ(std::vector<int>(std::begin(arrFill), std::end(arrFill)),
              (std::vector<int>{0, 2, 4, 5, 6, 3, 11, 10, 7, 9, 8, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>(std::begin(arr), std::end(arr)),
              (std::vector<int>{0, 2, 4, 6, 8, 10, 3, 5, 7, 9, 11, 0, 0, 0, 0}));
    EXPECT_EQ(std::count(std::begin(WhichButtonTapShow), std::end(WhichButtonTapShow), true), 0);
    EXPECT_EQ(std::count(std::begin(WhichButtonTap), std::end(WhichButtonTap), true), 0);
    // Pins the lengths, which the counts above cannot do, as they give 0 for an array of any size.
    EXPECT_EQ(std::size(WhichButtonTapShow), 25u);
    EXPECT_EQ(std::size(arrFill), 15u);
}

}  // namespace
