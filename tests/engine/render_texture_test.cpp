// Render-to-texture: the capture holds what was drawn (origin bottom-left, at the frame's
// scale), the PNG is written off the engine thread, and the callback comes back on the engine
// thread after a step, with the target kept alive until then.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine_fixture.h"
#include "picture_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kRed;
using enginetest::Rgba;

// The transform handed to draw is ignored: rect_ goes to the renderer as it stands, so moving or
// scaling the node, or the layer above it, does not move the picture.
class Fill : public Node {
public:
    // Hands back a raw pointer and keeps no other; each test passes it straight on to addChild.
    static Fill* create(Rect r, Color3B c) {
        auto* n = new Fill();
        n->rect_ = r;
        n->colour_ = c;
        n->setContentSize({100000, 100000});
        return n;
    }
    void draw(Renderer& r, const Affine&, float opacity) override { r.fillRect(rect_, colour_, opacity); }
    // Changes only the stored colour. It shows in the next draw, so a test must capture or take a
    // screenshot again to see it.
    void setColour(Color3B c) { colour_ = c; }

private:
    Rect rect_;
    Color3B colour_;
};

class RenderTextureTest : public enginetest::EngineTest {
protected:
    struct Saved {
        int calls = 0;
        RenderTexture* target = nullptr;
        std::string path;
        bool saved = false;
        std::thread::id thread;
    };
    // Captures the scene and saves it; returns what the callback saw once it ran.
    std::shared_ptr<RenderTexture> capture(int w, int h) {
        auto rt = RenderTexture::create(w, h);
        // Only what is visited between begin and end goes into the target. No step is taken here,
        // so the caller decides when the save's callback may come.
        rt->begin();
        rt->visit(scene_);
        rt->end();
        return rt;
    }
    RenderTexture::SaveCallback recordInto(Saved& saved) {
        // The callback writes through a reference, so the Saved must still exist when it runs.
        // Tests declare it before the save and step until the callback has come.
        return [&saved](RenderTexture* target, const std::string& path, bool ok) {
            // A count rather than a flag, so that a callback that came twice would show.
            ++saved.calls;
            saved.saved = ok;
            saved.target = target;
            saved.path = path;
            saved.thread = std::this_thread::get_id();
        };
    }
    // Steps until the callback ran (the worker needs real time, the clock does not).
    bool stepUntil(const Saved& saved, int calls = 1) {
        // The bound makes a callback that never comes a failed test instead of a hang: 500 steps
        // with 2 ms sleeps give the worker at least a second.
        for (int i = 0; i < 500 && saved.calls < calls; ++i) {
            rt_->step(enginetest::kFrame);
            if (saved.calls < calls) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return saved.calls >= calls;
    }
    // saveToFile is given a bare name, while the callback reports the full path; this builds the
    // path to compare with. It asks the runtime for the folder, so rt_ must still be there.
    std::string writable(const std::string& name) const { return rt_->files().getWritablePath() + name; }
};

TEST_F(RenderTextureTest, ASavedCaptureIsARealPngOfWhatWasDrawn) {
    scene_->addChild(Fill::create({{0, 0}, {100, 50}}, {255, 0, 0}));      // bottom-left
    // The two rectangles touch opposite corners, 924 + 100 = 1024 and 668 + 100 = 768, so a
    // picture that was flipped or shifted would fail the pixel checks below.
    scene_->addChild(Fill::create({{924, 668}, {100, 100}}, {0, 0, 255}));  // top-right
    std::shared_ptr<RenderTexture> target = capture(1024, 768);
    EXPECT_EQ(target->getWidth(), 1024);
    EXPECT_EQ(target->getHeight(), 768);
    Saved saved;
    EXPECT_TRUE(target->saveToFile("my_image.png", true, recordInto(saved)));
    EXPECT_EQ(saved.calls, 0) << "the callback comes later, in a step";
    // Kept only to compare identity with what the callback receives; it is not dereferenced, as
    // the test gives up its own share next.
    RenderTexture* raw = target.get();
    target.reset();  // the save keeps the target alive until its callback has run

    ASSERT_TRUE(stepUntil(saved));
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(saved.target, raw);
    EXPECT_EQ(saved.thread, std::this_thread::get_id()) << "on the engine thread";
    EXPECT_EQ(saved.path, writable("my_image.png"));
    ASSERT_TRUE(enginetest::isPng(saved.path));
    EXPECT_FALSE(fs::exists(saved.path + ".part"));
    const auto pic = enginetest::loadPng(saved.path);
    ASSERT_EQ(pic.width, 1024);
    ASSERT_EQ(pic.height, 768);
    // Picture rows count down from the top, scene heights up from the bottom. Red covers heights 0
    // to 50, which are rows 718 to 767: row 719 is just inside it and row 716 just above.
    EXPECT_TRUE(pic.at(10, 760).near(kRed)) << pic.at(10, 760);
    EXPECT_TRUE(pic.at(99, 719).near(kRed)) << pic.at(99, 719);
    EXPECT_TRUE(pic.at(50, 716).near({0, 0, 0, 0})) << "above the red: still transparent";
    EXPECT_TRUE(pic.at(1000, 20).near(kBlue)) << pic.at(1000, 20);
    EXPECT_TRUE(pic.at(512, 384).near({0, 0, 0, 0})) << "cleared transparent: " << pic.at(512, 384);
    // More frames give a second callback the chance to turn up before the count is checked again.
    frames(3);
    EXPECT_EQ(saved.calls, 1) << "once";
}

TEST_F(RenderTextureTest, WithoutAlphaTheClearedPartIsOpaqueBlack) {
    scene_->addChild(Fill::create({{0, 0}, {10, 10}}, {255, 0, 0}));
    Saved saved;
    // The only shared pointer to the target is a temporary that ends with this statement, so the
    // save itself has to hold the target.
    capture(64, 32)->saveToFile("opaque.png", false, recordInto(saved));
    ASSERT_TRUE(stepUntil(saved));
    const auto pic = enginetest::loadPng(saved.path);
    ASSERT_EQ(pic.width, 64);
    ASSERT_EQ(pic.height, 32);
    EXPECT_TRUE(pic.at(40, 10).near(kBlack)) << pic.at(40, 10);
    // Row 28 of 32 is about 4 units above the bottom, inside the 10 x 10 red square. Were the
    // whole design squeezed into 64 x 32, the square would be under one pixel wide.
    EXPECT_TRUE(pic.at(5, 28).near(kRed)) << "a part of the design area, from its bottom-left";
}

TEST_F(RenderTextureTest, TheFrameIsUntouchedByACapture) {
    Fill* fill = Fill::create({{0, 0}, {1024, 768}}, {0, 0, 255});
    scene_->addChild(fill);
    const std::string before = (dir_ / "before.png").string();
    ASSERT_TRUE(rt_->saveScreenshot(before));
    fill->setColour({255, 0, 0});
    auto target = capture(1024, 768);
    const std::string after = (dir_ / "after.png").string();
    // Reads back the frame drawn by the first screenshot. The fill has been red since then and was
    // captured red, so blue here means that the capture went elsewhere.
    ASSERT_TRUE(platform().saveFramePng(after, nullptr));  // the last frame, not the capture
    EXPECT_TRUE(enginetest::loadPng(after).at(512, 384).near(kBlue));
    ASSERT_TRUE(rt_->saveScreenshot(after));      // and frames after it draw to the screen again
    EXPECT_TRUE(enginetest::loadPng(after).at(512, 384).near(kRed));
}

TEST_F(RenderTextureTest, TwoSavesToOneFileLeaveTheLaterPicture) {
    Fill* fill = Fill::create({{0, 0}, {1024, 768}}, {255, 0, 0});
    scene_->addChild(fill);
    Saved first, second;
    capture(1024, 768)->saveToFile("my_image.png", true, recordInto(first));
    fill->setColour({0, 0, 255});
    // No step comes between the two saves, so the second is asked for before the first has called
    // back.
    capture(1024, 768)->saveToFile("my_image.png", true, recordInto(second));
    ASSERT_TRUE(stepUntil(second));
    // Only the second callback was waited for; the first must have come by then too.
    ASSERT_EQ(first.calls, 1);
    EXPECT_TRUE(enginetest::loadPng(writable("my_image.png")).at(512, 384).near(kBlue));
}

TEST_F(RenderTextureTest, ASaveWithNothingCapturedStillCallsBack) {
    // Emptied so that the count at the end covers only the log line of this save.
    rt_->events().clear();
    auto target = RenderTexture::create(32, 32);
    Saved saved;
    // There was no begin and end, so the save is refused at once, yet the callback still arrives
    // in a step, with the full path of a file that was not written.
    EXPECT_FALSE(target->saveToFile("never.png", true, recordInto(saved)));
    ASSERT_TRUE(stepUntil(saved));
    EXPECT_EQ(saved.path, writable("never.png"));
    EXPECT_FALSE(fs::exists(saved.path));
    EXPECT_EQ(eventsOfKind("log").size(), 1u);
}

// On the virtual clock the callback comes in the step after the save, however long the
// worker takes, so a script gives the same events on any machine.
TEST_F(RenderTextureTest, OnTheVirtualClockTheCallbackComesInTheNextStep) {
    scene_->addChild(Fill::create({{0, 0}, {1024, 768}}, {255, 0, 0}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Saved saved;
        capture(1024, 768)->saveToFile("next.png", true, recordInto(saved));
        EXPECT_EQ(saved.calls, 0);
        // Exactly one step, not stepUntil: retrying would hide a callback that came a step late.
        rt_->step(enginetest::kFrame);
        ASSERT_EQ(saved.calls, 1) << "the step waits for the worker";
        EXPECT_TRUE(enginetest::isPng(saved.path)) << "the file is written when the callback runs";
    }
}

// A run that ends right after a save (a script that quits) still gets the callback, before the
// runtime goes away, with the picture written.
TEST_F(RenderTextureTest, ASaveUnderWayWhenTheRuntimeEndsIsFinishedFirst) {
    scene_->addChild(Fill::create({{0, 0}, {1024, 768}}, {255, 0, 0}));
    int calls = 0;
    bool runtimeThere = false, fileThere = false;
    // Worked out now, because writable() needs the runtime that is destroyed below.
    const std::string path = writable("late.png");
    capture(1024, 768)->saveToFile("late.png", true, [&](RenderTexture*, const std::string& p, bool) {
        ++calls;
        // exists() is asked first, so current() is not called when there is no runtime.
        runtimeThere = Runtime::exists() && Runtime::current().director().getRunningScene() != nullptr;
        fileThere = enginetest::isPng(p);
        engine::log("the callback may still log");
    });
    // No step was taken since the save, so the callback can only come from within this teardown.
    rt_.reset();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(runtimeThere) << "the runtime and its scene are still whole when the callback runs";
    EXPECT_TRUE(fileThere);
    EXPECT_FALSE(fs::exists(path + ".part"));
}

// Frame 512 x 384 for a 1024 x 768 design: the capture has the frame's pixels.
TEST(RenderTextureScale, PixelsFollowTheFrameScale) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("rtt-scale-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    RuntimeOptions o;
    o.audio = false;
    o.writableDir = dir.string();
    o.windowWidth = 512;
    o.windowHeight = 384;
    o.echoLogToStderr = false;
    {
        // The runtime lives in an inner block, so it is gone before its writable folder is
        // removed.
        Runtime rt(o);
        GLView* view = GLView::create("scaled");
        // 512 / 1024 and 384 / 768 are both 0.5, so a design unit is half a pixel on either axis.
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::ExactFit);
        rt.director().setOpenGLView(view);
        Scene* scene = Scene::create();
        scene->addChild(Fill::create({{0, 0}, {200, 100}}, {255, 0, 0}));
        rt.director().runWithScene(scene);
        auto target = RenderTexture::create(400, 200);  // 200 x 100 pixels
        target->begin();
        target->visit(scene);
        target->end();
        bool done = false;
        std::string path;
        target->saveToFile("half.png", true, [&](RenderTexture*, const std::string& p, bool) {
            done = true;
            path = p;
        });
        // A plain TEST has no fixture, so the wait of stepUntil is spelled out here.
        for (int i = 0; i < 500 && !done; ++i) {
            rt.step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done);
        const auto pic = enginetest::loadPng(path);
        ASSERT_EQ(pic.width, 200);
        ASSERT_EQ(pic.height, 100);
        // The 200 x 100 red area becomes 100 x 50 pixels at the bottom-left: columns 0 to 99, rows
        // 50 to 99. The points below lie just inside its corner, then just right of it and just
        // above it.
        EXPECT_TRUE(pic.at(2, 98).near(kRed));
        EXPECT_TRUE(pic.at(98, 52).near(kRed)) << pic.at(98, 52);
        EXPECT_TRUE(pic.at(102, 52).near({0, 0, 0, 0})) << pic.at(102, 52);
        EXPECT_TRUE(pic.at(98, 48).near({0, 0, 0, 0})) << pic.at(98, 48);
    }
    fs::remove_all(dir);
}

}  // namespace
