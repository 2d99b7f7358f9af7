// The host bridge on the desktop: every NativeInterface operation's host call (method,
// signature, arguments), the store writes that go with them, the coin purse, the services
// plug-ins, the two native methods (posted to the engine thread) with ScaleView, and the
// desktop host activity (pictures, links, unknown methods).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Globals.h"
#include "bridge/NativeInterface.h"
#include "bridge/NativeMethods.h"
#include "bridge/Services.h"
#include "menus/MenuLinks.h"
#include "../support/child_process.h"
#include "game_fixture.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Tests built on this fixture drive NativeInterface or the native methods and then read back what
// the game recorded as events: "host" for calls into the host, "store", "plugin", "message" and
// "log". The record grows until clearEvents(), so a test that counts events clears it just before
// the action it wants to measure.
class BridgeTest : public gametest::GameTest {
protected:
    // The count is checked with EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value. With no call recorded it returns a null json, so front() is not reached on
    // an empty vector; with several it fails the test but still returns the first.
    json onlyHostCall() const {
        const auto calls = hostCalls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? json() : calls.front();
    }
    std::vector<json> messages() const { return eventsOfKind("message"); }
};

// --- calls into the host ---

struct HostCallCase {
    // Only a label for SCOPED_TRACE, so that a failure in the loop says which row it came from.
    const char* operation;
    std::function<void()> call;
    const char* method;
    // The JNI descriptor: parameter types in parentheses, then the return type. "(J)V" takes a
    // long and returns nothing, "(Ljava/lang/String;)V" takes one string. Java finds a method by
    // name and descriptor together, so a wrong letter here is a different method.
    const char* signature;
    // Written as json::array() when there are no arguments, since a default json is null and does
    // not compare equal to an empty array.
    json args;
};

TEST_F(BridgeTest, EveryOperationCallsItsHostMethodWithItsSignatureAndArguments) {
    // One row per operation, with a row for either value where a flag picks the host method. The
    // share row only proves the name, the descriptor and the value: nlohmann::json finds 0 and 0.0
    // equal, so that the score goes out as an integer is checked in the truncation test further
    // down.
    const std::vector<HostCallCase> cases = {
        {"AddAdBanner(true)", [] { NativeInterface::AddAdBanner(true); }, "moveBannerAdAtTop", "()V", json::array()},
        {"AddAdBanner(false)", [] { NativeInterface::AddAdBanner(false); }, "moveBannerAdAtBottom", "()V", json::array()},
        {"RemoveAdBannerIfExist", [] { NativeInterface::RemoveAdBannerIfExist(); }, "hideBannerAd", "()V", json::array()},
        {"AddAdMobInterstitial", [] { NativeInterface::AddAdMobInterstitial(); }, "loadAdmobFullScreen", "()V", json::array()},
        {"AddAdMobRewarded", [] { NativeInterface::AddAdMobRewarded(); }, "loadAdmobRewarded", "()V", json::array()},
        {"ShowHouseAds", [] { NativeInterface::ShowHouseAds(); }, "LoadHouseAd", "()V", json::array()},
        {"IsInPlayArea(true)", [] { NativeInterface::IsInPlayArea(true); }, "DontAllowFullScreen", "()V", json::array()},
        {"IsInPlayArea(false)", [] { NativeInterface::IsInPlayArea(false); }, "AllowFullScreen", "()V", json::array()},
        {"OpenURL", [] { NativeInterface::OpenURL("https://example.org/grillvane?id=1&x=2"); }, "OpenURL",
         "(Ljava/lang/String;)V", json::array({"https://example.org/grillvane?id=1&x=2"})},
        {"SaveImageToGallery", [] { NativeInterface::SaveImageToGallery(); }, "saveImageToLibrary", "()V", json::array()},
        {"OpenShareActivityWithScore", [] { NativeInterface::OpenShareActivityWithScore(0.0f); },
         "OpenShareActivityWithScore", "(J)V", json::array({0})},
        {"ShowLoadingScreen", [] { NativeInterface::ShowLoadingScreen("Loading..."); }, "ShowLoadingScreen",
         "(Ljava/lang/String;)V", json::array({"Loading..."})},
        {"DismissLoadingScreen", [] { NativeInterface::DismissLoadingScreen(); }, "DismissLoadingScreen", "()V",
         json::array()},
        {"SendToBackground", [] { NativeInterface::SendToBackground(); }, "sendToBackground", "()V", json::array()},
    };
    for (const HostCallCase& c : cases) {
        SCOPED_TRACE(c.operation);
        // Without this onlyHostCall() would also count the rows before this one and fail from the
        // second row on.
        clearEvents();
        c.call();
        const json call = onlyHostCall();
        EXPECT_EQ(call.value("class", ""), "com/velmora/grillvane/AppActivity");
        EXPECT_EQ(call.value("method", ""), c.method);
        EXPECT_EQ(call.value("signature", ""), c.signature);
        // The fallback is null on purpose: a recorded call with no "args" entry then differs from
        // one with an empty argument list.
        EXPECT_EQ(call.value("args", json()), c.args);
    }
}

TEST_F(BridgeTest, AddAdBannerStoresThePlacementAndFlushesBeforeItCallsTheHost) {
    for (bool atTop : {false, true}) {
        clearEvents();
        NativeInterface::AddAdBanner(atTop);
        std::vector<std::string> order;
        for (const json& e : events()) {
            // Both event kinds are flattened into one list of words, so a single comparison checks
            // the writes, the flush and the host call together with their order. An extra write or
            // a second flush would also fail it.
            if (e["kind"] == "store") order.push_back(e["op"] == "flush" ? "flush" : "set " + e["key"].get<std::string>());
            if (e["kind"] == "host") order.push_back("host " + e["method"].get<std::string>());
        }
        EXPECT_EQ(order, (std::vector<std::string>{"set isBannerAdsAtTop", "flush",
                                                   atTop ? "host moveBannerAdAtTop" : "host moveBannerAdAtBottom"}));
        // The default handed in is the opposite of the expected value. For atTop = true a missing
        // key would read back as false and fail, where a default of true would hide that nothing
        // was stored.
        EXPECT_EQ(engine::store().getBoolForKey("isBannerAdsAtTop", !atTop), atTop);
        EXPECT_EQ(engine::store().dirtyCount(), 0u);
    }
}

TEST_F(BridgeTest, OpenURLLogsTheLinkBeforeTheCall) {
    NativeInterface::OpenURL("https://example.org/rate");
    int logAt = -1, hostAt = -1;
    const auto all = events();
    // Both indexes stay at the first match because of the "< 0" tests, and -1 means not found. The
    // ASSERTs after the loop are needed for that reason: a missing log line, at -1, would
    // otherwise count as coming before the host call.
    for (int i = 0; i < int(all.size()); ++i) {
        if (all[i]["kind"] == "log" && all[i]["text"] == "OpenURL, str : https://example.org/rate" && logAt < 0) logAt = i;
        if (all[i]["kind"] == "host" && hostAt < 0) hostAt = i;
    }
    ASSERT_GE(logAt, 0);
    ASSERT_GE(hostAt, 0);
    EXPECT_LT(logAt, hostAt);
}

TEST_F(BridgeTest, TheShareScoreIsTruncatedTowardZeroAndHeldInsideTheRangeOfALong) {
    struct Case {
        float score;
        std::int64_t passed;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a float outside the range of the integer type is undefined in C++, so the limits
    // must be tested before the cast. The 2^63 row guards a subtle bound: INT64_MAX has no exact
    // float and rounds up to 2^63, so a check for "greater than INT64_MAX" would let that very
    // value through. -2^63 is exact in both types and passes unchanged, and NaN, which fails all
    // ordered comparisons, has to become 0.
    const std::vector<Case> cases = {
        {2.9f, 2},
        {-2.9f, -2},
        {0.0f, 0},
        {-0.5f, 0},
        {16777216.0f, 16777216},
        {1e30f, INT64_MAX},
        {inf, INT64_MAX},
        {9223372036854775808.0f, INT64_MAX},   // 2^63, one past the largest long
        {-9223372036854775808.0f, INT64_MIN},  // -2^63 is a long
        {-1e30f, INT64_MIN},
        {-inf, INT64_MIN},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        clearEvents();
        NativeInterface::OpenShareActivityWithScore(c.score);
        const json call = onlyHostCall();
        // An ASSERT, because the next lines index args[0].
        ASSERT_EQ(call["args"].size(), 1u);
        // The type needs its own check: get<std::int64_t>() converts a stored 2.0 to 2 without
        // complaint, so the value alone would not show that a floating-point argument had been
        // sent.
        EXPECT_TRUE(call["args"][0].is_number_integer());
        EXPECT_EQ(call["args"][0].get<std::int64_t>(), c.passed);
    }
}

TEST_F(BridgeTest, ANullTextFromTheGameIsPassedAsAnEmptyString) {
    // A std::string must not be built from a null pointer, so the null has to be caught before the
    // argument is made. The host still gets one argument, an empty string, which keeps the call in
    // line with its one-string descriptor.
    NativeInterface::OpenURL(nullptr);
    EXPECT_EQ(onlyHostCall()["args"], json::array({""}));
}

// --- the coin purse ---

TEST_F(BridgeTest, CoinsAddAndDeductOnTheStoredPurseAndFlush) {
    // An untouched purse reads as 0. From there 0 + 25 = 25 and 25 - 40 = -15: a deduction is not
    // stopped at zero, so callers that must not overspend have to compare with GetCoins() first.
    EXPECT_EQ(NativeInterface::GetCoins(), 0);
    NativeInterface::AddCoins(25);
    EXPECT_EQ(NativeInterface::GetCoins(), 25);
    NativeInterface::DeductCoins(40);
    EXPECT_EQ(NativeInterface::GetCoins(), -15);
    // Read through the store as well, which pins the key the balance is kept under. The key is
    // part of the saved data, so its spelling has to stay as it is for existing balances to be
    // found.
    EXPECT_EQ(engine::store().getIntegerForKey("TotaleCoins"), -15);
    EXPECT_EQ(engine::store().dirtyCount(), 0u) << "each change is flushed";
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(BridgeTest, CoinsSaturateAtTheEndsOfTheIntRangeInsteadOfOverflowing) {
    struct Case {
        int start;
        bool add;
        int n;
        int result;
    };
    // Signed overflow is undefined, hence the saturation. The rows with INT_MIN deducted rule out
    // negating n and adding it, as INT_MIN has no positive counterpart in int: 0 - INT_MIN is
    // 2^31, one too many, and is held at INT_MAX, while -1 - INT_MIN is exactly 2^31 - 1 and fits.
    // Negating with saturation first would give INT_MAX - 1 there. The row 5 - INT_MAX stays in
    // range and must come out unchanged.
    const std::vector<Case> cases = {
        {INT_MAX - 1, true, 10, INT_MAX},
        {INT_MAX, true, INT_MAX, INT_MAX},
        {INT_MIN + 1, false, 10, INT_MIN},
        {INT_MIN, true, INT_MIN, INT_MIN},
        {0, false, INT_MIN, INT_MAX},
        {-1, false, INT_MIN, INT_MAX},
        {5, false, INT_MAX, 5 - INT_MAX},
        {INT_MAX, false, -1, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << (c.add ? " + " : " - ") << c.n);
        // The start value goes straight into the store, so a row does not depend on AddCoins
        // having worked, nor on the row before it.
        engine::store().setIntegerForKey("TotaleCoins", c.start);
        if (c.add)
            NativeInterface::AddCoins(c.n);
        else
            NativeInterface::DeductCoins(c.n);
        EXPECT_EQ(NativeInterface::GetCoins(), c.result);
    }
}

// --- the services plug-ins ---

TEST_F(BridgeTest, ServicesInitAndTheReviewTextsReachThePlugInsInOrder) {
    NativeInterface::ServicesInit();
    NativeInterface::setReviewMassage();
    std::vector<std::string> told;
    for (const json& e : eventsOfKind("plugin")) {
        // Turns an event into a line such as "rating.setTitle Grillvane". Strings are taken with
        // get, since dump() would put them in quotes; other argument types go through dump().
        std::string line = e["plugin"].get<std::string>() + "." + e["op"].get<std::string>();
        for (const json& a : e["args"]) line += " " + (a.is_string() ? a.get<std::string>() : a.dump());
        told.push_back(line);
    }
    // The whole list is compared, so order, number and wording all count: both plug-ins are
    // initialised before the first text is set, and the texts shown to the player must match
    // letter for letter.
    EXPECT_EQ(told, (std::vector<std::string>{
                        "rating.init",
                        "gameServices.init",
                        "rating.setTitle Grillvane",
                        "rating.setMessage If you enjoy it. Rate us!! Thanx for your support",
                        "rating.setCancelButtonTitle No Thanx",
                        "rating.setRateButtonTitle Rate Now",
                        "rating.setRateLaterButtonTitle Remind me Latter",
                    }));
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(BridgeTest, GameServicesAndAnalyticsOperations) {
    NativeInterface::LoginToGameCenter();
    NativeInterface::OpenLeaderboard("Top Chefs");
    // The argument order turns round on the way: the game passes the score first, the plug-in
    // receives the leaderboard name first, as the expected {"Top Chefs", 1234} shows.
    NativeInterface::SubmitHighScore(1234, "Top Chefs");
    NativeInterface::OpenAchievements();
    NativeInterface::UnlockAchievement("First Burger");
    NativeInterface::IncrementAchievement("Hundred Burgers", 3);
    NativeInterface::GASetScreen("Calendar");
    std::vector<json> told;
    // Each event is reduced to the three parts that matter here, as a json array. Seven operations
    // give eight entries, because GASetScreen makes two plug-in calls: logScreen, then dispatch.
    for (const json& e : eventsOfKind("plugin")) told.push_back({e["plugin"], e["op"], e["args"]});
    EXPECT_EQ(told, (std::vector<json>{
                        {"gameServices", "signIn", json::array()},
                        {"gameServices", "showLeaderboard", {"Top Chefs"}},
                        {"gameServices", "submitScore", {"Top Chefs", 1234}},
                        {"gameServices", "showAchievements", json::array()},
                        {"gameServices", "unlockAchievement", {"First Burger"}},
                        {"gameServices", "incrementAchievement", {"Hundred Burgers", 3}},
                        {"analytics", "logScreen", {"Calendar"}},
                        {"analytics", "dispatch", json::array()},
                    }));
}

TEST_F(BridgeTest, WithoutPlugInsTheServiceCallsDoNothing) {
    // Takes the plug-ins away, so the calls below must cope with a null services pointer. They
    // touch the rating, game services and analytics plug-ins in turn, and the launch at the end
    // goes through whatever service calls the start of the game makes.
    setServices(nullptr);
    NativeInterface::ServicesInit();
    NativeInterface::setReviewMassage();
    NativeInterface::GASetScreen("Main");
    NativeInterface::SubmitHighScore(1, "x");
    EXPECT_TRUE(eventsOfKind("plugin").empty());
    ASSERT_TRUE(launch()) << "the game launches without plug-ins";
}

// --- the native methods and ScaleView ---

TEST_F(BridgeTest, AScaleReportWithoutARunningSceneOnlySetsScaleRatio) {
    ASSERT_EQ(runningScene(), nullptr);
    // Called as the Java side would call it, with null for the JNI environment and the class. Even
    // from this thread the value is only posted: scaleRatio keeps its 1.0 until a frame has run.
    Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 0.8f);
    EXPECT_EQ(scaleRatio, 1.0f) << "nothing happens off the engine thread";
    frames(1);
    EXPECT_EQ(scaleRatio, 0.8f);
    // The ratio is printed with six decimals, so 0.8f appears as 0.800000. With no scene to scale
    // the report ends at the global and this line; nothing is written to the store.
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0.800000 View Scale"), lines.end());
    EXPECT_FALSE(engine::store().contains("ScaleRatio"));
    EXPECT_TRUE(eventsOfKind("store").empty());
}

TEST_F(BridgeTest, AScaleReportEqualToTheScenesScaleChangesAndStoresNothing) {
    engine::Scene* scene = engine::Scene::create();
    runScene(scene);
    const engine::Vec2 anchor = scene->getAnchorPoint();
    // A new scene has scale 1, so this report asks for what is already there. The anchor is
    // compared too, because a real change moves it to the top of the scene.
    Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 1.0f);
    frames(1);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_EQ(scene->getAnchorPoint(), anchor);
    EXPECT_TRUE(eventsOfKind("store").empty());
}

TEST_F(BridgeTest, AScaleReportFromAnotherThreadShrinksTheSceneTowardItsTopOnTheEngineThread) {
    ASSERT_TRUE(launch());
    engine::Scene* scene = runningScene();
    ASSERT_NE(scene, nullptr);
    clearEvents();

    // The thread is joined before anything is read, so the checks that follow do not race with it.
    // They show that the host thread itself touched neither the scene, the global nor the store;
    // all of that happens in the next frame.
    std::thread host([] { Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 0.9f); });
    host.join();
    EXPECT_EQ(scaleRatio, 1.0f) << "the report waits for the engine thread";
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(engine::store().contains("ScaleRatio"));

    frames(1);
    EXPECT_EQ(scaleRatio, 0.9f);
    // The anchor at the middle of the top edge makes the scene shrink upward: its top stays in
    // place and room opens at the bottom.
    EXPECT_EQ(scene->getAnchorPoint(), (engine::Vec2{0.5f, 1.0f}));
    EXPECT_EQ(scene->getNumberOfRunningActions(), 1);
    std::vector<std::string> ops;
    for (const json& e : eventsOfKind("store"))
        ops.push_back(e["op"] == "flush" ? "flush" : e["key"].get<std::string>() + ":" + e["type"].get<std::string>());
    // One float written and one flush. The ratio is on disk as soon as the scaling starts, not
    // when the action ends.
    EXPECT_EQ(ops, (std::vector<std::string>{"ScaleRatio:float", "flush"}));
    EXPECT_FLOAT_EQ(engine::store().getFloatForKey("ScaleRatio"), 0.9f);

    // The frame above gave the action its first pass; this half second brings it to its end. Only
    // the vertical scale changes, the horizontal one stays 1.
    step(0.5);
    EXPECT_NEAR(scene->getScaleY(), 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);

    // The same report again: the scene already has that scale.
    clearEvents();
    // Sends back the scene's own scale and not 0.9f, so the two are equal to the last bit even if
    // the action ended a rounding step away from 0.9.
    Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, scene->getScaleY());
    frames(1);
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(eventsOfKind("store").empty());
}

TEST_F(BridgeTest, ScaleViewRestartsFromAnUprightScene) {
    engine::Scene* scene = engine::Scene::create();
    runScene(scene);
    // The starting value shows whether the reset happens. With it the action runs from 1 to 0.75
    // and is at 1 - 0.25 / 2 = 0.875 after a quarter of a second; starting from 0.5 it would be at
    // 0.625 there, though both end at 0.75.
    scene->setScaleY(0.5f);
    scaleRatio = 0.75f;
    NativeInterface::ScaleView();
    EXPECT_EQ(scene->getScaleY(), 1.0f) << "vertical scale reset to 1 before the action";
    frames(1);  // the action's first pass, at elapsed 0
    step(0.25);
    EXPECT_NEAR(scene->getScaleY(), 0.875f, 0.01f);
    step(0.25);
    EXPECT_NEAR(scene->getScaleY(), 0.75f, 1e-5);
}

TEST_F(BridgeTest, TheImageReportShowsItsMessageOnTheEngineThread) {
    struct Case {
        jboolean ok;
        const char* log;
        const char* title;
        const char* text;
    };
    // The flag is logged as 1 or 0, and a failed download is told by an empty title together with
    // its own text.
    const std::vector<Case> cases = {
        {JNI_TRUE, "nativeImageDownloaded : flag : 1", "Image Downloaded...", "Image has been downloaded to Gallery..."},
        {JNI_FALSE, "nativeImageDownloaded : flag : 0", "",
         "There is some problem in downloading the Image. Please try after some time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        clearEvents();
        // The message box belongs to the engine thread. After the join there must be none yet, and
        // one frame later exactly one.
        std::thread host([&] { Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(nullptr, nullptr, c.ok); });
        host.join();
        EXPECT_TRUE(messages().empty());
        frames(1);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0]["title"], c.title);
        EXPECT_EQ(messages()[0]["text"], c.text);
        const auto lines = logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.log) << "logged before the message box";
    }
}

TEST_F(BridgeTest, WithoutARuntimeAPictureReportIsDroppedAndAScaleRatioWaitsForTheGamesStart) {
    // From here to createRuntime() there is no runtime to post to and no game log to write to,
    // which is why the lines the reports print are caught from stderr.
    rt_.reset();
    testing::internal::CaptureStderr();
    Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 0.7f);
    Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 0.5f);  // the latest one counts
    Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(nullptr, nullptr, JNI_TRUE);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("nativeImageDownloaded : flag : 1; no game is running, the report is dropped"),
              std::string::npos) << said;
    EXPECT_EQ(scaleRatio, 1.0f);

    createRuntime();
    // Creating a runtime and running frames is not enough for the early ratio to be applied. It
    // takes effect at ApplyEarlyScaleReport() after the launch, when there is a scene to scale;
    // the 0.7 sent first was replaced by 0.5.
    frames(1);
    EXPECT_EQ(scaleRatio, 1.0f) << "kept until the game has started";
    ASSERT_TRUE(launch());
    engine::Scene* splash = runningScene();
    ASSERT_NE(splash, nullptr);
    ApplyEarlyScaleReport();
    EXPECT_EQ(scaleRatio, 0.5f);
    // Slightly more than the half second the scaling takes, as no separate frame was run for the
    // action's first pass. The check that follows makes sure the splash is still the running
    // scene, so its scale is the one measured.
    step(0.55);
    EXPECT_EQ(runningScene(), splash);
    EXPECT_NEAR(splash->getScaleY(), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(engine::store().getFloatForKey("ScaleRatio"), 0.5f);
    EXPECT_TRUE(messages().empty()) << "the dropped picture report reached the new game";

    clearEvents();
    // The first call used the early report up. A second one must not scale or store again,
    // otherwise it would undo a ratio that had arrived since.
    ApplyEarlyScaleReport();  // taken once
    frames(1);
    EXPECT_TRUE(eventsOfKind("store").empty());
}

// A picture report that finds the host queue full of other tasks still reaches the player, once.
TEST_F(BridgeTest, APictureReportFindsItsWayPastAFloodOfHostTasks) {
    ASSERT_TRUE(launch());
    step(3);
    clearEvents();
    std::thread host([] {
        // postFromHost returns false once the queue takes no more, which ends the loop. The main
        // thread is waiting in join() meanwhile and runs no frames, so nothing empties the queue
        // before the picture report is made.
        while (engine::Runtime::postFromHost([] {})) {
        }  // the queue is full now
        Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(nullptr, nullptr, JNI_TRUE);
    });
    host.join();
    frames(2);
    const std::vector<json> told = messages();
    // Exactly one: the report must not be lost to the full queue, and whatever way it takes around
    // the queue must not deliver it twice.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]["title"], "Image Downloaded...");
}

TEST_F(BridgeTest, AScaleRatioOutsideASaneRangeIsIgnoredWithALogLine) {
    ASSERT_TRUE(launch());
    const float inf = std::numeric_limits<float>::infinity();
    // Not a number, not positive, or absurd: a scale of a million would have a software draw ask
    // for terabytes.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.0f, -0.0f, -0.9f,
                         -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min(),
                         1.4e-45f, 0.0499f, 20.01f, 1e6f, 3.4e38f};
    // The rows start from the same state, since a refused ratio leaves scaleRatio, the scene and
    // the store as they were. 0.0499 and 20.01 lie just outside the limits. NaN needs care in the
    // range check: "ratio < 0.05 || ratio > 20" is false for it and would let it in, whereas "not
    // (ratio >= 0.05 && ratio <= 20)" refuses it.
    for (const float ratio : bad) {
        SCOPED_TRACE(ratio);
        clearEvents();
        std::thread host([ratio] { Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, ratio); });
        host.join();
        frames(2);
        engine::Scene* scene = runningScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scaleRatio, 1.0f);
        EXPECT_EQ(scene->getScaleY(), 1.0f);
        EXPECT_EQ(scene->getNumberOfRunningActions(), 0);
        EXPECT_FALSE(engine::store().contains("ScaleRatio"));
        const auto lines = logLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("is not a scale from 0.05 to 20; ignored") != std::string::npos;
        }));
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("View Scale") != std::string::npos; }));
    }
    // Nor is a bad ratio kept for a later start.
    rt_.reset();
    // The range check has to come before a ratio is put aside for the next start. Were the NaN
    // kept, it would reach the new game at ApplyEarlyScaleReport() below.
    testing::internal::CaptureStderr();
    Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, std::numeric_limits<float>::quiet_NaN());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ignored"), std::string::npos);
    createRuntime();
    ASSERT_TRUE(launch());
    ApplyEarlyScaleReport();
    frames(2);
    EXPECT_EQ(scaleRatio, 1.0f);
    EXPECT_FALSE(engine::store().contains("ScaleRatio"));

    // The ends of the range are real scales.
    for (const float edge : {0.05f, 20.0f}) {
        // Both limits are included. Each of the two reports starts an action on the splash, so the
        // 0.25 sent afterwards also shows that a new report takes over from scalings begun only a
        // frame or two earlier.
        Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, edge);
        frames(1);
        EXPECT_FLOAT_EQ(scaleRatio, edge);
        EXPECT_FLOAT_EQ(engine::store().getFloatForKey("ScaleRatio"), edge);
    }
    engine::Scene* splash = runningScene();
    Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 0.25f);
    step(0.55);
    ASSERT_EQ(runningScene(), splash);
    EXPECT_NEAR(splash->getScaleY(), 0.25f, 1e-5);
}

// A host thread reporting faster than the frames: the reports are taken together, the latest one
// wins, and the flood leaves no backlog of work behind it.
TEST_F(BridgeTest, ScaleReportsFasterThanTheFramesAreTakenTogetherAndTheLatestWins) {
    ASSERT_TRUE(launch());
    std::thread host([] {
        // The flood alternates between 0.75 and 0.5 and ends with 0.9, a value used nowhere else
        // in it, so the final scale tells whether the last report won. No frame runs until the
        // thread has been joined.
        for (int i = 0; i < 100000; ++i)
            Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, i % 2 ? 0.5f : 0.75f);
        Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 0.9f);
    });
    host.join();
    clearEvents();
    step(0.55);
    engine::Scene* scene = runningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scaleRatio, 0.9f);
    EXPECT_NEAR(scene->getScaleY(), 0.9f, 1e-5);
    int applied = 0;
    // The comparison yields 0 or 1, so this counts the lines that mark a ratio as applied. Taking
    // the reports one by one would give 100001 of them.
    for (const std::string& l : logLines()) applied += l.find("View Scale") != std::string::npos;
    EXPECT_EQ(applied, 1) << "one report applied for the whole flood";
}

// --- the desktop host activity ---

class DesktopHostTest : public BridgeTest {
protected:
    // The place the game's picture is read from, both for saving to the gallery and for sharing.
    // The tests fill it with arbitrary bytes, because the host copies the file without decoding
    // it.
    std::string picture() const { return (fs::path(writableDir()) / "my_image.png").string(); }
    void writePicture(const std::string& bytes) { std::ofstream(picture(), std::ios::binary) << bytes; }
    // Opened in binary so that a copy can be compared byte for byte. A file that cannot be opened
    // reads as an empty string.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<fs::path> savedPictures() const {
        std::vector<fs::path> out;
        std::error_code ec;
        // The error_code form turns a missing folder into an empty list instead of an exception.
        // Hidden part files are listed as well, so a test that expects an empty folder also proves
        // that no half-made copy stayed behind.
        for (const auto& e : fs::directory_iterator(picturesDir(), ec)) out.push_back(e.path());
        // Directory order is unspecified; sorting lets the tests pick files by index.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A gallery copy killed part way leaves its hidden part file; the next game removes it once the
// process that wrote it is gone, and leaves the one of a process still copying and every other file.
TEST_F(DesktopHostTest, APartFileOfAKilledCopyIsRemovedAtTheNextLaunch) {
    const fs::path folder = fs::path(picturesDir()) / "next";
    fs::create_directories(folder);
    // Forking a child that ends at once yields the id of a process that is surely gone. The
    // waitpid matters: until it is reaped, an ended child still holds its id and would look alive.
    // The child leaves with _exit so that it does not run the test program's own exit handlers.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path stale = folder / (".Grillvane-20000101-000000.png.part-" + std::to_string(gone));
    const fs::path copying = folder / ".Grillvane-20000101-000001.png.part-1";  // the first process is always there
    // Starts and ends like a part file but has no date and time in the middle. Matching on prefix
    // and suffix alone would delete it.
    const fs::path notOurs = folder / ".Grillvane-notes.part-12";
    for (const fs::path& p : {stale, copying, notOurs}) std::ofstream(p) << "x";
    // Nothing more than construction is needed, the cleaning up is done there. The folder is its
    // own, so the fixture's host is not involved.
    desktop::DesktopHostActivity next(writableDir(), folder.string(), false);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(copying));
    EXPECT_TRUE(fs::exists(notOurs));
}

TEST_F(DesktopHostTest, AnswersOnlyTheHostActivitysMethodsWithTheirSignatures) {
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
        std::vector<engine::HostArg> args;
        bool found;
    };
    const std::string host = kHostActivityClass;
    const std::vector<Case> cases = {
        {kHostActivityClass, "moveBannerAdAtBottom", "()V", {}, true},
        {kHostActivityClass, "LoadHouseAd", "()V", {}, true},
        {kHostActivityClass, "AllowFullScreen", "()V", {}, true},
        {kHostActivityClass, "ShowLoadingScreen", "(Ljava/lang/String;)V", {std::string("wait")}, true},
        {kHostActivityClass, "OpenShareActivityWithScore", "(J)V", {std::int64_t{3}}, true},
        {kHostActivityClass, "noSuchMethod", "()V", {}, false},
        {kHostActivityClass, "moveBannerAdAtBottom", "(Z)V", {true}, false},          // other signature
        {kHostActivityClass, "OpenShareActivityWithScore", "(I)V", {std::int32_t{3}}, false},
        {kHostActivityClass, "OpenShareActivityWithScore", "(J)V", {2.0f}, false},    // argument of another type
        {kHostActivityClass, "OpenURL", "(Ljava/lang/String;)V", {}, false},          // argument missing
        {"com/velmora/grillvane/OtherActivity", "hideBannerAd", "()V", {}, false},
    };
    // callStaticVoid answers whether such a method exists. Class, name, descriptor and the number
    // and types of the arguments must all fit: for "(J)V" a 64-bit integer is accepted, while a
    // float, or "(I)V" with a 32-bit integer, is not.
    for (const Case& c : cases)
        EXPECT_EQ(host_->callStaticVoid(c.cls, c.method, c.signature, c.args), c.found) << c.cls << "." << c.method << c.signature;
}

// What the desktop says after a save: the folder by its own name, then the file's name.
std::string savedWords(const fs::path& p) {
    // For /home/me/Pictures/Grillvane-1.png this gives "Saved to Pictures: Grillvane-1.png". A
    // folder path ending in a slash would not change that, since parent_path() is taken from the
    // file's path.
    return "Saved to " + p.parent_path().filename().string() + ": " + p.filename().string();
}

TEST_F(DesktopHostTest, SavingThePictureCopiesItUnderAUniqueNameAndReportsBack) {
    // The length is passed explicitly and the filler makes the file 100008 bytes long, so a copy
    // cut short shows up in the comparison.
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100000, '\x42');
    writePicture(bytes);
    // A fixed clock puts all three saves into the same second and so forces a clash of names.
    // tm_year counts from 1900 and tm_mon from 0, so 5 is June; tm_isdst = -1 leaves daylight
    // saving to mktime, which keeps the local time at 09:08:07 in any time zone.
    host_->setClock([] {
        std::tm t{};
        t.tm_year = 2024 - 1900, t.tm_mon = 5, t.tm_mday = 11, t.tm_hour = 9, t.tm_min = 8, t.tm_sec = 7;
        t.tm_isdst = -1;
        return std::mktime(&t);
    });

    for (int i = 0; i < 3; ++i) NativeInterface::SaveImageToGallery();
    frames(1);  // the copies are made beside the frames, and finished in the next step
    const auto saved = savedPictures();
    ASSERT_EQ(saved.size(), 3u);
    // Sorted order is not the order of saving: '-' comes before '.', so the names with -1 and -2
    // precede the plain one. saved[2] is therefore the first save, saved[0] the second and
    // saved[1] the third, which is how the messages are matched below.
    EXPECT_EQ(saved[0].filename(), "Grillvane-20240611-090807-1.png");
    EXPECT_EQ(saved[1].filename(), "Grillvane-20240611-090807-2.png");
    EXPECT_EQ(saved[2].filename(), "Grillvane-20240611-090807.png");
    for (const auto& p : saved) EXPECT_EQ(read(p), bytes);

    EXPECT_TRUE(messages().empty()) << "the report reaches the game on the engine thread";
    frames(1);
    ASSERT_EQ(messages().size(), 3u);
    for (const json& m : messages()) EXPECT_EQ(m["title"], "Image Downloaded...");
    // Each message names the file its own save made.
    EXPECT_EQ(messages()[0].value("detail", ""), savedWords(saved[2]));
    EXPECT_EQ(messages()[1].value("detail", ""), savedWords(saved[0]));
    EXPECT_EQ(messages()[2].value("detail", ""), savedWords(saved[1]));
}

// A game killed at any file-system step of the gallery copy leaves no part of a picture under a
// picture's name: before the rename there is none, after it the whole picture.
TEST_F(DesktopHostTest, AGalleryCopyKilledAtAnyStepLeavesNoPartOfAPicture) {
    // The copies are made in forked games: a fork copies only the thread that forks, so no other
    // thread may hold a lock then (the sound device's thread would, now and then, the allocator's).
    audio = false;
    // Builds the runtime anew, because the audio setting is read when one is created.
    createRuntime();
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100000, '\x42');
    writePicture(bytes);
    bool completed = false;
    std::vector<std::string> stepsKilledAt;
    // Each round lets the copy get one step further before it is killed, until a round has no step
    // left to be killed at and the child ends normally. The limit of 40 only stops the loop if
    // that does not come; completed is checked afterwards.
    for (int kill = 0; kill < 40 && !completed; ++kill) {
        SCOPED_TRACE("killed at step " + std::to_string(kill));
        fs::remove_all(picturesDir());
        const testsupport::ChildEnd end = testsupport::runInChild([&](int fd) {
            int seen = 0;
            host_->setFileStepWatcher([&seen, kill, fd](std::string_view step) {
                // The step is sent to the parent before the kill, as nothing can be sent after
                // SIGKILL. The watcher runs before the step is carried out, so with kill = 2 the
                // child reports three steps, has done two of them and dies ahead of the third.
                testsupport::tellParent(fd, std::string(step) + "\n");
                if (seen++ == kill) ::raise(SIGKILL);
            });
            NativeInterface::SaveImageToGallery();
            frames(2);
        });
        const std::string& told = end.said;
        std::vector<std::string> steps;
        // Splits the child's report at the newlines. Text after the last newline is left out, so
        // only fully sent step names count.
        for (std::size_t at = 0, nl; (nl = told.find('\n', at)) != std::string::npos; at = nl + 1)
            steps.push_back(told.substr(at, nl - at));
        std::vector<fs::path> pictures;
        std::error_code ec;
        // Takes names that begin with "Grillvane-". The hidden part files begin with a dot and may
        // remain after a kill; they are not pictures a viewer would show.
        for (const auto& e : fs::directory_iterator(picturesDir(), ec))
            if (e.path().filename().string().rfind("Grillvane-", 0) == 0) pictures.push_back(e.path());
        // Checked whether or not the child was killed: a file under a picture's name must hold all
        // the bytes.
        for (const fs::path& p : pictures) EXPECT_EQ(read(p), bytes) << "a part of a picture under " << p;
        if (end.exited() && end.code() == 0) {
            completed = true;
            EXPECT_EQ(pictures.size(), 1u) << "the copy that was not stopped";
            break;
        }
        ASSERT_EQ(end.signal(), SIGKILL) << "status " << end.status;
        ASSERT_EQ(steps.size(), std::size_t(kill) + 1);
        stepsKilledAt.push_back(steps.back());
        // The last name in the list is the step that was about to happen, so it is left out of the
        // search. Killed at "rename" there must be no picture yet; killed at "sync the folder" the
        // rename has been done and there must be one.
        const bool renamed = std::find(steps.begin(), steps.end() - 1, "rename") != steps.end() - 1;
        EXPECT_EQ(pictures.size(), renamed ? 1u : 0u) << "killed before: " << steps.back();
    }
    EXPECT_TRUE(completed);
    // Every step a copy takes was a place to stop it.
    for (const char* step : {"open the picture", "create the temporary file", "write", "sync the temporary file",
                             "close the temporary file", "rename", "sync the folder"})
        EXPECT_NE(std::find(stepsKilledAt.begin(), stepsKilledAt.end(), step), stepsKilledAt.end()) << step;
}

TEST_F(DesktopHostTest, TheSuccessMessageNamesWhereThePictureWent) {
    writePicture("png");
    NativeInterface::SaveImageToGallery();
    frames(2);  // the copy's end, then the report
    const auto saved = savedPictures();
    ASSERT_EQ(saved.size(), 1u);
    // The host runs on the real clock here, so only the shape of the name can be checked.
    EXPECT_TRUE(std::regex_match(saved[0].filename().string(), std::regex(R"(Grillvane-\d{8}-\d{6}\.png)")))
        << "the name says the game and the time: " << saved[0];
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0]["text"], "Image has been downloaded to Gallery...");
    EXPECT_EQ(messages()[0].value("detail", ""), savedWords(saved[0]));
}

// A failed save says why in the message, and prints it on the terminal however quiet the run.
TEST_F(DesktopHostTest, AFailedSaveSaysWhy) {
    struct Case {
        const char* why;
        bool picture;
        bool folderIsAFile;
        const char* says;
    };
    const Case cases[] = {
        {"no picture", false, false, "there is no picture at"},
        {"a file where the folder should be", true, true, "cannot create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Also removes the plain file the second case puts in the folder's place, as remove_all
        // works on files too.
        fs::remove_all(picturesDir());
        fs::remove(picture());
        if (c.picture) writePicture("png");
        // A plain file under the folder's name makes it impossible to create the folder, even for
        // a user who may write anywhere, which taking away permissions would not achieve.
        if (c.folderIsAFile) std::ofstream(picturesDir()) << "a file where the folder should be";
        clearEvents();
        testing::internal::CaptureStderr();
        NativeInterface::SaveImageToGallery();
        frames(2);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0]["title"], "");
        const std::string detail = messages()[0].value("detail", "");
        EXPECT_NE(detail.find(c.says), std::string::npos) << detail;
        EXPECT_NE(err.find(c.says), std::string::npos) << "trouble is printed: " << err;
        // In the second case the path is not a folder at all; in the first the folder may or may
        // not have been made, but nothing may be left in it.
        EXPECT_TRUE(!fs::is_directory(picturesDir()) || savedPictures().empty());
    }
}

// The Pictures folder as the desktop names it. Each case is an environment and, when given, the
// user-dirs.dirs that xdg-user-dirs keeps in the config folder.
TEST(DesktopHostDefaults, ThePicturesFolderIsTheOneTheDesktopNames) {
    const fs::path root = fs::temp_directory_path() / ("grillvane-xdg-" + std::to_string(::getpid()));
    const std::string home = (root / "home").string();
    const std::string config = (root / "config").string();
    struct Case {
        const char* why;
        std::map<std::string, std::string> env;
        // No value means that the file does not exist, which is a different case from a file
        // without a usable line.
        std::optional<std::string> userDirs;  // written into <config or home/.config>/user-dirs.dirs
        std::string expected;
    };
    const std::string standard = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
    // The rows fix an order: the environment variable, then the last valid line of user-dirs.dirs,
    // then Pictures under the home folder. A line is valid when its value is quoted and begins
    // with $HOME or a slash. XDG_PICTURES_DIRS in the skipping row checks that the whole name is
    // compared and not just its beginning.
    const std::vector<Case> cases = {
        {"the environment first", {{"HOME", home}, {"XDG_PICTURES_DIR", "/srv/my pictures"}},
         standard + "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/srv/my pictures"},
        {"the user's $HOME-relative folder", {{"HOME", home}}, standard + "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home + "/Bilder"},
        {"an absolute folder", {{"HOME", home}}, "XDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos"},
        {"spaces, escapes and the last line winning", {{"HOME", home}},
         "XDG_PICTURES_DIR=\"$HOME/old\"\n  XDG_PICTURES_DIR = \"$HOME/My \\\"Best\\\" Pics\"\n",
         home + "/My \"Best\" Pics"},
        {"$HOME alone is the home folder", {{"HOME", home}}, "XDG_PICTURES_DIR=\"$HOME\"\n", home},
        {"XDG_CONFIG_HOME names the config folder", {{"HOME", home}, {"XDG_CONFIG_HOME", config}},
         "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", home + "/Fotos"},
        {"commented, unquoted and relative lines are skipped", {{"HOME", home}},
         "#XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=$HOME/b\nXDG_PICTURES_DIR=\"c\"\n"
         "XDG_PICTURES_DIRS=\"$HOME/d\"\n",
         home + "/Pictures"},
        {"no user-dirs.dirs", {{"HOME", home}}, std::nullopt, home + "/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(root);
        const auto configDir = c.env.count("XDG_CONFIG_HOME") ? fs::path(config) : fs::path(home) / ".config";
        fs::create_directories(configDir);
        if (c.userDirs) std::ofstream(configDir / "user-dirs.dirs") << *c.userDirs;
        // Stands in for getenv and likewise gives null for a name that is not set. Because
        // picturesDirOf takes the lookup as an argument, the cases need not change the environment
        // of the test process. The pointers refer to strings in c.env and stay valid for the call.
        const auto env = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(desktop::picturesDirOf(env), c.expected);
    }
    fs::remove_all(root);
}

TEST(DesktopHostDefaults, StoreLinksOpenTheirWebPage) {
    const struct {
        const char* link;
        const char* page;
    } cases[] = {
        {"market://details?id=com.velmora.grillvane", "https://play.google.com/store/apps/details?id=com.velmora.grillvane"},
        {"market://search?q=pub:velmora", "https://play.google.com/store/search?q=pub:velmora&c=apps"},
        {"market://somewhere-else", ""},
        {"https://example.org/a", "https://example.org/a"},
    };
    // A details link keeps its id, a search link gains "&c=apps", and an ordinary web link passes
    // unchanged. A market link of another form gives an empty string, so a caller has to treat
    // empty as "no page to open".
    for (const auto& c : cases) EXPECT_EQ(desktop::webLinkOf(c.link), c.page) << c.link;
}

// The URL handler: a stand-in script records the arguments it was started with.
class UrlHandlerTest : public DesktopHostTest {
protected:
    void SetUp() override {
        DesktopHostTest::SetUp();
        // These two variables decide whether the host thinks there is a desktop to open things on.
        // An unset variable is remembered apart from an empty one, so that TearDown can restore
        // exactly what was there.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* old = std::getenv(v);
            saved_.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
        }
        script_ = (dir_ / "fake-open").string();
        record_ = (dir_ / "opened.txt").string();
        // The script writes the number of its arguments and then one argument per line, so a
        // single link gives "1", a newline and the link. It writes to a .part file and renames it
        // at the end, because opened() reads the record as soon as it exists and must not find it
        // half written.
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << record_ << ".part\"\nmv \""
                               << record_ << ".part\" \"" << record_ << "\"\n";
        ::chmod(script_.c_str(), 0755);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a changed DISPLAY would carry over into
        // the tests that follow.
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        DesktopHostTest::TearDown();
    }
    // A host that may open things, using the stand-in.
    std::shared_ptr<desktop::DesktopHostActivity> openingHost() {
        // The last argument allows the host to start programs. The new host then takes the place
        // of the fixture's as the endpoint, so NativeInterface calls reach it.
        auto h = std::make_shared<desktop::DesktopHostActivity>(writableDir(), picturesDir(), true);
        h->setOpener(script_);
        rt_->host().setEndpoint(h);
        return h;
    }
    // What the stand-in was started with, waiting up to `seconds` for it.
    std::optional<std::string> opened(double seconds = 5.0) const {
        // Polls, because the opener is a separate process that finishes in its own time. The
        // steady clock keeps the wait right if the system time is changed. An empty result means
        // nothing was recorded in time; tests that expect no start pass a short wait, as they sit
        // through all of it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (fs::exists(record_)) return read(record_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string script_, record_;
};

TEST_F(UrlHandlerTest, OpensTheLinkAsOneArgumentWithoutAShell) {
    setenv("DISPLAY", ":99", 1);
    openingHost();
    // Holds a space, quotes, a semicolon, an ampersand, a pipe and both forms of command
    // substitution. A shell would split or run parts of it; the expected record has a count of 1
    // and the text unchanged.
    const std::string url = "https://example.org/a b;touch \"$HOME/x\"&$(id)`id`|y";
    NativeInterface::OpenURL(url.c_str());
    const auto got = opened();
    ASSERT_TRUE(got.has_value()) << "the handler was not started";
    EXPECT_EQ(*got, "1\n" + url + "\n");
}

// The main menu's rate and more-games buttons: the browser gets the store's web page.
TEST_F(UrlHandlerTest, AStoreLinkOpensItsWebPageInTheBrowser) {
    setenv("DISPLAY", ":99", 1);
    openingHost();
    NativeInterface::OpenURL(kRateUrl);
    const auto got = opened();
    ASSERT_TRUE(got.has_value()) << "the handler was not started";
    EXPECT_EQ(*got, "1\nhttps://play.google.com/store/apps/details?id=com.velmora.grillvane\n");
}

TEST_F(UrlHandlerTest, RevealsTheSharedPicture) {
    setenv("DISPLAY", ":99", 1);
    openingHost();
    writePicture("png");
    NativeInterface::OpenShareActivityWithScore(0);
    const auto got = opened();
    ASSERT_TRUE(got.has_value());
    // The path of the picture is the only argument: the score given to the call is not passed on
    // to the opener.
    EXPECT_EQ(*got, "1\n" + picture() + "\n");
    const auto lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(picture()) != std::string::npos; }));
}

TEST_F(UrlHandlerTest, OpensNothingWithoutADisplayWhenNotAllowedOrForAnOptionLikeLink) {
    struct Case {
        const char* why;
        bool display;
        bool mayOpen;
        const char* url;
    };
    // Each row takes away one condition and leaves the others in place: a display, the permission
    // to open, and a link that the opener could not mistake for one of its own options.
    const std::vector<Case> cases = {
        {"headless", false, true, "https://example.org"},
        {"not allowed", true, false, "https://example.org"},
        {"option-like", true, true, "--help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.display)
            setenv("DISPLAY", ":99", 1);
        else
            unsetenv("DISPLAY");
        // Cleared in all rows, so that DISPLAY alone decides whether there is a desktop even when
        // the tests run in a Wayland session.
        unsetenv("WAYLAND_DISPLAY");
        auto h = std::make_shared<desktop::DesktopHostActivity>(writableDir(), picturesDir(), c.mayOpen);
        h->setOpener(script_);
        rt_->host().setEndpoint(h);
        clearEvents();
        NativeInterface::OpenURL(c.url);
        // Waits 0.3 seconds in full. A wrongly started opener would leave its record in that time.
        EXPECT_FALSE(opened(0.3).has_value());
        const auto lines = logLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("web browser: link ") + c.url), lines.end())
            << "the link is still printed";
    }
}

// What came of opening is told to the player: the browser or viewer the opener found, or the
// address or path when there was none to open it with (xdg-open then ends with a failure), or
// no opener at all.
TEST_F(UrlHandlerTest, ThePlayerHearsWhatCameOfOpeningALinkOrThePicture) {
    setenv("DISPLAY", ":99", 1);
    writePicture("png");
    const std::string page = "https://play.google.com/store/apps/details?id=com.velmora.grillvane";
    struct Case {
        const char* why;
        const char* opener;  // a script body; null: no such program
        bool share;
        std::string says;
    };
    const Case cases[] = {
        {"a browser", "exit 0", false, "Opened in your web browser: " + page},
        {"no browser", "exit 3", false, "No web browser could be opened. The page is at " + page},
        {"no opener", nullptr, false, "No web browser could be opened. The page is at " + page},
        {"a viewer", "exit 0", true, "Your picture is open in your image viewer."},
        {"no viewer", "exit 3", true, "No image viewer could be opened. Your picture is at " + picture()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto h = openingHost();
        // A fresh name per row. The row without an opener depends on it: a script left from an
        // earlier row under the same name would be started instead of nothing.
        const std::string opener = (dir_ / ("opener-" + std::to_string(n++))).string();
        if (c.opener) {
            std::ofstream(opener) << "#!/bin/sh\n" << c.opener << "\n";
            ::chmod(opener.c_str(), 0755);
        }
        h->setOpener(opener);
        clearEvents();
        if (c.share)
            NativeInterface::OpenShareActivityWithScore(0);
        else
            NativeInterface::OpenURL(kRateUrl);
        // The result is known only when the opener has ended, and it is turned into a message on
        // the engine thread, so frames must keep running while waiting. 500 rounds of 10 ms allow
        // about five seconds.
        for (int i = 0; i < 500 && messages().empty(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].value("text", ""), c.says);
    }
}

// An opener that fails says why on its own output (as xdg-open and the tools it tries do); that
// goes to the game's debug log, after what it was to open with, and never onto the terminal the
// game was started from. The player hears of it in the game's own words only.
TEST_F(UrlHandlerTest, AnOpenersOwnWordsGoToTheLogAndNotToTheTerminal) {
    setenv("DISPLAY", ":99", 1);
    writePicture("png");
    auto h = openingHost();
    const std::string opener = (dir_ / "chatty-open").string();
    // One line goes to standard output and one to standard error, so both streams are covered, and
    // the exit status 3 reports a failure.
    std::ofstream(opener) << "#!/bin/sh\necho \"opener: nothing to open $1 with\"\necho 'opener: no method available' >&2\nexit 3\n";
    ::chmod(opener.c_str(), 0755);
    h->setOpener(opener);
    clearEvents();
    // The terminal (this process's standard output and error) caught in a file meanwhile.
    const std::string caught = (dir_ / "terminal.txt").string();
    // Text still buffered by the test program is written out first; otherwise it would end up in
    // the file after the switch.
    std::fflush(nullptr);
    // Copies of the real output and error, needed to put them back. The opener inherits
    // descriptors 1 and 2 from this process, so text it was allowed to print directly would land
    // in the file.
    const int out = ::dup(1), err = ::dup(2);
    const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ::dup2(file, 1);
    ::dup2(file, 2);
    NativeInterface::OpenShareActivityWithScore(0);
    // Picks the lines that hold the opener's words. The script is called chatty-open, so its path
    // does not itself contain "opener: " and cannot cause a match.
    auto said = [&] {
        std::vector<std::string> lines;
        for (const std::string& l : logLines())
            if (l.find("opener: ") != std::string::npos) lines.push_back(l);
        return lines;
    };
    // Waits for the message and for both log lines, since the opener's output and its end need not
    // arrive in the same frame. Checks on the messages come only after the descriptors are
    // restored, so their failures are printed on the real terminal.
    for (int i = 0; i < 500 && (messages().empty() || said().size() < 2); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What was printed while the streams were diverted has to be written before they are switched
    // back, or it would miss the file that is searched below.
    std::fflush(nullptr);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    ::close(file);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].value("text", ""), "No image viewer could be opened. Your picture is at " + picture());
    // The log names what was to be opened with and the program, ahead of the program's own words,
    // so a line can be traced to the opener that printed it.
    const std::string prefix = "image viewer: " + opener + ": ";
    EXPECT_EQ(said(), (std::vector<std::string>{prefix + "opener: nothing to open " + picture() + " with",
                                                prefix + "opener: no method available"}));
    EXPECT_EQ(read(caught).find("opener:"), std::string::npos) << "on the terminal: " << read(caught);
    for (const std::string& l : logLines()) EXPECT_EQ(l.find("AppActivity"), std::string::npos) << l;
}

}  // namespace
