// A kept layer shows the same pixels as drawing its children directly, whatever changes on them,
// while drawing again only where they changed. Each case builds the same pictures twice: in a
// kept layer over the left half of the frame, and in a plain layer over the right half; the two
// halves of the frame must match pixel for pixel after every change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/director.h"
#include "engine/kept_layer.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/render_texture.h"
#include "engine/runtime.h"
#include "picture_helpers.h"
#include "sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using enginetest::Picture;
using enginetest::Rgba;

constexpr int kW = 256, kH = 192, kHalf = kW / 2;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One copy of the pictures, in its own half of the frame.
struct Twin {
    Layer* group = nullptr;  // everything but the background, moved as one
    Sprite* soft = nullptr;  // a soft-rimmed picture
    Sprite* over = nullptr;  // a second one over it
    Sprite* mark = nullptr;  // a small one on top of them
    Label* text = nullptr;
    MenuItemImage* button = nullptr;  // drawn over the kept picture in the kept twin
};

class KeptLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("kept-layer-test-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "fonts");
        fs::copy_file(kDejaVu, dir_ / "fonts/Sans.ttf");
        enginetest::writePng(resource("half.png"), kHalf, kH, [](int x, int y) { return Rgba{(x * 3) % 256, y, 90, 255}; });
        enginetest::writePng(resource("soft.png"), 90, 70, [](int x, int y) {
            const int rim = std::min(std::min(x, 89 - x), std::min(y, 69 - y));
            return Rgba{(x * 7) % 256, (y * 11) % 256, (x * y) % 256, rim >= 6 ? 255 : rim * 40};
        });
        enginetest::writePng(resource("red.png"), 16, 16, [](int, int) { return enginetest::kRed; });
        enginetest::writePng(resource("blue.png"), 20, 12, [](int x, int) { return Rgba{0, 0, 255, 60 + x * 9}; });
    }
    void TearDown() override {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A frame of frameW x kH showing the kW x kH design, letterboxed when it is wider.
    void start(int frameW) {
        RuntimeOptions o;
        o.window = false;
        o.audio = false;
        o.resourceDir = dir_.string();
        o.writableDir = dir_.string();
        o.windowWidth = frameW;
        o.windowHeight = kH;
        o.echoLogToStderr = false;
        rt_ = std::make_unique<Runtime>(o);
        // Every frame drawn whole, as a software window's is: there the layer keeps its picture.
        sdl::currentRenderer()->setDrawsOnlyChanges(false);
        GLView* view = GLView::create("test");
        view->setDesignResolutionSize(kW, kH, frameW == kW ? ResolutionPolicy::ExactFit : ResolutionPolicy::ShowAll);
        rt_->director().setOpenGLView(view);
        Scene* scene = Scene::create();
        kept_ = KeptLayer::create();
        scene->addChild(kept_);
        Layer* plain = Layer::create();
        scene->addChild(plain);
        a_ = build(kept_, 0);
        b_ = build(plain, kHalf);
        rt_->director().runWithScene(scene);
        rt_->step(1.0 / 60);
    }
    static Twin build(Node* parent, float dx) {
        Twin t;
        Sprite* back = Sprite::create("half.png");
        back->setPosition(dx + kHalf / 2.0f, kH / 2.0f);
        parent->addChild(back, -1);
        t.group = Layer::create();
        t.group->setPosition(dx, 0);
        parent->addChild(t.group, 0);
        t.soft = Sprite::create("soft.png");
        t.soft->setPosition(50.25f, 90.5f);
        t.group->addChild(t.soft, 0);
        t.over = Sprite::create("blue.png");
        t.over->setPosition(70, 100);
        t.over->setScale(2.5f, 1.5f);
        t.group->addChild(t.over, 1);
        t.mark = Sprite::create("red.png");
        t.mark->setPosition(30, 60);
        t.group->addChild(t.mark, 2);
        t.text = Label::createWithTTF("12", "fonts/Sans.ttf", 24);
        t.text->setPosition(dx + 64, 30);
        t.text->setColor({0, 59, 84});
        parent->addChild(t.text, 3);
        Menu* menu = Menu::create();
        menu->setPosition(0, 0);
        t.button = MenuItemImage::create("red.png", "red.png", [](MenuItem*) {});
        t.button->setPosition(dx + 100, 160);
        menu->addItem(t.button);
        parent->addChild(menu, 2);  // under the text, which it never reaches
        return t;
    }
    std::string resource(const std::string& name) const { return (dir_ / name).string(); }
    Picture screenshot() {
        const std::string path = resource("shot.png");
        EXPECT_TRUE(rt_->saveScreenshot(path));
        return enginetest::loadPng(path);
    }
    // The largest difference of a channel between the kept half and the plain half of the design.
    static int halvesDiffer(const Picture& p, int left) {
        int most = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kHalf; ++x) {
                const Rgba a = p.at(left + x, y), b = p.at(left + kHalf + x, y);
                most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            }
        return most;
    }

    fs::path dir_;
    std::unique_ptr<Runtime> rt_;
    KeptLayer* kept_ = nullptr;
    Twin a_, b_;
};

enum class Redraw { None, Part, Whole, Direct };

TEST_F(KeptLayerTest, ShowsWhatDrawingDirectlyShowsAndDrawsAgainOnlyWhatChanged) {
    struct Case {
        const char* name;
        void (*change)(Twin&);
        Redraw redraw;
    };
    const Case cases[] = {
        {"nothing changes", [](Twin&) {}, Redraw::None},
        {"a picture moves a fraction of a pixel", [](Twin& t) { t.soft->setPosition(t.soft->getPosition() + Vec2{0.4f, -0.3f}); }, Redraw::Part},
        {"it pulses", [](Twin& t) { t.soft->setScale(1.13f); }, Redraw::Part},
        {"the one over it turns", [](Twin& t) { t.over->setRotation(17); }, Redraw::Part},
        {"a text changes", [](Twin& t) { t.text->setString("345"); }, Redraw::Part},
        {"a tint and an opacity", [](Twin& t) { t.over->setColor({255, 160, 90}); t.over->setOpacity(140); }, Redraw::Part},
        {"a picture is hidden", [](Twin& t) { t.mark->setVisible(false); }, Redraw::Part},
        {"and shown with another picture", [](Twin& t) { t.mark->setVisible(true); t.mark->setTexture("blue.png"); }, Redraw::Part},
        {"a picture is mirrored", [](Twin& t) { t.soft->setFlippedX(true); }, Redraw::Part},
        {"the button over it moves", [](Twin& t) { t.button->setPosition(t.button->getPosition() + Vec2{5, -3}); }, Redraw::None},
        {"two pictures change places in the order", [](Twin& t) { t.over->setLocalZOrder(-1); }, Redraw::Whole},
        {"a picture comes", [](Twin& t) { Sprite* s = Sprite::create("red.png"); s->setPosition(20, 140); t.group->addChild(s); }, Redraw::Whole},
        {"all of them move", [](Twin& t) { t.group->setPosition(t.group->getPosition() + Vec2{3, 2}); }, Redraw::Part},
        {"the button reaches the text drawn after it", [](Twin& t) { t.button->setPosition(t.button->getPosition().x - 36, 30); }, Redraw::Direct},
        {"and leaves it again", [](Twin& t) { t.button->setPosition(t.button->getPosition().x + 36, 160); }, Redraw::Whole},
    };
    for (const int frameW : {kW, kW + 60}) {
        SCOPED_TRACE(frameW == kW ? "the frame is the design" : "letterboxed");
        start(frameW);
        const int left = (frameW - kW) / 2;
        const Picture first = screenshot();
        EXPECT_EQ(halvesDiffer(first, left), 0);
        EXPECT_EQ(kept_->keptCounts().whole, 1u);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.change(a_);
            c.change(b_);
            rt_->step(1.0 / 60);
            const KeptLayer::Counts before = kept_->keptCounts();
            const Picture shot = screenshot();
            const KeptLayer::Counts after = kept_->keptCounts();
            EXPECT_EQ(halvesDiffer(shot, left), 0);
            EXPECT_EQ(after.direct - before.direct, c.redraw == Redraw::Direct ? 1u : 0u);
            EXPECT_EQ(after.whole - before.whole, c.redraw == Redraw::Whole ? 1u : 0u);
            EXPECT_EQ(after.partly - before.partly, c.redraw == Redraw::Part ? 1u : 0u);
            if (c.redraw == Redraw::Part) {
                EXPECT_LT(after.pixelsDrawn - before.pixelsDrawn, std::uint64_t(kHalf * kH)) << "only around the change";
            }
        }
        rt_.reset();
    }
}

// Pixels a lost GPU context or a reset of the render targets took are drawn again, whole.
TEST_F(KeptLayerTest, DrawsItAllAgainOnceTheTargetsLostTheirPixels) {
    start(kW);
    screenshot();
    const KeptLayer::Counts before = kept_->keptCounts();
    sdl::currentRenderer()->dropScaledCopies();  // what the platform does when the targets are reset
    const Picture shot = screenshot();
    EXPECT_EQ(kept_->keptCounts().whole, before.whole + 1);
    EXPECT_EQ(halvesDiffer(shot, 0), 0);
    screenshot();
    EXPECT_EQ(kept_->keptCounts().whole, before.whole + 1) << "and only once";
}

// Drawn into anything but the frame (a photo of the scene), it draws its children directly.
TEST_F(KeptLayerTest, APhotoOfItDrawsItsChildrenDirectly) {
    start(kW);
    screenshot();
    const KeptLayer::Counts before = kept_->keptCounts();
    auto photo = RenderTexture::create(kW, kH);
    photo->begin();
    photo->visit(rt_->director().getRunningScene());
    photo->end();
    EXPECT_EQ(kept_->keptCounts().direct, before.direct + 1);
    EXPECT_EQ(kept_->keptCounts().kept, before.kept);
}

// A headless frame that the renderer draws again only where it changed keeps nothing of its own:
// the layer draws its children directly there, and what stands still is not drawn again at all.
TEST_F(KeptLayerTest, AFrameDrawnOnlyWhereItChangedGetsItsChildrenDirectly) {
    start(kW);
    sdl::SdlRenderer* r = sdl::currentRenderer();
    r->setDrawsOnlyChanges(true);
    screenshot();
    const KeptLayer::Counts before = kept_->keptCounts();
    a_.mark->setPosition(a_.mark->getPosition() + Vec2{3, -2});
    b_.mark->setPosition(b_.mark->getPosition() + Vec2{3, -2});
    const Picture shot = screenshot();
    EXPECT_EQ(halvesDiffer(shot, 0), 0);
    EXPECT_EQ(kept_->keptCounts().direct, before.direct + 1);
    EXPECT_EQ(kept_->keptCounts().kept, before.kept);
    EXPECT_FALSE(r->counts().whole);
    EXPECT_LT(r->counts().changedPixels, kW * kH / 4) << "around the two marks only";
}

}  // namespace
