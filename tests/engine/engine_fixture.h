// A fresh headless runtime per test, with the virtual clock and small helpers.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/inspect.h"
#include "engine/renderer.h"
#include "runtime_impl.h"

namespace enginetest {

using namespace engine;

inline constexpr double kFrame = 1.0 / 60.0;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("engine-test-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        RuntimeOptions o;
        o.writableDir = dir_.string();
        o.resourceDir = dir_.string();
        o.audio = false;
        o.echoLogToStderr = false;
        rt_ = std::make_unique<Runtime>(o);
        scene_ = Scene::create();
        rt_->director().runWithScene(scene_);
    }
    void TearDown() override {
        rt_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) rt_->step(dt);
    }
    // A whole tap in one frame: began and ended at the same point.
    void tap(Vec2 p) {
        rt_->injectTouch(TouchPhase::Began, p);
        rt_->injectTouch(TouchPhase::Ended, p);
        rt_->step(kFrame);
    }
    std::vector<nlohmann::json> eventsOfKind(const std::string& kind) {
        std::vector<nlohmann::json> out;
        for (const auto& e : rt_->events().pending())
            if (e.value("kind", "") == kind) out.push_back(e);
        return out;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Runtime> rt_;
    Scene* scene_ = nullptr;
    int alive = 0;  // Probes counted by tests; outlives the runtime's teardown
};

// A node that counts its life and notes when it draws, for order and lifetime checks.
class Probe : public Node {
public:
    static Probe* create(std::string name, std::vector<std::string>* drawLog = nullptr, int* alive = nullptr) {
        auto* p = new Probe();
        p->setName(std::move(name));
        p->drawLog_ = drawLog;
        p->alive_ = alive;
        if (alive) ++*alive;
        return p;
    }
    ~Probe() override {
        if (alive_) --*alive_;
    }
    const char* typeName() const override { return "Probe"; }
    void draw(Renderer&, const Affine&, float opacity) override {
        lastOpacity = opacity;
        if (drawLog_) drawLog_->push_back(getName());
    }
    float lastOpacity = -1;

private:
    Probe() = default;
    std::vector<std::string>* drawLog_ = nullptr;
    int* alive_ = nullptr;
};

// A renderer that draws nothing and notes veils, for visit tests.
class NullRenderer : public Renderer {
public:
    void drawQuad(const Texture&, const Quad&, Color3B, float) override {}
    void fillRect(const Rect&, Color3B, float opacity) override { fills.push_back(opacity); }
    Rect viewport() const override { return {{0, 0}, {1024, 768}}; }
    std::vector<float> fills;
};

}  // namespace enginetest
