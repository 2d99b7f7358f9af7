// The splash and the main menu: the splash's hand-over, the layout by design size, the host
// calls, the entrances that gate the buttons, the one-shot play, the store links and the sound
// switch.
#include <algorithm>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "engine/audio.h"
#include "engine/textures.h"
#include "game_fixture.h"
#include "menus/LavelScreen.h"
#include "menus/MainScene.h"
#include "menus/MenuLinks.h"
#include "menus/SplashScreen.h"
#include "menus_helpers.h"

using nlohmann::json;
using menustest::CentreOf;
using menustest::FindItem;
using menustest::FindSprite;

namespace {

class MainMenuTest : public gametest::GameTest {
protected:
    // The real launch, then the splash's 1.0 s: the main menu has just been built.
    MainScene* openMainMenu() {
        EXPECT_TRUE(launch());
        step(1.0);
        auto* menu = runningLayer<MainScene>();
        EXPECT_NE(menu, nullptr) << "the splash did not hand over to the main menu after 1.0 s";
        return menu;
    }
    engine::Sprite* sprite(const std::string& file) {
        engine::Sprite* s = FindSprite(runningScene(), file);
        EXPECT_NE(s, nullptr) << "no sprite shows " << file;
        return s;
    }
    void tapOn(const engine::Node* node) { tap(CentreOf(node)); }
    int effectCount(const std::string& file) const {
        const auto all = eventsOfKind("effect");
        return int(std::count_if(all.begin(), all.end(), [&](const json& e) { return e["file"] == file; }));
    }
    int hostCount(const std::string& method) const {
        const auto all = hostCalls();
        return int(std::count_if(all.begin(), all.end(), [&](const json& e) { return e["method"] == method; }));
    }
    std::vector<json> sceneEvents() const { return eventsOfKind("scene"); }
    // Volume events as "music=0" / "effects=1", in order.
    std::vector<std::string> volumes() const {
        std::vector<std::string> out;
        for (const json& e : eventsOfKind("volume"))
            out.push_back(e["channel"].get<std::string>() + "=" + std::to_string(int(e["value"].get<float>())));
        return out;
    }
};

TEST_F(MainMenuTest, SplashShowsItsTwoPicturesForOneSecondThenTheMainMenuWithoutTransition) {
    ASSERT_TRUE(launch());
    ASSERT_NE(runningLayer<SplashScreen>(), nullptr);
    engine::Sprite* background = sprite("splash_bg.png");
    engine::Sprite* logo = sprite("splash_logo.png");
    ASSERT_TRUE(background && logo);
    EXPECT_EQ(background->getPosition(), engine::Vec2(512, 384));
    EXPECT_EQ(logo->getPosition(), engine::Vec2(512, 384));
    EXPECT_FLOAT_EQ(background->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(logo->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 1.0f);

    clearEvents();
    step(0.95);
    EXPECT_NE(runningLayer<SplashScreen>(), nullptr) << "the splash left before 1.0 s";
    step(0.1);
    ASSERT_NE(runningLayer<MainScene>(), nullptr);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "MainScene");
    EXPECT_EQ(scenes[0]["transition"], "none");
}

TEST_F(MainMenuTest, BuildingAsksTheHostInOrderAndTheBannerMovesOnlyWhenTheMenuEntersTheStage) {
    ASSERT_TRUE(launch());
    clearEvents();
    engine::Scene* built = MainScene::createScene();
    ASSERT_NE(built, nullptr);
    std::vector<std::string> methods;
    for (const json& e : hostCalls()) methods.push_back(e["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"DontAllowFullScreen", "LoadHouseAd"}));

    runScene(built);
    methods.clear();
    for (const json& e : hostCalls()) methods.push_back(e["method"]);
    EXPECT_EQ(methods, (std::vector<std::string>{"DontAllowFullScreen", "LoadHouseAd", "moveBannerAdAtBottom"}));
    const auto sets = storeSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["key"], "isBannerAdsAtTop");
    EXPECT_EQ(sets[0]["value"], false);
}

TEST_F(MainMenuTest, TheMenuStartsFromAnEmptyPictureCache) {
    ASSERT_TRUE(launch());
    ASSERT_GT(engine::textures().size(), 0u);  // the splash's pictures
    step(1.0);
    ASSERT_NE(runningLayer<MainScene>(), nullptr);
    // Only the six pictures the menu itself loaded: background, title and the four buttons.
    EXPECT_EQ(engine::textures().size(), 6u);
}

// The menu empties the picture cache as it opens, and again as it leaves for mode selection;
// the background both screens show stays on the screen through either, so it is never decoded
// a second time.
TEST_F(MainMenuTest, TheBackgroundTheMenuAndModeSelectionShareIsDecodedOnce) {
    ASSERT_NE(openMainMenu(), nullptr);
    const std::shared_ptr<engine::Texture> background = sprite("default_bg.png")->getTexture();
    ASSERT_NE(background, nullptr);
    step(1.8);
    tapOn(sprite("btn_play.png"));
    step(1.1);
    ASSERT_NE(runningLayer<LavelScreen>(), nullptr);
    EXPECT_EQ(sprite("default_bg.png")->getTexture(), background) << "mode selection after the redirect";

    engine::MenuItemImage* back = FindItem(runningScene(), "career_btn_back.png");
    ASSERT_NE(back, nullptr);
    tapOn(back);
    step(0.6);  // the fade
    ASSERT_NE(runningLayer<MainScene>(), nullptr);
    EXPECT_EQ(sprite("default_bg.png")->getTexture(), background) << "the main menu again";
    EXPECT_EQ(engine::textures().size(), 6u) << "and the menu's cache holds its own six pictures";
}

// --- layout by design size ---

struct LayoutCase {
    const char* name;
    int width, height;  // window pixels; the launch picks the design size from them
    float fx, fy;
};

class MainMenuLayoutTest : public MainMenuTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MainMenuLayoutTest, PositionsAndScalesFollowTheLayoutFactors) {
    const LayoutCase& c = GetParam();
    width = c.width;
    height = c.height;
    createRuntime();
    const float fx = c.fx, fy = c.fy;
    ASSERT_TRUE(launch());
    engine::Sprite* logo = sprite("splash_logo.png");  // the splash centres on the design size too
    ASSERT_NE(logo, nullptr);
    EXPECT_NEAR(logo->getPositionX(), 512 * fx, 0.01f);
    EXPECT_NEAR(logo->getPositionY(), 384 * fy, 0.01f);
    step(1.0);
    MainScene* menu = runningLayer<MainScene>();
    ASSERT_NE(menu, nullptr);

    struct ButtonRow {
        const char* picture;
        float x, restY;
        int z;
    };
    const ButtonRow rows[] = {
        {"btn_play.png", 871, 198, 0},
        {"btn_music_on.png", 108, 157, 20},
        {"btn_rate.png", 282, 157, 0},
        {"btn_more.png", 456, 157, 20},
    };
    for (const ButtonRow& r : rows) {  // just built: below the bottom edge
        SCOPED_TRACE(r.picture);
        engine::Sprite* b = sprite(r.picture);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->getPositionX(), r.x * fx, 0.01f);
        EXPECT_NEAR(b->getPositionY(), -150 * fy, 0.01f);
        EXPECT_FLOAT_EQ(b->getScaleX(), fy);
        EXPECT_EQ(b->getLocalZOrder(), r.z);
    }

    step(1.9);  // every entrance is over; the title rests between two breaths
    for (const ButtonRow& r : rows) {
        SCOPED_TRACE(r.picture);
        engine::Sprite* b = sprite(r.picture);
        EXPECT_NEAR(b->getPositionX(), r.x * fx, 0.01f);
        EXPECT_NEAR(b->getPositionY(), r.restY * fy, 0.01f);
        EXPECT_NEAR(b->getScaleX(), fy, 1e-4f);
        EXPECT_NEAR(b->getScaleY(), fy, 1e-4f);
    }
    engine::Sprite* title = sprite("default_title.png");
    EXPECT_NEAR(title->getPositionX(), 414 * fx, 0.01f);
    EXPECT_NEAR(title->getPositionY(), 502 * fy, 0.01f);
    EXPECT_NEAR(title->getScaleX(), fx, 1e-4f);
    engine::Sprite* background = sprite("default_bg.png");
    EXPECT_NEAR(background->getPositionX(), 512 * fx, 0.01f);
    EXPECT_NEAR(background->getPositionY(), 384 * fy, 0.01f);
    EXPECT_NEAR(background->getScaleX(), 1.2f * fx, 1e-5f);
    EXPECT_NEAR(background->getScaleY(), fy, 1e-5f);
    EXPECT_FLOAT_EQ(menu->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(menu->getScaleY(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(DesignSizes, MainMenuLayoutTest,
                         ::testing::Values(LayoutCase{"Landscape", 1024, 768, 1.0f, 1.0f},
                                           LayoutCase{"Portrait", 768, 1024, 0.75f, 1024.0f / 768.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- taps on the three small buttons: ignored while they slide in and while pressed ---

struct EntranceCase {
    const char* name;
    const char* picture;
    double entranceEnds;  // seconds after the menu was built
};

class MainMenuEntranceTest : public MainMenuTest, public ::testing::WithParamInterface<EntranceCase> {
protected:
    // What the button does, as seen in the event log.
    std::vector<std::string> actionsSeen() const {
        std::vector<std::string> out;
        for (const json& e : hostCalls())
            if (e["method"] == "OpenURL") out.push_back("OpenURL " + e["signature"].get<std::string>() + " " + e["args"][0].get<std::string>());
        for (const std::string& v : volumes()) out.push_back(v);
        return out;
    }
};

TEST_P(MainMenuEntranceTest, ATapActsOnlyAfterTheEntranceAndNotDuringThePress) {
    const EntranceCase& c = GetParam();
    ASSERT_NE(openMainMenu(), nullptr);
    clearEvents();

    engine::Sprite* button = sprite(c.picture);  // the sound button changes its picture below
    ASSERT_NE(button, nullptr);
    step(c.entranceEnds - 0.15);
    tapOn(button);  // where the button is now, still sliding
    EXPECT_EQ(effectCount("btn.mp3"), 0);
    EXPECT_TRUE(actionsSeen().empty());

    step(0.2);
    tapOn(button);
    EXPECT_EQ(effectCount("btn.mp3"), 1);
    std::vector<std::string> expected;
    if (c.picture == std::string("btn_rate.png"))
        expected = {"OpenURL (Ljava/lang/String;)V market://details?id=com.velmora.grillvane"};
    else if (c.picture == std::string("btn_more.png"))
        expected = {"OpenURL (Ljava/lang/String;)V market://search?q=pub:velmora"};
    else
        expected = {"music=0", "effects=0"};
    EXPECT_EQ(actionsSeen(), expected);

    // The press takes 0.2 s; a tap inside it is ignored, one after it acts again.
    tapOn(button);
    EXPECT_EQ(effectCount("btn.mp3"), 1);
    step(0.2);
    tapOn(button);
    EXPECT_EQ(effectCount("btn.mp3"), 2);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MainMenuEntranceTest,
                         ::testing::Values(EntranceCase{"Sound", "btn_music_on.png", 1.3},
                                           EntranceCase{"Rate", "btn_rate.png", 1.4},
                                           EntranceCase{"MoreGames", "btn_more.png", 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// In a portrait window the small buttons overlap; a tap where two overlap acts on the one
// drawn on top, and on no other.
TEST_F(MainMenuTest, ATapWhereTwoButtonsOverlapActsOnTheTopOneOnly) {
    width = 768;
    height = 1024;
    createRuntime();
    ASSERT_NE(openMainMenu(), nullptr);
    step(1.9);  // every entrance is over
    struct Overlap {
        const char* top;
        const char* under;
        std::vector<std::string> hostCalls, volumes;  // what the top button does
    };
    const Overlap overlaps[] = {
        {"btn_music_on.png", "btn_rate.png", {}, {"music=0", "effects=0"}},
        {"btn_more.png", "btn_rate.png", {"market://search?q=pub:velmora"}, {}},
    };
    for (const Overlap& o : overlaps) {
        SCOPED_TRACE(o.top);
        step(0.3);  // the last press is over
        const engine::Rect a = engine::worldBox(sprite(o.top)), b = engine::worldBox(sprite(o.under));
        const float left = std::max(a.minX(), b.minX()), right = std::min(a.maxX(), b.maxX());
        const float bottom = std::max(a.minY(), b.minY()), top = std::min(a.maxY(), b.maxY());
        ASSERT_LT(left, right) << "the two buttons no longer overlap in a portrait window";
        ASSERT_LT(bottom, top);
        clearEvents();
        tap({(left + right) / 2, (bottom + top) / 2});
        EXPECT_EQ(effectCount("btn.mp3"), 1);
        std::vector<std::string> urls;
        for (const json& e : hostCalls())
            if (e["method"] == "OpenURL") urls.push_back(e["args"][0].get<std::string>());
        EXPECT_EQ(urls, o.hostCalls);
        EXPECT_EQ(volumes(), o.volumes);
    }
}

TEST(MoreGamesLink, IsThePublishersSearchPageWithPlusForSpaces) {
    EXPECT_EQ(MoreGamesUrl(), "market://search?q=pub:velmora");
    EXPECT_EQ(MoreGamesUrl("Velmora Games Ltd"), "market://search?q=pub:Velmora+Games+Ltd");
    EXPECT_EQ(MoreGamesUrl(""), "market://search?q=pub:");
}

// --- play ---

TEST_F(MainMenuTest, PlayTappedTwiceQuicklyStartsOneSwitchToModeSelectionAfterOneSecond) {
    ASSERT_NE(openMainMenu(), nullptr);
    step(1.8);
    engine::Sprite* play = sprite("btn_play.png");
    clearEvents();
    tapOn(play);
    step(0.1);
    tapOn(play);
    EXPECT_EQ(effectCount("btn_play.mp3"), 1);
    EXPECT_EQ(hostCount("hideBannerAd"), 1);
    EXPECT_EQ(play->getOpacity(), 254);

    step(0.7);  // 0.9 s after the first tap
    EXPECT_NE(runningLayer<MainScene>(), nullptr);
    step(0.2);
    ASSERT_NE(runningLayer<LavelScreen>(), nullptr);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "LavelScreen");
    EXPECT_EQ(scenes[0]["transition"], "none");
    EXPECT_EQ(hostCount("hideBannerAd"), 2);  // on the tap and again when leaving
    EXPECT_EQ(effectCount("btn_play.mp3"), 1);
}

TEST_F(MainMenuTest, PlayWorksWhileItStillSlidesIn) {
    ASSERT_NE(openMainMenu(), nullptr);
    step(1.2);  // play's entrance runs from 0.7 s to 1.7 s
    ASSERT_EQ(sprite("btn_play.png")->getNumberOfRunningActions(), 2);
    tapOn(sprite("btn_play.png"));
    EXPECT_EQ(effectCount("btn_play.mp3"), 1);
    step(1.0);
    EXPECT_NE(runningLayer<LavelScreen>(), nullptr);
}

// --- the sound switch ---

TEST_F(MainMenuTest, SoundOffSilencesMusicAndEffectsIsStoredAndSurvivesAVisitToModeSelection) {
    ASSERT_NE(openMainMenu(), nullptr);
    step(1.5);
    clearEvents();
    tapOn(sprite("btn_music_on.png"));
    EXPECT_FALSE(isSoundOn);
    EXPECT_EQ(volumes(), (std::vector<std::string>{"music=0", "effects=0"}));
    EXPECT_FLOAT_EQ(engine::audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::audio().getEffectsVolume(), 0.0f);
    EXPECT_NE(FindSprite(runningScene(), "btn_music_off.png"), nullptr);
    EXPECT_TRUE(eventsOfKind("music_stop").empty()) << "the music keeps playing, silently";
    // The choice is kept, under its own key, for the next launch.
    const auto sets = storeSets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]["key"], "isSoundOn");
    EXPECT_EQ(sets[0]["value"], false);
    EXPECT_EQ(eventsOfKind("store").back().value("op", ""), "flush") << "stored at once";

    // To mode selection and back: the new main menu shows the switch as it was left.
    tapOn(sprite("btn_play.png"));
    step(1.0);
    ASSERT_NE(runningLayer<LavelScreen>(), nullptr);
    engine::MenuItemImage* back = FindItem(runningScene(), "career_btn_back.png");
    ASSERT_NE(back, nullptr);
    tap(CentreOf(back));
    step(0.6);
    ASSERT_NE(runningLayer<MainScene>(), nullptr);
    EXPECT_EQ(FindSprite(runningScene(), "btn_music_on.png"), nullptr);
    engine::Sprite* off = FindSprite(runningScene(), "btn_music_off.png");
    ASSERT_NE(off, nullptr);

    // And on again: both volumes back to 1.
    step(1.5);
    clearEvents();
    tapOn(off);
    EXPECT_TRUE(isSoundOn);
    EXPECT_EQ(volumes(), (std::vector<std::string>{"music=1", "effects=1"}));
    EXPECT_EQ(off->getTextureFile(), "btn_music_on.png");
}

TEST_F(MainMenuTest, ATouchEndLogsThePointInTheSqueezedLayersSpace) {
    ASSERT_NE(openMainMenu(), nullptr);
    clearEvents();
    tap({100, 700});  // nothing there; the layer is squeezed to 0.85 about x = 512
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Vec2(27,700)");
}

}  // namespace
