// The host bridge against a real JVM booted in this process. The test host classes
// (tests/bridge/java) record every call they get; the game's two native methods are
// registered with the VM and called from Java, one of them from a Java thread that is not the
// engine's. One JVM per process: the global environment below creates it once.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Globals.h"
#include "bridge/NativeInterface.h"
#include "bridge/NativeMethods.h"
#include "engine/jni.h"
#include "bridge_operations.h"
#include "game_fixture.h"
#include "java_host.h"

namespace {

// Boots one JVM for the whole process before the first test, then checks calls in both directions.
// Going out, a call enters through NativeInterface, the engine's host or the endpoint itself and
// ends in a Java class whose record takeCalls reads. Coming in, Java helper methods call the
// registered natives, and the tests look for the effect only after a frame has run on the engine
// side. The tests share g_vm and the Java record, so the fixture empties the record before each
// test and an exact comparison also shows that no extra call was made.
JavaVM* g_vm = nullptr;

// The VM is booted the way an Android app's classes are seen: not on the system class path,
// but through a class loader that is the context loader of the thread that loads the library.
// FindClass on any other thread cannot see them, so the bridge must use that loader.
class JvmEnvironment : public ::testing::Environment {
public:
    // The order matters: the VM must exist before the class loader can be installed, and the
    // loader must be in place before setJavaVM and the two findClass calls, which have to see the
    // app's classes. The natives are bound last, because RegisterNatives needs the classes.
    void SetUp() override {
        JavaVMOption options[1];
        options[0].optionString = const_cast<char*>("-Xrs");  // the VM leaves SIGINT/SIGTERM/SIGQUIT alone
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 1;
        args.options = options;
        // An option the VM does not know makes its creation fail here, where the assertion reports
        // it, instead of being ignored silently.
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK) << "cannot boot a JVM";
        // A fatal assertion inside the helper returns only from the helper, so this wrapper is
        // what stops the set-up when the loader could not be installed.
        ASSERT_NO_FATAL_FAILURE(installAppClassLoader(env));
        engine::jni::setJavaVM(g_vm);  // as JNI_OnLoad does, on the thread whose loader knows the app

        // Each name and signature must match a native method declared in the Java class, or
        // registration fails. Here (Z)V is one boolean and no result; the scale method below takes
        // one float, (F)V.
        const JNINativeMethod image[] = {{const_cast<char*>("nativeImageDownloaded"), const_cast<char*>("(Z)V"),
                                          reinterpret_cast<void*>(&Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded)}};
        const JNINativeMethod scale[] = {{const_cast<char*>("getScaleRatio"), const_cast<char*>("(F)V"),
                                          reinterpret_cast<void*>(&Java_com_jni_NativeJNI_NativeJNI_getScaleRatio)}};
        jclass activity = engine::jni::findClass(env, "com/velmora/grillvane/AppActivity");
        jclass nativeJni = engine::jni::findClass(env, "com/jni/NativeJNI/NativeJNI");
        ASSERT_TRUE(activity && nativeJni) << "the test host classes are missing from " << BRIDGE_CLASSES_DIR;
        ASSERT_EQ(env->RegisterNatives(activity, image, 1), JNI_OK);
        ASSERT_EQ(env->RegisterNatives(nativeJni, scale, 1), JNI_OK);
        env->DeleteLocalRef(activity);
        env->DeleteLocalRef(nativeJni);
    }

private:
    // Thread.currentThread().setContextClassLoader(new URLClassLoader(new URL[]{dir.toURI().toURL()}))
    static void installAppClassLoader(JNIEnv* env) {
        // The plain FindClass is enough for these, as they belong to the JDK and need no app
        // loader.
        jclass fileClass = env->FindClass("java/io/File");
        jclass uriClass = env->FindClass("java/net/URI");
        jclass urlClass = env->FindClass("java/net/URL");
        jclass loaderClass = env->FindClass("java/net/URLClassLoader");
        jclass threadClass = env->FindClass("java/lang/Thread");
        ASSERT_TRUE(fileClass && uriClass && urlClass && loaderClass && threadClass);
        jobject file = env->NewObject(fileClass, env->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V"),
                                      env->NewStringUTF(BRIDGE_CLASSES_DIR));
        // For an existing directory toURI ends the path with a slash, and URLClassLoader takes a
        // URL as a directory of classes only with that slash; otherwise it would expect a jar.
        jobject uri = env->CallObjectMethod(file, env->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;"));
        jobject url = env->CallObjectMethod(uri, env->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;"));
        // The third argument is the initial value of every element, so the one-element array
        // already holds the URL.
        jobjectArray urls = env->NewObjectArray(1, urlClass, url);
        jobject loader = env->NewObject(loaderClass, env->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V"), urls);
        jobject thread = env->CallStaticObjectMethod(
            threadClass, env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;"));
        env->CallVoidMethod(thread, env->GetMethodID(threadClass, "setContextClassLoader", "(Ljava/lang/ClassLoader;)V"),
                            loader);
        ASSERT_FALSE(env->ExceptionCheck());
    }
};

::testing::Environment* const g_jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class JvmBridgeTest : public gametest::GameTest {
protected:
    // The base set-up runs before rt_ is used. The endpoint is kept in the fixture as well as
    // given to the host, so a test can call it directly and check its return value.
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NE(g_vm, nullptr);
        env_ = engine::jni::getEnv();
        ASSERT_NE(env_, nullptr);
        endpoint_ = std::make_shared<engine::jni::JniHostEndpoint>();
        rt_->host().setEndpoint(endpoint_);
        takeCalls();  // start from an empty record
    }

    std::vector<std::string> takeCalls() { return bridgetest::takeJavaCalls(env_); }
    void callHelper(const char* method, const char* signature, jvalue arg) {
        bridgetest::callJavaHelper(env_, method, signature, arg);
    }

    JNIEnv* env_ = nullptr;
    std::shared_ptr<engine::jni::JniHostEndpoint> endpoint_;
};

TEST_F(JvmBridgeTest, EveryOperationReachesItsJavaMethodWithItsArgumentTypesAndValues) {
    for (const bridgetest::HostOperation& c : bridgetest::kHostOperations) {
        SCOPED_TRACE(c.operation);
        c.call();
        EXPECT_FALSE(env_->ExceptionCheck());
        EXPECT_EQ(takeCalls(), std::vector<std::string>{c.received});
    }
}

TEST_F(JvmBridgeTest, AMissingClassOrMethodIsSkippedAndLeavesNoJavaExceptionPending) {
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
    };
    // JNI looks a method up by name and signature together, so hideBannerAd with (I)V is as absent
    // as a name that does not exist.
    const std::vector<Case> cases = {
        {"com/velmora/grillvane/BareActivity", "hideBannerAd", "()V"},          // host class lacking the method
        {"com/velmora/grillvane/NoSuchActivity", "hideBannerAd", "()V"},        // no such class
        {kHostActivityClass, "hideBannerAd", "(I)V"},                           // the method with another signature
        {kHostActivityClass, "noSuchMethod", "()V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.signature);
        EXPECT_FALSE(engine::host().callStaticVoid(c.cls, c.method, c.signature));
        EXPECT_FALSE(env_->ExceptionCheck()) << "a pending NoSuchMethodError would abort the next JNI call";
        // The next call goes through as usual.
        NativeInterface::RemoveAdBannerIfExist();
        EXPECT_EQ(takeCalls(), std::vector<std::string>{"hideBannerAd()"});
    }
}

// JNI does not check arguments against a signature itself, so the endpoint has to refuse them
// before the call: first a float where J wants a long, then no argument where a String is due. The
// empty record shows that Java was not entered.
TEST_F(JvmBridgeTest, ArgumentsThatDoNotFitTheSignatureAreNotPassed) {
    const std::vector<engine::HostArg> floatForLong{2.5f};
    EXPECT_FALSE(endpoint_->callStaticVoid(kHostActivityClass, "OpenShareActivityWithScore", "(J)V", floatForLong));
    EXPECT_FALSE(endpoint_->callStaticVoid(kHostActivityClass, "OpenURL", "(Ljava/lang/String;)V", {}));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(JvmBridgeTest, AnExceptionThrownByTheHostIsLoggedAndCleared) {
    // True here means that the method was found and called; what it threw is reported in the log
    // and not in the result.
    EXPECT_TRUE(endpoint_->callStaticVoid("com/velmora/grillvane/ThrowingActivity", "hideBannerAd", "()V", {}));
    EXPECT_FALSE(env_->ExceptionCheck());
    const auto lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("java.lang.IllegalStateException: no banner here") != std::string::npos;
    }));
    NativeInterface::RemoveAdBannerIfExist();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"hideBannerAd()"});
}

TEST_F(JvmBridgeTest, TheAppClassesAreSeenOnlyThroughTheLoaderOfTheLoadingThread) {
    // What a natively attached thread gets from FindClass: the system class path only.
    std::atomic<bool> seenByFindClass{true};
    std::thread worker([&] {
        JNIEnv* env = engine::jni::getEnv();
        jclass cls = env->FindClass("com/velmora/grillvane/AppActivity");
        seenByFindClass = cls != nullptr;
        // A failed FindClass leaves a Java exception pending on this thread, so it is cleared
        // before the thread goes on to its end.
        env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
    });
    worker.join();
    // A precondition for the other tests: if plain FindClass could see the app's classes, they
    // would pass even with a bridge that ignored the loader.
    ASSERT_FALSE(seenByFindClass) << "the test set-up does not hide the app classes as Android does";
    EXPECT_EQ(engine::jni::findClass(env_, "com/velmora/grillvane/NoSuchActivity"), nullptr);
    EXPECT_FALSE(env_->ExceptionCheck());
}

// The count is taken three times: before the worker starts, inside it after its call, and after
// the join. With 1 thread before, the test wants 2 during and 1 again at the end, so both a
// missing attachment and a missing detachment show.
TEST_F(JvmBridgeTest, AThreadTheVmDoesNotKnowIsAttachedForTheCallAndDetachedWhenItEnds) {
    auto activeThreads = [&] {
        jclass thread = env_->FindClass("java/lang/Thread");
        jmethodID count = env_->GetStaticMethodID(thread, "activeCount", "()I");
        const jint n = env_->CallStaticIntMethod(thread, count);
        env_->DeleteLocalRef(thread);
        return n;
    };
    const jint before = activeThreads();
    std::atomic<bool> found{false};
    std::atomic<jint> during{0};
    std::thread worker([&] {
        const std::vector<engine::HostArg> none;
        found = endpoint_->callStaticVoid(kHostActivityClass, "LoadHouseAd", "()V", none);
        // Still attached here: the VM counts this thread.
        JNIEnv* env = engine::jni::getEnv();
        jclass thread = env->FindClass("java/lang/Thread");
        during = env->CallStaticIntMethod(thread, env->GetStaticMethodID(thread, "activeCount", "()I"));
        env->DeleteLocalRef(thread);
    });
    worker.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"LoadHouseAd()"});
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(activeThreads(), before) << "the thread was not detached when it ended";
}

TEST_F(JvmBridgeTest, TheScaleReportFromAJavaThreadTakesEffectOnTheEngineThread) {
    ASSERT_TRUE(launch());
    engine::Scene* scene = runningScene();
    ASSERT_NE(scene, nullptr);
    // Drops whatever the launch itself recorded.
    takeCalls();

    callHelper("reportScaleFromNewThread", "(F)V", jvalue{.f = 0.9f});
    EXPECT_EQ(scaleRatio, 1.0f) << "nothing happens until the engine runs the posted work";
    EXPECT_EQ(scene->getNumberOfRunningActions(), 0);

    // One frame runs the posted work: the ratio and the anchor change at once, while the scale is
    // animated and needs the further half second. Only the height shrinks, to 0.9, and the width
    // stays at 1.
    frames(1);
    EXPECT_EQ(scaleRatio, 0.9f);
    EXPECT_EQ(scene->getAnchorPoint(), (engine::Vec2{0.5f, 1.0f}));
    step(0.5);
    EXPECT_NEAR(scene->getScaleY(), 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(engine::store().getFloatForKey("ScaleRatio"), 0.9f);
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0.900000 View Scale"), lines.end());
}

TEST_F(JvmBridgeTest, ThePictureReportShowsItsMessageBox) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Each round starts without events, so the single message and the first log line below
        // belong to this report and not to the round before.
        clearEvents();
        // The conditional yields an int, which braces would refuse to narrow to jboolean without
        // the cast.
        callHelper("reportImage", "(Z)V", jvalue{.z = static_cast<jboolean>(ok ? JNI_TRUE : JNI_FALSE)});
        EXPECT_TRUE(eventsOfKind("message").empty());
        frames(1);
        const auto messages = eventsOfKind("message");
        ASSERT_EQ(messages.size(), 1u);
        // A failed download still shows a box, but with an empty title.
        EXPECT_EQ(messages[0]["title"], ok ? "Image Downloaded..." : "");
        const auto lines = logLines();
        EXPECT_EQ(lines.front(), ok ? "nativeImageDownloaded : flag : 1" : "nativeImageDownloaded : flag : 0");
    }
}

}  // namespace
