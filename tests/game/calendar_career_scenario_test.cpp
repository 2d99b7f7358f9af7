// Three career days in a row, played as a player does through the scripted runner: from the
// menus into the calendar, play, serve orders until the shift ends, and on through the results
// screen (next once, home and the calendar again after that). The days are January 5, 6 and 8,
// so the advance steps over the rest date 7. Afterwards the calendar shows the reached dates
// and, for a played date, the same record the results screen showed at the end of that day.
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Globals.h"
#include "career/GameOverScene.h"
#include "engine/engine.h"
#include "game_fixture.h"
#include "order_bot.h"
#include "script_runner.h"

namespace {

using nlohmann::json;

const json* FindNode(const json& node, const std::function<bool(const json&)>& match) {
    if (match(node)) return &node;
    if (!node.contains("children")) return nullptr;
    for (const json& child : node.at("children"))  // by reference: the result points into `node`
        if (const json* found = FindNode(child, match)) return found;
    return nullptr;
}

std::vector<std::string> LabelTexts(const json& layer) {
    std::vector<std::string> out;
    for (const json& child : layer.at("children"))
        if (child.value("type", "") == "Label") out.push_back(child.value("text", ""));
    return out;
}

// The calendar as the player sees it in a scene dump.
struct CalendarView {
    std::vector<int> ticked;                 // dates of the shown month with a visible tick
    std::vector<int> circled;                // ... with a visible circle
    int monthsWithMarks = 0;                 // months that show any mark
    std::vector<std::string> rows;           // the record panel, rows 1..10
    std::map<int, engine::Vec2> boxCentre;   // the shown month's boxes

    explicit CalendarView(const json& layer) {
        for (const json& child : layer.at("children")) {
            if (child.value("type", "") != "Layer") continue;
            const bool shown = child.at("x").get<float>() == 0.0f;
            bool anyMark = false;
            int date = 0;
            for (const json& box : child.at("children")) {
                if (box.value("texture", "").rfind("calendar_box_", 0) != 0) continue;
                ++date;
                if (shown) boxCentre[date] = gametest::BoxCentre(box);
                for (const json& mark : box.value("children", json::array())) {
                    if (mark.value("type", "") != "Sprite" || !mark.value("visible", false)) continue;
                    anyMark = true;
                    if (!shown) continue;
                    if (mark.value("texture", "") == "career_calendar_right.png") ticked.push_back(date);
                    if (mark.value("texture", "") == "career_calendar_circle.png") circled.push_back(date);
                }
            }
            monthsWithMarks += anyMark;
        }
        const std::vector<std::string> labels = LabelTexts(layer);  // month name, "Day", rows, the panel's line
        for (std::size_t i = 0; i + 1 < labels.size(); ++i)
            if (labels[i] == "Day")
                rows.assign(labels.begin() + long(i) + 1, labels.begin() + long(std::min(labels.size(), i + 11)));
    }
};

class CalendarCareerScenario : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        runner = std::make_unique<desktop::ScriptRunner>(*rt_);
        bot = std::make_unique<gametest::OrderBot>(*runner);
    }
    // A new process (the runner drives the new runtime).
    void relaunch() {
        restart();
        runner = std::make_unique<desktop::ScriptRunner>(*rt_);
        bot = std::make_unique<gametest::OrderBot>(*runner);
        ASSERT_TRUE(launch());
    }

    json sceneDump() { return bot->scene(); }
    std::string showing() {
        const json s = sceneDump();
        if (!s.is_object()) return "";  // no scene runs yet
        const auto& kids = s.value("children", json::array());
        return kids.empty() ? "" : kids.front().value("type", "");
    }
    json showingLayer() { return sceneDump().at("children").at(0); }
    // Waits (at most `limit` seconds) until `type` runs and its fade is over.
    bool waitFor(const std::string& type, double limit = 5.0) {
        for (double t = 0; t < limit; t += 0.1) {
            if (showing() == type && !engine::director().isInTransition()) return true;
            bot->wait(0.1);
        }
        return false;
    }
    void tapPicture(const std::string& texture) {
        const json s = sceneDump();
        const json* n = FindNode(s, [&](const json& j) {
            return j.value("texture", "") == texture && j.value("visible", false);
        });
        ASSERT_NE(n, nullptr) << "nothing shows " << texture << " on " << showing();
        bot->tap(gametest::BoxCentre(*n));
    }
    // Mode selection -> career -> the calendar.
    void openCalendarFromModeSelection() {
        ASSERT_TRUE(waitFor("LavelScreen"));
        bot->wait(1.0);
        tapPicture("btn_career_mode.png");
        ASSERT_TRUE(waitFor("CalendarScene"));
        bot->wait(0.5);
    }
    // Serves orders until the shift ends; returns the results screen's nine values.
    std::vector<std::string> playTheDay() {
        EXPECT_TRUE(waitFor("CareerModeScene"));
        const gametest::OrderBot::Day day = bot->playUntilResults();
        EXPECT_EQ(day.leftFor, "GameOverScene");
        EXPECT_GT(day.served, 0);
        EXPECT_TRUE(waitFor("GameOverScene"));
        bot->wait(GameOverScene::kEntrance + 0.1);  // the buttons come in
        const json results = showingLayer();
        EXPECT_NE(FindNode(results, [](const json& j) { return j.value("texture", "") == "bg_good_job.png"; }),
                  nullptr) << "the day was lost after serving " << day.served << " orders";
        return LabelTexts(results);
    }
    // What the panel shows for a played date, given what the results screen showed: rows 1..10
    // are the day, target, orders, burgers, popcorn, drinks, ice creams, money, coins, earned;
    // the results show orders, burgers, popcorn, drinks, ice creams, target, money, coins, earned.
    static std::vector<std::string> panelFor(int day, const std::vector<std::string>& r) {
        return {std::to_string(day), r[5], r[0], r[1], r[2], r[3], r[4], r[6], r[7], r[8]};
    }

    std::unique_ptr<desktop::ScriptRunner> runner;
    std::unique_ptr<gametest::OrderBot> bot;
};

TEST_F(CalendarCareerScenario, ThreeDaysFromTheCalendarSkipTheRestDate) {
    // A career that stands on January 5, as earlier play left it.
    ASSERT_TRUE(launch());
    engine::store().setIntegerForKey("WhichDate", 5);
    engine::store().setIntegerForKey("WhichDay", 5);
    for (int d = 2; d <= 5; ++d) engine::store().setBoolForKey("DateFill_1_" + std::to_string(d), true);
    ASSERT_TRUE(engine::store().flush());
    relaunch();

    ASSERT_TRUE(waitFor("MainScene"));
    bot->wait(3.0);  // the menu's entrance
    tapPicture("btn_play.png");
    openCalendarFromModeSelection();
    {
        const CalendarView cal(showingLayer());
        EXPECT_EQ(cal.ticked, (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(cal.circled, std::vector<int>{5});
    }

    // January 5, then straight on to January 6 by next.
    tapPicture("career_btn_mobile_next.png");
    const std::vector<std::string> day5 = playTheDay();
    tapPicture("pass_btn_next.png");
    const std::vector<std::string> day6 = playTheDay();

    // Home, the calendar again: the 7th is stepped over, the 8th is where the career stands.
    tapPicture("btn_home.png");
    openCalendarFromModeSelection();
    {
        const CalendarView cal(showingLayer());
        EXPECT_EQ(cal.ticked, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(cal.circled, std::vector<int>{8});
        EXPECT_EQ(cal.rows.at(0), "8");
        EXPECT_EQ(cal.rows.at(1), "110");
    }
    tapPicture("career_btn_mobile_next.png");
    const std::vector<std::string> day8 = playTheDay();
    tapPicture("btn_home.png");
    openCalendarFromModeSelection();

    EXPECT_EQ(engine::store().getIntegerForKey("WhichMonth"), 1);
    EXPECT_EQ(engine::store().getIntegerForKey("WhichDate"), 9);
    EXPECT_EQ(engine::store().getIntegerForKey("WhichDay"), 9);
    CalendarView cal(showingLayer());
    EXPECT_EQ(cal.ticked, (std::vector<int>{1, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(cal.circled, std::vector<int>{9});
    EXPECT_EQ(cal.monthsWithMarks, 1);

    // Each played date shows the record its results screen showed.
    const std::pair<int, const std::vector<std::string>*> played[] = {{5, &day5}, {6, &day6}, {8, &day8}};
    for (const auto& [date, results] : played) {
        bot->tap(cal.boxCentre.at(date));
        bot->wait(0.7);
        EXPECT_EQ(CalendarView(showingLayer()).rows, panelFor(date, *results)) << "January " << date;
    }
    // The rest date between them is not reached and selects nothing.
    bot->tap(cal.boxCentre.at(7));
    bot->wait(0.7);
    EXPECT_EQ(CalendarView(showingLayer()).rows, panelFor(8, day8));
}

}  // namespace
