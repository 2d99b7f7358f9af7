// The game started as the phone starts it (android::StartGame, in a window of SDL's offscreen
// driver) and told what a phone tells it, as SDL events pushed into SDL's queue: the back
// button, a dialog or the notification shade taking the focus, the app sent away and brought
// back, a lost GPU context, a system short of memory. Each screen must do what its player
// expects: back is the screen's way out, an interrupted kitchen waits paused, nothing is drawn
// while the app is away, and every picture is there again after the context comes back.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "android_game.h"
#include "app/AppDelegate.h"
#include "app/StoredKeys.h"
#include "app/Globals.h"
#include "bridge/NativeMethods.h"
#include "bridge/Services.h"
#include "career/CalendarScene.h"
#include "career/GameOverScene.h"
#include "creator/BurgerCreatorModeScene.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "kitchen/CareerModeScene.h"
#include "kitchen/TimerModeScene.h"
#include "menus/LavelScreen.h"
#include "menus/MainScene.h"
#include "menus/PauseScene.h"
#include "picture_helpers.h"
#include "platform.h"
#include "scene_controls.h"
#include "sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;

// The screens, each as the player finds it, and what its way out leads to.
struct Screen {
    const char* name;
    std::function<engine::Scene*()> make;
    bool pauses;            // a kitchen or the creator: back and interruptions open the pause overlay
    const char* backLeadsTo;  // the screen back leaves for (none: the same)
    bool backLeavesTheApp;  // back sends the app to the background
};

const Screen kScreens[] = {
    {"MainMenu", [] { return MainScene::createScene(); }, false, nullptr, true},
    {"ModeSelection", [] { return LavelScreen::createScene(); }, false, "MainScene", false},
    {"Calendar", [] { WhichGames = 1; return CalendarScene::createScene(); }, false, "LavelScreen", false},
    {"Results", [] { WhichGames = 2; return GameOverScene::createScene(); }, false, "LavelScreen", false},
    {"CareerKitchen", [] { return CareerModeScene::createScene(); }, true, nullptr, false},
    {"TimeAttack", [] { return TimerModeScene::createScene(); }, true, nullptr, false},
    {"Creator", [] { return BurgerCreatorModeScene::createScene(); }, true, nullptr, false},
};

std::string ScreenName(const ::testing::TestParamInfo<Screen>& info) { return info.param.name; }
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

class Phone : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        dir_ = fs::temp_directory_path() / ("grillvane-phone-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        ResetGlobalsForTests();
    }
    void TearDown() override {
        rt_.reset();
        setServices(nullptr);
        ResetGlobalsForTests();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A launch in a window of w x h pixels, past the splash to the main menu.
    void start(int w = 1024, int h = 768) {
        android::StartOptions o;
        o.storageDir = (dir_ / "files").string();
        o.resourceDir = GRILLVANE_RESOURCES_DIR;
        o.windowWidth = w;
        o.windowHeight = h;
        rt_ = android::StartGame(o, app_);
        ASSERT_NE(rt_, nullptr);
        rt_->events().setCapacity(100000);
        // A player who has read the how-to-play card and the time-attack rule: a kitchen starts
        // its clock at once.
        rt_->store().setBoolForKey(kHowToPlaySeen, true);
        rt_->store().setBoolForKey(kTimeAttackRuleSeen, true);
        frames(2);
    }

    // One pass of the phone's frame loop, on a fixed 1/60 s.
    void frame() {
        rt_->pumpEvents();
        rt_->step(1.0 / 60);
        rt_->render();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    void open(const Screen& screen) {
        engine::director().replaceScene(screen.make());
        frames(150);  // 2.5 s: its entrance is over and its buttons answer
        rt_->events().drain();
    }

    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void send(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        push(e);
    }
    static void sendWindow(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    // The back button as SDL hands it on: down, then up.
    static void sendBack() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        e.key.keysym.sym = SDLK_AC_BACK;
        push(e);
        e.type = SDL_KEYUP;
        push(e);
    }

    static engine::Node* layer() {
        engine::Scene* scene = engine::director().getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
    }
    static std::string layerType() {
        engine::Node* l = layer();
        return l ? engine::dumpNode(l).value("type", "") : "";
    }
    static bool overlayOpen() {
        engine::Node* l = layer();
        if (!l) return false;
        for (engine::Node* child : l->getChildren())
            if (dynamic_cast<PauseScene*>(child)) return true;
        return false;
    }
    int hostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& e : rt_->events().pending())
            n += e.value("kind", "") == "host" && e.value("method", "") == method;
        return n;
    }

    // The running scene drawn now and read back, as PNG bytes.
    std::string drawnFrame(const std::string& name) {
        const fs::path file = dir_ / (name + ".png");
        fs::create_directories(dir_);
        std::string why;
        EXPECT_TRUE(rt_->saveScreenshot(file.string(), &why)) << why;
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    AppDelegate app_;
    std::unique_ptr<engine::Runtime> rt_;
};

// --- back ---

class BackButton : public Phone, public ::testing::WithParamInterface<Screen> {};

TEST_P(BackButton, IsTheScreensWayOut) {
    const Screen& screen = GetParam();
    start();
    open(screen);
    const std::string before = layerType();
    sendBack();
    frames(45);  // past a scene fade
    EXPECT_EQ(layerType(), screen.backLeadsTo ? screen.backLeadsTo : before);
    EXPECT_EQ(overlayOpen(), screen.pauses);
    EXPECT_EQ(hostCalls("sendToBackground"), screen.backLeavesTheApp ? 1 : 0);
    EXPECT_FALSE(rt_->keys().keyboardInUse()) << "back showed the keyboard's key caps on a phone";
    if (!screen.pauses) return;

    // Back again is resume, as on the overlay's own button.
    EXPECT_TRUE(IsPauseScene);
    sendBack();
    frames(45);
    EXPECT_FALSE(overlayOpen());
    EXPECT_FALSE(IsPauseScene);
    EXPECT_FALSE(layer()->isPaused());
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, BackButton, ::testing::ValuesIn(kScreens), ScreenName);

// --- interruptions ---

class Interrupted : public Phone, public ::testing::WithParamInterface<std::tuple<Screen, const char*>> {
protected:
    void interrupt(const std::string& how) {
        if (how == "FocusLost") {
            // A dialog (the rating prompt) or the notification shade over the game.
            sendWindow(SDL_WINDOWEVENT_FOCUS_LOST);
            frames(30);
            sendWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
            frames(30);
        } else {
            // The home button, then back to the game; SDL's own order on a phone.
            const std::uint64_t drawn = rt_->framesDrawn();
            send(SDL_APP_WILLENTERBACKGROUND);
            send(SDL_APP_DIDENTERBACKGROUND);
            frames(120);
            EXPECT_TRUE(rt_->inBackground());
            EXPECT_EQ(rt_->framesDrawn(), drawn) << "frames were drawn while the app was away";
            send(SDL_APP_WILLENTERFOREGROUND);
            send(SDL_APP_DIDENTERFOREGROUND);
            frames(30);
            EXPECT_GT(rt_->framesDrawn(), drawn) << "nothing is drawn since the app came back";
        }
    }
};

TEST_P(Interrupted, AKitchenOrTheCreatorWaitsPausedAndTheMenusStayAsTheyWere) {
    const auto& [screen, how] = GetParam();
    start();
    open(screen);
    const std::string before = layerType();
    interrupt(how);
    EXPECT_EQ(layerType(), before);
    EXPECT_EQ(overlayOpen(), screen.pauses);
    EXPECT_EQ(IsPauseScene, screen.pauses);
    if (screen.pauses) {
        EXPECT_TRUE(layer()->isPaused());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Interrupted,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::Values("FocusLost", "Background")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// The kitchen's day stands still while the app is away: its clock shows the same time after.
TEST_F(Phone, TheKitchensClockStandsStillWhileTheAppIsAway) {
    start();
    open(kScreens[5]);  // time attack
    auto* kitchen = dynamic_cast<TimerModeScene*>(layer());
    ASSERT_NE(kitchen, nullptr);
    const auto clock = kitchen->clockDigits;
    send(SDL_APP_WILLENTERBACKGROUND);
    frames(600);
    send(SDL_APP_DIDENTERFOREGROUND);
    frames(300);
    EXPECT_EQ(kitchen->clockDigits, clock);
    EXPECT_TRUE(overlayOpen());
}

// --- the window ---

TEST_F(Phone, SDLIsAskedForLandscapeOnlyAndBackStaysWithTheGame) {
    SDL_ResetHint(SDL_HINT_ORIENTATIONS);
    SDL_ResetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON);
    start(768, 1024);  // the phone held upright as the game starts, before it has turned
    const char* orientations = SDL_GetHint(SDL_HINT_ORIENTATIONS);
    ASSERT_NE(orientations, nullptr);
    EXPECT_STREQ(orientations, "LandscapeLeft LandscapeRight");
    const char* trap = SDL_GetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON);
    ASSERT_NE(trap, nullptr);
    EXPECT_STREQ(trap, "1");
    engine::GLView* view = engine::director().getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDesignResolutionSize(), (engine::Size{1024, 768})) << "the landscape design, even upright";
}

// The windows a phone gives the game: its whole screen held sideways, and the narrower ones
// of split screen, a window on a desktop or the player's aspect-ratio setting.
struct WindowShape {
    const char* name;
    int width, height;
    engine::Rect drawn;  // where the design is drawn, window pixels (origin top-left)
};

const WindowShape kWindowShapes[] = {
    // Sideways, wider than 4:3: stretched over the whole screen, as the wide-screen layout expects.
    {"LandscapePhone", 2400, 1080, {{0, 0}, {2400, 1080}}},
    // Narrower than 4:3: the design at its own proportions, the wall above and below.
    {"SideBySideSplitScreen", 1176, 1080, {{0, 99}, {1176, 882}}},
    {"PortraitSplitScreen", 1080, 1150, {{0, 170}, {1080, 810}}},
    {"SquareWindow", 1200, 1200, {{0, 150}, {1200, 900}}},
    {"PortraitWindow", 1080, 2400, {{0, 795}, {1080, 810}}},
};

std::string ShapeName(const ::testing::TestParamInfo<WindowShape>& info) { return info.param.name; }
void PrintTo(const WindowShape& shape, std::ostream* os) { *os << shape.name; }

class WindowShapes : public Phone, public ::testing::WithParamInterface<WindowShape> {
protected:
    // Frames without drawing them (a large window drawn in software costs a lot of time).
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            rt_->pumpEvents();
            rt_->step(1.0 / 60);
        }
    }
    // Where the design point `p` is drawn in this window, by the table's numbers.
    engine::Vec2 drawnAt(engine::Vec2 p) const {
        const engine::Rect& d = GetParam().drawn;
        return {d.origin.x + p.x * d.size.width / 1024, d.origin.y + d.size.height - p.y * d.size.height / 768};
    }
    // A finger down at window pixel `at`, as SDL hands it on (x and y from 0 to 1 of the window).
    void finger(Uint32 type, engine::Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / float(GetParam().width);
        e.tfinger.y = at.y / float(GetParam().height);
        push(e);
    }
    void tapDrawn(engine::Vec2 design) {
        finger(SDL_FINGERDOWN, drawnAt(design));
        steps(1);
        finger(SDL_FINGERUP, drawnAt(design));
        steps(1);
    }
    // The controls of the running screen that a finger put down where each is drawn misses: the
    // touch reaches the game at a design point outside the control's box. A catcher over the
    // whole screen takes each touch (so that no button is pressed) and says where it landed.
    std::vector<std::string> controlsATouchMisses() {
        auto* catcher = engine::Node::create();
        engine::director().getRunningScene()->addChild(catcher, 100000);
        std::optional<engine::Vec2> landed;
        engine::TouchListener l;
        l.swallowTouches = true;
        l.onTouchBegan = [&landed](const engine::Touch& t) {
            landed = t.getLocation();
            return true;
        };
        rt_->touches().addListener(l, catcher);
        const nlohmann::json scene = engine::dumpNode(engine::director().getRunningScene());
        std::vector<std::string> missed;
        int controls = 0;
        gametest::ForEachShownControl(scene, [&](const nlohmann::json& n) {
            if (gametest::IsParkedCalendarDate(n, scene["box"])) return;
            const nlohmann::json& b = n["box"];
            const engine::Vec2 centre{(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
            landed.reset();
            tapDrawn(centre);
            ++controls;
            constexpr float kSlack = 1.5f;  // design units: a pixel's rounding at these scales
            if (!landed || landed->x < b[0].get<float>() - kSlack || landed->x > b[2].get<float>() + kSlack ||
                landed->y < b[1].get<float>() - kSlack || landed->y > b[3].get<float>() + kSlack)
                missed.push_back(gametest::TextureOf(n) + " at " + b.dump() + " got " +
                                 (landed ? std::to_string(landed->x) + "," + std::to_string(landed->y) : "no touch"));
        });
        EXPECT_GT(controls, 0) << "no control found on " << layerType();
        catcher->removeFromParent();
        return missed;
    }
};

TEST_P(WindowShapes, TheDesignKeepsItsProportionsWhereTheWindowIsNarrowAndEveryControlAnswersWhereItIsDrawn) {
    const WindowShape& shape = GetParam();
    start(shape.width, shape.height);
    engine::GLView* view = engine::director().getOpenGLView();
    ASSERT_EQ(view->getFrameSize(), (engine::Size{float(shape.width), float(shape.height)}));
    const engine::Rect drawn = view->getViewport();
    EXPECT_FLOAT_EQ(drawn.origin.x, shape.drawn.origin.x);
    EXPECT_FLOAT_EQ(drawn.origin.y, shape.drawn.origin.y);
    EXPECT_FLOAT_EQ(drawn.size.width, shape.drawn.size.width);
    EXPECT_FLOAT_EQ(drawn.size.height, shape.drawn.size.height);

    // On screen: in a narrow window the wall fills the bands above and below the design.
    drawnFrame("shape");
    const enginetest::Picture shot = enginetest::loadPng((dir_ / "shape.png").string());
    ASSERT_EQ(shot.width, shape.width);
    if (shape.drawn.origin.y > 4) {
        int dark = 0, samples = 0;
        for (int x = 0; x < shot.width; x += 7, ++samples)
            dark += shot.at(x, int(shape.drawn.origin.y / 2)).near(enginetest::kBlack, 24);
        EXPECT_LT(dark, samples / 10) << "the band above the design is black, not the wall";
    }

    // Every control of every screen, under a finger put down where it is drawn.
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        engine::director().replaceScene(screen.make());
        steps(150);
        EXPECT_EQ(controlsATouchMisses(), std::vector<std::string>{});
        if (!screen.pauses) continue;
        sendBack();  // the pause overlay over the kitchen or the creator
        steps(45);
        ASSERT_TRUE(overlayOpen());
        {
            SCOPED_TRACE("pause overlay");
            EXPECT_EQ(controlsATouchMisses(), std::vector<std::string>{});
        }
        sendBack();  // resumed, before the next screen
        steps(45);
    }

    // And a button does what it says when tapped where it is drawn: play leads on.
    engine::director().replaceScene(MainScene::createScene());
    steps(150);
    const nlohmann::json scene = engine::dumpNode(engine::director().getRunningScene());
    std::optional<engine::Vec2> play;
    gametest::ForEachShownControl(scene, [&](const nlohmann::json& n) {
        const nlohmann::json& b = n["box"];
        if (gametest::TextureOf(n) == "btn_play.png")
            play = engine::Vec2{(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
    });
    ASSERT_TRUE(play);
    tapDrawn(*play);
    steps(90);
    EXPECT_EQ(layerType(), "LavelScreen");
}

INSTANTIATE_TEST_SUITE_P(APhonesWindows, WindowShapes, ::testing::ValuesIn(kWindowShapes), ShapeName);

// Split screen comes and goes while the game runs: the mapping follows the window each time.
TEST_F(Phone, TheDesignFollowsTheWindowIntoSplitScreenAndBack) {
    start(2400, 1080);
    engine::GLView* view = engine::director().getOpenGLView();
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    struct Step {
        int w, h;
        engine::Rect drawn;
    };
    const Step steps[] = {
        {1080, 1150, {{0, 170}, {1080, 810}}},
        {2400, 1080, {{0, 0}, {2400, 1080}}},
        {1176, 1080, {{0, 99}, {1176, 882}}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(std::to_string(st.w) + "x" + std::to_string(st.h));
        SDL_SetWindowSize(window, st.w, st.h);
        frames(2);
        EXPECT_EQ(view->getFrameSize(), (engine::Size{float(st.w), float(st.h)}));
        EXPECT_EQ(view->getViewport().origin, st.drawn.origin);
        EXPECT_EQ(view->getViewport().size, st.drawn.size);
        EXPECT_EQ(view->windowToDesign({st.drawn.origin.x, st.drawn.origin.y + st.drawn.size.height}), (engine::Vec2{0, 0}))
            << "a touch at the design's bottom-left corner";
    }
}

// --- a keyboard ---

// The key caps the running screen shows.
int ShownKeyCaps() {
    int shown = 0;
    std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& n, bool visible) {
        visible = visible && n.value("visible", false);
        if (visible && n.value("name", "") == "key") ++shown;
        for (const nlohmann::json& c : n["children"]) walk(c, visible);
    };
    walk(engine::dumpNode(engine::director().getRunningScene()), true);
    return shown;
}

// A phone shows no key caps; a keyboard attached to it (a tablet's) brings them back, its keys
// reach the game as a desktop's do, and the last input used decides between it and a finger.
TEST_F(Phone, AKeyboardAttachedBringsBackTheKeyCapsAndItsKeysReachTheGame) {
    start();
    open(kScreens[4]);  // the career kitchen
    EXPECT_EQ(ShownKeyCaps(), 0) << "key caps on a phone without a keyboard";
    auto key = [](SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        push(e);
        e.type = SDL_KEYUP;
        push(e);
    };
    auto finger = [](float x, float y) {
        SDL_Event e{};
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 3;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.type = SDL_FINGERDOWN;
        push(e);
        e.type = SDL_FINGERUP;
        push(e);
    };

    // The activity's report, as it makes it when the keyboard comes.
    Java_com_velmora_grillvane_AppActivity_nativeHardwareKeyboard(nullptr, nullptr, JNI_TRUE);
    frames(2);
    EXPECT_EQ(ShownKeyCaps(), catalogue::kCount) << "every ingredient button shows its key";

    finger(0.5f, 0.02f);  // the player goes on by touch (the top edge: no button there)
    frames(2);
    EXPECT_EQ(ShownKeyCaps(), 0);
    EXPECT_FALSE(overlayOpen());
    key(SDL_SCANCODE_ESCAPE);  // and back to the keyboard: its key does what it does on a desktop
    frames(10);
    EXPECT_TRUE(overlayOpen()) << "Escape of the keyboard did not reach the game";
    EXPECT_EQ(rt_->keys().inputKind(), engine::InputKind::MouseAndKeyboard);
    key(SDL_SCANCODE_ESCAPE);
    frames(45);
    EXPECT_FALSE(overlayOpen());
    EXPECT_EQ(ShownKeyCaps(), catalogue::kCount);

    // Taken away: the caps go, and so does what its keys did.
    Java_com_velmora_grillvane_AppActivity_nativeHardwareKeyboard(nullptr, nullptr, JNI_FALSE);
    frames(2);
    EXPECT_EQ(ShownKeyCaps(), 0);
    EXPECT_EQ(rt_->keys().inputKind(), engine::InputKind::Touch);
}

// --- the GPU ---

// What a lost GL context leaves behind: every texture's pixels gone (here: overwritten).
void LoseEveryPicture() {
    engine::sdl::SdlRenderer* renderer = engine::sdl::currentRenderer();
    ASSERT_NE(renderer, nullptr);
    engine::sdl::Device& device = *renderer->device();
    SDL_Renderer* r = device.renderer;
    std::lock_guard lock(device.texturesMutex);
    ASSERT_FALSE(device.textures.empty());
    for (auto& [texture, made] : device.textures) {
        auto* tex = static_cast<SDL_Texture*>(texture->native());
        if (!tex) continue;
        if (made.target) {
            SDL_SetRenderTarget(r, tex);
            SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
            SDL_RenderClear(r);
            SDL_SetRenderTarget(r, nullptr);
            continue;
        }
        const std::vector<Uint32> magenta(std::size_t(texture->width()) * std::size_t(texture->height()), 0xFFFF00FFu);
        ASSERT_EQ(SDL_UpdateTexture(tex, nullptr, magenta.data(), texture->width() * 4), 0) << SDL_GetError();
    }
}

TEST_F(Phone, AfterALostContextEveryPictureAndTextIsMadeAgainAndTheFrameRedrawn) {
    start();
    open(kScreens[6]);  // the creator: pictures (squeezed: drawn from scaled copies), bitmap-font and TrueType text
    const std::string before = drawnFrame("before");
    ASSERT_FALSE(before.empty());
    SDL_Renderer* const oldRenderer = engine::sdl::currentRenderer()->sdl();

    LoseEveryPicture();
    engine::sdl::currentRenderer()->dropScaledCopies();  // made again from the lost pictures
    ASSERT_NE(drawnFrame("lost"), before) << "the fixture did not lose the pictures";

    const std::uint64_t drawn = rt_->framesDrawn();
    send(SDL_RENDER_DEVICE_RESET);
    rt_->pumpEvents();  // no step: the scene is as it was drawn before
    EXPECT_EQ(rt_->framesDrawn(), drawn + 1) << "the frame is not redrawn at once";
    EXPECT_NE(engine::sdl::currentRenderer()->sdl(), oldRenderer) << "the renderer of the lost context is kept";
    EXPECT_EQ(drawnFrame("after"), before) << "a picture, a text or a scaled copy of the lost context is drawn";

    // The game goes on drawing with the new renderer, scene changes and new pictures included.
    frames(30);
    engine::director().replaceScene(CareerModeScene::createScene());
    frames(30);
    EXPECT_EQ(layerType(), "CareerModeScene");
    bool reported = false;
    for (const auto& e : rt_->events().pending())
        reported = reported || (e.value("kind", "") == "system" && e.value("event", "") == "render-device-reset");
    EXPECT_TRUE(reported);
    for (const auto& e : rt_->events().pending())
        EXPECT_EQ(e.value("text", "").find("cannot be made again"), std::string::npos) << e.dump();
}

TEST_F(Phone, LostRenderTargetsRedrawTheFrameAtOnceAndNotWhileTheAppIsAway) {
    start();
    open(kScreens[4]);
    const std::string before = drawnFrame("before");
    EXPECT_GT(engine::sdl::currentRenderer()->scaledCopiesKept(), 0u) << "the squeezed kitchen keeps no scaled copies";
    std::uint64_t drawn = rt_->framesDrawn();
    send(SDL_RENDER_TARGETS_RESET);
    rt_->pumpEvents();
    EXPECT_EQ(rt_->framesDrawn(), drawn + 1);
    EXPECT_EQ(drawnFrame("after"), before);

    // Away: a reset is heard, but nothing is drawn until the app is back.
    send(SDL_APP_WILLENTERBACKGROUND);
    send(SDL_RENDER_DEVICE_RESET);
    send(SDL_RENDER_TARGETS_RESET);
    drawn = rt_->framesDrawn();
    frames(10);
    EXPECT_EQ(rt_->framesDrawn(), drawn);
    send(SDL_APP_DIDENTERFOREGROUND);
    frames(1);
    EXPECT_EQ(rt_->framesDrawn(), drawn + 1);
}

// --- memory ---

TEST_F(Phone, LowMemoryLetsGoOfThePicturesNoNodeShowsAndKeepsTheFrame) {
    start();
    open(kScreens[4]);  // the career kitchen's pictures are cached...
    open(kScreens[6]);  // ...and the creator is what is shown now
    const std::string before = drawnFrame("before");
    const std::size_t cached = engine::textures().size();
    send(SDL_APP_LOWMEMORY);
    frames(1);
    EXPECT_LT(engine::textures().size(), cached);
    EXPECT_EQ(drawnFrame("after"), before);
    // What is let go comes back when it is needed again.
    engine::director().replaceScene(CareerModeScene::createScene());
    frames(30);
    for (const auto& e : rt_->events().pending()) EXPECT_NE(e.value("text", "").rfind("texture: cannot", 0), 0u) << e.dump();
}

// --- a start that fails ---

class ThrowingLaunch : public AppDelegate {
public:
    bool applicationDidFinishLaunching() override { throw std::runtime_error("no storage for the career"); }
};

// Sets environment variables for its lifetime, and puts back what was there.
class Environment {
public:
    void set(const char* name, const char* value) {
        const char* was = std::getenv(name);
        saved_.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Phone, AStartThatFailsTellsThePlayerAndGivesNoGame) {
    struct Failure {
        const char* name;
        bool screen;       // there is a screen for the window
        bool throwingApp;  // the game's launch throws
        const char* reason;
    };
    const Failure failures[] = {
        {"no window", false, false, "no display to open a window on"},
        {"the launch throws", true, true, "no storage for the career"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        Environment env;
        if (!f.screen) {
            // No display at all: SDL falls back to its offscreen driver, which nobody asked for.
            env.set("SDL_VIDEODRIVER", nullptr);
            env.set("DISPLAY", nullptr);
            env.set("WAYLAND_DISPLAY", nullptr);
        }
        android::StartOptions o;
        o.storageDir = (dir_ / "files").string();
        o.resourceDir = GRILLVANE_RESOURCES_DIR;
        ThrowingLaunch throwing;
        engine::Application& app = f.throwingApp ? static_cast<engine::Application&>(throwing) : app_;
        testing::internal::CaptureStderr();
        std::unique_ptr<engine::Runtime> rt;
        EXPECT_NO_THROW(rt = android::StartGame(o, app));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rt, nullptr);
        EXPECT_FALSE(engine::Runtime::exists());
        EXPECT_NE(said.find("Grillvane cannot start: Grillvane could not start on this device"), std::string::npos) << said;
        EXPECT_NE(said.find(f.reason), std::string::npos) << said;
        setServices(nullptr);
        ResetGlobalsForTests();
    }
}

}  // namespace
