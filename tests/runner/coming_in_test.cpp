// Presses made while a screen comes in, through the runner: a key pressed 0.1 to 0.9 s after the
// press that changes the screen (while the old one leaves, the fade runs, or the new one's
// controls come in) acts once that screen can take it, and only once; a click on a control
// already drawn where it rests is taken at once. The results screen and the day's first card
// take nothing pressed before they stand on the screen.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../support/folder_test.h"
#include "../support/runner_process.h"

using nlohmann::json;

namespace {

using Game = testsupport::RunnerProcess;

const json* findNode(const json& node, const std::function<bool(const json&)>& match) {
    if (match(node)) return &node;
    for (const auto& c : node["children"])
        if (const json* f = findNode(c, match)) return f;
    return nullptr;
}
bool has(const json& scene, const std::string& type) {
    return findNode(scene, [&](const json& n) { return n.value("type", "") == type; }) != nullptr;
}
bool shows(const json& scene, const std::string& text) {
    return findNode(scene, [&](const json& n) { return n.value("text", "") == text && n.value("visible", true); }) !=
           nullptr;
}

// The screens in the order they came, as the event log has them.
std::vector<std::string> scenesOf(const json& events) {
    std::vector<std::string> names;
    for (const auto& e : events)
        if (e.value("kind", "") == "scene") names.push_back(e.value("name", ""));
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

// Where each route leaves the player: the last line is the press that changes the screen.
const std::vector<std::string> kMainMenuPlay = {"wait 3", "key Return"};
const std::vector<std::string> kToCalendar = {"wait 3", "key Return", "wait 1.5", "key Return"};
const std::vector<std::string> kCalendarBack = {"wait 3", "key Return", "wait 1.5", "key Return", "wait 1.5", "key Escape"};
const std::vector<std::string> kPlayFirstDay = {"wait 3", "key Return", "wait 1.5", "key Return", "wait 1.5", "key Return"};
// A time-attack game to its end, its rule card put away: the results screen comes in 55.08 s after
// the card goes.
const std::vector<std::string> kToResults = {"wait 3",   "key Return", "wait 1.5",  "key Down",
                                             "key Return", "wait 0.6", "key Space", "wait 55.08"};
const std::vector<std::string> kResultsNext = {"wait 3",   "key Return", "wait 1.5",  "key Down",  "key Return",
                                               "wait 0.6", "key Space",  "wait 57.6", "key Return"};

struct Row {
    const char* name;
    std::vector<std::string> route;
    std::string press;                      // a runner command: "key Escape", "tap X Y"
    std::vector<double> delays;             // seconds after the route's last line
    std::vector<std::string> after;         // lines after the press, before the check
    std::vector<std::string> screens;       // the screens the log has then, from the splash on
    std::function<void(const json& scene)> check = nullptr;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const std::vector<double> kWhileComingIn = {0.1, 0.3, 0.5, 0.7, 0.9};

std::vector<Row> rows() {
    const std::vector<std::string> toMode = {"SplashScreen", "MainScene", "LavelScreen"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    return {
        // The main menu waits a second after play before mode selection comes.
        {"MainMenuPlayThenEscapeGoesBackOnce", kMainMenuPlay, "key Escape", kWhileComingIn, {"wait 2"},
         with(toMode, {"MainScene"})},
        {"MainMenuPlayThenDownChoosesTheNextModeOnce", kMainMenuPlay, "key Down", kWhileComingIn,
         {"wait 2", "key Return", "wait 1"}, with(toMode, {"TimerModeScene"})},
        // Mode selection fades into the calendar.
        {"CareerThenEscapeLeavesTheCalendarOnce", kToCalendar, "key Escape", kWhileComingIn, {"wait 2"},
         with(toMode, {"CalendarScene", "LavelScreen"})},
        {"CareerThenRightPagesOnce", kToCalendar, "key Right", kWhileComingIn, {"wait 1.5"}, with(toMode, {"CalendarScene"}),
         [](const json& scene) {
             EXPECT_TRUE(shows(scene, "FEBRUARY")) << "paged no month, or two";
         }},
        {"CalendarBackThenEnterPlaysTheChosenModeOnce", kCalendarBack, "key Return", kWhileComingIn, {"wait 2"},
         with(toMode, {"CalendarScene", "LavelScreen", "CalendarScene"})},
        // A click on the calendar's back button, drawn where it rests from the fade's midpoint on.
        {"ACalendarBackClickedAsTheCalendarShowsIsTakenAtOnce", kToCalendar, "tap 149.75 68", {0.3, 0.5, 0.7, 0.9},
         {"wait 2"}, with(toMode, {"CalendarScene", "LavelScreen"})},
        // The results' next starts the next game, whose kitchen hears Escape once it can.
        {"NextThenEscapePausesTheNewKitchenOnce", kResultsNext, "key Escape", kWhileComingIn, {"wait 1.5"},
         with(toMode, {"TimerModeScene", "GameOverScene", "TimerModeScene"}),
         [](const json& scene) { EXPECT_TRUE(has(scene, "PauseScene")) << "the new game is not paused"; }},
        // The guards: what was pressed before the results' buttons were in, or before the day's
        // first card stood on the screen, does nothing there.
        {"ResultsTakeNoKeyPressedBeforeTheirButtonsAreIn", kToResults, "key Return", {-0.05, 0.1, 0.3, 0.5, 0.7, 0.9},
         {"wait 2.5"}, with(toMode, {"TimerModeScene", "GameOverScene"})},
        {"ResultsTakeNoTapBeforeTheirButtonsAreIn", kToResults, "tap 825 170.7", {0.1, 0.3, 0.5, 0.7, 0.9, 1.2},
         {"wait 2.5"}, with(toMode, {"TimerModeScene", "GameOverScene"})},
        {"TheHowToPlayCardStaysForAKeyPressedAsTheKitchenFadesIn", kPlayFirstDay, "key Space", {0.1, 0.2, 0.3, 0.45},
         {"wait 1"}, with(toMode, {"CalendarScene", "CareerModeScene"}),
         [](const json& scene) { EXPECT_TRUE(has(scene, "DayStartCard")) << "the card went unread"; }},
        {"TheHowToPlayCardGoesForAKeyPressedOnceItIsShown", kPlayFirstDay, "key Space", {0.6, 0.9}, {"wait 1"},
         with(toMode, {"CalendarScene", "CareerModeScene"}),
         [](const json& scene) { EXPECT_FALSE(has(scene, "DayStartCard")) << "the card did not go"; }},
    };
}

class ComingIn : public testsupport::FolderTest, public ::testing::WithParamInterface<Row> {};

TEST_P(ComingIn, EachPressActsOnceOnTheScreenItWasMadeFor) {
    const Row& row = GetParam();
    for (const double delay : row.delays) {
        SCOPED_TRACE(row.press + " " + std::to_string(delay) + " s after the change");
        const auto dir = dir_ / std::to_string(int(delay * 1000 + 1000));
        Game g({"--headless", "--script", "-", "--seed", "7", "--data-dir", dir.string()});
        std::vector<std::string> route = row.route;
        if (delay < 0) {
            // Before the change: the route's last wait is cut short.
            std::string& last = route.back();
            ASSERT_EQ(last.rfind("wait ", 0), 0u);
            last = "wait " + std::to_string(std::stod(last.substr(5)) + delay);
        }
        for (const auto& line : route) g.send(line);
        if (delay > 0) g.send("wait " + std::to_string(delay));
        g.send(row.press);
        if (delay < 0) g.send("wait " + std::to_string(-delay));
        for (const auto& line : row.after) g.send(line);
        const json events = g.ask("events")["events"];
        EXPECT_EQ(joined(scenesOf(events)), joined(row.screens));
        if (row.check) row.check(g.ask("scene")["scene"]);
        g.send("quit");
        EXPECT_EQ(g.wait(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ComingIn, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The guard takes nothing away from the player: once the results' buttons are in, a key acts
// at once, and once only.
class ResultsGuard : public testsupport::FolderTest {};

TEST_F(ResultsGuard, ResultsTakeAKeyOnceTheirButtonsAreIn) {
    Game g({"--headless", "--script", "-", "--seed", "7", "--data-dir", dir_.string()});
    for (const auto& line : kToResults) g.send(line);
    g.send("wait 1.6");
    g.send("key Return");
    g.send("key Return");  // a second press goes to the game it started, which has no use for it
    g.send("wait 1");
    EXPECT_EQ(joined(scenesOf(g.ask("events")["events"])),
              "SplashScreen MainScene LavelScreen TimerModeScene GameOverScene TimerModeScene");
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

}  // namespace
