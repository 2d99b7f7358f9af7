// The SDL platform: headless frames and screenshots with the design -> pixel mapping (origin
// bottom-left, x and y stretched apart), the renderer's quads (upright, mirrored, rotated,
// tinted), window runs under the offscreen driver, and input events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "picture_helpers.h"
#include "platform.h"
#include "runtime_impl.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;
using enginetest::kWhite;
using enginetest::Rgba;

// Fills rectangles given in design coordinates.
class Fills : public Node {
public:
    struct Fill {
        Rect rect;
        Color3B colour;
        float opacity = 1;
    };
    static Fills* create(std::vector<Fill> fills) {
        auto* n = new Fills();
        n->fills_ = std::move(fills);
        n->setContentSize({100000, 100000});  // never culled
        return n;
    }
    void draw(Renderer& r, const Affine&, float) override {
        for (const Fill& f : fills_) r.fillRect(f.rect, f.colour, f.opacity);
    }

private:
    std::vector<Fill> fills_;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Window runs here open their "window" on SDL's offscreen driver, also when the binary
        // is started by hand rather than by CTest (which sets the same).
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("platform-test-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A runtime with a frame of frameW x frameH pixels and a design area of designW x designH.
    void start(int frameW, int frameH, float designW, float designH, bool window = false, bool desktop = false) {
        RuntimeOptions o;
        o.window = window;
        o.desktop = desktop;
        o.audio = false;
        o.resourceDir = dir_.string();
        o.writableDir = dir_.string();
        o.windowWidth = frameW;
        o.windowHeight = frameH;
        o.echoLogToStderr = false;
        rt_ = std::make_unique<Runtime>(o);
        GLView* view = GLView::create("test");
        view->setDesignResolutionSize(designW, designH, ResolutionPolicy::ExactFit);
        rt_->director().setOpenGLView(view);
        scene_ = Scene::create();
        rt_->director().runWithScene(scene_);
    }
    enginetest::Picture screenshot() {
        const std::string path = (dir_ / "shot.png").string();
        EXPECT_TRUE(rt_->saveScreenshot(path));
        EXPECT_TRUE(enginetest::isPng(path));
        return enginetest::loadPng(path);
    }
    std::string resource(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::unique_ptr<Runtime> rt_;
    Scene* scene_ = nullptr;
};

TEST_F(PlatformTest, HeadlessFrameMapsDesignOntoPixelsFromTheBottomLeft) {
    start(400, 600, 800, 300);  // x squeezed by 2, y stretched by 2
    EXPECT_EQ(platform().frameSize(), (Size{400, 600}));
    scene_->addChild(Fills::create({{{{0, 0}, {100, 50}}, {255, 0, 0}},        // bottom-left corner
                                    {{{700, 250}, {100, 50}}, {0, 255, 0}},    // top-right corner
                                    {{{400, 0}, {400, 10}}, {0, 0, 255}}}));   // bottom strip, right half
    const auto shot = screenshot();
    ASSERT_EQ(shot.width, 400);
    ASSERT_EQ(shot.height, 600);
    struct Probe {
        int x, y;
        Rgba want;
    };
    for (const Probe& p : {Probe{1, 598, kRed}, Probe{48, 502, kRed}, Probe{52, 598, kBlack}, Probe{25, 495, kBlack},
                           Probe{398, 1, kGreen}, Probe{352, 98, kGreen}, Probe{348, 50, kBlack},
                           Probe{201, 598, kBlue}, Probe{399, 581, kBlue}, Probe{198, 598, kBlack},
                           Probe{300, 578, kBlack}, Probe{200, 300, kBlack}}) {
        EXPECT_TRUE(shot.at(p.x, p.y).near(p.want)) << p.x << "," << p.y << " is " << shot.at(p.x, p.y) << " not " << p.want;
    }
}

TEST_F(PlatformTest, FillsBlendByOpacity) {
    start(100, 100, 100, 100);
    scene_->addChild(Fills::create({{{{0, 0}, {100, 100}}, {255, 255, 255}, 1.0f},
                                    {{{0, 0}, {50, 100}}, {0, 0, 0}, 0.5f}}));
    const auto shot = screenshot();
    EXPECT_TRUE(shot.at(75, 50).near(kWhite));
    EXPECT_TRUE(shot.at(25, 50).near({128, 128, 128}, 2)) << shot.at(25, 50);
}

// A 64-unit picture of four quadrants drawn at the centre of a 1:1 frame, each way the renderer
// may take (RenderCopy, a mirrored RenderCopy, triangles). Probes sit 16 units from the centre.
TEST_F(PlatformTest, SpritesShowThePictureTheRightWayRound) {
    start(256, 256, 256, 256);
    enginetest::writeQuadrants(resource("quad.png"), 64);
    struct Case {
        const char* name;
        std::function<void(Sprite*)> setup;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    const std::vector<Case> cases = {
        {"upright", [](Sprite*) {}, kRed, kGreen, kBlue, kWhite},
        {"flipped x", [](Sprite* s) { s->setFlippedX(true); }, kGreen, kRed, kWhite, kBlue},
        {"flipped y", [](Sprite* s) { s->setFlippedY(true); }, kBlue, kWhite, kRed, kGreen},
        {"negative scale x", [](Sprite* s) { s->setScaleX(-1); }, kGreen, kRed, kWhite, kBlue},
        {"rotated 90 clockwise", [](Sprite* s) { s->setRotation(90); }, kBlue, kRed, kWhite, kGreen},
        {"rotated 180", [](Sprite* s) { s->setRotation(180); }, kWhite, kBlue, kGreen, kRed},
        {"rotated 90 anticlockwise", [](Sprite* s) { s->setRotation(-90); }, kGreen, kWhite, kRed, kBlue},
        {"rotated 90 and flipped x", [](Sprite* s) { s->setRotation(90); s->setFlippedX(true); }, kWhite, kGreen, kBlue, kRed},
        {"rotated 45, scaled", [](Sprite* s) { s->setRotation(45); s->setScale(1.5f); },
         // A diamond: straight up from the centre lies between the red and green quadrants' edge
         kRed, kGreen, kBlue, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        Sprite* s = Sprite::create("quad.png");
        ASSERT_EQ(s->getContentSize(), (Size{64, 64}));
        s->setPosition(128, 128);
        c.setup(s);
        scene_->addChild(s);
        const auto shot = screenshot();
        if (std::string(c.name).find("45") != std::string::npos) {
            // After 45 degrees clockwise the red quadrant (top-left) points straight up.
            EXPECT_TRUE(shot.at(128, 128 - 30).near(kRed)) << shot.at(128, 98);
            EXPECT_TRUE(shot.at(128 + 30, 128).near(kGreen)) << shot.at(158, 128);
            EXPECT_TRUE(shot.at(128, 128 + 30).near(kWhite)) << shot.at(128, 158);
            EXPECT_TRUE(shot.at(128 - 30, 128).near(kBlue)) << shot.at(98, 128);
            EXPECT_TRUE(shot.at(128 - 60, 128 - 60).near(kBlack)) << "outside the diamond";
            continue;
        }
        EXPECT_TRUE(shot.at(112, 112).near(c.topLeft)) << shot.at(112, 112);
        EXPECT_TRUE(shot.at(144, 112).near(c.topRight)) << shot.at(144, 112);
        EXPECT_TRUE(shot.at(112, 144).near(c.bottomLeft)) << shot.at(112, 144);
        EXPECT_TRUE(shot.at(144, 144).near(c.bottomRight)) << shot.at(144, 144);
        EXPECT_TRUE(shot.at(95, 128).near(kBlack)) << "nothing left of the picture";
        EXPECT_TRUE(shot.at(161, 128).near(kBlack)) << "nothing right of the picture";
    }
}

TEST_F(PlatformTest, TintAndOpacityMultiplyThePicture) {
    start(64, 64, 64, 64);
    enginetest::writePng(resource("white.png"), 8, 8, [](int, int) { return kWhite; });
    struct Case {
        Color3B tint;
        std::uint8_t opacity;
        bool skewed;  // the triangle path must tint the same way
        Rgba want;
    };
    for (const Case& c : {Case{{255, 0, 0}, 255, false, {255, 0, 0}}, Case{{255, 255, 255}, 128, false, {128, 128, 128}},
                          Case{{0, 255, 0}, 128, false, {0, 128, 0}}, Case{{255, 0, 0}, 255, true, {255, 0, 0}},
                          Case{{0, 0, 255}, 128, true, {0, 0, 128}}}) {
        scene_->removeAllChildren();
        Sprite* s = Sprite::create("white.png");
        s->setScale(4);
        s->setPosition(32, 32);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        if (c.skewed) s->setSkewX(10);
        scene_->addChild(s);
        const auto shot = screenshot();
        EXPECT_TRUE(shot.at(32, 32).near(c.want, 3)) << shot.at(32, 32) << " want " << c.want << (c.skewed ? " skewed" : "");
    }
}

TEST_F(PlatformTest, OpacityOfAParentDimsItsChildren) {
    start(64, 64, 64, 64);
    enginetest::writePng(resource("white.png"), 8, 8, [](int, int) { return kWhite; });
    Node* parent = Node::create();
    parent->setOpacity(128);
    Sprite* s = Sprite::create("white.png");
    s->setPosition(32, 32);
    parent->addChild(s);
    scene_->addChild(parent);
    EXPECT_TRUE(screenshot().at(32, 32).near({128, 128, 128}, 3));
}

TEST_F(PlatformTest, WindowRunsUnderTheOffscreenDriverOneAfterAnother) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        start(320, 240, 160, 120, true);
        EXPECT_EQ(platform().frameSize(), (Size{320, 240}));
        EXPECT_NE(platform().nativeRenderer(), nullptr);
        scene_->addChild(Fills::create({{{{0, 0}, {10, 10}}, {255, 0, 0}}}));
        const auto shot = screenshot();
        ASSERT_EQ(shot.width, 320);
        EXPECT_TRUE(shot.at(5, 235).near(kRed)) << shot.at(5, 235);
        EXPECT_TRUE(shot.at(25, 235).near(kBlack)) << shot.at(25, 235);
        rt_->step(1.0 / 60);
        rt_.reset();
    }
}

// A window with no screen (the offscreen driver) cannot show a box: the player at the terminal
// reads it instead, detail included, and nothing waits. (A real box is seen in the window test.)
TEST_F(PlatformTest, MessageBoxesWithoutAScreenBecomeALineAndNeverBlock) {
    start(64, 64, 64, 64, true);
    testing::internal::CaptureStderr();
    queueMessageBoxDetail("Saved as /tmp/p.png");
    messageBox("Saved", "The picture is in your gallery");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[message] Saved: The picture is in your gallery\n\nSaved as /tmp/p.png"), std::string::npos) << err;

    rt_.reset();
    start(64, 64, 64, 64, false);  // headless: only the event log hears of it
    testing::internal::CaptureStderr();
    messageBox("Saved", "again");
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("[message]"), std::string::npos) << err;
    bool recorded = false;
    for (const auto& e : rt_->events().pending()) recorded = recorded || (e.value("kind", "") == "message" && e.value("text", "") == "again");
    EXPECT_TRUE(recorded);
}

TEST_F(PlatformTest, WindowEventsBecomeTouchesAndLifecycleEvents) {
    start(320, 240, 320, 240, true);
    Platform& p = platform();
    PlatformEvent e;
    while (p.pollEvent(e)) {}  // whatever the window said on opening

    auto push = [](SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); };
    auto mouseButton = [&](Uint32 type, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.which = 0;
        ev.button.x = x;
        ev.button.y = y;
        push(ev);
    };
    auto motion = [&](int x, int y, Uint32 state) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.state = state;
        push(ev);
    };
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        push(ev);
    };
    auto window = [&](Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        push(ev);
    };
    auto simple = [&](Uint32 type) {
        SDL_Event ev{};
        ev.type = type;
        push(ev);
    };

    motion(5, 5, 0);                                    // hovering: no touch
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    motion(30, 40, SDL_BUTTON_LMASK);
    mouseButton(SDL_MOUSEBUTTONUP, 50, 60);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);               // a second finger is ignored
    finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f);
    finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    finger(SDL_FINGERUP, 7, 1.0f, 1.0f);
    window(SDL_WINDOWEVENT_MINIMIZED);
    simple(SDL_APP_WILLENTERBACKGROUND);                // the same going-away, reported once
    window(SDL_WINDOWEVENT_RESTORED);
    simple(SDL_APP_DIDENTERFOREGROUND);
    // What else a phone says: a dialog over the game, its back button, a lost GPU context, a
    // system short of memory.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    push(back);
    back.key.repeat = 1;                                // held: it presses once
    push(back);
    simple(SDL_RENDER_TARGETS_RESET);
    simple(SDL_RENDER_DEVICE_RESET);
    simple(SDL_APP_LOWMEMORY);
    window(SDL_WINDOWEVENT_HIDDEN);                     // the window manager's own hiding and showing:
    window(SDL_WINDOWEVENT_SHOWN);                      // nothing (only a web page's counts)
    simple(SDL_QUIT);

    using K = PlatformEvent::Kind;
    using S = SystemEvent;
    struct Want {
        K kind;
        Vec2 at;
        S system = S::Background;
        Key key = Key::Unknown;
    };
    const std::vector<Want> wanted = {
        {K::TouchBegan, {10, 20}}, {K::TouchMoved, {30, 40}}, {K::TouchEnded, {50, 60}},
        {K::TouchBegan, {160, 60}}, {K::TouchMoved, {240, 120}}, {K::TouchEnded, {320, 240}},
        {K::System, {}, S::Background}, {K::System, {}, S::Foreground},
        {K::System, {}, S::FocusLost}, {K::System, {}, S::FocusGained},
        {K::KeyPressed, {}, S::Background, Key::Back},
        {K::System, {}, S::RenderTargetsReset}, {K::System, {}, S::RenderDeviceReset}, {K::System, {}, S::LowMemory},
        {K::Quit, {}},
    };
    std::vector<PlatformEvent> got;
    while (p.pollEvent(e)) got.push_back(e);
    ASSERT_EQ(got.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, wanted[i].kind);
        EXPECT_EQ(got[i].windowPixel, wanted[i].at);
        if (got[i].kind == K::System) {
            EXPECT_EQ(got[i].system, wanted[i].system);
        }
        EXPECT_EQ(got[i].key, wanted[i].key);
    }
}

// The player's input kind is the last input they used, as the SDL layer hears it from a phone, a
// browser or a desktop: a finger is touch; a real mouse button or a key is mouse and keyboard
// (a key only where the keyboard reaches the game); SDL's mouse copies of a finger and a phone's
// back button change nothing.
TEST_F(PlatformTest, TheInputKindIsTheLastInputThePlayerUsed) {
    struct Case {
        const char* name;
        bool desktop;
        std::vector<std::pair<SDL_Event, InputKind>> events;  // each event, and the kind after it
    };
    auto fingerDown = [] {
        SDL_Event ev{};
        ev.type = SDL_FINGERDOWN;
        ev.tfinger.fingerId = 3;
        ev.tfinger.x = ev.tfinger.y = 0.5f;
        return ev;
    };
    auto fingerUp = [] {
        SDL_Event ev{};
        ev.type = SDL_FINGERUP;
        ev.tfinger.fingerId = 3;
        ev.tfinger.x = ev.tfinger.y = 0.5f;
        return ev;
    };
    auto mouse = [](Uint32 type, Uint32 which) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.which = which;
        ev.button.x = ev.button.y = 10;
        return ev;
    };
    auto key = [](SDL_Scancode code) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.scancode = code;
        return ev;
    };
    using I = InputKind;
    const std::vector<Case> cases = {
        {"a laptop with a touch screen", true,
         {{fingerDown(), I::Touch}, {fingerUp(), I::Touch},
          {mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID), I::Touch},  // SDL's copy of the finger
          {mouse(SDL_MOUSEBUTTONDOWN, 0), I::MouseAndKeyboard}, {mouse(SDL_MOUSEBUTTONUP, 0), I::MouseAndKeyboard},
          {fingerDown(), I::Touch}, {fingerUp(), I::Touch},
          {key(SDL_SCANCODE_AC_BACK), I::Touch},
          {key(SDL_SCANCODE_Q), I::MouseAndKeyboard}}},
        {"a phone", false,
         {{key(SDL_SCANCODE_Q), I::Touch},  // the keyboard does not reach the game here
          {key(SDL_SCANCODE_AC_BACK), I::Touch},
          {mouse(SDL_MOUSEBUTTONDOWN, 0), I::MouseAndKeyboard}, {mouse(SDL_MOUSEBUTTONUP, 0), I::MouseAndKeyboard},
          {fingerDown(), I::Touch}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(320, 240, 320, 240, true, c.desktop);
        Platform& p = platform();
        PlatformEvent drained;
        while (p.pollEvent(drained)) {}
        const InputKind first = c.desktop ? I::MouseAndKeyboard : I::Touch;
        EXPECT_EQ(rt_->keys().inputKind(), first);
        std::vector<InputKind> heard;
        KeyListener listener;
        listener.onInputKindChanged = [&](InputKind kind) { heard.push_back(kind); };
        rt_->keys().addListener(std::move(listener), nullptr);
        rt_->events().clear();
        std::vector<std::string> wantTold;
        InputKind was = first;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            SDL_Event ev = c.events[i].first;
            ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
            rt_->pumpEvents();
            rt_->step(1.0 / 60);
            EXPECT_EQ(rt_->keys().inputKind(), c.events[i].second);
            if (c.events[i].second != was) wantTold.push_back(inputKindName(c.events[i].second));
            was = c.events[i].second;
        }
        std::vector<std::string> told;
        for (const auto& e : rt_->events().pending())
            if (e.value("kind", "") == "input") told.push_back(e.value("input", ""));
        EXPECT_EQ(told, wantTold) << "each change recorded once";
        EXPECT_EQ(heard.size(), wantTold.size()) << "and heard once";
        rt_.reset();
    }
}

TEST_F(PlatformTest, AResizedWindowReportsItsSizeAndDrawsAtIt) {
    start(320, 240, 320, 240, true);
    Platform& p = platform();
    PlatformEvent e;
    while (p.pollEvent(e)) {}
    SDL_Window* window = SDL_RenderGetWindow(static_cast<SDL_Renderer*>(p.nativeRenderer()));
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 400, 300);
    bool resized = false;
    for (int i = 0; i < 50 && !resized; ++i) {
        while (p.pollEvent(e)) {
            if (e.kind == PlatformEvent::Kind::Resized) {
                resized = true;
                EXPECT_EQ(e.width, 400);
                EXPECT_EQ(e.height, 300);
            }
        }
        if (!resized) SDL_Delay(5);
    }
    ASSERT_TRUE(resized);
    EXPECT_EQ(p.frameSize(), (Size{400, 300}));
    scene_->addChild(Fills::create({{{{0, 0}, {32, 24}}, {255, 0, 0}}}));  // a tenth of the design each way
    rt_->director().getOpenGLView()->setFrameSize({400, 300});
    const auto shot = screenshot();
    ASSERT_EQ(shot.width, 400);
    ASSERT_EQ(shot.height, 300);
    EXPECT_TRUE(shot.at(38, 271).near(kRed)) << shot.at(38, 271);
    EXPECT_TRUE(shot.at(42, 271).near(kBlack)) << "the design area stretches with the window";
}

TEST_F(PlatformTest, HeadlessRunsHaveNoEventsAndAMonotonicClock) {
    start(32, 32, 32, 32);
    Platform& p = platform();
    PlatformEvent e;
    EXPECT_FALSE(p.pollEvent(e));
    const double t0 = p.wallSeconds();
    p.sleepSeconds(0.01);
    const double t1 = p.wallSeconds();
    EXPECT_GE(t1 - t0, 0.009);
    EXPECT_LT(t1 - t0, 1.0);
}

// Keys and the window's focus reach a desktop session's game through the frame's input step;
// a session that is not a desktop (a phone) hears none of them, and F11 stays the game's own.
TEST_F(PlatformTest, TheKeyboardReachesOnlyADesktopSessionBackAndTheFocusReachEveryOne) {
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "not a desktop");
        rt_.reset();
        start(320, 240, 320, 240, true, desktop);
        Platform& p = platform();
        PlatformEvent e;
        while (p.pollEvent(e)) {}
        std::vector<std::string> heard;
        KeyListener listener;
        listener.onKeyPressed = [&](Key k) {
            heard.push_back(keyName(k));
            return k != Key::F11 || heard.size() > 3;  // the first F11 is left to the runtime
        };
        listener.onFocusLost = [&] { heard.push_back("focus lost"); };
        rt_->keys().addListener(std::move(listener), nullptr);

        auto key = [](SDL_Scancode code, Uint8 repeat) {
            SDL_Event ev{};
            ev.type = SDL_KEYDOWN;
            ev.key.keysym.scancode = code;
            ev.key.repeat = repeat;
            ASSERT_EQ(SDL_PushEvent(&ev), 1);
        };
        key(SDL_SCANCODE_Q, 0);
        key(SDL_SCANCODE_Q, 1);                   // held down: no second press
        key(SDL_SCANCODE_KP_ENTER, 0);            // a key the game has no name for
        key(SDL_SCANCODE_F11, 0);
        key(SDL_SCANCODE_AC_BACK, 0);             // a phone's back button
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&focus), 1);
        rt_->pumpEvents();
        rt_->step(1.0 / 60);

        bool fullscreen = false;
        for (const auto& ev : rt_->events().pending()) fullscreen = fullscreen || ev.value("kind", "") == "fullscreen";
        if (desktop) {
            EXPECT_EQ(heard, (std::vector<std::string>{"Q", "F11", "Back", "focus lost"}));
            EXPECT_TRUE(rt_->keys().keyboardInUse());
            EXPECT_TRUE(fullscreen) << "an F11 nobody answered toggles full screen";
            EXPECT_TRUE(rt_->isFullscreen());
        } else {
            EXPECT_EQ(heard, (std::vector<std::string>{"Back", "focus lost"}));
            EXPECT_FALSE(rt_->keys().keyboardInUse()) << "back is no typing: no key caps on a phone";
            EXPECT_FALSE(fullscreen);
        }
    }
}

// ShowAll: in a frame of any shape the whole design area is evenly scaled and centred, and
// touches map through the same band. The rest of the frame is black, or the view's surround
// picture (here plain blue) when it has one.
TEST_F(PlatformTest, EveryFrameShapeKeepsTheDesignsProportionsBetweenBars) {
    struct Case {
        const char* why;
        int w, h;
        bool surround;
        Rect band;        // window pixels
        Vec2 inBar;       // a pixel of a bar (window pixels)
    };
    const Case cases[] = {
        {"tall", 300, 500, false, {{0, 137.5f}, {300, 225}}, {150, 20}},
        {"wide", 800, 300, false, {{200, 0}, {400, 300}}, {20, 150}},
        {"wide, with a surround", 800, 300, true, {{200, 0}, {400, 300}}, {780, 150}},
        {"the design's own shape", 800, 600, true, {{0, 0}, {800, 600}}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rt_.reset();
        enginetest::writePng(resource("blue.png"), 8, 8, [](int, int) { return kBlue; });
        start(c.w, c.h, 400, 300);
        GLView* view = rt_->director().getOpenGLView();
        view->setDesignResolutionSize(400, 300, ResolutionPolicy::ShowAll);
        if (c.surround) view->setSurroundPicture("blue.png");
        const Vec2 s = view->getScale();
        EXPECT_FLOAT_EQ(s.x, s.y) << "round stays round";
        const Rect band = view->getViewport();
        EXPECT_FLOAT_EQ(band.origin.x, c.band.origin.x);
        EXPECT_FLOAT_EQ(band.origin.y, c.band.origin.y);
        EXPECT_FLOAT_EQ(band.size.width, c.band.size.width);
        EXPECT_FLOAT_EQ(band.size.height, c.band.size.height);
        const Vec2 bottomLeft{c.band.origin.x, c.band.origin.y + c.band.size.height};
        EXPECT_EQ(view->windowToDesign(bottomLeft), (Vec2{0, 0})) << "the band's bottom-left corner";
        EXPECT_EQ(view->windowToDesign(view->designToWindow({123, 45})), (Vec2{123, 45}));

        scene_->addChild(Fills::create({{{{0, 0}, {40, 30}}, {255, 0, 0}},          // bottom-left corner
                                        {{{360, 270}, {40, 30}}, {0, 255, 0}}}));   // top-right corner
        const auto shot = screenshot();
        ASSERT_EQ(shot.width, c.w);
        ASSERT_EQ(shot.height, c.h);
        EXPECT_TRUE(shot.at(int(bottomLeft.x) + 2, int(bottomLeft.y) - 3).near(kRed));
        EXPECT_TRUE(shot.at(int(band.maxX()) - 3, int(band.origin.y) + 2).near(kGreen));
        if (c.inBar.x >= 0) {
            const auto bar = shot.at(int(c.inBar.x), int(c.inBar.y));
            if (c.surround)
                EXPECT_TRUE(bar.b > 150 && bar.r < 40 && bar.g < 40) << "the surround, a little dimmed: " << bar;
            else
                EXPECT_TRUE(bar.near(kBlack)) << bar;
        }
    }
}

// Safe-area insets (a phone's cutout and system bars): the design area is stretched over the
// frame less its insets, drawing and touches alike, and nothing is drawn in the insets.
TEST_F(PlatformTest, SafeAreaInsetsKeepTheDesignAreaOutOfTheCutoutAndTheBars) {
    start(600, 300, 400, 300);
    GLView* view = rt_->director().getOpenGLView();
    view->setSafeAreaInsets({60, 20, 40, 0});  // a cutout at the left, the status bar's place, a navigation bar
    const Rect area = view->getViewport();
    EXPECT_EQ(area.origin, (Vec2{60, 20}));
    EXPECT_EQ(area.size, (Size{500, 280}));
    EXPECT_EQ(view->designToWindow({0, 0}), (Vec2{60, 300})) << "the design area's bottom-left corner";
    EXPECT_EQ(view->designToWindow({400, 300}), (Vec2{560, 20}));
    EXPECT_EQ(view->windowToDesign({60, 300}), (Vec2{0, 0}));
    EXPECT_EQ(view->windowToDesign({560, 20}), (Vec2{400, 300})) << "a touch maps through the same area";

    scene_->addChild(Fills::create({{{{0, 0}, {40, 30}}, {255, 0, 0}},          // bottom-left corner
                                    {{{360, 270}, {40, 30}}, {0, 255, 0}}}));   // top-right corner
    auto shot = screenshot();
    EXPECT_TRUE(shot.at(62, 297).near(kRed)) << shot.at(62, 297);
    EXPECT_TRUE(shot.at(557, 23).near(kGreen)) << shot.at(557, 23);
    EXPECT_TRUE(shot.at(57, 297).near(kBlack)) << "the cutout's inset stays black";
    EXPECT_TRUE(shot.at(563, 23).near(kBlack)) << "the navigation bar's inset stays black";
    EXPECT_TRUE(shot.at(557, 17).near(kBlack)) << "the status bar's inset stays black";

    // Insets that make no sense (negative, not a number, more than the frame) leave the frame whole.
    const SafeAreaInsets nonsense[] = {{-10, -5, 0, 0}, {NAN, 0, INFINITY, 0}, {400, 0, 300, 0}, {0, 200, 0, 100}};
    for (const SafeAreaInsets& i : nonsense) {
        view->setSafeAreaInsets(i);
        SCOPED_TRACE(std::to_string(i.left) + " " + std::to_string(i.top) + " " + std::to_string(i.right) + " " +
                     std::to_string(i.bottom));
        EXPECT_EQ(view->getViewport().origin, (Vec2{0, 0}));
        EXPECT_EQ(view->getViewport().size, (Size{600, 300}));
    }
}

}  // namespace
