// The app's real Java host (platform/android/app/src/main/java) running in the real JVM of
// bridge_test.cpp, on the stand-in phone (android_stubs, standin.Device) that
// android_driver/HostDriver plays, with the game started as the phone starts it
// (android::StartGame) and the library's real native methods registered on the host class:
// the gallery save's every failure, the audio focus, store links with no store app, the system
// bars and the safe area, and every control of every screen inside that safe area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "android_game.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "bridge/NativeMethods.h"
#include "bridge/Services.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "scene_controls.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The host's classes as an app's own: behind a class loader of their own over the compiled
// host, stand-ins and driver (the bridge test's stand-in AppActivity has the same name).
class HostClasses {
public:
    static HostClasses& get() {
        static HostClasses classes;
        return classes;
    }
    JNIEnv* env() const { return engine::jni::getEnv(); }
    jclass driver() const { return driver_; }
    bool ready() const { return driver_ != nullptr; }

private:
    HostClasses() {
        JNIEnv* env = engine::jni::getEnv();
        if (!env) return;
        jclass fileClass = env->FindClass("java/io/File");
        jclass uriClass = env->FindClass("java/net/URI");
        jclass urlClass = env->FindClass("java/net/URL");
        jclass loaderClass = env->FindClass("java/net/URLClassLoader");
        jobject file = env->NewObject(fileClass, env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"),
                                      env->NewStringUTF(ANDROID_HOST_CLASSES_DIR));
        jobject uri = env->CallObjectMethod(file, env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;"));
        jobject url = env->CallObjectMethod(uri, env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;"));
        jobject loader = env->NewObject(loaderClass, env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"),
                                        env->NewObjectArray(1, urlClass, url));
        jmethodID load = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        auto loadClass = [&](const char* name) {
            auto c = static_cast<jclass>(env->CallObjectMethod(loader, load, env->NewStringUTF(name)));
            if (env->ExceptionCheck()) {
                env->ExceptionDescribe();
                env->ExceptionClear();
                return jclass{nullptr};
            }
            return static_cast<jclass>(env->NewGlobalRef(c));
        };
        jclass activity = loadClass("com.velmora.grillvane.AppActivity");
        if (!activity) return;
        const JNINativeMethod natives[] = {
            {const_cast<char*>("nativeImageDownloaded"), const_cast<char*>("(Z)V"),
             reinterpret_cast<void*>(&Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded)},
            {const_cast<char*>("nativeSafeAreaInsets"), const_cast<char*>("(IIII)V"),
             reinterpret_cast<void*>(&Java_com_velmora_grillvane_AppActivity_nativeSafeAreaInsets)},
            {const_cast<char*>("nativeAudioFocus"), const_cast<char*>("(I)V"),
             reinterpret_cast<void*>(&Java_com_velmora_grillvane_AppActivity_nativeAudioFocus)},
            {const_cast<char*>("nativeHardwareKeyboard"), const_cast<char*>("(Z)V"),
             reinterpret_cast<void*>(&Java_com_velmora_grillvane_AppActivity_nativeHardwareKeyboard)},
        };
        if (env->RegisterNatives(activity, natives, jint(std::size(natives))) != JNI_OK) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            return;
        }
        jclass scale = loadClass("com.jni.NativeJNI.NativeJNI");
        const JNINativeMethod scaleReport[] = {{const_cast<char*>("getScaleRatio"), const_cast<char*>("(F)V"),
                                                reinterpret_cast<void*>(&Java_com_jni_NativeJNI_NativeJNI_getScaleRatio)}};
        if (!scale || env->RegisterNatives(scale, scaleReport, 1) != JNI_OK) return;
        driver_ = loadClass("com.velmora.grillvane.HostDriver");
    }
    jclass driver_ = nullptr;
};

// Android's values, as the stand-ins (and the platform) have them.
constexpr int kFocusGain = 1, kFocusLoss = -1, kFocusLossTransient = -2, kFocusLossCanDuck = -3;
constexpr int kRequestFailed = 0, kRequestGranted = 1, kRequestDelayed = 2;

class PhoneHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostClasses::get().ready()) << "the Android host classes are missing from " << ANDROID_HOST_CLASSES_DIR;
        env_ = HostClasses::get().env();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / (std::string("grillvane-phone-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "files");
        ResetGlobalsForTests();
        android::StartOptions o;
        o.storageDir = (dir_ / "files").string();
        o.resourceDir = GRILLVANE_RESOURCES_DIR;
        o.window = false;
        rt_ = android::StartGame(o, app_);
        rt_->events().setCapacity(100000);
    }
    void TearDown() override {
        call("stop", "()V");
        rt_.reset();
        setServices(nullptr);
        ResetGlobalsForTests();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The phone at `sdk`, its audio manager answering `focusAnswer`, the activity started on it.
    void startActivity(int sdk = 36, int focusAnswer = kRequestGranted) {
        call("start", "(Ljava/lang/String;II)V", env_->NewStringUTF((dir_ / "files").c_str()), jint(sdk), jint(focusAnswer));
        frames(1);  // the reports it made reach the engine
    }

    template <typename... Args>
    void call(const char* method, const char* signature, Args... args) {
        jmethodID id = env_->GetStaticMethodID(HostClasses::get().driver(), method, signature);
        ASSERT_NE(id, nullptr) << method;
        env_->CallStaticVoidMethod(HostClasses::get().driver(), id, args...);
        if (env_->ExceptionCheck()) {
            env_->ExceptionDescribe();
            env_->ExceptionClear();
            ADD_FAILURE() << "HostDriver." << method << " threw";
        }
    }
    bool callBool(const char* method) {
        jmethodID id = env_->GetStaticMethodID(HostClasses::get().driver(), method, "()Z");
        EXPECT_NE(id, nullptr) << method;
        return id && env_->CallStaticBooleanMethod(HostClasses::get().driver(), id) != JNI_FALSE;
    }
    int callInt(const char* method) {
        jmethodID id = env_->GetStaticMethodID(HostClasses::get().driver(), method, "()I");
        return id ? env_->CallStaticIntMethod(HostClasses::get().driver(), id) : -1;
    }
    jstring str(const std::string& s) { return env_->NewStringUTF(s.c_str()); }

    // What the activity asked of the phone since the last take.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        jmethodID id = env_->GetStaticMethodID(HostClasses::get().driver(), "takeCalls", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(env_->CallStaticObjectMethod(HostClasses::get().driver(), id));
        for (jsize i = 0; array && i < env_->GetArrayLength(array); ++i) {
            auto s = static_cast<jstring>(env_->GetObjectArrayElement(array, i));
            const char* chars = env_->GetStringUTFChars(s, nullptr);
            out.emplace_back(chars);
            env_->ReleaseStringUTFChars(s, chars);
            env_->DeleteLocalRef(s);
        }
        return out;
    }
    static bool has(const std::vector<std::string>& calls, const std::string& prefix) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
    static std::vector<std::string> without(std::vector<std::string> calls, const std::string& prefix) {
        std::erase_if(calls, [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
        return calls;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt_->step(1.0 / 60);
    }
    std::vector<json> eventsOfKind(const std::string& kind) const {
        std::vector<json> out;
        for (const auto& e : rt_->events().pending())
            if (e.value("kind", "") == kind) out.push_back(e);
        return out;
    }

    fs::path dir_;
    JNIEnv* env_ = nullptr;
    AppDelegate app_;
    std::unique_ptr<engine::Runtime> rt_;
};

// --- the gallery save ---

class GallerySave : public PhoneHost {
protected:
    void SetUp() override {
        PhoneHost::SetUp();
        std::ofstream(dir_ / "files" / "my_image.png", std::ios::binary) << std::string(100000, 'p');
        startActivity();
        takeCalls();
        rt_->events().clear();
    }
    // The messages the player got after the save.
    std::vector<std::string> messagesAfterSave() {
        call("saveImageAndWait", "()V");
        frames(1);
        std::vector<std::string> out;
        for (const json& m : eventsOfKind("message")) out.push_back(m.value("text", ""));
        return out;
    }
    const std::vector<std::string> failed = {"There is some problem in downloading the Image. Please try after some time."};
};

TEST_F(GallerySave, APictureThatReachesTheGalleryIsPublishedWholeAndTheGameSaysSo) {
    EXPECT_EQ(messagesAfterSave(), std::vector<std::string>{"Image has been downloaded to Gallery..."});
    const auto calls = takeCalls();
    EXPECT_TRUE(has(calls, "insert content://media/external/images/media/")) << ::testing::PrintToString(calls);
    EXPECT_TRUE(has(calls, "written content://media/external/images/media/")) << ::testing::PrintToString(calls);
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.find(" 100000 bytes") != std::string::npos; }),
              calls.end()) << "the whole picture is written";
    EXPECT_TRUE(has(calls, "update ")) << "published (no longer pending)";
    EXPECT_FALSE(has(calls, "delete "));
    EXPECT_FALSE(has(calls, "uncaught"));
    EXPECT_EQ(callInt("pendingGalleryRows"), 0);
}

TEST_F(GallerySave, EveryFailureOfTheMediaStoreEndsInTheFailureMessageAndLeavesNoPendingRow) {
    struct Case {
        const char* step;       // where the media store fails
        const char* exception;  // what it throws there; null: it answers nothing (null, or 0 rows)
        bool rowMade;           // a pending row was inserted before the failure
    };
    const Case cases[] = {
        {"insert", "java.lang.SecurityException", false},          // the app may not write there
        {"insert", "java.lang.IllegalArgumentException", false},   // a volume that is not mounted
        {"insert", nullptr, false},
        {"openOutputStream", "java.lang.IllegalStateException", true},
        {"openOutputStream", "java.io.FileNotFoundException", true},
        {"openOutputStream", nullptr, true},
        {"write", "java.io.IOException", true},                     // the storage is full
        {"update", "java.lang.IllegalStateException", true},
        {"update", "java.lang.SecurityException", true},
        {"update", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + (c.exception ? c.exception : "answers nothing"));
        startActivity();
        if (c.exception) call("failGallery", "(Ljava/lang/String;Ljava/lang/String;)V", str(c.step), str(c.exception));
        else call("galleryAnswersNothing", "(Ljava/lang/String;)V", str(c.step));
        rt_->events().clear();
        EXPECT_EQ(messagesAfterSave(), failed);
        const auto calls = takeCalls();
        EXPECT_FALSE(has(calls, "uncaught")) << ::testing::PrintToString(calls);
        EXPECT_EQ(has(calls, "delete "), c.rowMade) << ::testing::PrintToString(calls);
        EXPECT_EQ(callInt("pendingGalleryRows"), 0) << "a pending row is left in the gallery";
    }
}

TEST_F(GallerySave, APendingRowThatCannotBeRemovedStillEndsInTheFailureMessage) {
    call("failGallery", "(Ljava/lang/String;Ljava/lang/String;)V", str("update"), str("java.lang.IllegalStateException"));
    call("failGallery", "(Ljava/lang/String;Ljava/lang/String;)V", str("delete"), str("java.lang.SecurityException"));
    EXPECT_EQ(messagesAfterSave(), failed);
    EXPECT_FALSE(has(takeCalls(), "uncaught"));
}

TEST_F(GallerySave, NoPictureToSaveEndsInTheFailureMessageWithoutARow) {
    fs::remove(dir_ / "files" / "my_image.png");
    EXPECT_EQ(messagesAfterSave(), failed);
    EXPECT_FALSE(has(takeCalls(), "insert"));
}

// --- the audio focus ---

class AudioFocus : public PhoneHost {
protected:
    std::string focus() const {
        const auto f = engine::audio().getFocus();
        return f == engine::AudioFocus::Full ? "full" : f == engine::AudioFocus::Ducked ? "ducked" : "lost";
    }
};

TEST_F(AudioFocus, TheGameAsksForItInFrontAndFollowsEveryChangeTheSystemMakes) {
    startActivity();
    const auto calls = takeCalls();
    EXPECT_TRUE(has(calls, "request focus gain 1 usage 14 delayed true pauses when ducked true")) << ::testing::PrintToString(calls);
    EXPECT_EQ(focus(), "full");

    struct Step {
        int change;
        const char* focus;
    };
    const Step steps[] = {
        {kFocusLoss, "lost"},            // another app's music
        {kFocusGain, "full"},
        {kFocusLossTransient, "lost"},   // a call, a voice message
        {kFocusGain, "full"},
        {kFocusLossCanDuck, "ducked"},   // a navigation prompt
        {kFocusLossTransient, "lost"},
        {kFocusGain, "full"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.change);
        const std::string before = focus();
        call("changeAudioFocus", "(I)V", jint(s.change));
        EXPECT_EQ(focus(), before) << "the change reaches the game on its own thread, at the next frame";
        frames(1);
        EXPECT_EQ(focus(), s.focus);
    }

    // Paused, the focus is given up; back in front it is asked for again.
    call("pause", "()V");
    EXPECT_EQ(without(takeCalls(), "SDL "), std::vector<std::string>{"abandon focus"});
    call("resume", "()V");
    EXPECT_TRUE(has(takeCalls(), "request focus"));
}

// Wherever the activity gives the focus up the game is silent: it pauses its own sound there,
// since SDL pauses its sound only once the game is out of sight (onStop from Android 7 on).
TEST_F(AudioFocus, TheGameIsSilentWhereverTheFocusIsGivenUp) {
    struct Path {
        const char* what;
        std::vector<const char*> away, back;  // the lifecycle's steps
    };
    const Path paths[] = {
        {"the share chooser over the game", {"pause"}, {"resume"}},
        {"the home button", {"pause", "stop"}, {"start", "resume"}},
        {"a dialog over the game", {"focus lost"}, {"focus gained"}},
        {"the chooser, then home from there", {"pause", "focus lost", "stop"}, {"start", "resume", "focus gained"}},
    };
    for (int sdk : {29, 36}) {
        for (const Path& p : paths) {
            SCOPED_TRACE(std::string(p.what) + " at API " + std::to_string(sdk));
            startActivity(sdk);
            ASSERT_EQ(focus(), "full");
            auto expectSilentWithoutTheFocus = [&](const char* step) {
                frames(1);  // a report reaches the game at its next frame
                const bool held = callBool("audioFocusHeld");
                const bool sdlPaused = callBool("sdlPaused");
                if (!held) {
                    EXPECT_TRUE(sdlPaused || focus() == "lost") << "the game plays on after " << step << " without the focus";
                }
            };
            for (const char* step : p.away) {
                call("lifecycle", "(Ljava/lang/String;)V", str(step));
                expectSilentWithoutTheFocus(step);
            }
            for (const char* step : p.back) {
                call("lifecycle", "(Ljava/lang/String;)V", str(step));
                expectSilentWithoutTheFocus(step);
            }
            EXPECT_TRUE(callBool("audioFocusHeld"));
            EXPECT_FALSE(callBool("sdlPaused"));
            EXPECT_EQ(focus(), "full") << "the sound is back with the game";
        }
    }
}

TEST_F(AudioFocus, AFocusThatIsDelayedOrRefusedKeepsTheGameSilentUntilItIsGranted) {
    // A call in progress at the start: the focus comes later, when the call ends.
    startActivity(36, kRequestDelayed);
    EXPECT_EQ(focus(), "lost");
    call("changeAudioFocus", "(I)V", jint(kFocusGain));
    frames(1);
    EXPECT_EQ(focus(), "full");

    // Refused: silent until the player comes back to the game and it is granted.
    startActivity(36, kRequestFailed);
    EXPECT_EQ(focus(), "lost");
    call("pause", "()V");
    call("start", "(Ljava/lang/String;II)V", str((dir_ / "files").string()), jint(36), jint(kRequestGranted));
    frames(1);
    EXPECT_EQ(focus(), "full");
}

// --- the share ---

// The share sheet gets a copy of the creator's picture from a folder of its own, the only one
// the app's FileProvider (its real paths file) exposes: nothing else of the app can be read
// through it, the progress store least of all.
TEST_F(PhoneHost, TheShareHandsOutACopyOfThePictureAndNothingElseOfTheApp) {
    const fs::path files = dir_ / "files";
    const std::string picture(150000, 'p');
    std::ofstream(files / "my_image.png", std::ios::binary) << picture;
    startActivity();
    call("useFilePaths", "(Ljava/lang/String;)V", str(GRILLVANE_SOURCE_DIR "/platform/android/app/src/main/res/xml/file_paths.xml"));
    takeCalls();
    call("share", "(J)V", jlong(42));
    const auto calls = takeCalls();
    EXPECT_EQ(without(calls, "log "),
              std::vector<std::string>{"share image/png content://com.velmora.grillvane.fileprovider/shared/my_image.png read granted"})
        << ::testing::PrintToString(calls);
    const fs::path copy = dir_ / "cache" / "shared" / "my_image.png";
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), picture) << "the copy is not the whole picture";
    EXPECT_FALSE(fs::exists(copy.string() + ".part"));

    // A later picture replaces the copy at the next share.
    std::ofstream(files / "my_image.png", std::ios::binary | std::ios::trunc) << "a newer picture";
    call("share", "(J)V", jlong(43));
    std::ifstream again(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "a newer picture");

    std::ofstream(files / "settings.sqlite") << "the progress";
    for (const fs::path& p : {files / "settings.sqlite", files / "my_image.png", dir_ / "cache" / "other.png"}) {
        jmethodID id = env_->GetStaticMethodID(HostClasses::get().driver(), "addressFor", "(Ljava/lang/String;)Ljava/lang/String;");
        ASSERT_NE(id, nullptr);
        auto answer = static_cast<jstring>(env_->CallStaticObjectMethod(HostClasses::get().driver(), id, str(p.string())));
        ASSERT_FALSE(env_->ExceptionCheck());
        const char* chars = env_->GetStringUTFChars(answer, nullptr);
        EXPECT_STREQ(chars, "refused") << p;
        env_->ReleaseStringUTFChars(answer, chars);
    }
}

TEST_F(PhoneHost, AShareWithoutAPictureOpensNothing) {
    startActivity();
    call("useFilePaths", "(Ljava/lang/String;)V", str(GRILLVANE_SOURCE_DIR "/platform/android/app/src/main/res/xml/file_paths.xml"));
    takeCalls();
    call("share", "(J)V", jlong(42));
    const auto calls = takeCalls();
    EXPECT_FALSE(has(calls, "share ")) << ::testing::PrintToString(calls);
    EXPECT_FALSE(has(calls, "uncaught"));
}

// --- the keyboard ---

// Android's Configuration values, as the stand-ins (and the platform) have them.
constexpr int kNoKeys = 1, kQwerty = 2, kTwelveKey = 3;

// The activity tells the game whether a keyboard to type on is attached: a finger's phone shows
// no key caps, a tablet's keyboard brings them back, and a change that leaves the keyboard as it
// was (the phone turned) does not bring them back over a player who has gone on by touch.
TEST_F(PhoneHost, TheGameHearsAKeyboardComeAndGo) {
    startActivity();
    auto input = [&] { return std::string(engine::inputKindName(rt_->keys().inputKind())); };
    EXPECT_EQ(input(), "touch");
    struct Step {
        const char* what;
        int kind;  // the Configuration's keyboard; -1: the configuration changes otherwise, -2: a finger
        bool exposed;
        const char* input;
        bool attached;  // the keys reach the game
    };
    const Step steps[] = {
        {"a tablet's keyboard attached", kQwerty, true, "mouse-and-keyboard", true},
        {"the player goes on by touch", -2, false, "touch", true},
        {"the phone turned", -1, false, "touch", true},
        {"the keyboard folded away", kQwerty, false, "touch", false},
        {"unfolded", kQwerty, true, "mouse-and-keyboard", true},
        {"taken away", kNoKeys, false, "touch", false},
        {"a phone's own keypad", kTwelveKey, true, "touch", false},
        {"a Bluetooth keyboard", kQwerty, true, "mouse-and-keyboard", true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.kind == -2) rt_->injectInputKind(engine::InputKind::Touch);  // what a finger on the screen does
        else if (st.kind == -1) call("configurationChanged", "()V");
        else call("keyboard", "(IZ)V", jint(st.kind), jboolean(st.exposed));
        frames(1);
        EXPECT_EQ(input(), st.input);
        EXPECT_EQ(rt_->keyboardAttached(), st.attached);
    }
}

// The activity reports the keyboard before SDL runs the game: the game starts with it.
TEST_F(PhoneHost, AGameStartedWithAKeyboardAttachedStartsWithTheKeys) {
    rt_.reset();
    call("startWithKeyboard", "(Ljava/lang/String;IIIZ)V", str((dir_ / "files").string()), jint(36), jint(kRequestGranted),
         jint(kQwerty), jboolean(JNI_TRUE));
    ResetGlobalsForTests();
    android::StartOptions o;
    o.storageDir = (dir_ / "files").string();
    o.resourceDir = GRILLVANE_RESOURCES_DIR;
    o.window = false;
    rt_ = android::StartGame(o, app_);
    ASSERT_NE(rt_, nullptr);
    EXPECT_EQ(rt_->keys().inputKind(), engine::InputKind::MouseAndKeyboard);
    EXPECT_TRUE(rt_->keyboardAttached());
    // The same phone without it: the next game starts by touch.
    call("keyboard", "(IZ)V", jint(kNoKeys), jboolean(JNI_FALSE));
    rt_.reset();
    rt_ = android::StartGame(o, app_);
    EXPECT_EQ(rt_->keys().inputKind(), engine::InputKind::Touch);
    EXPECT_FALSE(rt_->keyboardAttached());
}

// --- store links ---

TEST_F(PhoneHost, AStoreLinkThatNoStoreAppOpensOpensTheStoresWebPage) {
    struct Case {
        const char* url;
        const char* missing;  // the scheme no app on the phone opens; "" for none
        std::vector<std::string> expected;
    };
    const std::string rate = "market://details?id=com.velmora.grillvane";
    const std::string more = "market://search?q=pub:Velmora+Games";
    const Case cases[] = {
        {rate.c_str(), "", {"view " + rate}},
        {rate.c_str(), "market", {"no app for " + rate, "view https://play.google.com/store/apps/details?id=com.velmora.grillvane"}},
        {more.c_str(), "market", {"no app for " + more, "view https://play.google.com/store/search?q=pub:Velmora+Games&c=apps"}},
        {"https://example.org/grillvane", "", {"view https://example.org/grillvane"}},
        // Nothing opens anything: said in the log, nothing thrown.
        {rate.c_str(), "https", {"view " + rate}},
        {"https://example.org/grillvane", "https", {"no app for https://example.org/grillvane"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " without " + c.missing);
        startActivity();
        if (*c.missing) call("noAppOpens", "(Ljava/lang/String;)V", str(c.missing));
        takeCalls();
        call("openUrl", "(Ljava/lang/String;)V", str(c.url));
        EXPECT_EQ(without(takeCalls(), "log "), c.expected);
    }
    startActivity();
    call("noAppOpens", "(Ljava/lang/String;)V", str("market"));
    call("noAppOpens", "(Ljava/lang/String;)V", str("https"));
    takeCalls();
    call("openUrl", "(Ljava/lang/String;)V", str(rate));
    const auto calls = takeCalls();
    EXPECT_EQ(without(calls, "log "),
              (std::vector<std::string>{"no app for " + rate, "no app for https://play.google.com/store/apps/details?id=com.velmora.grillvane"}));
    EXPECT_FALSE(has(calls, "uncaught"));
}

// --- back on the main menu ---

TEST_F(PhoneHost, BackOnTheMainMenuSendsTheAppToTheBackgroundAndLeavesItRunning) {
    startActivity();
    takeCalls();
    call("sendToBackground", "()V");
    const auto calls = takeCalls();
    EXPECT_EQ(without(calls, "log "), std::vector<std::string>{"move task to back"});
    EXPECT_FALSE(has(calls, "uncaught"));
}

// --- the system bars and the safe area ---

TEST_F(PhoneHost, TheBarsHideWithASwipeToShowThemAndTheSafeAreaReachesTheView) {
    constexpr int kFlagFullscreen = 0x400, kFlagForceNotFullscreen = 0x800;
    struct Case {
        int sdk;
        int cutoutMode;                 // the game is drawn over the cutout
        std::vector<std::string> hide;  // what the window is told each time the bars are hidden
    };
    const Case cases[] = {
        {36, 3, {"bars behavior 2", "hide bars 0x7"}},
        {29, 1, {"systemUiVisibility 0x1706"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sdk);
        startActivity(c.sdk);
        // SDL's start posts its window style (not full screen: the bars shown), which the UI
        // thread runs after the activity's own start; the game's full screen comes back after it.
        const auto calls = takeCalls();
        EXPECT_TRUE(has(calls, "systemUiVisibility 0x100")) << "SDL's window style did not run: " << ::testing::PrintToString(calls);
        EXPECT_FALSE(callBool("barsShown")) << ::testing::PrintToString(calls);
        EXPECT_EQ(callInt("windowFlags") & (kFlagFullscreen | kFlagForceNotFullscreen), kFlagFullscreen);
        EXPECT_EQ(callInt("cutoutMode"), c.cutoutMode);

        // A dialog takes the focus and gives it back: the bars are hidden again.
        call("windowFocus", "(Z)V", jboolean(JNI_FALSE));
        EXPECT_EQ(without(takeCalls(), "SDL "), std::vector<std::string>{});
        call("windowFocus", "(Z)V", jboolean(JNI_TRUE));
        EXPECT_EQ(without(takeCalls(), "SDL "), c.hide);
        EXPECT_FALSE(callBool("barsShown"));

        // A three-button bar at the right, the status bar's place at the top, a camera at the left.
        call("applyInsets", "(IIIIIIII)V", jint(0), jint(63), jint(126), jint(0), jint(80), jint(0), jint(0), jint(0));
        frames(1);
        EXPECT_EQ(engine::director().getOpenGLView()->getSafeAreaInsets(), (engine::SafeAreaInsets{80, 63, 126, 0}));
        // Turned to the other landscape: the camera and the bar change sides.
        call("applyInsets", "(IIIIIIII)V", jint(126), jint(63), jint(0), jint(0), jint(0), jint(0), jint(80), jint(0));
        frames(1);
        EXPECT_EQ(engine::director().getOpenGLView()->getSafeAreaInsets(), (engine::SafeAreaInsets{126, 63, 80, 0}));
    }
}

// On a phone the activity starts (and measures its insets, and asks for the audio focus) before
// SDL runs the game: what it reports then is kept for the game's start.
TEST_F(PhoneHost, InsetsAndAFocusReportedBeforeTheGameStartsAreTakenAtItsStart) {
    rt_.reset();
    call("start", "(Ljava/lang/String;II)V", str((dir_ / "files").string()), jint(36), jint(kRequestDelayed));  // a call holds the focus
    call("applyInsets", "(IIIIIIII)V", jint(0), jint(63), jint(126), jint(0), jint(80), jint(0), jint(0), jint(0));
    ResetGlobalsForTests();
    android::StartOptions o;
    o.storageDir = (dir_ / "files").string();
    o.resourceDir = GRILLVANE_RESOURCES_DIR;
    o.window = false;
    rt_ = android::StartGame(o, app_);
    EXPECT_EQ(engine::director().getOpenGLView()->getSafeAreaInsets(), (engine::SafeAreaInsets{80, 63, 126, 0}));
    EXPECT_EQ(engine::audio().getFocus(), engine::AudioFocus::Lost) << "the music would play over the call";
    // Taken once: the next game starts as the phone is then.
    rt_.reset();
    rt_ = android::StartGame(o, app_);
    EXPECT_EQ(engine::director().getOpenGLView()->getSafeAreaInsets(), (engine::SafeAreaInsets{}));
    EXPECT_EQ(engine::audio().getFocus(), engine::AudioFocus::Full);
}

// Every control of every screen lies inside the safe area, reached through the real menus.
class SafeAreaScreens : public PhoneHost {
protected:
    const json* findTexture(const json& n, const std::string& texture) {
        if (!n.value("visible", false)) return nullptr;
        if (gametest::TextureOf(n) == texture) return &n;
        for (const json& c : n["children"])
            if (const json* f = findTexture(c, texture)) return f;
        return nullptr;
    }
    json scene() { return engine::dumpNode(engine::director().getRunningScene()); }
    std::string layerType() {
        const json s = scene();
        return s["children"].empty() ? "" : s["children"][0].value("type", "");
    }
    bool waitFor(const std::string& type, double seconds = 5) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (layerType() == type && !engine::director().isInTransition()) return true;
            frames(1);
        }
        return false;
    }
    // Taps the control showing `picture` once no entrance runs on it (`idle` actions left).
    bool tapWhenIdle(const std::string& picture, int idle = 1) {
        for (int i = 0; i < 600; ++i) {
            const json s = scene();
            const json* n = findTexture(s, picture);
            if (n && n->value("actions", 0) == idle) {
                const json& b = (*n)["box"];
                const engine::Vec2 p{(b[0].get<float>() + b[2].get<float>()) / 2, (b[1].get<float>() + b[3].get<float>()) / 2};
                rt_->injectTouch(engine::TouchPhase::Began, p);
                frames(1);
                rt_->injectTouch(engine::TouchPhase::Ended, p);
                frames(1);
                return true;
            }
            frames(1);
        }
        return false;
    }
    // The controls whose box, in window pixels, leaves the safe area.
    std::vector<std::string> controlsOutsideTheSafeArea() {
        const engine::GLView* view = engine::director().getOpenGLView();
        const engine::Size frame = view->getFrameSize();
        const engine::SafeAreaInsets in = view->getSafeAreaInsets();
        const json s = scene();
        const json& area = s["box"];
        std::vector<std::string> out;
        gametest::ForEachShownControl(s, [&](const json& n) {
            if (gametest::IsParkedCalendarDate(n, area)) return;
            const json& b = n["box"];
            const engine::Vec2 lowLeft = view->designToWindow({b[0].get<float>(), b[1].get<float>()});
            const engine::Vec2 highRight = view->designToWindow({b[2].get<float>(), b[3].get<float>()});
            constexpr float kSlack = 0.5f;  // pixels
            if (lowLeft.x < in.left - kSlack || highRight.x > frame.width - in.right + kSlack ||
                highRight.y < in.top - kSlack || lowLeft.y > frame.height - in.bottom + kSlack)
                out.push_back(gametest::TextureOf(n) + " at " + b.dump());
        });
        return out;
    }
    void expectAllInside(const std::string& screen) {
        EXPECT_EQ(controlsOutsideTheSafeArea(), std::vector<std::string>{}) << screen;
    }
};

TEST_F(SafeAreaScreens, EveryScreensControlsLieInsideTheSafeArea) {
    startActivity();
    // A camera cutout at the left, the status bar's place at the top, a three-button bar at the right.
    call("applyInsets", "(IIIIIIII)V", jint(0), jint(40), jint(96), jint(0), jint(72), jint(0), jint(0), jint(0));
    frames(1);
    ASSERT_EQ(engine::director().getOpenGLView()->getSafeAreaInsets(), (engine::SafeAreaInsets{72, 40, 96, 0}));

    ASSERT_TRUE(waitFor("MainScene"));
    frames(120);  // the buttons have slid in
    expectAllInside("main menu");
    ASSERT_TRUE(tapWhenIdle("btn_play.png"));
    ASSERT_TRUE(waitFor("LavelScreen"));
    expectAllInside("mode selection");
    ASSERT_TRUE(tapWhenIdle("btn_burger_maker.png"));
    ASSERT_TRUE(waitFor("BurgerCreatorModeScene"));
    frames(40);
    expectAllInside("creator");
    ASSERT_TRUE(tapWhenIdle("game_btn_pause.png", 0));
    frames(30);
    expectAllInside("pause overlay");
    ASSERT_TRUE(tapWhenIdle("btn_home.png"));
    ASSERT_TRUE(waitFor("LavelScreen"));
    ASSERT_TRUE(tapWhenIdle("btn_time_attack.png"));
    ASSERT_TRUE(waitFor("TimerModeScene"));
    frames(60);
    expectAllInside("time attack");
    rt_->injectTouch(engine::TouchPhase::Began, {512, 384});  // the first game's rule card goes
    frames(1);
    rt_->injectTouch(engine::TouchPhase::Ended, {512, 384});
    frames(1);
    ASSERT_TRUE(waitFor("GameOverScene", 150));
    frames(40);
    expectAllInside("results");
    ASSERT_TRUE(tapWhenIdle("btn_home.png", 0));
    ASSERT_TRUE(waitFor("LavelScreen"));
    ASSERT_TRUE(tapWhenIdle("btn_career_mode.png"));
    ASSERT_TRUE(waitFor("CalendarScene"));
    expectAllInside("calendar");
    ASSERT_TRUE(tapWhenIdle("career_btn_mobile_next.png"));
    ASSERT_TRUE(waitFor("CareerModeScene"));
    frames(60);
    expectAllInside("career kitchen");
}

}  // namespace
