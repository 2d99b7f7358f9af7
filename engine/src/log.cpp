// The debug log and the native message box; see engine/log.h.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "engine/events.h"
#include "engine/runtime.h"
#include "platform.h"

namespace engine {

namespace {
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(std::size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(std::size_t(n));
    return out;
}

// The platform's log output: logcat on Android (where stderr goes nowhere), stderr elsewhere.
void writeLine(const std::string& text) {
#ifdef __ANDROID__
    __android_log_write(ANDROID_LOG_INFO, "grillvane", text.c_str());
#else
    std::fprintf(stderr, "%s\n", text.c_str());
#endif
}
}  // namespace

void log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    if (!Runtime::exists()) {
        writeLine(text);
        return;
    }
    Runtime& rt = Runtime::current();
    if (rt.options().echoLogToStderr) writeLine(text);
    rt.events().record({{"kind", "log"}, {"text", text}});
}

void messageBox(const char* title, const char* text) {
    const std::string t = title ? title : "";
    const std::string x = text ? text : "";
    if (!Runtime::exists()) {
        std::fprintf(stderr, "%s: %s\n", t.c_str(), x.c_str());
        return;
    }
    Runtime::current().events().record({{"kind", "message"}, {"title", t}, {"text", x}});
    log("message box: %s: %s", t.c_str(), x.c_str());
    platform().showMessageBox(t, x);
}

void logFromHost(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    if (!Runtime::postFromHost([text] { log("%s", text.c_str()); })) writeLine(text);
}

}  // namespace engine
