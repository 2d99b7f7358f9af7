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
#include "platform.h"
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
        // A player who has read the how-to-play card: a career kitchen starts its day at once.
        rt_->store().setBoolForKey(kHowToPlaySeen, true);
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

TEST_F(Phone, APortraitShapedWindowKeepsTheLandscapeDesignAndSDLIsAskedForLandscapeOnly) {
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
    EXPECT_EQ(view->getFrameSize(), (engine::Size{768, 1024}));
    EXPECT_EQ(view->getDesignResolutionSize(), (engine::Size{1024, 768}));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::ExactFit) << "the phone keeps the stretch";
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
