// A desktop window taller than wide keeps the landscape design, letterboxed: every screen's
// controls lie inside what the player sees, and the career can be started and played.
#include <functional>
#include <string>
#include <vector>

#include "order_bot.h"
#include "scene_controls.h"
#include "session.h"
#include "whole_support.h"

namespace {

using namespace whole;

// Every visible control whose box leaves the scene's area (the design area the window shows).
std::vector<std::string> ControlsOutside(const json& scene) {
    // The box reads left, bottom, right, top: entries 0 and 1 serve as lower bounds below, 2 and 3
    // as upper ones.
    const json& area = scene["box"];
    std::vector<std::string> out;
    gametest::ForEachShownControl(scene, [&](const json& n) {
        const json& b = n["box"];
        // Half a design unit is forgiven on each side: a left edge at -0.4 passes, one at -0.6 is
        // reported.
        constexpr float kSlack = 0.5f;
        if (gametest::IsParkedCalendarDate(n, area)) return;
        if (b[0].get<float>() < area[0].get<float>() - kSlack || b[1].get<float>() < area[1].get<float>() - kSlack ||
            b[2].get<float>() > area[2].get<float>() + kSlack || b[3].get<float>() > area[3].get<float>() + kSlack)
            out.push_back(bot::texture(n) + " at " + b.dump());
    });
    return out;
}

// The folder is declared before the session because members are built in that order and the
// session's arguments come from it. Destruction runs in reverse, so the game goes before its
// folder.
class PortraitWindow : public ::testing::Test {
protected:
    TempDir dir_{"portrait"};
    Session s_{dir_, "19", {"--window", "600x900"}};

    void expectAllInside(const std::string& screen) {
        const json scene = s_.scene();
        // Controls are judged against the scene's own box, so this pins that box first. A layout
        // with a different design area could otherwise hold all its controls and still pass.
        EXPECT_EQ(scene["box"], json::parse("[0.0, 0.0, 1024.0, 768.0]")) << screen << ": not the landscape design";
        EXPECT_EQ(ControlsOutside(scene), std::vector<std::string>{}) << screen;
    }
};

TEST_F(PortraitWindow, EveryScreensControlsLieInsideTheWindow) {
    s_.toMainMenu();
    s_.send("wait 2");  // the buttons have slid in
    expectAllInside("main menu");
    ASSERT_TRUE(s_.tapWhenIdle("btn_play.png"));
    ASSERT_TRUE(s_.waitFor("LavelScreen"));
    s_.send("wait 0.6");
    expectAllInside("mode selection");
    ASSERT_TRUE(s_.tapWhenIdle("btn_burger_maker.png"));
    ASSERT_TRUE(s_.waitFor("BurgerCreatorModeScene"));
    s_.send("wait 0.6");
    expectAllInside("creator");
    s_.send("key Escape");
    s_.send("wait 0.5");
    expectAllInside("pause overlay");
    ASSERT_TRUE(s_.tapWhenIdle("btn_home.png"));
    ASSERT_TRUE(s_.waitFor("LavelScreen"));
    s_.send("wait 0.6");
    ASSERT_TRUE(s_.tapWhenIdle("btn_time_attack.png"));
    ASSERT_TRUE(s_.waitFor("TimerModeScene"));
    s_.send("wait 1");
    expectAllInside("time attack");
    s_.putAwayDayCards();  // the first game's rule card
    s_.send("wait 50");
    ASSERT_TRUE(s_.waitFor("GameOverScene", 150));
    s_.send("wait 0.6");
    expectAllInside("results");
    ASSERT_TRUE(s_.tapWhenIdle("btn_home.png", 0));
    ASSERT_TRUE(s_.waitFor("LavelScreen"));
    s_.send("wait 0.6");
    ASSERT_TRUE(s_.tapWhenIdle("btn_career_mode.png"));
    ASSERT_TRUE(s_.waitFor("CalendarScene"));
    s_.send("wait 0.6");
    expectAllInside("calendar");
}

TEST_F(PortraitWindow, TheCareerStartsAndAnOrderIsServed) {
    s_.toCareerKitchen();
    expectAllInside("career kitchen");
    // The kitchen pointer leads into this reading, so it must outlive the taps below, which take
    // their button positions from it.
    const json scene = s_.scene();
    const json* kitchen = gametest::KitchenLayer(scene);
    ASSERT_NE(kitchen, nullptr);
    const gametest::OrderCard card = gametest::ReadOrderCard(*kitchen);
    ASSERT_FALSE(card.empty());
    ASSERT_TRUE(gametest::CardAcceptsTaps(*kitchen, card));
    for (int index : card.taps()) {
        const auto at = gametest::ButtonCentre(*kitchen, index);
        ASSERT_TRUE(at);
        s_.tapAt(*at);
        s_.send("wait 0.45");
    }
    s_.send("wait 1");
    const json after = s_.scene();
    const auto score = gametest::ScoreShown(*gametest::KitchenLayer(after));
    ASSERT_TRUE(score);
    EXPECT_GE(*score, 4) << "the order was not served";

    // On screen: the design area in a band across the middle, the wooden wall above and below.
    const std::string png = dir_.str("portrait.png");
    s_.send("shot " + png);
    s_.store();  // the shot is written once the runner answers the next command
    const PictureStats whole = pictureStats(png);
    ASSERT_TRUE(whole.loaded);
    EXPECT_EQ(whole.width, 600);
    EXPECT_EQ(whole.height, 900);
    // Multiplying first matters in whole numbers: 600 * 768 / 1024 is 450, while 768 / 1024 alone
    // would be 0. Each bar is then (900 - 450) / 2 = 225.
    const int band = 600 * 768 / 1024;  // 450 pixels tall
    const int bar = (900 - band) / 2;
    // Each strip stops a row short of the band, covering rows 0 to 223 and 676 to 899, so a
    // blended row at the seam cannot sway the figures.
    for (const SDL_Rect& wall : {SDL_Rect{0, 0, 600, bar - 1}, SDL_Rect{0, 900 - bar + 1, 600, bar - 1}}) {
        const PictureStats st = pictureStats(png, wall);
        // Two checks are needed: black fails this one, while a plain bright fill passes it and
        // fails the colour count.
        EXPECT_LT(st.darkShare, 0.05) << "a bar is black, not the wall";
        EXPECT_GT(st.colours, 16u) << "a bar is a flat colour, not the wall";
    }
    EXPECT_LT(pictureStats(png, {0, bar + 1, 600, band - 2}).darkShare, 0.2) << "the kitchen is not in the band";
}

}  // namespace
