// Mode selection: what it tells the host and logs when built, where its buttons sit, which
// mode each button starts (WhichGames and the next scene, through a 0.5 s fade), the double
// tap, and each button's own wobble pause.
#include <algorithm>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "engine/menu.h"
#include "game_fixture.h"
#include "menus/LavelScreen.h"
#include "menus_helpers.h"

using nlohmann::json;
using menustest::CentreOf;
using menustest::FindItem;

namespace {

// Each button is known by its picture, since that is how the tests look it up in the running
// scene; the order here is the order in which the wobble test hands the buttons over.
const char* const kButtonPictures[] = {"btn_career_mode.png", "btn_time_attack.png", "btn_burger_maker.png",
                                       "career_btn_back.png"};

// The tests put the mode selection scene up themselves right after the launch, so none of them
// depends on the main menu or on the way from it.
class ModeSelectionTest : public gametest::GameTest {
protected:
    // The log is cleared between the launch and the scene, so what it holds on return comes from
    // mode selection alone. The result can be null, so callers assert on it before they go on.
    LavelScreen* openModeSelection() {
        EXPECT_TRUE(launch());
        clearEvents();
        runScene(LavelScreen::createScene());
        return runningLayer<LavelScreen>();
    }
    // A missing button is reported here but null is still returned, because a gtest ASSERT cannot
    // be used in a function that returns a value.
    engine::MenuItemImage* item(const std::string& picture) {
        engine::MenuItemImage* i = FindItem(runningScene(), picture);
        EXPECT_NE(i, nullptr) << "no button shows " << picture;
        return i;
    }
    // Every event of the kind must carry the field: reading a missing key from a const json object
    // is undefined.
    int count(const std::string& kind, const std::string& field, const std::string& value) const {
        const auto all = eventsOfKind(kind);
        return int(std::count_if(all.begin(), all.end(), [&](const json& e) { return e[field] == value; }));
    }
};

TEST_F(ModeSelectionTest, BuildingTellsTheHostLogsThePositionAndPlacesTheButtons) {
    ASSERT_TRUE(launch());
    // Three different values, set before the scene is created, so a log line that printed the
    // wrong global would show.
    WhichMonth = 2;
    WhichDate = 9;
    WhichDay = 40;
    clearEvents();
    runScene(LavelScreen::createScene());
    LavelScreen* layer = runningLayer<LavelScreen>();
    ASSERT_NE(layer, nullptr);

    std::vector<std::string> methods;
    for (const json& e : hostCalls()) methods.push_back(e["method"]);
    // The whole list is compared, so an extra, missing or reordered host call fails.
    EXPECT_EQ(methods, (std::vector<std::string>{"AllowFullScreen", "moveBannerAdAtBottom"}));
    const auto lines = logLines();
    const auto first = std::find(lines.begin(), lines.end(), "WhichMonth LavelScene :2");
    // If the first line is absent, find gives the end and the difference is 0; stopping here keeps
    // the range below from reading past the end.
    ASSERT_GE(lines.end() - first, 3);
    EXPECT_EQ(std::vector<std::string>(first, first + 3),
              (std::vector<std::string>{"WhichMonth LavelScene :2", "WhichDate LavelScene :9", "WhichDay LavelScene :40"}));

    struct Row {
        const char* picture;
        engine::Vec2 position;
        int tag;
    };
    // Positions are in the layer's own coordinates, before its horizontal squeeze.
    const Row rows[] = {{"btn_career_mode.png", {517, 434}, 0},
                        {"btn_time_attack.png", {517, 336}, 1},
                        {"btn_burger_maker.png", {517, 238}, 2},
                        {"career_btn_back.png", {-2, 679}, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.picture);
        engine::MenuItemImage* b = item(r.picture);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPosition(), r.position);
        EXPECT_EQ(b->getTag(), r.tag);
        EXPECT_EQ(b->getPressedImage()->getTextureFile(), r.picture);
        EXPECT_EQ(b->getParent()->getLocalZOrder(), 1) << "the menu sits above the pictures";
    }
    // The back button's centre lies left of the layer; the 0.85 squeeze about the centre of the
    // screen brings it inside: 512 + (-2 - 512) * 0.85.
    EXPECT_FLOAT_EQ(layer->getScaleX(), 0.85f);
    EXPECT_NEAR(CentreOf(item("career_btn_back.png")).x, 75.1f, 0.05f);
    // The centre being inside is not enough: with it at 75.1, the drawn button must be less than
    // about 150 wide to keep its left edge on the screen.
    EXPECT_GT(engine::worldBox(item("career_btn_back.png")).minX(), 0.0f);
}

struct ChoiceCase {
    const char* name;
    const char* picture;
    int whichGames;     // after the tap (7 going in: unchanged means 7)
    const char* scene;  // the layer of the next scene
};

class ModeChoiceTest : public ModeSelectionTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ModeChoiceTest, ATapSetsTheModeAndFadesToItsScene) {
    const ChoiceCase& c = GetParam();
    ASSERT_NE(openModeSelection(), nullptr);
    // 7 is none of the modes the buttons set (1 to 3), so the Back row can tell an untouched value
    // from a written one. It is set after the scene is built, so building cannot overwrite it.
    WhichGames = 7;
    clearEvents();
    tap(CentreOf(item(c.picture)));

    EXPECT_EQ(WhichGames, c.whichGames);
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 1);
    const auto host = hostCalls();  // the next scene's own calls follow
    ASSERT_FALSE(host.empty());
    // Only the first call is fixed: the banner must be hidden before the next scene makes its own
    // calls.
    EXPECT_EQ(host[0]["method"], "hideBannerAd");
    const auto scenes = eventsOfKind("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], c.scene);
    EXPECT_EQ(scenes[0]["transition"], "fade");
    EXPECT_FLOAT_EQ(scenes[0]["duration"].get<float>(), 0.5f);

    // The two steps bracket the 0.5 s fade: still running at 0.45 s, over at 0.55 s. The next
    // scene's layer is looked at only after that, once the transition no longer runs.
    step(0.45);
    ASSERT_NE(runningScene(), nullptr);
    EXPECT_TRUE(engine::director().isInTransition());
    step(0.1);
    EXPECT_FALSE(engine::director().isInTransition());
    ASSERT_FALSE(runningScene()->getChildren().empty());
    EXPECT_STREQ(runningScene()->getChildren().front()->typeName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ModeChoiceTest,
                         ::testing::Values(ChoiceCase{"Career", "btn_career_mode.png", 1, "CalendarScene"},
                                           ChoiceCase{"TimeAttack", "btn_time_attack.png", 2, "TimerModeScene"},
                                           ChoiceCase{"Creator", "btn_burger_maker.png", 3, "BurgerCreatorModeScene"},
                                           ChoiceCase{"Back", "career_btn_back.png", 7, "MainScene"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModeSelectionTest, ASecondTapDuringThePressClicksButStartsNoSecondSwitch) {
    ASSERT_NE(openModeSelection(), nullptr);
    clearEvents();
    // The point is taken once, before either tap, so both land on the same spot whatever the first
    // one does to the button.
    const engine::Vec2 career = CentreOf(item("btn_career_mode.png"));
    menustest::DoubleTapInOneFrame(*rt_, career, career);
    // Two clicks but one hidden banner: the sound plays on both taps, while the switch itself
    // happens once.
    EXPECT_EQ(count("effect", "file", "btn.mp3"), 2);
    EXPECT_EQ(count("host", "method", "hideBannerAd"), 1);
    // The sum counts whichever of the two full-screen calls the new scene makes; a second scene
    // built by the second tap would bring it to 2.
    EXPECT_EQ(count("host", "method", "DontAllowFullScreen") + count("host", "method", "AllowFullScreen"), 1)
        << "one calendar was built, not two";
    EXPECT_EQ(eventsOfKind("scene").size(), 1u);
}

TEST_F(ModeSelectionTest, EachButtonKeepsItsOwnPauseBetweenWobbles) {
    ASSERT_TRUE(launch());
    runScene(LavelScreen::createScene());
    std::vector<engine::Node*> buttons;
    // These are plain pointers into the running scene, so it has to stay up for the whole
    // recording; nothing is tapped here.
    for (const char* p : kButtonPictures) buttons.push_back(item(p));
    menustest::ExpectOwnWobblePauses(menustest::RecordWobbles(*rt_, buttons, 12.5));
}

}  // namespace
