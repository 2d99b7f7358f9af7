// The host's two native methods against runtimes that come and go. On a phone the host's UI
// thread reports the scale at start and at exit, and a picture report can land at any moment,
// so a report may arrive before the game exists, while its runtime is being built, while it
// runs, while it is torn down and after it is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/Globals.h"
#include "bridge/NativeMethods.h"
#include "engine/engine.h"

namespace {

engine::RuntimeOptions bareOptions() {
    engine::RuntimeOptions o;
    o.window = false;
    o.audio = false;
    o.echoLogToStderr = false;
    return o;
}

// Runs `host` on its own thread, over and over, until the returned guard goes out of scope.
class HostThread {
public:
    explicit HostThread(std::function<void()> report) : report_(std::move(report)) {
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                report_();
                ++calls_;
            }
        });
        while (calls_.load() == 0) std::this_thread::yield();  // it is really running
    }
    ~HostThread() {
        stop_ = true;
        thread_.join();
    }
    long calls() const { return calls_.load(); }

private:
    std::function<void()> report_;
    std::atomic<bool> stop_{false};
    std::atomic<long> calls_{0};
    std::thread thread_;
};

TEST(NativeMethodsLifecycle, ReportsFromAHostThreadWhileRuntimesAreBuiltAndDestroyed) {
    ResetGlobalsForTests();
    std::size_t reached = 0;  // picture reports that a whole runtime showed
    testing::internal::CaptureStderr();  // the reports that find no game say so, many times over
    {
        HostThread host([] {
            Java_com_jni_NativeJNI_NativeJNI_getScaleRatio(nullptr, nullptr, 0.9f);
            Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded(nullptr, nullptr, JNI_TRUE);
        });
        for (int i = 0; i < 150; ++i) {
            engine::Runtime rt(bareOptions());
            // Most runtimes live one frame (reports land in their start-up and teardown); every
            // tenth runs until a report has reached it, so the reports are seen to arrive.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            std::size_t shown = 0;
            do {
                rt.step(1.0 / 60);
                for (const auto& e : rt.events().pending()) shown += e.value("kind", "") == "message";
            } while (i % 10 == 0 && shown == 0 && std::chrono::steady_clock::now() < until);
            reached += shown;
        }
        EXPECT_GT(host.calls(), 0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no game is running, the report is dropped"), std::string::npos);
    EXPECT_GT(reached, 0u) << "no report ever reached a running game";
    ResetGlobalsForTests();
}

}  // namespace
