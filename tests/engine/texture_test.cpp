// Pictures: the texture cache, sprites from files (missing, broken, replaced), the progress
// bar's cropping, textures that outlive their runtime, and resource lookup with font aliases.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "content.h"
#include "engine_fixture.h"
#include "picture_helpers.h"
#include "sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using enginetest::kBlack;
using enginetest::kBlue;
using enginetest::kRed;
using enginetest::kWhite;

class TextureTest : public enginetest::EngineTest {
protected:
    std::string resource(const std::string& name) const { return (dir_ / name).string(); }
    void solid(const std::string& name, int w, int h, enginetest::Rgba c) {
        enginetest::writePng(resource(name), w, h, [c](int, int) { return c; });
    }
    std::size_t logLinesMentioning(const std::string& text) {
        std::size_t n = 0;
        for (const auto& e : eventsOfKind("log"))
            if (e.value("text", "").find(text) != std::string::npos) ++n;
        return n;
    }
    enginetest::Picture shot() {
        const std::string path = resource("shot.png");
        EXPECT_TRUE(rt_->saveScreenshot(path));
        return enginetest::loadPng(path);
    }
};

TEST_F(TextureTest, AMissingPictureGivesAZeroSizeSpriteAndOneLogLine) {
    rt_->events().clear();
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::create("no-such-picture.png");
        EXPECT_EQ(s->getContentSize(), (Size{0, 0}));
        EXPECT_EQ(s->getTexture(), nullptr);
        EXPECT_EQ(s->getTextureFile(), "no-such-picture.png") << "the dump shows what was asked for";
        s->setPosition(100, 100);
        scene_->addChild(s);
    }
    EXPECT_EQ(logLinesMentioning("no-such-picture.png"), 1u);
    EXPECT_TRUE(shot().at(100, 668).near(kBlack));  // drawing it is harmless
    EXPECT_EQ(rt_->textures().size(), 0u);
}

// However it is first asked for (by a sprite, or preloaded with others, decoded off the engine
// thread), a broken picture is reported once, with the decoder's own reason, and draws nothing.
TEST_F(TextureTest, ABrokenPictureIsReportedOnceAndDrawsNothing) {
    std::ofstream(resource("broken.png")) << "not a png at all";
    solid("fine.png", 8, 8, kRed);
    for (const bool preloaded : {false, true}) {
        SCOPED_TRACE(preloaded ? "preloaded" : "by a sprite");
        rt_->textures().removeAllTextures();
        rt_->events().clear();
        if (preloaded) rt_->textures().preload({"fine.png", "broken.png"});
        EXPECT_EQ(Sprite::create("broken.png")->getContentSize(), (Size{0, 0}));
        EXPECT_EQ(Sprite::create("broken.png")->getContentSize(), (Size{0, 0}));
        EXPECT_EQ(logLinesMentioning("broken.png"), 1u);
        EXPECT_EQ(logLinesMentioning("broken.png\": Unsupported image format"), 1u);
    }
}

TEST_F(TextureTest, TheCacheSharesPicturesAndDropsTheUnusedOnes) {
    solid("a.png", 20, 10, kRed);
    solid("b.png", 4, 6, kBlue);
    Sprite* first = Sprite::create("a.png");
    Sprite* second = Sprite::create("a.png");
    scene_->addChild(first);
    scene_->addChild(second);
    EXPECT_EQ(first->getTexture(), second->getTexture());
    EXPECT_EQ(first->getContentSize(), (Size{20, 10}));

    second->setTexture("b.png");  // the picture and the size change
    EXPECT_EQ(second->getContentSize(), (Size{4, 6}));
    EXPECT_EQ(second->getTextureFile(), "b.png");
    EXPECT_EQ(rt_->textures().size(), 2u);
    second->setTexture("a.png");
    rt_->textures().removeUnusedTextures();
    EXPECT_EQ(rt_->textures().size(), 1u) << "b.png is held by no sprite";

    std::shared_ptr<Texture> held = first->getTexture();
    rt_->textures().removeAllTextures();
    EXPECT_EQ(rt_->textures().size(), 0u);
    EXPECT_EQ(first->getTexture(), held) << "a sprite keeps the picture it shows";
    EXPECT_EQ(rt_->textures().addImage("a.png"), held) << "a picture still shown is found again, not decoded twice";
    EXPECT_EQ(rt_->textures().size(), 1u);

    // Once its last sprite is gone as well, the picture is gone, and it is loaded anew.
    rt_->textures().removeAllTextures();
    first->removeFromParent();
    second->removeFromParent();
    rt_->step(1.0 / 60);
    const std::weak_ptr<Texture> gone = held;
    held.reset();
    EXPECT_TRUE(gone.expired()) << "the emptied cache kept nothing alive";
    const auto again = rt_->textures().addImage("a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size(), (Size{20, 10}));
}

TEST_F(TextureTest, APictureThatArrivesLaterIsFoundOnceTheCacheIsCleared) {
    EXPECT_EQ(rt_->textures().addImage("late.png"), nullptr);
    solid("late.png", 3, 3, kWhite);
    EXPECT_EQ(rt_->textures().addImage("late.png"), nullptr) << "the miss is remembered";
    rt_->textures().removeAllTextures();
    ASSERT_NE(rt_->textures().addImage("late.png"), nullptr);
}

TEST_F(TextureTest, TexturesMayOutliveTheirRuntime) {
    solid("keep.png", 8, 8, kWhite);
    std::shared_ptr<Texture> kept = Sprite::create("keep.png")->getTexture();
    ASSERT_NE(kept, nullptr);
    rt_.reset();                      // the renderer stays until its last texture is gone
    EXPECT_EQ(kept->width(), 8);
    kept.reset();
}

TEST_F(TextureTest, TheProgressBarShowsTheLeftPartOfItsPicture) {
    solid("bar.png", 200, 20, kWhite);
    ProgressBar* bar = ProgressBar::create("bar.png");
    EXPECT_EQ(bar->getContentSize(), (Size{200, 20}));
    EXPECT_EQ(bar->getTextureFile(), "bar.png");
    bar->setPosition(512, 384);  // spans x 412..612, y 374..394
    scene_->addChild(bar);

    struct Row {
        float set, want;
    };
    for (const Row& r : {Row{-5, 0}, Row{0, 0}, Row{25, 25}, Row{62.5f, 62.5f}, Row{100, 100}, Row{250, 100}}) {
        SCOPED_TRACE(r.set);
        bar->setPercentage(r.set);
        EXPECT_EQ(bar->getPercentage(), r.want);
        const auto pic = shot();
        const int edge = 412 + int(r.want * 2);  // the first pixel column past the shown part
        if (r.want > 0) {
            EXPECT_TRUE(pic.at(edge - 2, 384).near(kWhite)) << pic.at(edge - 2, 384);
        }
        if (r.want < 100) {
            EXPECT_TRUE(pic.at(edge + 1, 384).near(kBlack)) << pic.at(edge + 1, 384);
        }
        EXPECT_TRUE(pic.at(410, 384).near(kBlack));
        EXPECT_TRUE(pic.at(500, 371).near(kBlack)) << "full height only";
    }
    bar->setPercentage(50);
    const auto pic = shot();
    EXPECT_TRUE(pic.at(414, 376).near(kWhite)) << "top of the bar";
    EXPECT_TRUE(pic.at(414, 392).near(kWhite)) << "bottom of the bar";
}

TEST_F(TextureTest, TheProgressBarCropsThePictureNotSqueezesIt) {
    // Left half red, right half blue: at 50 % only red shows, and it fills the shown half.
    enginetest::writePng(resource("two.png"), 100, 10, [](int x, int) { return x < 50 ? kRed : kBlue; });
    ProgressBar* bar = ProgressBar::create("two.png");
    bar->setPosition(512, 384);  // x 462..562
    bar->setPercentage(50);
    scene_->addChild(bar);
    const auto pic = shot();
    EXPECT_TRUE(pic.at(464, 384).near(kRed));
    EXPECT_TRUE(pic.at(510, 384).near(kRed)) << pic.at(510, 384);
    EXPECT_TRUE(pic.at(514, 384).near(kBlack)) << pic.at(514, 384);
}

TEST(FileUtils, ResolvesNamesAliasesAndRefusesEscapes) {
    const fs::path root = fs::temp_directory_path() / ("files-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "res/fonts");
    std::ofstream(root / "res/fonts/Real.ttf") << "x";
    std::ofstream(root / "res/pic.png") << "x";
    std::ofstream(root / "outside.png") << "x";
    std::ofstream(root / "res/font-aliases.txt") << "# fonts we do not ship\n"
                                                    "\n"
                                                    "Shipped.ttf = fonts/Real.ttf\n"
                                                    "Gone.ttf=fonts/Missing.ttf\n"
                                                    "no equals sign here\n"
                                                    "Escape.ttf=../outside.png\n";
    std::ofstream(root / "res/Gone.ttf") << "x";
    testing::internal::CaptureStderr();
    FileUtils files((root / "res").string(), (root / "write/deeper").string());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(":5:"), std::string::npos) << "the malformed line is named: " << err;
    EXPECT_NE(err.find(":6:"), std::string::npos) << err;

    const std::string res = (root / "res/").string();
    EXPECT_EQ(files.getResourceDir(), res);
    EXPECT_EQ(files.getWritablePath(), (root / "write/deeper/").string());
    EXPECT_TRUE(fs::is_directory(root / "write/deeper"));

    // What each name reads: the path of the stream it opens ("" when none opens).
    struct Row {
        const char* name;
        std::string want;
    };
    const Row rows[] = {
        {"pic.png", res + "pic.png"},
        {"fonts/Real.ttf", res + "fonts/Real.ttf"},
        {"Shipped.ttf", res + "fonts/Real.ttf"},
        {"Gone.ttf", res + "Gone.ttf"},       // alias target missing: the name itself
        {"missing.png", ""},
        {"", ""},
        {"fonts", ""},                        // a folder is not a file
        {"../outside.png", ""},
        {"fonts/../pic.png", ""},
        {"Escape.ttf", ""},
    };
    for (const Row& r : rows) {
        std::string path, bytes;
        const ContentRead read = readContent(files, r.name, bytes, &path);
        EXPECT_EQ(read != ContentRead::Missing, !r.want.empty()) << r.name;
        if (read != ContentRead::Missing) {
            EXPECT_EQ(path, r.want) << r.name;
            EXPECT_TRUE(read == ContentRead::Read) << r.name;
            EXPECT_EQ(bytes, "x") << r.name;
        }
        EXPECT_EQ(files.isFileExist(r.name), !r.want.empty()) << r.name;
    }
    const std::string absolute = (root / "outside.png").string();
    EXPECT_TRUE(files.isFileExist(absolute));
    fs::remove_all(root);
}

}  // namespace

// Preloading decodes a scene's pictures side by side; afterwards the sprites find them in the
// cache, and a missing file is still reported once, as a sprite would report it.
TEST_F(TextureTest, PreloadFillsTheCacheAndReportsAMissingPictureOnce) {
    solid("a.png", 64, 32, kRed);
    solid("b.png", 16, 16, kBlue);
    rt_->events().clear();
    rt_->textures().preload({"a.png", "b.png", "a.png", "gone.png", ""});
    EXPECT_EQ(rt_->textures().size(), 2u);
    EXPECT_EQ(logLinesMentioning("gone.png"), 1u);
    const auto a = rt_->textures().addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), (Size{64, 32}));
    EXPECT_EQ(Sprite::create("a.png")->getTexture(), a) << "the sprite shares the preloaded picture";
    EXPECT_EQ(Sprite::create("gone.png")->getContentSize(), (Size{0, 0}));
    EXPECT_EQ(logLinesMentioning("gone.png"), 1u);
}

// A process out of file descriptors cannot open a picture that is there: that is said as it is,
// and the picture is not taken for missing, so it shows once descriptors are free again.
TEST_F(TextureTest, OutOfFileDescriptorsIsNotAMissingPicture) {
    solid("there.png", 8, 8, kRed);
    solid("preloaded.png", 8, 8, kBlue);
    // The same paths once with descriptors to spare (the sanitizers' type checks need a pipe the
    // first time they meet a type).
    solid("warm.png", 8, 8, kRed);
    rt_->textures().preload({"warm.png", "cold.png"});
    rt_->textures().addImage("cold.png");
    rt_->events().clear();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = before;
    none.rlim_cur = rlim_t(lowestFree);  // no descriptor left below the limit
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const auto during = rt_->textures().addImage("there.png");
    rt_->textures().preload({"preloaded.png"});
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(during, nullptr);
    for (const char* file : {"there.png", "preloaded.png"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(logLinesMentioning(std::string("cannot find \"") + file), 0u);
        EXPECT_EQ(logLinesMentioning(std::string("cannot open \"") + file + "\" now: Too many open files"), 1u);
        EXPECT_NE(rt_->textures().addImage(file), nullptr) << "shown once descriptors are free";
    }
}

// A picture with no see-through pixel is drawn without blending at full opacity, and blended
// again when it fades: what shows must be the same either way.
TEST_F(TextureTest, OpaquePicturesAreFoundAndStillFadeOverWhatIsBelow) {
    solid("opaque.png", 8, 8, kRed);
    enginetest::writePng(resource("holed.png"), 8, 8, [](int x, int) {
        return x == 0 ? enginetest::Rgba{255, 0, 0, 0} : kRed;
    });
    EXPECT_TRUE(rt_->textures().addImage("opaque.png")->isOpaque());
    EXPECT_FALSE(rt_->textures().addImage("holed.png")->isOpaque());

    solid("blue.png", 200, 200, kBlue);
    Sprite* under = Sprite::create("blue.png");
    under->setPosition(100, 100);
    scene_->addChild(under);
    Sprite* over = Sprite::create("opaque.png");
    over->setScale(10);
    over->setPosition(100, 100);
    scene_->addChild(over);
    EXPECT_TRUE(shot().at(100, 668).near(kRed));
    over->setOpacity(128);
    const auto mixed = shot().at(100, 668);
    EXPECT_GT(mixed.r, 100);
    EXPECT_GT(mixed.b, 100) << "a half-faded opaque picture still lets the blue below through";
}

// A decoded picture is made ready for its texture where it was decoded: whatever the decoder
// gave (the layouts a PNG decodes to, a palette, a colour key), the pixels are what SDL's own
// conversion gives, and whether it is opaque is told right.
TEST(ReadyPicture, GivesSdlsOwnConversionAndTellsOpaqueRight) {
    // A 7 x 5 picture of the format with every byte a different value; with an alpha channel,
    // opaque all over or not.
    auto surface = [](Uint32 format, bool opaqueAlpha) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, SDL_BITSPERPIXEL(format), format);
        const int bytes = s->format->BytesPerPixel;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * bytes;
                for (int b = 0; b < bytes; ++b) p[b] = Uint8(x * 37 + y * 11 + b * 71);
                if (opaqueAlpha) p[3] = 0xFF;  // the alpha byte of both four-byte layouts (little-endian)
            }
        return s;
    };
    struct Case {
        const char* name;
        std::function<SDL_Surface*()> make;
        bool opaque;
    };
    const std::vector<Case> cases = {
        {"RGBA bytes, some see-through", [&] { return surface(SDL_PIXELFORMAT_RGBA32, false); }, false},
        {"RGBA bytes, all opaque", [&] { return surface(SDL_PIXELFORMAT_RGBA32, true); }, true},
        {"RGB bytes", [&] { return surface(SDL_PIXELFORMAT_RGB24, false); }, true},
        {"already ARGB8888", [&] { return surface(SDL_PIXELFORMAT_ARGB8888, true); }, true},
        {"RGB bytes with a colour key",
         [&] {
             SDL_Surface* s = surface(SDL_PIXELFORMAT_RGB24, false);
             const auto* p = static_cast<const Uint8*>(s->pixels);
             SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, p[0], p[1], p[2]));
             return s;
         },
         false},
        {"a palette with a see-through entry",
         [&] {
             SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 8, SDL_PIXELFORMAT_INDEX8);
             const SDL_Color colours[3] = {{10, 20, 30, 255}, {200, 100, 50, 0}, {1, 2, 3, 128}};
             SDL_SetPaletteColors(s->format->palette, colours, 0, 3);
             for (int y = 0; y < s->h; ++y)
                 for (int x = 0; x < s->w; ++x) static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = Uint8((x + y) % 3);
             return s;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* decoded = c.make();
        ASSERT_NE(decoded, nullptr);
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(expected, nullptr);
        const sdl::ReadyPicture ready = sdl::readyPicture(decoded, false);
        ASSERT_NE(ready.pixels, nullptr);
        ASSERT_EQ(ready.pixels->format->format, Uint32(SDL_PIXELFORMAT_ARGB8888));
        ASSERT_EQ(ready.pixels->w, expected->w);
        ASSERT_EQ(ready.pixels->h, expected->h);
        for (int y = 0; y < expected->h; ++y)
            for (int x = 0; x < expected->w; ++x) {
                const auto at = [x, y](const SDL_Surface* s) {
                    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
                };
                ASSERT_EQ(at(ready.pixels), at(expected)) << "at " << x << "," << y;
            }
        EXPECT_EQ(ready.opaque, c.opaque);
        SDL_FreeSurface(expected);
    }
    EXPECT_EQ(sdl::readyPicture(nullptr, true).pixels, nullptr) << "nothing decoded, nothing ready";
}

// The parts a large picture is drawn in (opaque ones copied, clear ones left out) are found
// where it is decoded: a preloaded picture is drawn in them from its first frame.
TEST_F(TextureTest, APreloadedLargePictureIsDrawnInItsParts) {
    enginetest::writePng(resource("half.png"), 256, 256, [](int x, int) {
        return x < 128 ? kRed : enginetest::Rgba{0, 0, 0, 0};
    });
    solid("under.png", 256, 256, kBlue);
    rt_->textures().preload({"half.png", "under.png"});
    for (const char* file : {"under.png", "half.png"}) {
        Sprite* s = Sprite::create(file);
        s->setPosition(512, 384);
        scene_->addChild(s);
    }
    const auto pic = shot();
    EXPECT_EQ(sdl::currentRenderer()->counts().inParts, 1);
    EXPECT_TRUE(pic.at(450, 384).near(kRed)) << pic.at(450, 384);
    EXPECT_TRUE(pic.at(570, 384).near(kBlue)) << pic.at(570, 384);
}

// Pictures decoded ahead (the first scene's, while the window is made) are what the scene then
// gets, from the files as they were when the decoding began; a missing one is reported once, as
// addImage reports it, and what nobody asks for goes with the cache's next emptying.
TEST_F(TextureTest, PicturesDecodedAheadAreTakenFromThere) {
    solid("ahead.png", 12, 10, kRed);
    solid("late.png", 4, 4, kBlue);
    rt_->events().clear();
    rt_->textures().decodeAhead({"ahead.png", "gone.png", "ahead.png", "late.png"});
    fs::remove(resource("ahead.png"));  // opened already
    rt_->textures().preload({"ahead.png", "gone.png"});
    EXPECT_EQ(rt_->textures().size(), 1u);
    EXPECT_EQ(logLinesMentioning("gone.png"), 1u);
    const auto a = rt_->textures().addImage("ahead.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), (Size{12, 10}));
    EXPECT_TRUE(a->isOpaque());
    EXPECT_EQ(rt_->textures().addImage("gone.png"), nullptr);
    EXPECT_EQ(logLinesMentioning("gone.png"), 1u);
    Sprite* s = Sprite::create("ahead.png");
    s->setPosition(512, 384);
    scene_->addChild(s);
    EXPECT_TRUE(shot().at(512, 384).near(kRed));

    // Never asked for before the cache is emptied: gone with it, and decoded anew when asked.
    rt_->textures().removeAllTextures();
    solid("late.png", 4, 4, kWhite);
    const auto late = rt_->textures().addImage("late.png");
    ASSERT_NE(late, nullptr);
    s->setTexture("late.png");
    EXPECT_TRUE(shot().at(512, 384).near(kWhite)) << "the file as it is now, not as it was decoded ahead";
}

// A runtime told its first pictures decodes them while it makes its window: they are read at its
// start, before the game asks for them.
TEST_F(TextureTest, TheFirstPicturesAreReadAsTheRuntimeStarts) {
    solid("first.png", 6, 6, kBlue);
    rt_.reset();
    RuntimeOptions o;
    o.writableDir = dir_.string();
    o.resourceDir = dir_.string();
    o.audio = false;
    o.echoLogToStderr = false;
    o.firstPictures = {"first.png"};
    rt_ = std::make_unique<Runtime>(o);
    fs::remove(resource("first.png"));
    const auto first = rt_->textures().addImage("first.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), (Size{6, 6}));
}
