// Every kind of content, read by name through the engine's one content path (SDL file streams
// under the resource root): a picture, a TrueType font under the name the game uses for it (an
// alias), a bitmap font and its page, a sound effect and the music. Once with the resource
// folder as the root, as on the desktop, and once with an empty root and names relative to
// the current folder, the way the APK's assets are named on Android. A name that climbs out
// of the root reads nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fonts.h"
#include "runtime_impl.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

struct Root {
    const char* name;
    bool emptyRoot;  // "" as the root, with the current folder at the content
};

class ContentRead : public ::testing::TestWithParam<Root> {
protected:
    void SetUp() override {
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        cwd_ = here;
        RuntimeOptions o;
        o.window = false;
        o.audio = true;  // SDL's dummy driver in the test environment
        o.echoLogToStderr = false;
        if (GetParam().emptyRoot) {
            ASSERT_EQ(::chdir(GRILLVANE_RESOURCES_DIR), 0);
            o.resourceDir = "";
        } else {
            o.resourceDir = GRILLVANE_RESOURCES_DIR;
        }
        rt_ = std::make_unique<Runtime>(o);
        ASSERT_TRUE(rt_->audio().hasDevice()) << "the dummy audio driver did not open";
        scene_ = Scene::create();
        rt_->director().runWithScene(scene_);
        rt_->step(1.0 / 60);
    }
    void TearDown() override {
        rt_.reset();
        ASSERT_EQ(::chdir(cwd_.c_str()), 0);
    }
    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const auto& e : rt_->events().pending()) {
            const std::string text = e.value("text", "");
            if (e.value("kind", "") == "log" && text.find("cannot") != std::string::npos) out.push_back(text);
        }
        return out;
    }

    std::string cwd_;
    std::unique_ptr<Runtime> rt_;
    Scene* scene_ = nullptr;
};

TEST_P(ContentRead, EveryKindOfContentIsReadByItsName) {
    Sprite* picture = Sprite::create("bg_pause.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->getContentSize().width, 100);

    Label* ttf = Label::createWithTTF("Grillvane", "MyriadPro-Regular.ttf", 30);  // the shipped free font
    ASSERT_NE(ttf, nullptr);
    scene_->addChild(ttf);
    Label* bitmap = Label::createWithBMFont("font_gamescene.fnt", "123");
    ASSERT_NE(bitmap, nullptr);
    scene_->addChild(bitmap);
    rt_->step(1.0 / 60);
    EXPECT_GT(ttf->getContentSize().width, 60) << "the TrueType text has no width";
    EXPECT_GT(bitmap->getContentSize().width, 10) << "the bitmap-font text has no width";
    const auto font = rt_->textures().fonts().bmfont("font_gamescene.fnt");
    ASSERT_NE(font, nullptr);
    ASSERT_FALSE(font->pages.empty());
    EXPECT_NE(font->pages[0], nullptr) << "the font's page picture was not read";

    EXPECT_NE(rt_->audio().playEffect("btn.mp3", false, 1, 0, 1), 0u) << "the effect was not decoded";
    rt_->audio().playBackgroundMusic("bg.mp3", true);
    EXPECT_TRUE(rt_->audio().isBackgroundMusicPlaying()) << "the music was not decoded";
    EXPECT_TRUE(problems().empty()) << problems().front();
}

TEST_P(ContentRead, ANameThatClimbsOutOfTheRootReadsNothing) {
    // Each of these names a real file of the content, by a way round through "..".
    const std::string back = "../" + fs::path(GRILLVANE_RESOURCES_DIR).filename().string() + "/";
    EXPECT_EQ(Sprite::create(back + "bg_pause.png")->getContentSize().width, 0);
    EXPECT_EQ(rt_->audio().playEffect("fonts/../btn.mp3", false, 1, 0, 1), 0u);
    rt_->audio().playBackgroundMusic(back + "bg.mp3", true);
    EXPECT_FALSE(rt_->audio().isBackgroundMusicPlaying());
    EXPECT_EQ(rt_->textures().fonts().bmfont(back + "font_gamescene.fnt"), nullptr);
    FontCache::Text text;
    EXPECT_FALSE(rt_->textures().fonts().text("fonts/../fonts/OpenSans-Regular.ttf", 20, "x", text));
    EXPECT_FALSE(rt_->files().isFileExist(back + "bg_pause.png"));
    EXPECT_TRUE(rt_->files().isFileExist("bg_pause.png"));
    EXPECT_EQ(problems().size(), 5u) << "each refused name is reported once";
}

INSTANTIATE_TEST_SUITE_P(Roots, ContentRead,
                         ::testing::Values(Root{"ResourceFolder", false}, Root{"EmptyRootLikeTheApksAssets", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
