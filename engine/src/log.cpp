// The debug log, trouble lines and the native message box; see engine/log.h.
#include "engine/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "engine/events.h"
#include "engine/runtime.h"
#include "platform.h"
#include "runtime_impl.h"

namespace engine {

void outOfMemory();

namespace {
// Formats in two passes: the first only measures, and works on a copy because reading a va_list
// uses it up. A format error and an empty result both come back as an empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    // The extra byte is for the terminator vsnprintf writes. For "abc", n is 3, the buffer has 4
    // bytes, and the resize below cuts it back to 3.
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

// With no runtime there is no event list, so the text goes to the platform's output alone. With
// one, the text is recorded as an event either way, and `trouble` forces it to the output as well.
void line(const std::string& text, bool trouble) {
    if (!Runtime::exists()) {
        writeLine(text);
        return;
    }
    Runtime& rt = Runtime::current();
    if (trouble || rt.options().echoLogToStderr) writeLine(text);
    rt.events().record({{"kind", "log"}, {"text", text}});
}
}  // namespace

// A line that finds no memory left: said once on stderr, in words that need none, and lost.
void outOfMemory() {
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) std::fputs("engine: out of memory; some lines of the log are lost\n", stderr);
}

void log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    try {
        const std::string text = vformat(format, args);
        line(text, false);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
    va_end(args);
}

void warn(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    try {
        const std::string text = vformat(format, args);
        line(text, true);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
    va_end(args);
}

// Details wait in a queue until messageBox takes them, so this has to be called before the box it
// belongs to. Without a runtime the detail is dropped.
void queueMessageBoxDetail(std::string detail) {
    if (Runtime::exists()) Runtime::current().impl().messageBoxDetails.push_back(std::move(detail));
}

void messageBox(const char* title, const char* text) try {
    const std::string t = title ? title : "";
    const std::string x = text ? text : "";
    if (!Runtime::exists()) {
        writeLine(t + ": " + x);
        Platform::showLoneMessageBox(t, x);
        return;
    }
    Runtime& rt = Runtime::current();
    std::string detail;
    if (auto& waiting = rt.impl().messageBoxDetails; !waiting.empty()) {
        detail = std::move(waiting.front());
        waiting.pop_front();
    }
    nlohmann::json event{{"kind", "message"}, {"title", t}, {"text", x}};
    if (!detail.empty()) event["detail"] = detail;
    rt.events().record(std::move(event));
    if (detail.empty())
        log("message box: %s: %s", t.c_str(), x.c_str());
    else
        log("message box: %s: %s (%s)", t.c_str(), x.c_str(), detail.c_str());
    // A notice shows the host's account in place of the game's words (those are written for a
    // phone: "downloaded to Gallery"); the platform's box shows both.
    if (rt.impl().notices)
        rt.impl().notices->show(t, detail.empty() ? x : detail);
    else
        platform().showMessageBox(t, detail.empty() ? x : x + "\n\n" + detail);
} catch (const std::bad_alloc&) {
    // No memory for the box: the words go where they can without any.
    outOfMemory();
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text ? text : "");
}

// The text is formatted here, before posting, because the arguments may be gone by the time the
// posted function runs; the lambda keeps its own copy. If the post is refused, the line is written
// directly.
void logFromHost(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    if (!Runtime::postFromHost([text] { log("%s", text.c_str()); })) writeLine(text);
}

}  // namespace engine
