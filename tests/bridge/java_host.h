// What the bridge tests ask of the Java side (tests/bridge/java): the calls the stand-in host
// classes recorded, and the helpers that call the game's native methods the way a host does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jni.h"

namespace bridgetest {

// The calls the Java host and plug-in stand-ins recorded since the last take, in order, each
// as name(parameter types)values.
inline std::vector<std::string> takeJavaCalls(JNIEnv* env) {
    std::vector<std::string> out;
    jclass cls = engine::jni::findClass(env, "com/velmora/grillvane/AppActivity");
    jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, take));
    EXPECT_FALSE(env->ExceptionCheck());
    const jsize n = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        const char* chars = env->GetStringUTFChars(s, nullptr);
        out.emplace_back(chars);
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
    }
    if (array) env->DeleteLocalRef(array);
    env->DeleteLocalRef(cls);
    return out;
}

// Runs a static void helper of BridgeTestHelper with one argument.
inline void callJavaHelper(JNIEnv* env, const char* method, const char* signature, jvalue arg) {
    jclass cls = engine::jni::findClass(env, "com/velmora/grillvane/BridgeTestHelper");
    ASSERT_NE(cls, nullptr);
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    ASSERT_NE(id, nullptr);
    env->CallStaticVoidMethodA(cls, id, &arg);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(cls);
}

}  // namespace bridgetest
