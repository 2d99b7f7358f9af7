// The fixture of the game's scenario tests: a fresh headless runtime per test on the real
// built content, with the game's globals back at their initial values.
//
// Each test gets
//   - its own temporary writable directory (a real SQLite settings store in it), removed after;
//   - resourceDir = the built content (GRILLVANE_RESOURCES_DIR), a fixed seed, 1024 x 768;
//   - every global of app/Globals.h at its initial value (before and after the test);
//   - the desktop services plug-ins (they record {"kind":"plugin"} events) and the desktop
//     host activity as the host endpoint (never opens anything; pictures go to a temp dir).
//
// Typical use:
//   class MySceneTest : public gametest::GameTest {};
//   TEST_F(MySceneTest, Something) {
//       launch();                                   // the real launch sequence, splash running
//       runScene(CalendarScene::createScene());     // or open your scene directly
//       tap({512, 384});                            // a touch at a design point
//       step(1.0);                                  // one second of 1/60 s frames
//       EXPECT_EQ(storeSets().back()["key"], "DateFill_1_1");
//   }
// Set `width` / `height` (window pixels) before launch() to try other screens; restart()
// starts a new process-like runtime on the same writable directory (a second launch).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "desktop_host_activity.h"
#include "desktop_services.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "kitchen/DayStartCard.h"

namespace gametest {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr std::uint64_t kSeed = 20240611;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("grillvane-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised test names
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(writableDir());
        ResetGlobalsForTests();
        plugins_ = &desktop::InstallDesktopServices();
        createRuntime();
    }

    void TearDown() override {
        rt_.reset();
        setServices(nullptr);
        ResetGlobalsForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // --- the runtime ---
    int width = 1024;   // the window (frame) size in pixels for the next createRuntime()/restart()
    int height = 768;
    bool audio = true;  // the next createRuntime()/restart() opens SDL's dummy sound device

    engine::RuntimeOptions options() const {
        engine::RuntimeOptions o;
        o.window = false;
        o.audio = audio;  // SDL's dummy driver in the test environment
        o.resourceDir = GRILLVANE_RESOURCES_DIR;
        o.writableDir = writableDir();
        o.seed = kSeed;
        o.windowWidth = width;
        o.windowHeight = height;
        o.echoLogToStderr = false;
        return o;
    }

    // A new runtime (the old one, if any, is destroyed first) with the desktop host activity.
    void createRuntime() {
        rt_.reset();
        rt_ = std::make_unique<engine::Runtime>(options());
        host_ = std::make_shared<desktop::DesktopHostActivity>(writableDir(), picturesDir(), false);
        rt_->host().setEndpoint(host_);
    }

    // Like a new process on the same device: a fresh runtime on the same writable directory,
    // the globals back at their initial values. Launch again with launch().
    void restart() {
        ResetGlobalsForTests();
        createRuntime();
    }

    // The real launch sequence (AppDelegate), as the platform runs it.
    bool launch() { return rt_->launch(app_); }

    // Makes `scene` the running one now (the first scene, or a direct replacement applied in
    // one frame).
    void runScene(engine::Scene* scene) {
        ASSERT_NE(scene, nullptr) << "the scene's createScene() failed";
        if (!engine::director().getRunningScene()) {
            engine::director().runWithScene(scene);
        } else {
            engine::director().replaceScene(scene);
            frames(1);
        }
    }

    // Puts away the cards a career day opens with (how to play, what is new today), as a tap
    // would; the day's clock then starts. Returns how many there were.
    int putAwayDayCards() {
        int n = 0;
        while (engine::Scene* scene = engine::director().getRunningScene()) {
            auto* card = dynamic_cast<DayStartCard*>(scene->getChildByName("DayStartCard"));
            if (!card) break;
            card->dismiss();
            ++n;
        }
        return n;
    }

    // --- time and touches ---
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt_->step(kFrame);
    }
    void step(double seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }  // whole frames
    // A tap at a design point: began, one frame, ended, one frame.
    void tap(engine::Vec2 p) {
        rt_->injectTouch(engine::TouchPhase::Began, p);
        frames(1);
        rt_->injectTouch(engine::TouchPhase::Ended, p);
        frames(1);
    }

    // --- the event log (not drained: every event since the runtime was made or clearEvents) ---
    std::vector<nlohmann::json> events() const { return {rt_->events().pending().begin(), rt_->events().pending().end()}; }
    std::vector<nlohmann::json> eventsOfKind(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : rt_->events().pending())
            if (e.value("kind", "") == kind) out.push_back(e);
        return out;
    }
    void clearEvents() { rt_->events().clear(); }
    std::vector<nlohmann::json> storeSets() const {  // {"op":"set","key","type","value"} in order
        std::vector<nlohmann::json> out;
        for (const auto& e : eventsOfKind("store"))
            if (e.value("op", "") == "set") out.push_back(e);
        return out;
    }
    std::vector<nlohmann::json> hostCalls() const { return eventsOfKind("host"); }  // {"method","signature","args"}
    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOfKind("log")) out.push_back(e.value("text", ""));
        return out;
    }

    // --- the scene tree ---
    engine::Scene* runningScene() const { return engine::director().getRunningScene(); }
    // The first child of the running scene that is a T (a scene's layer), or null.
    template <class T>
    T* runningLayer() const {
        engine::Scene* s = runningScene();
        if (!s) return nullptr;
        for (engine::Node* n : s->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }

    // --- places ---
    std::string writableDir() const { return (dir_ / "data").string(); }
    std::string picturesDir() const { return (dir_ / "Pictures").string(); }
    std::string storePath() const { return (dir_ / "data" / "settings.sqlite").string(); }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
    std::shared_ptr<desktop::DesktopHostActivity> host_;
    desktop::DesktopServices* plugins_ = nullptr;  // this test's plug-ins (owned by the install)
    AppDelegate app_;
};

}  // namespace gametest
