// What the software frame saves without changing a pixel: pictures drawn at another size come
// from a copy scaled once (and go with their picture), large pictures with clear and opaque
// parts are drawn in those parts (their scaled copies too, from the first draw), draws hidden
// under an opaque picture that covers the frame are skipped (and so is the clear), a button
// turning inside a squeezed layer stays a turned copy instead of triangles, a skewed quad's
// triangles pick SDL's pixels but are blended as one copy, and tinted or faded copies are
// blended into a headless frame exactly as SDL blends them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../support/sanitizer.h"
#include "engine/director.h"
#include "engine/inspect.h"
#include "engine/kept_layer.h"
#include "engine/node.h"
#include "engine/runtime.h"
#include "engine/textures.h"
#include "picture_helpers.h"
#include "platform.h"
#include "sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kGreen;
using enginetest::kRed;
using enginetest::kWhite;
using enginetest::Picture;
using enginetest::Rgba;

constexpr int kW = 256, kH = 192;

class DrawPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("draw-path-test-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A picture with detail in both directions and a soft, partly transparent rim, as the
        // game's pictures have; an opaque one; a solid red one.
        enginetest::writePng(resource("soft.png"), 90, 70, [](int x, int y) {
            const int rim = std::min(std::min(x, 89 - x), std::min(y, 69 - y));
            return Rgba{(x * 7) % 256, (y * 11) % 256, (x * y) % 256, rim >= 6 ? 255 : rim * 40};
        });
        enginetest::writePng(resource("opaque.png"), 120, 90, [](int x, int y) {
            return Rgba{(x * 5 + y) % 256, (y * 3) % 256, (x ^ y) % 256, 255};
        });
        enginetest::writePng(resource("red.png"), 16, 16, [](int, int) { return kRed; });
        enginetest::writePng(resource("frame.png"), kW, kH, [](int x, int y) { return Rgba{x % 256, y % 256, 40, 255}; });
    }
    void TearDown() override {
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void start(bool window = false, int frameW = kW, int frameH = kH) {
        RuntimeOptions o;
        o.window = window;
        o.audio = false;
        o.resourceDir = dir_.string();
        o.writableDir = dir_.string();
        o.windowWidth = frameW;
        o.windowHeight = frameH;
        o.echoLogToStderr = false;
        rt_ = std::make_unique<Runtime>(o);
        // Every frame drawn whole: these tests look at how each draw is drawn, frame after frame.
        if (sdl::SdlRenderer* r = sdl::currentRenderer()) r->setDrawsOnlyChanges(false);
        GLView* view = GLView::create("test");
        view->setDesignResolutionSize(float(frameW), float(frameH), ResolutionPolicy::ExactFit);
        rt_->director().setOpenGLView(view);
        scene_ = Scene::create();
        rt_->director().runWithScene(scene_);
    }
    std::string resource(const std::string& name) const { return (dir_ / name).string(); }
    Picture screenshot() {
        const std::string path = resource("shot.png");
        EXPECT_TRUE(rt_->saveScreenshot(path));
        return enginetest::loadPng(path);
    }
    static sdl::SdlRenderer& renderer() { return *sdl::currentRenderer(); }
    static const sdl::SdlRenderer::Counts& counts() { return renderer().counts(); }

    // A layer squeezed as the game's wide-screen layers are.
    Layer* squeezed() {
        Layer* layer = Layer::create();
        layer->setScaleX(0.85f);
        scene_->addChild(layer);
        return layer;
    }

    fs::path dir_;
    std::unique_ptr<Runtime> rt_;
    Scene* scene_ = nullptr;
};

// The largest difference of one channel between two pictures of one size.
int largestDifference(const Picture& a, const Picture& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgba& p = a.pixels[i];
        const Rgba& q = b.pixels[i];
        most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
    return most;
}

// What SDL alone draws for pictures scaled into their rectangles over black, each blended in one
// copy: a renderer of its own over a picture of the frame's size, the pictures converted to the
// frame's format as the engine does.
struct SdlCopy {
    std::string file;
    SDL_Rect dst;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Color3B tint{255, 255, 255};
    Uint8 alpha = 255;
    bool scaledFirst = false;  // scaled unblended into a picture of dst's size, then that copied
};
Picture pictureOf(SDL_Surface* frame) {
    Picture out;
    out.width = frame->w;
    out.height = frame->h;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_RGBA32, 0);
    for (int y = 0; y < frame->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < frame->w; ++x) out.pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
    }
    SDL_FreeSurface(rgba);
    return out;
}
SDL_Texture* sdlTexture(SDL_Renderer* r, const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, pic);
    SDL_FreeSurface(pic);
    SDL_FreeSurface(raw);
    return t;
}
Picture drawnBySdlAlone(const std::vector<SdlCopy>& copies) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(frame);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const SdlCopy& c : copies) {
        SDL_Texture* t = sdlTexture(r, c.file);
        if (c.scaledFirst) {
            SDL_Texture* scaled = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.dst.w, c.dst.h);
            SDL_SetRenderTarget(r, scaled);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_SetRenderTarget(r, nullptr);
            SDL_DestroyTexture(t);
            t = scaled;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(t, c.alpha);
        if (c.flip == SDL_FLIP_NONE)
            SDL_RenderCopy(r, t, nullptr, &c.dst);
        else
            SDL_RenderCopyEx(r, t, nullptr, &c.dst, 0, nullptr, c.flip);
        SDL_RenderFlush(r);
        SDL_DestroyTexture(t);
    }
    const Picture out = pictureOf(frame);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(frame);
    return out;
}

// The whole pixels a node covers on the frame (design and frame alike, origin bottom-left).
SDL_Rect pixelsOf(const Node* n) {
    const Rect b = worldBox(n);
    const int x0 = int(std::lround(b.minX())), y0 = int(std::lround(float(kH) - b.maxY()));
    return {x0, y0, int(std::lround(b.maxX())) - x0, int(std::lround(float(kH) - b.minY())) - y0};
}

TEST_F(DrawPathTest, AScaledPictureLooksAsSdlScalesItAndIsScaledOnce) {
    start();
    struct Case {
        const char* name;
        const char* file;
        float scaleX, scaleY;  // inside the squeezed layer
        bool flipped;
        Color3B tint;
        Uint8 opacity;
        int tolerance;  // SDL's unscaled blending rounds partly transparent pixels a little otherwise
    };
    const Case cases[] = {
        {"opaque, squeezed", "opaque.png", 1, 1, false, {255, 255, 255}, 255, 0},
        {"opaque, wider than the frame (a background)", "frame.png", 1.2f, 1.1f, false, {255, 255, 255}, 255, 0},
        {"soft rim, squeezed and enlarged", "soft.png", 1.3f, 1.5f, false, {255, 255, 255}, 255, 8},
        {"soft rim, mirrored", "soft.png", 1, 1, true, {255, 255, 255}, 255, 8},
        {"tinted and half faded", "soft.png", 1, 1, false, {255, 160, 90}, 128, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        rt_->step(1.0 / 60);  // the removed sprite goes, and its picture with its copies
        rt_->textures().removeAllTextures();
        Sprite* s = Sprite::create(c.file);
        s->setPosition(kW / 2 + 9.3f, kH / 2 - 5.6f);
        s->setScale(c.scaleX, c.scaleY);
        s->setFlippedX(c.flipped);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        squeezed()->addChild(s);

        const Picture first = screenshot();
        EXPECT_EQ(counts().fromScaled, 1);
        EXPECT_EQ(counts().scaledMade, 1) << "scaled once, on its first draw";
        const Picture second = screenshot();
        EXPECT_EQ(counts().fromScaled, 1);
        EXPECT_EQ(counts().scaledMade, 0) << "and drawn from that copy after";
        EXPECT_EQ(largestDifference(first, second), 0);

        // A small picture that is not opaque is scaled and (unless mirrored) blended by the engine.
        const bool engineBlends = !c.flipped && std::string(c.file) == "soft.png";
        EXPECT_EQ(counts().blendedHere + counts().blendedPlainHere, engineBlends ? 1 : 0);
        const auto flip = c.flipped ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
        const Picture sdl = drawnBySdlAlone({{resource(c.file), pixelsOf(s), flip, c.tint, c.opacity}});
        EXPECT_LE(largestDifference(second, sdl), c.tolerance);
        const Picture viaCopy = drawnBySdlAlone({{resource(c.file), pixelsOf(s), flip, c.tint, c.opacity, true}});
        EXPECT_EQ(largestDifference(second, viaCopy), 0) << "exactly SDL's copy of its scaled copy";
    }
}

// A large picture that is opaque in places, clear in others and partly see-through between
// (a wall's front around a window) is drawn in those parts: the same pixels as one blended copy.
TEST_F(DrawPathTest, APictureWithClearAndOpaquePartsLooksAsOneBlendedCopy) {
    enginetest::writePng(resource("front.png"), 200, 160, [](int x, int y) {
        const int inX = std::min(x - 40, 159 - x), inY = std::min(y - 30, 129 - y), in = std::min(inX, inY);
        const int a = in >= 3 ? 0 : in >= 0 ? 255 - 80 * (in + 1) : 255;  // a clear window with a soft edge
        const int stripe = y >= 140 && y < 150 ? 128 : a;                  // a see-through band below it
        return Rgba{(x * 3) % 256, (y * 5) % 256, 200, stripe};
    });
    start();
    struct Case {
        const char* name;
        float scaleX, scaleY;  // 1, 1: at its own size
        Color3B tint;
    };
    const Case cases[] = {
        {"at its own size", 1, 1, {255, 255, 255}},
        {"tinted", 1, 1, {255, 120, 60}},
        {"squeezed", 0.85f, 1, {255, 255, 255}},
        {"enlarged unevenly", 1.37f, 1.21f, {255, 255, 255}},
        {"shrunk", 0.73f, 0.9f, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        rt_->step(1.0 / 60);
        rt_->textures().removeAllTextures();  // no copies of another size left from the case before
        Sprite* wall = Sprite::create("frame.png");  // opaque, under it all
        wall->setPosition(kW / 2, kH / 2);
        scene_->addChild(wall);
        Sprite* front = Sprite::create("front.png");
        front->setPosition(128.3f, 96.6f);
        front->setColor(c.tint);
        front->setScale(c.scaleX, c.scaleY);
        scene_->addChild(front);
        const bool scaled = c.scaleX != 1 || c.scaleY != 1;
        const Picture first = screenshot();
        // A scaled copy has the picture's parts, scaled with it, from its first draw on; a tinted
        // picture is blended whole by the engine itself.
        const bool tinted = c.tint.g != 255;
        EXPECT_EQ(counts().scaledMade, scaled ? 1 : 0);
        EXPECT_EQ(counts().inParts, tinted ? 0 : 1);
        EXPECT_EQ(counts().blendedHere, tinted ? 1 : 0);
        const Picture shot = screenshot();
        EXPECT_EQ(counts().inParts, tinted ? 0 : 1);
        EXPECT_EQ(largestDifference(first, shot), 0);
        const Picture sdl = drawnBySdlAlone({{resource("frame.png"), pixelsOf(wall)},
                                             {resource("front.png"), pixelsOf(front), SDL_FLIP_NONE, c.tint, 255, scaled}});
        EXPECT_EQ(largestDifference(shot, sdl), 0);
        EXPECT_EQ(shot.at(128, 96).r, sdl.at(128, 96).r) << "the wall shows through the window";
    }
}

TEST_F(DrawPathTest, ScaledCopiesGoWithTheirPictureAndWhenNoLongerDrawn) {
    start();
    rt_->setDrawEachStep(true);
    Layer* layer = squeezed();
    Sprite* s = Sprite::create("opaque.png");
    s->setPosition(100, 80);
    layer->addChild(s);
    rt_->step(1.0 / 60);
    EXPECT_EQ(renderer().scaledCopiesKept(), 1u);

    // A pulse: a new size every frame. The picture keeps no more than a few times its pixels.
    for (int i = 0; i < 60; ++i) {
        s->setScale(1.0f + 0.01f * float(i));
        rt_->step(1.0 / 60);
    }
    const std::size_t pulsing = renderer().scaledCopiesKept();
    EXPECT_GE(pulsing, 2u);
    EXPECT_LE(pulsing, 4u);

    // Out of sight for a few seconds: let go.
    s->setVisible(false);
    for (int i = 0; i < 180; ++i) rt_->step(1.0 / 60);
    EXPECT_EQ(renderer().scaledCopiesKept(), 0u);
    s->setVisible(true);
    rt_->step(1.0 / 60);
    EXPECT_EQ(renderer().scaledCopiesKept(), 1u) << "made again when it is seen again";

    // Dropped with the picture: the sprite and the cache let go of it.
    s->removeFromParent();
    rt_->step(1.0 / 60);
    rt_->textures().removeAllTextures();
    EXPECT_EQ(renderer().scaledCopiesKept(), 0u);

    // And all at once, as a lost device needs.
    Sprite* again = Sprite::create("soft.png");
    again->setPosition(100, 80);
    layer->addChild(again);
    rt_->step(1.0 / 60);
    ASSERT_EQ(renderer().scaledCopiesKept(), 1u);
    const Picture before = screenshot();
    renderer().dropScaledCopies();
    EXPECT_EQ(renderer().scaledCopiesKept(), 0u);
    EXPECT_EQ(largestDifference(before, screenshot()), 0) << "made again, the same";
}

// A breathing title: the size it rests at keeps its copy through the sizes its breath passes
// through (which take what room is left, the oldest going first), so that back at rest it is
// copied again at once rather than scaled anew.
TEST_F(DrawPathTest, TheSizeAPulseRestsAtKeepsItsCopyThroughThePulse) {
    start();
    Sprite* s = Sprite::create("soft.png");
    s->setPosition(120.3f, 90.6f);
    squeezed()->addChild(s);
    for (int i = 0; i < 30; ++i) rt_->render();  // at rest
    for (int breath = 0; breath < 2; ++breath) {
        SCOPED_TRACE(breath);
        int made = 0;
        for (int i = 0; i < 24; ++i) {
            s->setScale(1.04f + 0.04f * float(i / 2));  // each size twice in a row: copied
            rt_->render();
            made += counts().scaledMade;
        }
        ASSERT_GE(made, 8) << "more copies than the picture keeps";
        s->setScale(1);
        rt_->render();
        EXPECT_EQ(counts().fromScaled, 1);
        EXPECT_EQ(counts().scaledMade, 0) << "the size at rest was kept";
        for (int i = 0; i < 30; ++i) rt_->render();
    }
}

// A pulse: a size drawn for the first time is scaled and blended straight into a headless frame
// (no copy made for one frame), a size drawn again at once gets its copy, scaled into a picture an
// earlier size left (larger, with its old pixels beyond the new size). Each frame shows exactly
// SDL's blending of a copy of its size.
TEST_F(DrawPathTest, APulseLooksAsItsCopiesWouldWhetherDrawnStraightOrFromPicturesSetAside) {
    enginetest::writePng(resource("ring.png"), 150, 130, [](int x, int y) {  // large, with parts
        const int dx = x - 75, dy = y - 65, r2 = dx * dx + dy * dy;
        const int a = r2 < 30 * 30 ? 0 : r2 < 34 * 34 ? 120 : r2 < 60 * 60 ? 255 : r2 < 64 * 64 ? 90 : 0;
        return Rgba{(x * 5) % 256, (y * 3) % 256, 150, a};
    });
    start();
    Sprite* wall = Sprite::create("frame.png");
    wall->setPosition(kW / 2, kH / 2);
    scene_->addChild(wall);
    for (const char* file : {"soft.png", "ring.png"}) {
        SCOPED_TRACE(file);
        Sprite* s = Sprite::create(file);
        s->setPosition(120.3f, 90.6f);
        scene_->addChild(s);
        screenshot();  // its first size, copied
        int straight = 0, made = 0, inSpare = 0;
        for (int i = 0; i < 48; ++i) {
            SCOPED_TRACE(i);
            const int step = i / 2;  // each size twice in a row
            const float scale = 1.5f - 0.05f * float(step < 12 ? step : 24 - step);  // shrinking, then growing again
            s->setScale(scale, scale * 0.9f);
            const Picture shot = screenshot();
            straight += counts().scaledHere;
            made += counts().scaledMade;
            inSpare += counts().madeInSpare;
            const Picture sdl =
                drawnBySdlAlone({{resource("frame.png"), pixelsOf(wall)}, {resource(file), pixelsOf(s), SDL_FLIP_NONE, {255, 255, 255}, 255, true}});
            ASSERT_EQ(largestDifference(shot, sdl), 0);
        }
        EXPECT_GE(straight, 10) << "its new sizes drawn straight";
        EXPECT_GE(made, 10) << "and copied when drawn again";
        EXPECT_GE(inSpare, 4) << "once the picture keeps all it may, into pictures set aside";
        s->removeFromParent();
    }
}

TEST_F(DrawPathTest, WhatAnOpaquePictureCoveringTheFrameHidesIsNotDrawn) {
    start();
    enginetest::writePng(resource("holed.png"), kW, kH, [](int x, int y) {
        return x == 10 && y == 10 ? Rgba{0, 255, 0, 0} : kGreen;
    });
    enginetest::writePng(resource("green.png"), kW, kH, [](int, int) { return kGreen; });
    struct Case {
        const char* name;
        const char* cover;
        float x, scale;  // the cover's centre and its scale
        Uint8 opacity;
        Color3B tint;
        bool hides;
        Rgba underShows;  // what the pixel under the red picture (at 40, 40 from the top-left) shows
    };
    const Rgba kHalf{127, 128, 0};
    const Case cases[] = {
        {"an opaque picture over the frame", "green.png", kW / 2, 1, 255, {255, 255, 255}, true, kGreen},
        {"tinted, still opaque", "green.png", kW / 2, 1, 255, {0, 0, 255}, true, kBlack},
        {"larger than the frame", "green.png", kW / 2 + 20, 1.3f, 255, {255, 255, 255}, true, kGreen},
        {"one pixel short of the left edge", "green.png", kW / 2 + 1, 1, 255, {255, 255, 255}, false, kGreen},
        {"half faded", "green.png", kW / 2, 1, 128, {255, 255, 255}, false, kHalf},
        {"with one see-through pixel", "holed.png", kW / 2, 1, 255, {255, 255, 255}, false, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        rt_->step(1.0 / 60);
        Sprite* under = Sprite::create("red.png");
        under->setPosition(40, kH - 40);
        scene_->addChild(under);
        Sprite* cover = Sprite::create(c.cover);
        cover->setPosition(c.x, kH / 2);
        cover->setScale(c.scale);
        cover->setOpacity(c.opacity);
        cover->setColor(c.tint);
        scene_->addChild(cover);
        Sprite* over = Sprite::create("red.png");
        over->setPosition(200, 100);
        scene_->addChild(over);

        const Picture shot = screenshot();
        EXPECT_EQ(counts().hidden, c.hides ? 1 : 0);
        EXPECT_EQ(counts().clears, c.hides ? 0 : 1);
        EXPECT_EQ(counts().copies, c.hides ? 2 : 3);
        EXPECT_TRUE(shot.at(40, 40).near(c.underShows)) << shot.at(40, 40);
        EXPECT_TRUE(shot.at(200, kH - 100).near(kRed)) << "what lies over the cover is drawn";
        if (std::string(c.name).find("short") != std::string::npos) {
            EXPECT_TRUE(shot.at(0, 100).near(kBlack)) << "the frame is cleared where the cover leaves it";
        }
    }
}

// A node that fills the whole design area with one colour.
class Curtain : public Node {
public:
    static Curtain* create(float opacity) {
        auto* c = new Curtain();
        c->opacity_ = opacity;
        c->setContentSize({kW, kH});
        return c;
    }
    void draw(Renderer& r, const Affine&, float) override { r.fillRect({{0, 0}, {kW, kH}}, {0, 0, 255}, opacity_); }

private:
    float opacity_ = 1;
};

TEST_F(DrawPathTest, AnOpaqueFillOverTheFrameHidesWhatIsUnderIt) {
    start();
    Sprite* s = Sprite::create("opaque.png");
    s->setPosition(100, 100);
    scene_->addChild(s);
    Curtain* curtain = Curtain::create(1.0f);
    scene_->addChild(curtain);
    Picture shot = screenshot();
    EXPECT_EQ(counts().hidden, 1);
    EXPECT_EQ(counts().clears, 0);
    EXPECT_TRUE(shot.at(100, kH - 100).near(kBlue));

    curtain->removeFromParent();
    scene_->addChild(Curtain::create(0.9f));
    shot = screenshot();
    EXPECT_EQ(counts().hidden, 0) << "a curtain one can see through";
    EXPECT_EQ(counts().clears, 1);
    EXPECT_FALSE(shot.at(100, kH - 100).near(kBlue)) << shot.at(100, kH - 100);
}

TEST_F(DrawPathTest, TheBarsBesideALetterboxAreClearedUnderACoveringPicture) {
    // A portrait frame: a landscape design is letterboxed in it.
    constexpr int w = 192, h = 256;
    start(false, w, h);
    enginetest::writePng(resource("tall.png"), w, h, [](int x, int y) { return Rgba{x % 256, y % 256, 40, 255}; });
    Sprite* s = Sprite::create("tall.png");
    s->setPosition(w / 2, h / 2);
    scene_->addChild(s);
    const Picture whole = screenshot();
    EXPECT_EQ(counts().clears, 0) << "the picture covers the whole frame";
    EXPECT_FALSE(whole.at(w / 2, 2).near(kBlack));

    // The band of the design between two bars, and the picture covering the band.
    rt_->director().getOpenGLView()->setDesignResolutionSize(kW, kH, ResolutionPolicy::ShowAll);
    s->setPosition(kW / 2, kH / 2);
    s->setScale(float(kW) / w, float(kH) / h);
    const Picture boxed = screenshot();
    EXPECT_EQ(counts().clears, 1);
    EXPECT_EQ(counts().hidden, 0);
    EXPECT_TRUE(boxed.at(w / 2, 2).near(kBlack)) << "a bar: " << boxed.at(w / 2, 2);
    EXPECT_TRUE(boxed.at(w / 2, h - 3).near(kBlack)) << "a bar: " << boxed.at(w / 2, h - 3);
    EXPECT_FALSE(boxed.at(w / 2, h / 2).near(kBlack)) << "the band shows the picture";
}

TEST_F(DrawPathTest, ATurnInsideASqueezedLayerIsATurnedCopy) {
    start();
    enginetest::writeQuadrants(resource("quad.png"), 64);
    struct Case {
        const char* name;
        float rotation, squeeze, ownSkew, parentSkew;
        bool turnedCopy;
    };
    const Case cases[] = {
        {"rocking button, 10 degrees in the 0.85 squeeze", 10, 0.85f, 0, 0, true},
        {"rocking the other way", -10, 0.85f, 0, 0, true},
        {"a wide slant: 45 degrees in a 0.5 squeeze", 45, 0.5f, 0, 0, false},
        {"its own skew", 0, 1, 2, 0, false},
        {"its parent's skew (a wobbling button's picture)", 0, 1, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        rt_->step(1.0 / 60);
        Layer* layer = Layer::create();
        layer->setScaleX(c.squeeze);
        scene_->addChild(layer);
        Node* button = Node::create();
        button->setPosition(kW / 2, kH / 2);
        button->setSkewY(c.parentSkew);
        layer->addChild(button);
        Sprite* s = Sprite::create("quad.png");
        s->setRotation(c.rotation);
        s->setSkewX(c.ownSkew);
        button->addChild(s);
        const Picture shot = screenshot();
        EXPECT_EQ(counts().turned, c.turnedCopy ? 1 : 0);
        EXPECT_EQ(counts().triangles, c.turnedCopy ? 0 : 1);
        if (!c.turnedCopy) continue;
        // The quadrants where the slanted quad has them, a little inside each one's corner.
        const float a = c.rotation * 3.14159265f / 180.0f;
        auto at = [&](float x, float y) {  // a point of the picture, from its centre, y up
            const float wx = (x * std::cos(a) + y * std::sin(a)) * c.squeeze, wy = -x * std::sin(a) + y * std::cos(a);
            return shot.at(int(std::lround(kW / 2 + wx)), int(std::lround(kH / 2 - wy)));
        };
        EXPECT_TRUE(at(-22, 22).near(kRed)) << at(-22, 22);
        EXPECT_TRUE(at(22, 22).near(kGreen)) << at(22, 22);
        EXPECT_TRUE(at(-22, -22).near(kBlue)) << at(-22, -22);
        EXPECT_TRUE(at(22, -22).near(kWhite)) << at(22, -22);
        EXPECT_TRUE(at(0, 40).near(kBlack)) << "nothing above the picture";
    }
}

TEST_F(DrawPathTest, ATintedOrFadedCopyIsBlendedExactlyAsSdlBlendsIt) {
    start();
    struct Case {
        const char* name;
        float scale;
        Color3B tint;
        Uint8 opacity;
    };
    const Case cases[] = {
        {"faded", 1, {255, 255, 255}, 128},
        {"tinted", 1, {255, 40, 40}, 255},
        {"tinted and faded, squeezed (a wrong tray's red glow)", 0.85f, {255, 40, 40}, 210},
        {"nearly gone", 1.3f, {90, 200, 255}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        rt_->step(1.0 / 60);
        rt_->textures().removeAllTextures();  // no copies of another size left from the case before
        Sprite* wall = Sprite::create("frame.png");
        wall->setPosition(kW / 2, kH / 2);
        scene_->addChild(wall);
        Sprite* s = Sprite::create("soft.png");
        s->setPosition(100.4f, 80.7f);
        s->setScale(c.scale, 1);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        scene_->addChild(s);
        // Half of it past the frame's right edge: clipped as SDL clips.
        Sprite* edge = Sprite::create("soft.png");
        edge->setPosition(kW - 10, 30);
        edge->setColor(c.tint);
        edge->setOpacity(c.opacity);
        scene_->addChild(edge);
        const Picture shot = screenshot();
        EXPECT_EQ(counts().blendedHere, 2);
        const bool scaled = c.scale != 1;
        const Picture sdl = drawnBySdlAlone({{resource("frame.png"), pixelsOf(wall)},
                                             {resource("soft.png"), pixelsOf(s), SDL_FLIP_NONE, c.tint, c.opacity, scaled},
                                             {resource("soft.png"), pixelsOf(edge), SDL_FLIP_NONE, c.tint, c.opacity}});
        EXPECT_EQ(largestDifference(shot, sdl), 0);
        EXPECT_EQ(largestDifference(shot, screenshot()), 0) << "the same again";
    }
}

// A node that draws one quad of a picture with the corners it is given (in the frame's pixels,
// which here are design units too; y up).
class QuadNode : public Node {
public:
    static QuadNode* create(std::shared_ptr<Texture> picture, const Quad& quad, Color3B tint, float opacity) {
        auto* n = new QuadNode();
        n->picture_ = std::move(picture);
        n->quad_ = quad;
        n->tint_ = tint;
        n->opacity_ = opacity;
        n->setContentSize({kW, kH});
        return n;
    }
    void draw(Renderer& r, const Affine&, float) override { r.drawQuad(*picture_, quad_, tint_, opacity_); }

private:
    std::shared_ptr<Texture> picture_;
    Quad quad_;
    Color3B tint_;
    float opacity_ = 1;
};

// A skewed quad (a wobbling button) picks exactly the pixels of the picture SDL's triangles pick,
// and only its blending rounds as SDL's copies do.
TEST_F(DrawPathTest, ASkewedQuadPicksTheSamePixelsAsSdlsTriangles) {
    start();
    struct Case {
        const char* name;
        std::array<Vec2, 4> corners;  // bottom-left, bottom-right, top-right, top-left; y up
        std::array<Vec2, 4> uv;
        Color3B tint;
        float opacity;
    };
    const std::array<Vec2, 4> whole = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    const Case cases[] = {
        {"skewed along y, squeezed (the wobble)", {{{40.3f, 50.2f}, {116.8f, 53.1f}, {116.8f, 123.6f}, {40.3f, 120.7f}}}, whole,
         {255, 255, 255}, 1},
        {"skewed along x, the other way", {{{60.7f, 40.4f}, {150.2f, 40.4f}, {143.9f, 131.5f}, {54.4f, 131.5f}}}, whole,
         {255, 255, 255}, 1},
        {"a wide skew, tinted and faded", {{{20.5f, 30.5f}, {120.25f, 60.75f}, {170.5f, 150.1f}, {70.75f, 119.85f}}}, whole,
         {200, 255, 120}, 0.6f},
        {"part of the picture, mirrored", {{{30.1f, 20.9f}, {90.6f, 26.2f}, {90.6f, 99.4f}, {30.1f, 94.1f}}},
         {{{0.9f, 0.8f}, {0.1f, 0.8f}, {0.1f, 0.2f}, {0.9f, 0.2f}}}, {255, 255, 255}, 1},
        {"reaching past the right and bottom edges", {{{200.5f, -9.5f}, {280.25f, -3.5f}, {280.25f, 60.5f}, {200.5f, 54.5f}}}, whole,
         {255, 255, 255}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_->removeAllChildren();
        rt_->step(1.0 / 60);
        Sprite* wall = Sprite::create("frame.png");
        wall->setPosition(kW / 2, kH / 2);
        scene_->addChild(wall);
        Quad quad;
        quad.corners = c.corners;
        quad.uv = c.uv;
        scene_->addChild(QuadNode::create(rt_->textures().addImage("soft.png"), quad, c.tint, c.opacity));
        const Picture shot = screenshot();
        EXPECT_EQ(counts().triangles, 1);
        EXPECT_EQ(counts().trianglesCopied, 1);
        EXPECT_EQ(counts().blendedHere + counts().blendedPlainHere, 1) << "the picture aside blended by the engine";

        // SDL alone: the same triangles drawn unblended into a clear picture moved by whole pixels,
        // that blended over the wall; and the triangles blended straight into the frame.
        SDL_Vertex v[4];
        float minX = 1e30f, minY = 1e30f;
        const Uint8 alpha = Uint8(std::lround(c.opacity * 255));
        for (int i = 0; i < 4; ++i) {
            v[i] = {{c.corners[i].x, float(kH) - c.corners[i].y}, {c.tint.r, c.tint.g, c.tint.b, alpha}, {c.uv[i].x, c.uv[i].y}};
            minX = std::min(minX, v[i].position.x);
            minY = std::min(minY, v[i].position.y);
        }
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        auto bySdl = [&](bool aside) {
            SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(frame);
            SDL_Texture* wallPic = sdlTexture(r, resource("frame.png"));
            SDL_RenderCopy(r, wallPic, nullptr, nullptr);
            SDL_Texture* pic = sdlTexture(r, resource("soft.png"));
            if (aside) {
                const int x0 = int(minX), y0 = int(minY);
                SDL_Texture* clear = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
                SDL_SetRenderTarget(r, clear);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
                SDL_RenderClear(r);
                SDL_Vertex moved[4];
                for (int i = 0; i < 4; ++i)
                    moved[i] = {{v[i].position.x - float(x0), v[i].position.y - float(y0)}, {255, 255, 255, 255}, v[i].tex_coord};
                SDL_SetTextureBlendMode(pic, SDL_BLENDMODE_NONE);
                SDL_RenderGeometry(r, pic, moved, 4, indices, 6);
                SDL_SetRenderTarget(r, nullptr);
                SDL_SetTextureBlendMode(clear, SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(clear, c.tint.r, c.tint.g, c.tint.b);
                SDL_SetTextureAlphaMod(clear, alpha);
                const SDL_Rect to{x0, y0, kW, kH};
                SDL_RenderCopy(r, clear, nullptr, &to);
                SDL_DestroyTexture(clear);
            } else {
                SDL_SetTextureBlendMode(pic, SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(r, pic, v, 4, indices, 6);
            }
            SDL_RenderFlush(r);
            const Picture out = pictureOf(frame);
            SDL_DestroyTexture(pic);
            SDL_DestroyTexture(wallPic);
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(frame);
            return out;
        };
        if (minX >= 0 && minY >= 0) {
            EXPECT_EQ(largestDifference(shot, bySdl(true)), 0) << "the same pixels of the picture";
        }
        EXPECT_LE(largestDifference(shot, bySdl(false)), 8) << "blended a little otherwise";
    }
}

// What the engine copies, scales, turns and blends into a headless frame itself (every picture it
// can read: opaque ones copied a row at a time, large ones in their parts, small and large ones
// scaled, turned, tinted or faded, reaching past the frame's or the viewport's edges) is to the bit
// what SDL draws into a window of software pixels when the engine leaves all of it to SDL.
TEST_F(DrawPathTest, AHeadlessFrameIsTheSamePixelsAsSdlDrawsItIntoAWindow) {
    // A large picture with clear, opaque and partly see-through parts (a wall's front).
    enginetest::writePng(resource("front.png"), 200, 160, [](int x, int y) {
        const int inX = std::min(x - 40, 159 - x), inY = std::min(y - 30, 129 - y), in = std::min(inX, inY);
        const int a = in >= 3 ? 0 : in >= 0 ? 255 - 80 * (in + 1) : 255;
        return Rgba{(x * 3) % 256, (y * 5) % 256, (x + y) % 256, y >= 140 && y < 150 ? 128 : a};
    });
    struct Placed {
        const char* file;
        float x, y, scale, rotation;
        Color3B tint;
        Uint8 opacity;
        bool flipped;
        bool squeezed;  // inside the 0.85 squeeze
    };
    const Color3B white{255, 255, 255};
    const Placed placed[] = {
        {"soft.png", 60.3f, 140.2f, 1.0f, 0, white, 255, false, true},            // squeezed
        {"soft.png", 150.7f, 150.6f, 1.0f, 10, white, 255, false, true},          // a rocking button
        {"soft.png", 230.2f, 140.4f, 1.1f, -7.5f, white, 255, true, true},        // rocking the other way, mirrored
        {"soft.png", 70.6f, 50.3f, 1.2f, 3, {255, 90, 90}, 200, false, true},     // turned, tinted and faded
        {"soft.png", 170.1f, 55.8f, 0.9f, 0, {120, 255, 200}, 140, false, true},  // tinted and faded
        {"soft.png", 250.5f, 40.5f, 1.0f, 0, white, 255, false, true},            // past the right edge
        {"opaque.png", 30.0f, 170.0f, 1.0f, 0, white, 255, false, false},         // opaque, past the top-left corner
        {"opaque.png", 20.4f, 60.7f, 1.3f, 0, white, 255, false, false},          // opaque, enlarged past the left edge
        {"front.png", 128.0f, 96.0f, 1.0f, 0, white, 255, false, false},          // in its parts
        {"front.png", 200.6f, 30.3f, 1.0f, 0, white, 255, false, true},           // its scaled parts, past two edges
        {"front.png", 90.2f, 110.8f, 0.8f, 0, white, 150, false, false},          // faded, its clear parts left out
        {"front.png", 160.4f, 120.1f, 0.7f, 12, white, 255, false, false},        // a large picture turned
        {"front.png", 236.7f, 100.2f, 0.45f, 0, white, 255, false, false},        // shrunk below half, past the right edge
        {"soft.png", 40.8f, 100.3f, 1.0f, 20, white, 255, false, false},          // turned at its own size
        {"soft.png", 210.3f, 170.9f, 1.0f, -35, {200, 200, 255}, 230, false, false},  // and past the top edge, tinted
    };
    auto scene = [&] {
        Sprite* wall = Sprite::create("frame.png");
        wall->setPosition(kW / 2, kH / 2);
        scene_->addChild(wall);
        Layer* layer = squeezed();
        for (const Placed& q : placed) {
            Sprite* s = Sprite::create(q.file);
            s->setPosition(q.x, q.y);
            s->setScale(q.scale);
            s->setRotation(q.rotation);
            s->setColor(q.tint);
            s->setOpacity(q.opacity);
            s->setFlippedX(q.flipped);
            (q.squeezed ? static_cast<Node*>(layer) : scene_)->addChild(s);
        }
    };
    struct Frame {
        const char* name;
        int w, h;  // the frame's pixels; the design is kW x kH, letterboxed when they differ
    };
    for (const Frame& f : {Frame{"the design over the frame", kW, kH}, Frame{"letterboxed: drawn within a viewport", kW, kH + 64}}) {
        SCOPED_TRACE(f.name);
        auto draw = [&](bool window) {
            rt_.reset();
            start(window, f.w, f.h);
            rt_->director().getOpenGLView()->setDesignResolutionSize(kW, kH, ResolutionPolicy::ShowAll);
            if (window) renderer().setDrawsItself(false);
            scene();
            return screenshot();
        };
        const Picture headless = draw(false);
        // Every one of them by the engine: the turned ones, the wall and the two opaque ones, the
        // rest blended (the large picture twice in its parts).
        EXPECT_EQ(counts().turnedHere, 6);
        EXPECT_EQ(counts().copiedHere, 3);
        EXPECT_EQ(counts().blendedHere + counts().blendedPlainHere + counts().scaledHere, 7);
        EXPECT_EQ(counts().inParts, 2);
        const Picture window = draw(true);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(static_cast<SDL_Renderer*>(platform().nativeRenderer()), &info);
        if (!(info.flags & SDL_RENDERER_SOFTWARE)) GTEST_SKIP() << "no software window here (" << info.name << ")";
        EXPECT_EQ(counts().turnedHere + counts().blendedHere + counts().blendedPlainHere + counts().scaledHere + counts().copiedHere, 0)
            << "all of it SDL's own";
        EXPECT_EQ(largestDifference(headless, window), 0);
        EXPECT_TRUE(headless.at(kW / 2, 1).near(f.h > kH ? kBlack : Rgba{kW / 2 % 256, 1, 40})) << headless.at(kW / 2, 1);
    }
}

// A window's frame is drawn straight into it, so a screenshot reads it back before it is shown:
// through the OpenGL renderer a desktop uses, frame after frame.
TEST_F(DrawPathTest, AnOpenGLWindowIsReadBackBeforeItIsShown) {
    if (testsupport::kAddressSanitizer)
        GTEST_SKIP() << "Mesa's GL driver leaves allocations behind when it is unloaded, which the leak checker reports";
    ::setenv("SDL_RENDER_DRIVER", "opengl", 1);
    start(true);
    ::unsetenv("SDL_RENDER_DRIVER");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(static_cast<SDL_Renderer*>(platform().nativeRenderer()), &info);
    if (std::string(info.name) != "opengl") GTEST_SKIP() << "no OpenGL renderer here (" << info.name << ")";
    Sprite* s = Sprite::create("soft.png");
    s->setPosition(60, kH - 50);
    scene_->addChild(s);
    Sprite* red = Sprite::create("red.png");
    scene_->addChild(red);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        red->setPosition(float(100 + 30 * i), 100);
        rt_->render();  // a frame shown before the screenshot's own
        const Picture shot = screenshot();
        EXPECT_TRUE(shot.at(100 + 30 * i, kH - 100).near(kRed)) << shot.at(100 + 30 * i, kH - 100);
        EXPECT_TRUE(shot.at(100 + 30 * i - 30, kH - 100).near(kBlack)) << "where the red picture was a frame ago";
        EXPECT_TRUE(shot.at(60, 50).near({(60 - 15) * 7 % 256, (35 * 11) % 256, (45 * 35) % 256}, 4)) << shot.at(60, 50);
    }
}

// A fill of part of the frame, as a fade's veil or a notice's panel draws one.
class FillNode : public Node {
public:
    static FillNode* create(Rect rect, Color3B colour, float opacity) {
        auto* n = new FillNode();
        n->rect = rect;
        n->colour = colour;
        n->fillOpacity = opacity;
        return n;
    }
    void draw(Renderer& r, const Affine&, float) override { r.fillRect(rect, colour, fillOpacity); }
    Rect rect;
    Color3B colour;
    float fillOpacity = 1;
};

// A headless frame is drawn again only where its draws differ from the last frame's, and is then
// to the pixel the frame drawn whole: for every kind of draw and of change (a kept layer's
// pictures among them, which it then draws directly), over a picture that covers the frame and
// over the frame's own clear in a letterbox.
TEST_F(DrawPathTest, AFrameDrawnAgainOnlyWhereItChangedIsTheWholeFrame) {
    struct Setup {
        const char* name;
        int frameW, frameH;
        bool wall;  // an opaque picture under everything, covering the frame
    };
    const Setup setups[] = {{"over a covering picture", kW, kH, true}, {"over the clear, letterboxed", kW + 64, kH + 10, false}};
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.name);
        enginetest::writeQuadrants(resource("quad.png"), 64);
        enginetest::writePng(resource("green.png"), 24, 20, [](int, int) { return kGreen; });
        start(false, setup.frameW, setup.frameH);
        renderer().setDrawsOnlyChanges(true);
        rt_->director().getOpenGLView()->setDesignResolutionSize(kW, kH, ResolutionPolicy::ShowAll);
        // Under the rest, a kept layer: its pictures are drawn into a target it keeps.
        KeptLayer* kept = KeptLayer::create();
        scene_->addChild(kept);
        Sprite* wall = Sprite::create("frame.png");
        wall->setPosition(kW / 2, kH / 2);
        kept->addChild(wall);
        Sprite* inKept = Sprite::create("red.png");
        inKept->setPosition(30, 160);
        kept->addChild(inKept);
        kept->setVisible(setup.wall);
        Sprite* soft = Sprite::create("soft.png");
        soft->setPosition(60.4f, 60.7f);
        scene_->addChild(soft, 1);
        Sprite* scaled = Sprite::create("opaque.png");
        scaled->setPosition(170, 110);
        scaled->setScale(0.7f);
        scene_->addChild(scaled, 2);
        Layer* squeeze = Layer::create();
        squeeze->setScaleX(0.85f);
        scene_->addChild(squeeze, 3);
        Sprite* turned = Sprite::create("quad.png");
        turned->setPosition(200, 60);
        turned->setRotation(10);
        squeeze->addChild(turned);
        Quad quad;
        quad.corners = {{{100.3f, 130.2f}, {150.8f, 133.1f}, {150.8f, 180.6f}, {100.3f, 177.7f}}};
        quad.uv = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
        Node* skewed = QuadNode::create(rt_->textures().addImage("soft.png"), quad, {255, 255, 255}, 1);
        scene_->addChild(skewed, 4);
        FillNode* fill = FillNode::create({{20, 120}, {50, 30}}, {30, 60, 200}, 0.6f);
        scene_->addChild(fill, 5);
        // A picture drawn into a target, and the target shown.
        const std::shared_ptr<Texture> target = renderer().makeTarget(40, 30, "drawn-into");
        ASSERT_NE(target, nullptr);
        auto paint = [&](Color3B colour) {
            renderer().beginTarget(sdl::native(*target), {40, 30}, 40, 30);
            renderer().fillRect({{0, 0}, {25, 30}}, colour, 1);
            renderer().endTarget();
        };
        paint({0, 200, 0});
        Quad shown;
        shown.corners = {{{200, 150}, {240, 150}, {240, 180}, {200, 180}}};
        shown.uv = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
        scene_->addChild(QuadNode::create(target, shown, {255, 255, 255}, 1), 6);

        struct Change {
            const char* name;
            std::function<void()> make;
            bool drawsNothing = false;
        };
        const Change changes[] = {
            {"nothing", [] {}, true},
            {"moved", [&] { soft->setPosition(67.7f, 57.1f); }},
            {"moved past the edge", [&] { soft->setPosition(-10.2f, 180.3f); }},
            {"faded", [&] { soft->setOpacity(128); }},
            {"tinted", [&] { soft->setColor({255, 120, 40}); }},
            {"hidden", [&] { soft->setVisible(false); }},
            {"shown again", [&] { soft->setVisible(true); }},
            {"scaled to another size", [&] { scaled->setScale(0.8f, 0.65f); }},
            {"turned further, in the squeeze", [&] { turned->setRotation(-7); }},
            {"skewed otherwise", [&] {
                 skewed->removeFromParent();
                 Quad q = quad;
                 q.corners[2].y += 6.5f;
                 q.corners[3].y += 6.5f;
                 skewed = QuadNode::create(rt_->textures().addImage("soft.png"), q, {255, 255, 255}, 1);
                 scene_->addChild(skewed, 4);
             }},
            {"the fill's colour", [&] { fill->colour = {200, 30, 30}; }},
            {"brought to the top", [&] { soft->setLocalZOrder(9); }},
            {"a picture added under the others", [&] {
                 Sprite* s = Sprite::create("green.png");
                 s->setPosition(66, 62);
                 scene_->addChild(s, 0);
             }},
            {"another picture shown", [&] { scaled->setTexture("soft.png"); }},
            {"a picture the kept layer keeps moved", [&] { inKept->setPosition(44, 150); }},
            {"a target drawn into anew", [&] { paint({220, 0, 0}); }},
        };
        rt_->render();
        for (const Change& c : changes) {
            SCOPED_TRACE(c.name);
            const bool inKeptLayer = std::string(c.name) == "a picture the kept layer keeps moved";
            if (inKeptLayer && !setup.wall) continue;
            c.make();
            const Picture changed = screenshot();
            if (c.drawsNothing) {
                EXPECT_EQ(counts().changedRects, 0);
                EXPECT_GE(counts().unchanged, 5);
            } else if (!counts().whole) {
                EXPECT_GE(counts().changedRects, 1);
                EXPECT_LT(counts().changedPixels, setup.frameW * setup.frameH);
            }
            // (A target has no scaled copies: scaled by the letterbox, SDL scales it, picking its
            // pixels from where a clip would cut it, so that frame is drawn whole.)
            const bool sdlScales = std::string(c.name) == "a target drawn into anew" && !setup.wall;
            EXPECT_EQ(counts().whole, sdlScales) << "a change this small is drawn again in part";
            renderer().setDrawsOnlyChanges(false);
            const Picture whole = screenshot();
            EXPECT_EQ(largestDifference(changed, whole), 0);
            for (int y = 0; y < whole.height; ++y)
                for (int x = 0; x < whole.width; ++x)
                    if (!changed.at(x, y).near(whole.at(x, y), 0) || changed.at(x, y).a != whole.at(x, y).a) {
                        ADD_FAILURE() << "first difference at " << x << "," << y << ": " << changed.at(x, y) << " for "
                                      << whole.at(x, y);
                        y = whole.height;
                        break;
                    }
            renderer().setDrawsOnlyChanges(true);
            rt_->render();  // drawn whole: the next change is drawn against it
        }
        TearDown();
        SetUp();
    }
}

}  // namespace
