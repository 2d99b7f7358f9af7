// The game started the way the phone starts it (android::StartGame, which the library's
// SDL_main calls with the activity's internal storage), here on the desktop against the real
// JVM of bridge_test.cpp: the Java stand-ins (tests/bridge/java) play the app's host activity
// and plug-ins. What a phone must keep: the career between two launches with the same storage
// folder, the creator's picture where the host looks for it, the scale the host reports
// before the game is there; and a folder that cannot be written still gives a game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "android_game.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "bridge/NativeInterface.h"
#include "bridge/Services.h"
#include "bridge_operations.h"
#include "creator/BurgerCreatorModeScene.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "java_host.h"

namespace {

namespace fs = std::filesystem;
using bridgetest::takeJavaCalls;

class AndroidStart : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("grillvane-android-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ResetGlobalsForTests();
        env_ = engine::jni::getEnv();
        ASSERT_NE(env_, nullptr) << "no JVM";
        takeJavaCalls(env_);
    }
    void TearDown() override {
        rt_.reset();
        setServices(nullptr);
        ResetGlobalsForTests();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A launch as on the phone (headless here), on the built content.
    void start(const std::string& storage) {
        rt_.reset();
        ResetGlobalsForTests();
        android::StartOptions o;
        o.storageDir = storage;
        o.resourceDir = GRILLVANE_RESOURCES_DIR;
        o.window = false;
        rt_ = android::StartGame(o, app_);
        rt_->events().setCapacity(100000);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt_->step(1.0 / 60);
    }
    void tap(engine::Node* node) {
        const engine::Vec2 p = engine::worldBox(node).centre();
        rt_->injectTouch(engine::TouchPhase::Began, p);
        frames(1);
        rt_->injectTouch(engine::TouchPhase::Ended, p);
        frames(1);
    }
    std::vector<std::string> logLines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : rt_->events().pending()) {
            const std::string text = e.value("text", "");
            if (e.value("kind", "") == "log" && text.rfind(prefix, 0) == 0) out.push_back(text);
        }
        return out;
    }
    bool firstRunWritten() const {
        for (const auto& e : rt_->events().pending())
            if (e.value("kind", "") == "store" && e.value("op", "") == "set" && e.value("key", "") == "IasAppLoadeFirstTime")
                return true;
        return false;
    }

    fs::path dir_;
    JNIEnv* env_ = nullptr;
    AppDelegate app_;
    std::unique_ptr<engine::Runtime> rt_;
};

TEST_F(AndroidStart, TwoLaunchesWithTheSameStorageFolderKeepTheCareerAndThePictureIsThere) {
    const fs::path storage = dir_ / "files";  // not there yet: the start makes it
    start(storage.string());
    frames(2);
    EXPECT_TRUE(firstRunWritten());
    EXPECT_TRUE(fs::is_regular_file(storage / "settings.sqlite"));
    EXPECT_EQ(WhichDay, 1);
    // A career that has moved on, stored as the results screen and the time-attack kitchen do.
    engine::store().setIntegerForKey("WhichMonth", 2);
    engine::store().setIntegerForKey("WhichDate", 3);
    engine::store().setIntegerForKey("WhichDay", 34);
    engine::store().setIntegerForKey("TimerModeCount", 5);
    ASSERT_TRUE(engine::store().flush());

    // The creator's save: the picture is written into the storage folder, then the host is asked.
    engine::director().replaceScene(BurgerCreatorModeScene::createScene());
    frames(2);
    auto* creator = dynamic_cast<BurgerCreatorModeScene*>(engine::director().getRunningScene()->getChildren().front());
    ASSERT_NE(creator, nullptr);
    for (int i = 0; i < 120 && creator->saveButton->getNumberOfRunningActions() > 0; ++i) frames(1);
    takeJavaCalls(env_);
    tap(creator->saveButton);
    std::vector<std::string> calls;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::find(calls.begin(), calls.end(), "saveImageToLibrary()") == calls.end() &&
           std::chrono::steady_clock::now() < deadline) {
        frames(1);  // the picture is written on a worker thread; its callback runs in a frame
        for (const std::string& c : takeJavaCalls(env_)) calls.push_back(c);
    }
    EXPECT_NE(std::find(calls.begin(), calls.end(), "saveImageToLibrary()"), calls.end());
    EXPECT_GT(fs::file_size(storage / "my_image.png"), 1000u) << "the host finds the picture in the storage folder";

    start(storage.string());
    frames(2);
    EXPECT_FALSE(firstRunWritten()) << "the second launch took itself for a first run";
    EXPECT_EQ(WhichMonth, 2);
    EXPECT_EQ(WhichDate, 3);
    EXPECT_EQ(WhichDay, 34);
    EXPECT_EQ(TimerModeCount, 5);
    EXPECT_TRUE(logLines("store:").empty()) << logLines("store:").front();
}

TEST_F(AndroidStart, AStorageFolderThatCannotBeWrittenGivesAGameInMemoryWithOneMessage) {
    std::ofstream(dir_ / "plain") << "a file where the storage folder's parent should be";
    const std::string storage = (dir_ / "plain" / "files").string();
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        start(storage);
        engine::Scene* splash = engine::director().getRunningScene();
        frames(70);  // past the splash
        EXPECT_TRUE(firstRunWritten()) << "nothing can have been kept";
        EXPECT_EQ(WhichDay, 1);
        EXPECT_EQ(logLines("store:").size(), 1u);
        EXPECT_TRUE(logLines("files:").empty());
        EXPECT_NE(engine::director().getRunningScene(), splash) << "the game did not go on to the main menu";
    }
}

TEST_F(AndroidStart, AScaleReportedBeforeTheGameIsAppliedWhenItStartsAndAPictureReportIsDropped) {
    testing::internal::CaptureStderr();
    bridgetest::callJavaHelper(env_, "reportScaleFromNewThread", "(F)V", jvalue{.f = 0.9f});
    bridgetest::callJavaHelper(env_, "reportImage", "(Z)V", jvalue{.z = JNI_TRUE});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no game is running, the report is dropped"), std::string::npos) << said;

    start((dir_ / "files").string());
    engine::Scene* splash = engine::director().getRunningScene();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(scaleRatio, 0.9f);
    frames(33);  // 0.55 s: the scale-to is done, the splash still runs
    ASSERT_EQ(engine::director().getRunningScene(), splash);
    EXPECT_NEAR(splash->getScaleY(), 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(engine::store().getFloatForKey("ScaleRatio"), 0.9f);
    for (const auto& e : rt_->events().pending()) EXPECT_NE(e.value("kind", ""), "message") << e.dump();
}

TEST_F(AndroidStart, ThePlugInsAreTheAppsJavaClassesAndAMissingOneIsSkipped) {
    start((dir_ / "files").string());
    EXPECT_FALSE(env_->ExceptionCheck());
    const std::vector<std::string> atLaunch = takeJavaCalls(env_);
    const std::vector<std::string> want = {
        "RatingPrompt.init()",
        "GameServices.init()",
        "RatingPrompt.setTitle(String)Grillvane",
        "RatingPrompt.setMessage(String)If you enjoy it. Rate us!! Thanx for your support",
        "RatingPrompt.setCancelButtonTitle(String)No Thanx",
        "RatingPrompt.setRateButtonTitle(String)Rate Now",
        "RatingPrompt.setRateLaterButtonTitle(String)Remind me Latter",
    };
    ASSERT_GE(atLaunch.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(atLaunch.begin(), atLaunch.begin() + long(want.size())), want);
    // The interstitial plug-in's class is not in this app: its call was made and skipped.
    bool asked = false;
    for (const auto& e : rt_->events().pending())
        asked = asked || (e.value("kind", "") == "host" && e.value("method", "") == "setListener" &&
                          e.value("class", "") == "com/velmora/grillvane/plugins/Interstitials");
    EXPECT_TRUE(asked);

    // Every other plug-in call; the stand-in GameServices lacks incrementAchievement.
    for (const bridgetest::ServicesOperation& op : bridgetest::kServicesOperations) {
        SCOPED_TRACE(op.operation);
        op.call();
        EXPECT_FALSE(env_->ExceptionCheck());
    }
    EXPECT_EQ(takeJavaCalls(env_), (std::vector<std::string>{
                                       "GameServices.signIn()",
                                       "GameServices.showLeaderboard(String)best",
                                       "GameServices.submitScore(String,int)best,7",
                                       "GameServices.showAchievements()",
                                       "GameServices.unlockAchievement(String)chef",
                                       "Analytics.logScreen(String)Main",
                                       "Analytics.dispatchHits()",
                                   }));
}

}  // namespace
