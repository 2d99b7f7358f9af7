// engine/src/jni/jni_helper.cpp — the JavaVM, per-thread envs, class lookup and the JNI host
// endpoint (engine/jni.h). Built against <jni.h> only; the process provides libjvm.
#include "engine/jni.h"

#include <atomic>
#include <string>
#include <variant>
#include <vector>

#include "diag.h"

namespace engine::jni {

namespace {

// Atomic because getEnv may read it on any thread. setJavaVM stores it last, so a thread that sees
// the new VM also sees the loader written before it.
std::atomic<JavaVM*> g_vm{nullptr};
// The class loader of the thread that handed us the VM, and its loadClass method; null when
// none could be found (then FindClass is used).
jobject g_loader = nullptr;
// Set only together with g_loader, so findClass needs to test only the loader. A method ID is not
// a reference and is never released.
jmethodID g_loadClass = nullptr;

// Detaches a thread that we attached when the thread ends.
struct Attachment {
    // Stays null on a thread that was already attached when getEnv ran; such a thread is not ours
    // to detach.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

// Android's jni.h declares the first parameter as JNIEnv**, the JDK's as void**, so each needs its
// own call.
jint attach(JavaVM* vm, JNIEnv** env) {
#ifdef __ANDROID__
    return vm->AttachCurrentThread(env, nullptr);
#else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
#endif
}

// Clears a pending exception; true when there was one.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Remembers the current thread's context class loader as a global reference.
void captureClassLoader(JNIEnv* env) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (clearException(env) || !threadClass || !loaderClass) {
        if (threadClass) env->DeleteLocalRef(threadClass);
        if (loaderClass) env->DeleteLocalRef(loaderClass);
        return;
    }
    jmethodID currentThread = env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
    jmethodID getLoader = env->GetMethodID(threadClass, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    jobject thread = nullptr;
    jobject loader = nullptr;
    if (!clearException(env) && currentThread && getLoader && loadClass) {
        thread = env->CallStaticObjectMethod(threadClass, currentThread);
        if (!clearException(env) && thread) loader = env->CallObjectMethod(thread, getLoader);
        if (clearException(env)) loader = nullptr;
    }
    if (loader) {
        // A local reference is valid only on this thread and until the native call returns;
        // findClass needs the loader later and from other threads.
        g_loader = env->NewGlobalRef(loader);
        g_loadClass = loadClass;
    }
    for (jobject ref : {static_cast<jobject>(threadClass), static_cast<jobject>(loaderClass), thread, loader})
        if (ref) env->DeleteLocalRef(ref);
}

// The parameter types of a "(...)V" signature as one letter each ('L' for java.lang.String).
// False for anything this endpoint cannot pass: other objects, arrays, a non-void result.
bool parameterKinds(std::string_view signature, std::vector<char>& kinds) {
    if (signature.size() < 3 || signature.front() != '(') return false;
    const std::size_t close = signature.find(')');
    if (close == std::string_view::npos || signature.substr(close + 1) != "V") return false;
    std::string_view params = signature.substr(1, close - 1);
    constexpr std::string_view kString = "Ljava/lang/String;";
    while (!params.empty()) {
        const char c = params.front();
        if (c == 'Z' || c == 'I' || c == 'J' || c == 'F' || c == 'D') {
            kinds.push_back(c);
            params.remove_prefix(1);
        } else if (params.starts_with(kString)) {
            kinds.push_back('L');
            params.remove_prefix(kString.size());
        } else {
            return false;
        }
    }
    return true;
}

// The match is exact, with no widening: an int32 argument does not fit 'J'. The std::get calls in
// callStaticVoid rely on this, as they throw on any other alternative.
bool argumentFits(char kind, const HostArg& arg) {
    switch (kind) {
        case 'Z': return std::holds_alternative<bool>(arg);
        case 'I': return std::holds_alternative<std::int32_t>(arg);
        case 'J': return std::holds_alternative<std::int64_t>(arg);
        case 'F': return std::holds_alternative<float>(arg);
        case 'D': return std::holds_alternative<double>(arg);
        case 'L': return std::holds_alternative<std::string>(arg);
        default: return false;
    }
}

// "a.b.C: message" of a throwable, for the log.
std::string describe(JNIEnv* env, jthrowable error) {
    // Kept as the answer when toString cannot be called, throws or returns null. The caller must
    // have cleared the pending exception already, since the calls below are not allowed while one
    // is pending.
    std::string text = "a Java exception";
    jclass objectClass = env->FindClass("java/lang/Object");
    if (objectClass) {
        jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
        jstring s = toString ? static_cast<jstring>(env->CallObjectMethod(error, toString)) : nullptr;
        if (!clearException(env) && s) {
            if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
                text = chars;
                env->ReleaseStringUTFChars(s, chars);
            }
        }
        if (s) env->DeleteLocalRef(s);
        env->DeleteLocalRef(objectClass);
    }
    clearException(env);
    return text;
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    if (g_vm.load() == vm) return;
    g_vm.store(nullptr);
    g_loader = nullptr;  // a loader of an earlier VM is not ours to release any more
    g_loadClass = nullptr;
    if (vm) {
        JNIEnv* env = nullptr;
        // GetEnv succeeds only if the calling thread is already attached; it is not attached here.
        // Without an env no loader is captured, and findClass falls back to FindClass.
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && env) captureClassLoader(env);
    }
    g_vm.store(vm);
}

JavaVM* getJavaVM() { return g_vm.load(); }

// The env belongs to the calling thread and must not be handed to another. A thread the VM does
// not know is attached on its first call, and later calls return at the first GetEnv. Null when no
// VM is set or attaching fails.
JNIEnv* getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED || attach(vm, &env) != JNI_OK) return nullptr;
    t_attachment.vm = vm;  // ours: detached when this thread ends
    return env;
}

// Returns a local reference the caller must delete, or null with no exception pending. On a thread
// attached from native code FindClass sees only the system loader's classes, so the captured
// loader is preferred.
jclass findClass(JNIEnv* env, std::string_view className) {
    if (!env) return nullptr;
    const std::string name(className);
    if (!g_loader) {
        jclass cls = env->FindClass(name.c_str());
        if (clearException(env)) return nullptr;  // NoClassDefFoundError must not stay pending
        return cls;
    }
    // loadClass wants the dotted form, FindClass the slashed one: "a/b/C" becomes "a.b.C".
    std::string dotted = name;
    for (char& c : dotted)
        if (c == '/') c = '.';
    jstring jname = env->NewStringUTF(dotted.c_str());
    if (clearException(env) || !jname) return nullptr;
    auto cls = static_cast<jclass>(env->CallObjectMethod(g_loader, g_loadClass, jname));
    env->DeleteLocalRef(jname);
    if (clearException(env)) return nullptr;  // ClassNotFoundException
    return cls;
}

// True means the Java method was called, even if it threw; false means it was never reached. The
// arguments are checked against the signature before any JNI call, because the VM does not check
// the jvalues it is given.
bool JniHostEndpoint::callStaticVoid(std::string_view className, std::string_view method,
                                     std::string_view signature, std::span<const HostArg> args) {
    std::vector<char> kinds;
    bool fits = parameterKinds(signature, kinds) && kinds.size() == args.size();
    for (std::size_t i = 0; fits && i < args.size(); ++i) fits = argumentFits(kinds[i], args[i]);
    if (!fits) {
        detail::diag("jni: the arguments of %.*s.%.*s do not match the signature %.*s; not called",
                     int(className.size()), className.data(), int(method.size()), method.data(),
                     int(signature.size()), signature.data());
        return false;
    }

    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = findClass(env, className);
    if (!cls) return false;
    const std::string name(method);
    const std::string sig(signature);
    jmethodID id = env->GetStaticMethodID(cls, name.c_str(), sig.c_str());
    if (clearException(env) || !id) {  // NoSuchMethodError: cleared, or the next JNI call aborts
        env->DeleteLocalRef(cls);
        return false;
    }

    std::vector<jvalue> values(args.size());
    // Holds each string made so far, so that they are released even when a later one fails and the
    // call is skipped.
    std::vector<jstring> strings;
    bool built = true;
    for (std::size_t i = 0; i < args.size() && built; ++i) {
        jvalue& v = values[i];
        switch (kinds[i]) {
            case 'Z': v.z = std::get<bool>(args[i]) ? JNI_TRUE : JNI_FALSE; break;
            case 'I': v.i = std::get<std::int32_t>(args[i]); break;
            case 'J': v.j = std::get<std::int64_t>(args[i]); break;
            case 'F': v.f = std::get<float>(args[i]); break;
            case 'D': v.d = std::get<double>(args[i]); break;
            case 'L': {
                jstring s = env->NewStringUTF(std::get<std::string>(args[i]).c_str());
                if (clearException(env) || !s) {
                    built = false;
                    // Leaves only the switch; the loop then ends on its test of built.
                    break;
                }
                strings.push_back(s);
                v.l = s;
                break;
            }
        }
    }
    if (built) {
        env->CallStaticVoidMethodA(cls, id, values.data());
        // The throwable is fetched before clearing, which would lose it, and cleared before
        // describe, which calls into Java again.
        if (jthrowable error = env->ExceptionOccurred()) {
            env->ExceptionClear();
            const std::string what = describe(env, error);
            env->DeleteLocalRef(error);
            detail::diag("jni: %s.%s%s threw %s; cleared", std::string(className).c_str(), name.c_str(),
                         sig.c_str(), what.c_str());
        }
    }
    // A thread attached from native code has no Java frame to return to, so local references left
    // here would pile up until it detaches.
    for (jstring s : strings) env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
    return built;
}

}  // namespace engine::jni
