// engine/jni.h — the engine's JNI helper: the JavaVM the library was loaded into, a JNIEnv for
// the calling thread, and a host endpoint that calls static void methods of Java classes.
//
// Threads: any thread may ask for an env. A thread the VM does not know yet is attached on
// first use and detached again when it ends. Classes are looked up through the class loader
// that was current on the thread that called setJavaVM (on Android the main thread, whose
// loader knows the application's classes; FindClass on a natively attached thread sees only
// the system classes), and with FindClass when no such loader was found.
//
// Depends on <jni.h> only; libjvm is provided by the process that loads us.
#pragma once

#include <jni.h>

#include <span>
#include <string_view>

#include "engine/host.h"

namespace engine::jni {

void setJavaVM(JavaVM* vm);                          // from JNI_OnLoad; null forgets the VM
JavaVM* getJavaVM();                                 // null before setJavaVM
JNIEnv* getEnv();                                    // this thread's env, attaching it if needed; null without a VM

// Finds a class by its slash-separated name ("a/b/C"). Returns a local reference, or null with
// no Java exception left pending.
jclass findClass(JNIEnv* env, std::string_view className);

// The host endpoint over real JNI: FindClass + GetStaticMethodID(method, signature), then
// CallStaticVoidMethodA with the arguments converted to the signature's types (bool -> Z,
// int32 -> I, int64 -> J, float -> F, double -> D, string -> a new java.lang.String).
// A failed lookup, or arguments that do not match the signature, return false and leave no
// Java exception pending. An exception thrown by the Java method is logged and cleared.
class JniHostEndpoint : public HostEndpoint {
public:
    bool callStaticVoid(std::string_view className, std::string_view method,
                        std::string_view signature, std::span<const HostArg> args) override;
};

}  // namespace engine::jni
