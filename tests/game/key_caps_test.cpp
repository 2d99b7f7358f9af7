// Every capped control of every screen, for a mouse-and-keyboard player: the cap names the key
// that presses the control, stands inside the screen, and covers nothing of the control's picture.
// The last is checked in the screenshots: each screen drawn with its caps and without them (a
// touch player's) has the same pixels wherever a capped control's picture lies. Under the quit
// question the menu's own cap is put away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/SceneLinks.h"
#include "engine/inspect.h"
#include "engine/label.h"
#include "engine/picture_helpers.h"
#include "game_fixture.h"

namespace {

using engine::Rect;

struct Capped {
    const char* picture;  // the control, by the picture it shows
    const char* key;      // the cap's word
};

struct Screen {
    const char* name;
    std::function<void()> open;  // from a launched game on the main menu
    std::vector<Capped> controls;
};

const engine::Node* findPicture(const engine::Node* node, const std::string& picture) {
    if (const std::string* shown = node->shownPicture(); shown && *shown == picture && node->getParent() &&
                                                          !node->getParent()->shownPicture())
        return node;
    for (const engine::Node* child : node->getChildren())
        if (const engine::Node* found = findPicture(child, picture)) return found;
    return nullptr;
}

std::string capWord(const engine::Node* cap) {
    for (const engine::Node* child : cap->getChildren())
        if (const auto* label = dynamic_cast<const engine::Label*>(child)) return label->getString();
    return "";
}

bool overlap(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

class KeyCaps : public gametest::GameTest, public ::testing::WithParamInterface<Screen> {
protected:
    // The frame as a player sees it now, drawn and read back.
    enginetest::Picture shot(const std::string& name) {
        const std::string path = (dir_ / (name + ".png")).string();
        std::string error;
        EXPECT_TRUE(rt_->saveScreenshot(path, &error)) << error;
        return enginetest::loadPng(path);
    }
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

TEST_P(KeyCaps, CoverNothingOfTheirControlsPicture) {
    const Screen& screen = GetParam();
    ASSERT_TRUE(launch());
    engine::keys().setInputKind(engine::InputKind::MouseAndKeyboard);
    step(3);  // the splash, then the main menu's buttons in
    screen.open();

    const Rect design{{0, 0}, engine::director().getWinSize()};
    std::vector<Rect> pictures;
    for (const Capped& c : screen.controls) {
        SCOPED_TRACE(c.picture);
        const engine::Node* control = findPicture(runningScene(), c.picture);
        ASSERT_NE(control, nullptr) << "no control shows it";
        const engine::Node* cap = keyboard::KeyLabelOf(control);
        ASSERT_NE(cap, nullptr) << "it has no cap";
        EXPECT_TRUE(cap->isVisible());
        EXPECT_EQ(capWord(cap), c.key);
        const Rect capBox = engine::worldBox(cap), picture = engine::worldBox(control);
        EXPECT_FALSE(overlap(capBox, picture)) << "the cap lies on its control";
        EXPECT_TRUE(capBox.minX() >= design.minX() && capBox.maxX() <= design.maxX() && capBox.minY() >= design.minY() &&
                    capBox.maxY() <= design.maxY())
            << "the cap leaves the screen";
        pictures.push_back(picture);
    }
    for (const Capped& c : screen.controls) {
        const Rect capBox = engine::worldBox(keyboard::KeyLabelOf(findPicture(runningScene(), c.picture)));
        for (const Rect& picture : pictures) EXPECT_FALSE(overlap(capBox, picture)) << c.picture << "'s cap lies on another control";
    }

    // The screenshots: with the caps and without them, the controls' pictures are the same pixels.
    const enginetest::Picture withCaps = shot(std::string(screen.name) + "-caps");
    engine::keys().setInputKind(engine::InputKind::Touch);
    const enginetest::Picture without = shot(std::string(screen.name) + "-touch");
    ASSERT_TRUE(withCaps.ok() && without.ok());
    ASSERT_EQ(withCaps.width, without.width);
    const float sx = float(withCaps.width) / design.size.width, sy = float(withCaps.height) / design.size.height;
    int differing = 0;
    for (const Rect& picture : pictures)
        for (int y = int(picture.minY() * sy) + 1; y < int(picture.maxY() * sy) - 1; ++y)
            for (int x = int(picture.minX() * sx) + 1; x < int(picture.maxX() * sx) - 1; ++x) {
                if (x < 0 || y < 0 || x >= withCaps.width || y >= withCaps.height) continue;
                const int row = withCaps.height - 1 - y;  // the file's rows run from the top
                const auto a = withCaps.at(x, row), b = without.at(x, row);
                differing += a.r != b.r || a.g != b.g || a.b != b.b;
            }
    EXPECT_EQ(differing, 0) << "pixels of a capped control change with its cap";
}

void pressKey(engine::Key key) {
    engine::Runtime::current().injectKey(key);
    engine::Runtime::current().step(gametest::kFrame);
}

void stepFor(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) engine::Runtime::current().step(gametest::kFrame);
}

void replaceWith(engine::Scene* scene) {
    engine::director().replaceScene(scene);
    stepFor(1.7);  // the scene, then any entrance of its buttons
}

void putAwayCards() {
    while (engine::Scene* scene = engine::director().getRunningScene()) {
        auto* card = dynamic_cast<DayStartCard*>(scene->getChildByName("DayStartCard"));
        if (!card) break;
        card->dismiss();
    }
}

void openResults(bool won) {
    WhichGames = 2;
    TotalTaskMoney = 100;
    SCORE = won ? 120 : 40;
    replaceWith(links::Results());
}

const std::vector<Screen> kScreens = {
    {"MainMenu", [] {}, {{"btn_play.png", "Enter"}}},
    {"ModeSelection", [] { replaceWith(links::ModeSelection()); },
     {{"btn_career_mode.png", "Enter"}, {"career_btn_back.png", "Esc"}}},
    {"Calendar", [] { replaceWith(links::Calendar()); },
     {{"career_btn_back.png", "Esc"}, {"career_btn_mobile_next.png", "Enter"}}},
    {"ResultsWon", [] { openResults(true); }, {{"btn_home.png", "Esc"}, {"pass_btn_next.png", "Enter"}}},
    {"ResultsLost", [] { openResults(false); }, {{"btn_home.png", "Esc"}, {"fail_btn_retry.png", "Enter"}}},
    {"Pause",
     [] {
         replaceWith(links::TimeAttack());
         putAwayCards();
         pressKey(engine::Key::Escape);
         stepFor(0.5);
     },
     {{"btn_retry.png", "R"}, {"btn_resume.png", "Esc"}, {"btn_home.png", "H"}}},
    {"QuitQuestion",
     [] {
         pressKey(engine::Key::Escape);
         stepFor(0.3);
     },
     {{"btn_quit.png", "Enter"}, {"btn_stay.png", "Esc"}}},
};

INSTANTIATE_TEST_SUITE_P(EveryScreen, KeyCaps, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// The quit question puts the menu's own cap away while it is up (Enter quits there, it does not
// play), and the cap comes back when the player stays.
TEST_F(KeyCaps, TheQuitQuestionPutsAwayTheMenusCapUntilThePlayerStays) {
    ASSERT_TRUE(launch());
    engine::keys().setInputKind(engine::InputKind::MouseAndKeyboard);
    step(3);
    const engine::Node* playCap = keyboard::KeyLabelOf(findPicture(runningScene(), "btn_play.png"));
    ASSERT_NE(playCap, nullptr);
    EXPECT_TRUE(playCap->isVisible());
    pressKey(engine::Key::Escape);
    ASSERT_NE(runningScene()->getChildByName("QuitConfirm"), nullptr);
    EXPECT_FALSE(playCap->isVisible());
    engine::keys().setInputKind(engine::InputKind::Touch);
    engine::keys().setInputKind(engine::InputKind::MouseAndKeyboard);
    EXPECT_FALSE(playCap->isVisible()) << "a change of input brought it back under the question";
    pressKey(engine::Key::Escape);
    step(0.1);
    EXPECT_EQ(runningScene()->getChildByName("QuitConfirm"), nullptr);
    EXPECT_TRUE(playCap->isVisible());
}

}  // namespace
