// Career progress as a player makes it, through the real scenes: the calendar opened from mode
// selection, a career kitchen played to the end of its shift, the results screen and its
// buttons, launches over what earlier play (or an older build of the game) left in the store.
// The rule behind every case: the stored career is one real position (WhichMonth, WhichDate and
// WhichDay name the same working date, and it is reached), a date is reached only by the first
// run or by winning the date before it, the calendar shows a date's own record and plays the
// date it shows, and a won day is stored before the player can do anything else.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "career/CalendarScene.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "game_fixture.h"
#include "menus/LavelScreen.h"
#include "order_bot.h"
#include "script_runner.h"

namespace {

using nlohmann::json;

std::string dayKey(const char* format, int month, int date) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, month, date);
    return buf;
}

struct Position {
    int month, date, day;
    bool operator==(const Position&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << p.month << "/" << p.date << " (day " << p.day << ")";
}

// The first-run values in the order the first run writes them (-1: a boolean true).
const std::vector<std::pair<std::string, int>> kFirstRun = {
    {"IasAppLoadeFirstTime", -1}, {"WhichMonth", 1},          {"WhichDate", 1},          {"WhichDay", 1},
    {"TimerModeCount", 0},        {"DateFill_1_1", -1},       {"TapDateData_1_1", -1},   {"TotalMixburgerDrink_1_1", 0},
    {"TotalMoney_1_1", 0},        {"TotalBurger_1_1", 0},     {"TotalPopkon_1_1", 0},    {"TotalDrink_1_1", 0},
    {"TotalIceCream_1_1", 0},     {"TotalGetMoney_1_1", 0},   {"TotalCoin_1_1", 0},      {"TotalTaskMoney_1_1", 100},
};

void writeFirstRunValue(engine::SettingsStore& s, const std::pair<std::string, int>& v) {
    if (v.second < 0) s.setBoolForKey(v.first, true);
    else s.setIntegerForKey(v.first, v.second);
}

// The day's tallies a kitchen hands to its results (orders, burgers, popcorn, drinks, ice creams,
// money, coins) and the score.
struct Tallies {
    int orders = 0, burgers = 0, popcorn = 0, drinks = 0, iceCreams = 0, money = 0, coins = 0, score = 0;
};

class CareerProgress : public gametest::GameTest {
protected:
    // --- the store, as earlier play (or an older build) left it ---
    static void storePosition(engine::SettingsStore& s, Position p) {
        s.setIntegerForKey("WhichMonth", p.month);
        s.setIntegerForKey("WhichDate", p.date);
        s.setIntegerForKey("WhichDay", p.day);
    }
    static void reach(engine::SettingsStore& s, int month, int date) {
        s.setBoolForKey(dayKey("DateFill_%d_%d", month, date), true);
    }
    bool reached(int month, int date) const { return engine::store().getBoolForKey(dayKey("DateFill_%d_%d", month, date)); }
    // A first run, then every working date from January 1 to (month, date) reached and the
    // career standing on it.
    static void careerAt(engine::SettingsStore& s, int month, int date) {
        for (const auto& v : kFirstRun) writeFirstRunValue(s, v);
        for (int m = 1; m <= month; ++m)
            for (int d = 1; d <= 31 && (m < month || d <= date); ++d)
                if (d > 28 || d % 7 != 0) reach(s, m, d);
        storePosition(s, {month, date, 31 * (month - 1) + date});
    }
    // A new process launched on a store file that holds what `write` puts in it and nothing else.
    void launchOn(const std::function<void(engine::SettingsStore&)>& write) {
        rt_.reset();
        std::filesystem::remove(storePath());
        {
            engine::SettingsStore file(storePath());
            write(file);
            ASSERT_TRUE(file.flush());
        }
        createRuntime();
        ASSERT_TRUE(launch());
        runner = std::make_unique<desktop::ScriptRunner>(*rt_);
    }
    Position stored() const {
        const engine::SettingsStore& s = engine::store();
        return {s.getIntegerForKey("WhichMonth"), s.getIntegerForKey("WhichDate"), s.getIntegerForKey("WhichDay")};
    }
    // What a game killed now would reopen with: the committed content of the store file.
    Position onDisk() const {
        engine::SettingsStore s(storePath());
        return {s.getIntegerForKey("WhichMonth"), s.getIntegerForKey("WhichDate"), s.getIntegerForKey("WhichDay")};
    }
    std::vector<std::string> reachedDates() const {
        std::vector<std::string> out;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d)
                if (reached(m, d)) out.push_back(std::to_string(m) + "/" + std::to_string(d));
        return out;
    }

    // --- the scenes ---
    std::string showing() const {
        engine::Scene* s = runningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front()->typeName() : "";
    }
    // Waits (at most `limit` seconds) until `type` runs and its fade is over.
    void waitFor(const std::string& type, double limit = 5.0) {
        for (double t = 0; t < limit; t += 0.1) {
            if (showing() == type && !engine::director().isInTransition()) return;
            step(0.1);
        }
        FAIL() << "waited for " << type << ", the screen shows " << showing();
    }
    // Taps the centre of what shows `picture` once it runs `idle` actions (its idle animation).
    void tapPicture(const std::string& picture, int idle = -1) {
        for (double t = 0; t < 5; t += 0.1) {
            const json s = engine::dumpNode(runningScene());
            const json* found = nullptr;
            std::function<void(const json&)> visit = [&](const json& n) {
                if (!found && n.value("texture", "") == picture && n.value("visible", false) && n.value("enabled", true))
                    found = &n;
                if (n.contains("children"))
                    for (const json& c : n.at("children")) visit(c);  // by reference: `found` points into `s`
            };
            visit(s);
            if (found && (idle < 0 || found->value("actions", 0) == idle)) {
                tap(gametest::BoxCentre(*found));
                return;
            }
            step(0.1);
        }
        FAIL() << "nothing idle shows " << picture << " on " << showing();
    }
    // Mode selection, then its career button: the calendar.
    CalendarScene* openCalendar() {
        if (showing() != "LavelScreen") runScene(LavelScreen::createScene());
        tapPicture("btn_career_mode.png", 1);
        waitFor("CalendarScene");
        return runningLayer<CalendarScene>();
    }
    void tapDate(CalendarScene* cal, int month, int date) {
        tap(engine::worldBox(cal->getDateBox(month, date)).centre());
        step(0.7);
    }
    void press(CalendarScene* cal, int tag) {
        tap(engine::worldBox(cal->getButton(tag)).centre());
        step(0.7);  // the button's pulse and the month's slide
    }
    std::vector<std::string> panel(const CalendarScene* cal) const {
        std::vector<std::string> out;
        for (int r = 1; r <= CalendarScene::kRecordRows; ++r) out.push_back(cal->getRecordValue(r)->getString());
        return out;
    }
    // The date of the shown month that wears the circle, 0 when none.
    int circled(const CalendarScene* cal) const {
        if (WhichMonth < 1 || WhichMonth > 12) return 0;
        for (int d = 1; d <= 31; ++d) {
            const engine::Sprite* mark = cal->getDateMark(WhichMonth, d);
            if (mark->isVisible() && mark->getTextureFile() == "career_calendar_circle.png") return d;
        }
        return 0;
    }
    // The career kitchen from its first frame to its results: nothing is served, and the day
    // ends with `t` as its tallies (the kitchen stores them and judges the score as its own).
    void finishTheDay(const Tallies& t) {
        waitFor("CareerModeScene");
        putAwayDayCards();
        TotalMixburgerDrink = t.orders, TotalBurger = t.burgers, TotalPopkon = t.popcorn, TotalDrink = t.drinks;
        TotalIceCream = t.iceCreams, TotalMoney = t.money, TotalCoin = t.coins, SCORE = t.score;
        for (double s = 0; s < 90 && showing() != "GameOverScene"; s += 0.5) step(0.5);
        waitFor("GameOverScene");
    }
    static constexpr Tallies kWin{31, 20, 4, 5, 2, 180, 95, 160};

    std::unique_ptr<desktop::ScriptRunner> runner;
};

// 1. Paging to May and leaving by back: the next visit opens on the career's own date, and May
// gains no mark and no target.
TEST_F(CareerProgress, PagingToAnotherMonthAndLeavingReachesNothing) {
    ASSERT_TRUE(launch());
    CalendarScene* cal = openCalendar();
    for (int i = 0; i < 4; ++i) press(cal, CalendarScene::kNextMonthTag);
    ASSERT_EQ(cal->getMonthName()->getString(), "MAY");
    press(cal, CalendarScene::kBackTag);
    waitFor("LavelScreen");
    cal = openCalendar();

    EXPECT_EQ(reachedDates(), std::vector<std::string>{"1/1"});
    EXPECT_FALSE(engine::store().contains("TotalTaskMoney_5_1"));
    EXPECT_EQ(cal->getMonthName()->getString(), "JANUARY");
    EXPECT_EQ(circled(cal), 1);
    EXPECT_EQ(panel(cal)[0], "1");
    EXPECT_EQ(stored(), (Position{1, 1, 1}));
}

// 2. The career stands on March 5; January 10 is replayed and won. The career's position is its
// furthest date: it stays on March 5, with its circle, and no date after January 10 gains
// anything. Next leads to the calendar, on March 5, and the next launch agrees.
TEST_F(CareerProgress, AWonReplayOfAnEarlierMonthLeavesTheCareerWhereItStands) {
    launchOn([](engine::SettingsStore& s) { careerAt(s, 3, 5); });
    const std::vector<std::string> marks = reachedDates();
    CalendarScene* cal = openCalendar();
    press(cal, CalendarScene::kPreviousMonthTag);
    press(cal, CalendarScene::kPreviousMonthTag);
    tapDate(cal, 1, 10);
    EXPECT_EQ(panel(cal)[0], "10");
    press(cal, CalendarScene::kPlayTag);
    finishTheDay(kWin);

    EXPECT_EQ(stored(), (Position{3, 5, 67}));
    EXPECT_EQ(onDisk(), (Position{3, 5, 67}));
    EXPECT_EQ(reachedDates(), marks) << "a replay reaches nothing and takes nothing away";
    EXPECT_EQ(engine::store().getIntegerForKey("TotalGetMoney_1_10"), kWin.score) << "the replay's record is kept";
    EXPECT_FALSE(engine::store().getBoolForKey("TapDateData_3_5"));
    tapPicture("pass_btn_next.png", 0);
    waitFor("CalendarScene");
    cal = runningLayer<CalendarScene>();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->getMonthName()->getString(), "MARCH");
    EXPECT_EQ(circled(cal), 5);
    EXPECT_EQ(panel(cal)[0], "67");
    press(cal, CalendarScene::kPlayTag);
    waitFor("CareerModeScene");
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{3, 5, 67}));

    // The next launch and the calendar agree.
    restart();
    ASSERT_TRUE(launch());
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{3, 5, 67}));
    cal = openCalendar();
    EXPECT_EQ(cal->getMonthName()->getString(), "MARCH");
    EXPECT_EQ(circled(cal), 5);
    EXPECT_EQ(reachedDates(), marks);
}

// 2b. A date keeps its best day. January 1 was won with 219; a weaker win (200) and then a lost
// replay (0) each show their own figures on the results screen, and the calendar still shows
// 219 on January 1's panel. The career stands on January 3 all along.
TEST_F(CareerProgress, AWeakerReplayLeavesTheBetterRecord) {
    launchOn([](engine::SettingsStore& s) {
        careerAt(s, 1, 3);
        for (const auto& [key, value] : std::vector<std::pair<const char*, int>>{
                 {"TotalMixburgerDrink_1_1", 30}, {"TotalBurger_1_1", 30}, {"TotalMoney_1_1", 150},
                 {"TotalCoin_1_1", 110}, {"TotalGetMoney_1_1", 219}, {"TotalTaskMoney_1_1", 100}})
            s.setIntegerForKey(key, value);
    });
    const std::vector<std::string> best{"1", "100", "30", "30", "0", "0", "0", "150", "110", "219"};
    for (const Tallies& replay : {Tallies{28, 28, 0, 0, 0, 140, 100, 200}, Tallies{}}) {
        SCOPED_TRACE("a replay earning " + std::to_string(replay.score));
        CalendarScene* cal = openCalendar();
        tapDate(cal, 1, 1);
        EXPECT_EQ(panel(cal), best);
        press(cal, CalendarScene::kPlayTag);
        finishTheDay(replay);
        EXPECT_EQ(TotalGetMoney, replay.score) << "the results show the replay's own day";
        EXPECT_EQ(TotalMixburgerDrink, replay.orders);
        EXPECT_EQ(engine::store().getIntegerForKey("TotalGetMoney_1_1"), 219);
        EXPECT_EQ(engine::store().getIntegerForKey("TotalMixburgerDrink_1_1"), 30) << "the record is kept whole";
        EXPECT_EQ(stored(), (Position{1, 3, 3}));
        tapPicture("btn_home.png", 0);
        waitFor("LavelScreen");
    }
    CalendarScene* cal = openCalendar();
    EXPECT_EQ(circled(cal), 3);
    tapDate(cal, 1, 1);
    EXPECT_EQ(panel(cal), best);
}

// 3. What a launch loads from the positions stores hold: its own when it is one, else the date
// its day of the year names, else January 1; mended in the store once, with no reached date
// taken away, and the calendar opening on it.
struct StoredCase {
    const char* name;
    std::optional<Position> stored;          // nothing: the first-run marker alone
    std::vector<std::pair<int, int>> marks;  // reached dates in the store, besides January 1
    Position loaded;
    bool mended;                             // the launch writes the store
};

const StoredCase kStoredCases[] = {
    {"Coherent", Position{3, 5, 67}, {{3, 4}, {3, 5}}, {3, 5, 67}, false},
    {"ReplayLeftTheMonthBehind", Position{3, 11, 11}, {{1, 11}, {3, 5}, {3, 11}}, {1, 11, 11}, true},
    {"MarkerWithoutAPosition", std::nullopt, {}, {1, 1, 1}, true},
    {"MonthZero", Position{0, 0, 0}, {}, {1, 1, 1}, true},
    {"KilledInAMonthChange", Position{2, 31, 32}, {{1, 31}}, {2, 1, 32}, true},
    {"OldEndOfTheYear", Position{12, 1, 372}, {{12, 1}, {12, 30}, {12, 31}}, {12, 31, 372}, true},
    {"OnAnUnreachedDate", Position{1, 6, 6}, {{1, 5}}, {1, 6, 6}, true},
    {"RestDate", Position{1, 7, 7}, {{1, 6}}, {1, 1, 1}, true},
    {"OutOfRange", Position{13, 40, 500}, {{2, 3}}, {1, 1, 1}, true},
    {"NegativeDay", Position{1, 1, -4}, {}, {1, 1, 1}, true},
};

class LaunchOverStoredPosition : public CareerProgress, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(LaunchOverStoredPosition, LoadsOneRealPosition) {
    const StoredCase& c = GetParam();
    std::vector<std::string> marksBefore;
    launchOn([&](engine::SettingsStore& s) {
        if (!c.stored) {
            writeFirstRunValue(s, kFirstRun.front());
            return;
        }
        for (const auto& v : kFirstRun) writeFirstRunValue(s, v);
        storePosition(s, *c.stored);
        for (const auto& [m, d] : c.marks) reach(s, m, d);
        for (const auto& [key, value] : s.entries())
            if (key.rfind("DateFill_", 0) == 0) marksBefore.push_back(key);
    });
    for (const std::string& m : marksBefore) EXPECT_TRUE(engine::store().getBoolForKey(m)) << m << " was taken away";
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), c.loaded);
    EXPECT_EQ(stored(), c.loaded);
    EXPECT_TRUE(reached(c.loaded.month, c.loaded.date));
    EXPECT_EQ(!storeSets().empty(), c.mended);

    // Mended once: the next launch finds one real position and writes nothing.
    restart();
    ASSERT_TRUE(launch());
    EXPECT_TRUE(storeSets().empty()) << storeSets().front().dump();
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), c.loaded);

    CalendarScene* cal = openCalendar();
    EXPECT_EQ(WhichMonth, c.loaded.month);
    EXPECT_EQ(circled(cal), c.loaded.date);
    EXPECT_EQ(panel(cal)[0], std::to_string(c.loaded.day));
}

INSTANTIATE_TEST_SUITE_P(Table, LaunchOverStoredPosition, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 4. January 1 won, home, the calendar again: the panel shows January 2 as it is (its target and
// zeros), and January 1's record only when January 1 is selected.
TEST_F(CareerProgress, ThePanelOnEntryShowsTheEntryDatesOwnRecord) {
    ASSERT_TRUE(launch());
    CalendarScene* cal = openCalendar();
    press(cal, CalendarScene::kPlayTag);
    finishTheDay(kWin);
    tapPicture("btn_home.png", 0);
    waitFor("LavelScreen");
    cal = openCalendar();

    EXPECT_EQ(circled(cal), 2);
    EXPECT_EQ(panel(cal), (std::vector<std::string>{"2", "100", "0", "0", "0", "0", "0", "0", "0", "0"}));
    tapDate(cal, 1, 1);
    EXPECT_EQ(panel(cal), (std::vector<std::string>{"1", "100", "31", "20", "4", "5", "2", "180", "95", "160"}));
}

// 5. A touch down on January 6, dragged to January 8 and lifted there: the panel, the globals and
// the selection all name January 8, and play starts January 8 with its target and files the day
// under January 8.
TEST_F(CareerProgress, ADragAcrossDatesPlaysTheDateThePanelShows) {
    launchOn([](engine::SettingsStore& s) { careerAt(s, 1, 8); });
    CalendarScene* cal = openCalendar();
    const engine::Vec2 on6 = engine::worldBox(cal->getDateBox(1, 6)).centre();
    const engine::Vec2 on8 = engine::worldBox(cal->getDateBox(1, 8)).centre();
    rt_->injectTouch(engine::TouchPhase::Began, on6);
    frames(1);
    EXPECT_EQ(panel(cal)[0], "6");
    rt_->injectTouch(engine::TouchPhase::Moved, on8);
    frames(1);
    rt_->injectTouch(engine::TouchPhase::Ended, on8);
    step(0.7);

    EXPECT_EQ(panel(cal)[0], "8");
    EXPECT_EQ(panel(cal)[1], "110");
    EXPECT_EQ(WhichDate, 8);
    EXPECT_EQ(WhichDay, 8);
    EXPECT_EQ(cal->getSelectedDate(), 8);

    press(cal, CalendarScene::kPlayTag);
    waitFor("CareerModeScene");
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{1, 8, 8}));
    EXPECT_EQ(TotalTaskMoney, 110);
    finishTheDay(kWin);
    EXPECT_EQ(engine::store().getIntegerForKey("TotalGetMoney_1_8"), kWin.score);
    EXPECT_FALSE(engine::store().contains("TotalGetMoney_1_6"));
    EXPECT_EQ(stored(), (Position{1, 9, 9}));
}

// 6. A first launch killed at any point of its writes. This build writes all sixteen first-run
// values as one commit (LaunchTest shows the sixteen sets and then the single flush), so a kill
// leaves the store as before the launch (no values) or whole (all of them). Older builds flushed
// after each write, marker first, so a store may hold any prefix of them. A launch over any of
// these stores has the whole first run: January 1, reached, its record, and the calendar on it.

class FirstRunKilled : public CareerProgress, public ::testing::WithParamInterface<int> {};

TEST_P(FirstRunKilled, ALaunchOverWhatItLeftHasTheWholeFirstRun) {
    const int prefix = GetParam();
    launchOn([&](engine::SettingsStore& s) {
        for (int i = 0; i < prefix; ++i) writeFirstRunValue(s, kFirstRun[std::size_t(i)]);
    });
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{1, 1, 1}));
    const auto entries = engine::store().entries();
    EXPECT_EQ(entries.size(), kFirstRun.size());
    for (const auto& [key, value] : kFirstRun) {
        if (value < 0) EXPECT_TRUE(engine::store().getBoolForKey(key)) << key;
        else EXPECT_EQ(engine::store().getIntegerForKey(key, -99), value) << key;
    }
    // Mended in one commit, the first run's own way.
    int flushes = 0;
    for (const json& e : eventsOfKind("store")) flushes += e["op"] == "flush";
    EXPECT_EQ(flushes, prefix == int(kFirstRun.size()) ? 0 : 1);
    CalendarScene* cal = openCalendar();
    EXPECT_EQ(cal->getMonthName()->getString(), "JANUARY");
    EXPECT_EQ(circled(cal), 1);
    EXPECT_EQ(panel(cal), (std::vector<std::string>{"1", "100", "0", "0", "0", "0", "0", "0", "0", "0"}));
    press(cal, CalendarScene::kPlayTag);
    waitFor("CareerModeScene");
    EXPECT_EQ(WhichDay, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPrefix, FirstRunKilled, ::testing::Range(0, 17));

// 7. A day won and the game closed (or killed) on its results screen: the win is already in the
// store file, the next launch plays on from the date after it, and the results' next button then
// advances nothing more.
TEST_F(CareerProgress, AWonDayIsStoredBeforeAnyButtonOnItsResults) {
    ASSERT_TRUE(launch());
    runner = std::make_unique<desktop::ScriptRunner>(*rt_);
    CalendarScene* cal = openCalendar();
    press(cal, CalendarScene::kPlayTag);
    waitFor("CareerModeScene");
    gametest::OrderBot bot(*runner);
    const gametest::OrderBot::Day day = bot.playUntilResults();
    ASSERT_EQ(day.leftFor, "GameOverScene");
    waitFor("GameOverScene");
    ASSERT_GE(SCORE, TotalTaskMoney) << "the day was lost after " << day.served << " orders";

    EXPECT_EQ(onDisk(), (Position{1, 2, 2})) << "a game killed now loses the win";
    {
        engine::SettingsStore file(storePath());
        EXPECT_TRUE(file.getBoolForKey("DateFill_1_2"));
    }
    clearEvents();
    tapPicture("pass_btn_next.png", 0);
    waitFor("CareerModeScene");
    for (const json& s : storeSets()) EXPECT_NE(s["key"].get<std::string>().rfind("Which", 0), 0u) << s.dump();
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{1, 2, 2}));

    // The window closed in the middle of January 2: January 2 is where the career stands.
    restart();
    ASSERT_TRUE(launch());
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{1, 2, 2}));
    cal = openCalendar();
    EXPECT_EQ(circled(cal), 2);
    EXPECT_EQ(reachedDates(), (std::vector<std::string>{"1/1", "1/2"}));
}

// The won day is on the disk in the tick whose clock reads 00:00, before the results show: a game
// killed or closed in the half second before them keeps the day, and the results show it stored.
TEST_F(CareerProgress, AWonDayIsWrittenWhenTheClockEndsIt) {
    ASSERT_TRUE(launch());
    CalendarScene* cal = openCalendar();
    press(cal, CalendarScene::kPlayTag);
    waitFor("CareerModeScene");
    putAwayDayCards();
    TotalMixburgerDrink = kWin.orders, TotalBurger = kWin.burgers, TotalPopkon = kWin.popcorn, TotalDrink = kWin.drinks;
    TotalIceCream = kWin.iceCreams, TotalMoney = kWin.money, TotalCoin = kWin.coins, SCORE = kWin.score;
    clearEvents();
    auto clockEnded = [&] {
        for (const json& e : eventsOfKind("effect"))
            if (e.value("file", "") == "timer_out.mp3") return true;
        return false;
    };
    for (int f = 0; f < 90 * 60 && !clockEnded(); ++f) frames(1);
    ASSERT_TRUE(clockEnded()) << "the clock never ran out";
    EXPECT_EQ(showing(), "CareerModeScene") << "the results are up already";
    EXPECT_EQ(onDisk(), (Position{1, 2, 2})) << "a game killed now loses the won day";
    {
        engine::SettingsStore file(storePath());
        EXPECT_EQ(file.getIntegerForKey("TotalGetMoney_1_1"), kWin.score);
        EXPECT_TRUE(file.getBoolForKey("DateFill_1_2"));
    }
    // Closed now, before the results: the next launch stands on January 2.
    restart();
    ASSERT_TRUE(launch());
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{1, 2, 2}));
    EXPECT_EQ(engine::store().getIntegerForKey("TotalGetMoney_1_1"), kWin.score);
}

// 8. December 31 won: the career year is over. The career stays on December 31, next leads to
// the calendar (December, where every date can be replayed), and December 31 keeps its record.
TEST_F(CareerProgress, AfterDecember31NextLeadsToTheCalendarAndTheRecordStays) {
    launchOn([](engine::SettingsStore& s) { careerAt(s, 12, 31); });
    const std::vector<std::string> marks = reachedDates();
    CalendarScene* cal = openCalendar();
    EXPECT_EQ(circled(cal), 31);
    press(cal, CalendarScene::kPlayTag);
    waitFor("CareerModeScene");
    EXPECT_EQ(TotalTaskMoney, 140);
    finishTheDay(kWin);

    EXPECT_EQ(stored(), (Position{12, 31, 372}));
    EXPECT_EQ(onDisk(), (Position{12, 31, 372}));
    EXPECT_EQ(reachedDates(), marks);
    tapPicture("pass_btn_next.png", 0);
    waitFor("CalendarScene");
    cal = runningLayer<CalendarScene>();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->getMonthName()->getString(), "DECEMBER");
    EXPECT_EQ(circled(cal), 31);
    EXPECT_EQ(panel(cal), (std::vector<std::string>{"372", "140", "31", "20", "4", "5", "2", "180", "95", "160"}));
    EXPECT_EQ(engine::store().getIntegerForKey("TotalGetMoney_12_31"), kWin.score);
    EXPECT_EQ(reachedDates(), marks);

    // Any reached date can be played again from here; December 31 is played as itself.
    press(cal, CalendarScene::kPlayTag);
    waitFor("CareerModeScene");
    EXPECT_EQ((Position{WhichMonth, WhichDate, WhichDay}), (Position{12, 31, 372}));
    EXPECT_EQ(TotalTaskMoney, 140);
}

}  // namespace
