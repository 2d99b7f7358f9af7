// The career calendar through real touches: entry, marks, paging, selection, the day record
// panel, the per-frame pass and the links to the kitchen and to mode selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "career/CalendarScene.h"
#include "engine/inspect.h"
#include "engine/picture_helpers.h"
#include "game_fixture.h"
#include "kitchen/CareerModeScene.h"

namespace {

using engine::Vec2;

class CalendarTest : public gametest::GameTest {
protected:
    // The career as mode selection opens it, on a launched game.
    CalendarScene* open() {
        WhichGames = 1;
        runScene(CalendarScene::createScene());
        frames(1);
        cal = runningLayer<CalendarScene>();
        EXPECT_NE(cal, nullptr);
        return cal;
    }
    // A launched game whose stored career stands on (month, date), as play leaves it.
    void launchAt(int month, int date) {
        ASSERT_TRUE(launch());
        engine::store().setIntegerForKey("WhichMonth", month);
        engine::store().setIntegerForKey("WhichDate", date);
        engine::store().setIntegerForKey("WhichDay", 31 * (month - 1) + date);
        engine::store().setBoolForKey("DateFill_" + std::to_string(month) + "_" + std::to_string(date), true);
    }
    void reach(int month, int date, int target) {
        engine::store().setBoolForKey("DateFill_" + std::to_string(month) + "_" + std::to_string(date), true);
        engine::store().setIntegerForKey("TotalTaskMoney_" + std::to_string(month) + "_" + std::to_string(date), target);
    }
    void tapDate(int month, int date) { tap(engine::worldBox(cal->getDateBox(month, date)).centre()); }
    void press(int tag) {
        tap(engine::worldBox(cal->getButton(tag)).centre());
        step(0.7);  // the button's pulse and the month's slide
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int r = 1; r <= CalendarScene::kRecordRows; ++r) out.push_back(cal->getRecordValue(r)->getString());
        return out;
    }
    int effectCount(const std::string& file) const {
        int n = 0;
        for (const auto& e : eventsOfKind("effect")) n += e["file"] == file;
        return n;
    }
    std::vector<std::string> sceneChanges() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOfKind("scene"))
            out.push_back(e["name"].get<std::string>() + "/" + e["transition"].get<std::string>());
        return out;
    }
    std::vector<std::string> hostMethods() const {
        std::vector<std::string> out;
        for (const auto& c : hostCalls()) out.push_back(c["method"]);
        return out;
    }

    CalendarScene* cal = nullptr;
};

TEST_F(CalendarTest, FirstVisitAfterAFreshInstallShowsJanuaryFirstAndPlaysIt) {
    ASSERT_TRUE(launch());
    clearEvents();
    open();

    // Entry: the date becomes reached and gets its target, with one flush after both.
    std::vector<std::string> store;
    for (const auto& e : eventsOfKind("store"))
        store.push_back(e["op"] == "flush" ? std::string("flush") : e["key"].get<std::string>() + "=" + e["value"].dump());
    EXPECT_EQ(store, (std::vector<std::string>{"DateFill_1_1=true", "TotalTaskMoney_1_1=100", "flush"}));
    std::vector<std::string> logs;  // the calendar's own lines (the desktop host logs its calls too)
    for (const std::string& l : logLines())
        if (l.rfind("desktop: ", 0) != 0) logs.push_back(l);
    logs.resize(5);
    EXPECT_EQ(logs,
              (std::vector<std::string>{"WhichMonth CalenderScene :1", "WhichDate CalenderScene :1",
                                        "WhichDay CalenderScene :1", "WhichDate :1", "WhichMonth :1"}));
    EXPECT_EQ(hostMethods(), std::vector<std::string>{"AllowFullScreen"});

    EXPECT_EQ(cal->getMonthName()->getString(), "JANUARY");
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(cal->getMonthLayer(m)->getPositionX(), m == 1 ? 0.0f : 5555.0f) << m;
        for (int d = 1; d <= 31; ++d)
            EXPECT_EQ(cal->getDateMark(m, d)->isVisible(), m == 1 && d == 1) << m << "/" << d;
    }
    EXPECT_EQ(cal->getDateMark(1, 1)->getTextureFile(), "career_calendar_circle.png");
    EXPECT_EQ(cal->getDateMark(1, 2)->getTextureFile(), "career_calendar_right.png");
    EXPECT_EQ(rows(), (std::vector<std::string>{"1", "100", "0", "0", "0", "0", "0", "0", "0", "0"}));
    const auto* previous = cal->getButton(CalendarScene::kPreviousMonthTag);
    const auto* next = cal->getButton(CalendarScene::kNextMonthTag);
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(previous->getOpacity(), 150);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(next->getOpacity(), 255);
    EXPECT_EQ(cal->getSelectedDate(), 1);

    clearEvents();
    tap(engine::worldBox(cal->getButton(CalendarScene::kPlayTag)).centre());
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"CareerModeScene/fade"});
    ASSERT_FALSE(hostMethods().empty());
    EXPECT_EQ(hostMethods().front(), "hideBannerAd");
    step(1.0);
    EXPECT_NE(runningLayer<CareerModeScene>(), nullptr);
    EXPECT_EQ(WhichDay, 1);
}

TEST_F(CalendarTest, SelectingMarchThirdFromAprilPlaysDay65) {
    launchAt(4, 2);
    reach(3, 3, 100);
    engine::store().setIntegerForKey("TotalBurger_3_3", 4);
    open();
    press(CalendarScene::kPreviousMonthTag);
    ASSERT_EQ(cal->getMonthName()->getString(), "MARCH");
    EXPECT_EQ(cal->getSelectedDate(), 2);  // paging alone selects nothing

    clearEvents();
    tapDate(3, 3);
    EXPECT_EQ(effectCount("btn.mp3"), 1);
    EXPECT_GT(cal->getDateBox(3, 3)->getNumberOfRunningActions(), 0);  // the box bounces
    EXPECT_EQ(WhichDate, 3);
    EXPECT_EQ(WhichDay, 65);
    EXPECT_EQ(cal->getSelectedDate(), 3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"65", "100", "0", "4", "0", "0", "0", "0", "0", "0"}));

    step(1.0);
    clearEvents();
    tap(engine::worldBox(cal->getButton(CalendarScene::kPlayTag)).centre());
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"CareerModeScene/fade"});
    bool kitchenSetMarch3 = false;  // the kitchen is built for March 3 before the fade
    for (const auto& s : storeSets()) kitchenSetMarch3 |= s["key"] == "TotalTaskMoney_3_3";
    EXPECT_TRUE(kitchenSetMarch3);
    EXPECT_EQ(WhichMonth, 3);
    EXPECT_EQ(WhichDay, 65);
}

struct IgnoredTap {
    const char* name;
    int date;        // a date of March to tap, or 0 for the point below
    Vec2 point;
    const char* note;   // the panel's line that answers the tap ("" none)
    const char* sound;  // the effect it plays ("" none)
    bool shakes;        // the box shakes its head
};

class CalendarIgnoredTapTest : public CalendarTest, public ::testing::WithParamInterface<IgnoredTap> {};

// March 7 is reached but a rest date, March 10 and 14 are not reached, and the last tap misses
// every box. None of them selects anything; a date's tap is answered with why.
TEST_P(CalendarIgnoredTapTest, ChangesNothingButTheTouchPointAndSaysWhy) {
    const IgnoredTap& row = GetParam();
    launchAt(3, 5);
    reach(3, 2, 100);
    engine::store().setBoolForKey("DateFill_3_7", true);
    open();
    tapDate(3, 2);  // a selection to keep
    step(0.7);
    const std::vector<std::string> panel = rows();
    const Vec2 p = row.date ? engine::worldBox(cal->getDateBox(3, row.date)).centre() : row.point;
    clearEvents();

    tap(p);
    const engine::Sprite* box = row.date ? cal->getDateBox(3, row.date) : nullptr;
    const bool shook = box && box->getRotation() != 0.0f;
    step(0.5);
    EXPECT_EQ(WhichMonth, 3);
    EXPECT_EQ(WhichDate, 2);
    EXPECT_EQ(WhichDay, 64);
    EXPECT_EQ(cal->getSelectedDate(), 2);
    EXPECT_EQ(rows(), panel);
    const Vec2 expected = cal->convertToNodeSpace(p);
    EXPECT_FLOAT_EQ(cal->getTouchPoint().x, expected.x);
    EXPECT_FLOAT_EQ(cal->getTouchPoint().y, expected.y);

    const engine::Label* note = cal->getDateNote();
    EXPECT_EQ(note->isVisible() && note->getOpacity() > 0 ? note->getString() : "", row.note);
    if (*row.sound) {
        EXPECT_EQ(effectCount(row.sound), 1);
    }
    EXPECT_EQ(shook, row.shakes);
    if (box) {
        EXPECT_EQ(box->getRotation(), 0.0f) << "the shake ends upright";
    }
    step(3);
    EXPECT_TRUE(!note->isVisible() || note->getOpacity() == 0) << "the line stays for good";
    if (!*row.note) return;
    tap(p);  // a second tap answers again
    step(0.1);
    EXPECT_EQ(note->getString(), row.note);
    EXPECT_GT(note->getOpacity(), 0);
    tapDate(3, 2);  // a date that plays puts the line away
    EXPECT_FALSE(note->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Taps, CalendarIgnoredTapTest,
                         ::testing::Values(IgnoredTap{"ReachedRestDate", 7, {}, "Rest day", "btn.mp3", false},
                                           IgnoredTap{"UnreachedDate", 10, {}, "Win the day before to open it",
                                                      "date_locked.mp3", true},
                                           IgnoredTap{"UnreachedRestDate", 14, {}, "Rest day", "date_locked.mp3", true},
                                           IgnoredTap{"OutsideTheBoxes", 0, {520, 40}, "", "", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CalendarTest, PagingToDecemberDisablesNextAndPagingBackEnablesIt) {
    launchAt(11, 2);
    open();
    const auto* next = cal->getButton(CalendarScene::kNextMonthTag);
    const auto* previous = cal->getButton(CalendarScene::kPreviousMonthTag);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    clearEvents();

    press(CalendarScene::kNextMonthTag);
    EXPECT_EQ(WhichMonth, 12);
    EXPECT_EQ(cal->getMonthName()->getString(), "DECEMBER");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->getOpacity(), 150);
    EXPECT_TRUE(previous->isEnabled());
    EXPECT_EQ(previous->getOpacity(), 255);
    EXPECT_EQ(cal->getMonthLayer(11)->getPositionX(), -5555.0f);
    EXPECT_EQ(cal->getMonthLayer(12)->getPositionX(), 0.0f);

    press(CalendarScene::kNextMonthTag);  // disabled: nothing happens
    EXPECT_EQ(WhichMonth, 12);

    press(CalendarScene::kPreviousMonthTag);
    EXPECT_EQ(WhichMonth, 11);
    EXPECT_EQ(cal->getMonthName()->getString(), "NOVEMBER");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(next->getOpacity(), 255);
    EXPECT_EQ(cal->getMonthLayer(12)->getPositionX(), 5555.0f);

    // Paging writes nothing and keeps the selection.
    EXPECT_TRUE(storeSets().empty());
    EXPECT_EQ(cal->getSelectedDate(), 2);
    EXPECT_EQ(WhichDay, 312);
}

// A reached date whose tallies were never stored shows its target and zeros, never the tallies
// the globals still hold from the last day played, whatever its "TapDateData" says.
TEST_F(CalendarTest, ADateWithoutARecordShowsItsTargetAndZeros) {
    launchAt(2, 1);
    reach(2, 9, 110);
    engine::store().setBoolForKey("TapDateData_2_9", true);
    TotalMixburgerDrink = 1, TotalBurger = 2, TotalPopkon = 3, TotalDrink = 4, TotalIceCream = 5;
    TotalMoney = 6, TotalCoin = 7, TotalGetMoney = 8;
    open();
    EXPECT_EQ(rows(), (std::vector<std::string>{"32", "100", "0", "0", "0", "0", "0", "0", "0", "0"}));
    tapDate(2, 9);
    EXPECT_EQ(rows(), (std::vector<std::string>{"40", "110", "0", "0", "0", "0", "0", "0", "0", "0"}));
}

// The per-frame pass clicks once when a reached date comes under the last touch: by a tap, by
// a drag onto it, or by paging to a month whose date at that place is reached.
TEST_F(CalendarTest, PerFramePassClicksOncePerNewlyFoundDate) {
    launchAt(1, 1);
    reach(1, 2, 100);
    reach(1, 3, 100);
    reach(2, 2, 100);
    engine::store().setIntegerForKey("TotalBurger_2_2", 9);
    open();
    clearEvents();

    tapDate(1, 2);
    step(1.0);
    EXPECT_EQ(effectCount("btn_click.mp3"), 1);
    tapDate(1, 3);
    step(1.0);
    EXPECT_EQ(effectCount("btn_click.mp3"), 2);
    tapDate(1, 3);  // the same date again: the tap's own sound, no new click
    step(1.0);
    EXPECT_EQ(effectCount("btn_click.mp3"), 2);
    EXPECT_EQ(effectCount("btn.mp3"), 3);

    rt_->injectTouch(engine::TouchPhase::Began, engine::worldBox(cal->getDateBox(1, 3)).centre());
    frames(1);
    rt_->injectTouch(engine::TouchPhase::Moved, engine::worldBox(cal->getDateBox(1, 2)).centre());
    frames(1);
    rt_->injectTouch(engine::TouchPhase::Ended, engine::worldBox(cal->getDateBox(1, 2)).centre());
    step(1.0);
    EXPECT_EQ(effectCount("btn_click.mp3"), 3);
    EXPECT_EQ(WhichDate, 2);
    EXPECT_EQ(WhichDay, 2);  // the drag selects the date it ends on
    EXPECT_EQ(cal->getSelectedDate(), 2);

    // February 2 lies where January 2 was: paging selects it under the same touch.
    press(CalendarScene::kNextMonthTag);
    step(0.5);
    EXPECT_EQ(effectCount("btn_click.mp3"), 4);
    EXPECT_EQ(WhichMonth, 2);
    EXPECT_EQ(WhichDate, 2);
    EXPECT_EQ(WhichDay, 33);
    EXPECT_EQ(rows()[0], "33");
    EXPECT_EQ(rows()[3], "9");
    EXPECT_EQ(cal->getSelectedMonth(), 2);
    EXPECT_EQ(cal->getSelectedDate(), 2);
}

// The record panel reads cleanly on the squeezed wide-screen layer the game always uses: the
// "Day" caption stays left of the widest day of the year, the play button stays on the panel
// at the top of its pulse (with the panel's torn edge below it), and every date's number is
// drawn over its mark, so that the circle never hides it.
TEST_F(CalendarTest, TheRecordPanelAndTheMarksLeaveEveryValueReadable) {
    isIphone = true;
    launchAt(12, 31);
    open();
    const engine::Node* caption = nullptr;
    const engine::Node* panel = nullptr;
    for (const engine::Node* n : cal->getChildren()) {
        if (auto* l = dynamic_cast<const engine::Label*>(n); l && l->getString() == "Day") caption = l;
        if (auto* p = dynamic_cast<const engine::Sprite*>(n); p && p->getTextureFile() == "career_mobile_bill.png") panel = p;
    }
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(rows()[0], "372");
    EXPECT_LT(engine::worldBox(caption).maxX() + 8, engine::worldBox(cal->getRecordValue(1)).minX());

    const engine::Rect board = engine::worldBox(panel), play = engine::worldBox(cal->getButton(CalendarScene::kPlayTag));
    const float peak = 1.15f / cal->getButton(CalendarScene::kPlayTag)->getScale();  // from wherever the pulse stands now
    const float halfW = (play.maxX() - play.minX()) / 2 * peak, halfH = (play.maxY() - play.minY()) / 2 * peak;
    const float cx = (play.minX() + play.maxX()) / 2, cy = (play.minY() + play.maxY()) / 2;
    const float rim = 6 * 0.85f;  // the receipt's outline inside its picture, on the squeezed layer
    EXPECT_GT(cx - halfW, board.minX() + rim);
    EXPECT_LT(cx + halfW, board.maxX() - rim);
    EXPECT_GT(cy - halfH, board.minY() + 20) << "the button hangs over the torn edge";

    for (int d = 1; d <= 31; ++d) EXPECT_GT(cal->getDateNumber(12, d)->getLocalZOrder(), cal->getDateMark(12, d)->getLocalZOrder());
}

// The words printed on the record panel's picture, found in its pixels: dark letters (of either
// ink the panel uses) next to each other on one line, as a reader groups them. Each is a box in
// the picture's pixels (origin top-left).
std::vector<SDL_Rect> printedWords(const enginetest::Picture& p) {
    const int w = p.width, h = p.height;
    auto ink = [&](int x, int y) {
        const enginetest::Rgba c = p.at(x, y);
        return c.a > 200 && c.r < 170 && c.g < 120 && c.b < 90;
    };
    // Letters: the connected runs of ink of a letter's size (an icon's outline is larger).
    std::vector<SDL_Rect> letters;
    std::vector<char> seen(std::size_t(w) * std::size_t(h), 0);
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[std::size_t(y0 * w + x0)] || !ink(x0, y0)) continue;
            int minX = x0, maxX = x0, minY = y0, maxY = y0;
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            seen[std::size_t(y0 * w + x0)] = 1;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[std::size_t(ny * w + nx)] || !ink(nx, ny)) continue;
                        seen[std::size_t(ny * w + nx)] = 1;
                        todo.push_back({nx, ny});
                    }
            }
            const SDL_Rect r{minX, minY, maxX - minX + 1, maxY - minY + 1};
            if (r.h >= 5 && r.h <= 24 && r.w <= 24) letters.push_back(r);
        }
    // Words: letters side by side (at most a space apart) on one line; four letters at least, in a
    // line wider than twice its height (an icon's small parts are no word).
    std::sort(letters.begin(), letters.end(), [](const SDL_Rect& a, const SDL_Rect& b) { return a.x < b.x; });
    std::vector<SDL_Rect> words;
    std::vector<int> counts;
    for (const SDL_Rect& l : letters) {
        bool joined = false;
        for (std::size_t i = 0; i < words.size() && !joined; ++i) {
            SDL_Rect& wd = words[i];
            const int overlap = std::min(wd.y + wd.h, l.y + l.h) - std::max(wd.y, l.y);
            if (overlap * 2 < std::min(wd.h, l.h) || l.x > wd.x + wd.w + 8) continue;
            const int x1 = std::max(wd.x + wd.w, l.x + l.w), y0 = std::min(wd.y, l.y), y1 = std::max(wd.y + wd.h, l.y + l.h);
            wd = {wd.x, y0, x1 - wd.x, y1 - y0};
            ++counts[i];
            joined = true;
        }
        if (!joined) {
            words.push_back(l);
            counts.push_back(1);
        }
    }
    std::vector<SDL_Rect> out;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (counts[i] >= 4 && words[i].w >= 2 * words[i].h) out.push_back(words[i]);
    return out;
}

// Read at 1024 x 768, every caption on the record panel (its picture's words, the game's "Day")
// and every value is at least 12 pixels tall, and none of them runs into another.
TEST_F(CalendarTest, ThePanelsCaptionsAndValuesAreReadableAndApart) {
    isIphone = true;
    launchAt(12, 31);
    open();
    const engine::Sprite* panel = nullptr;
    const engine::Label* day = nullptr;
    for (const engine::Node* n : cal->getChildren()) {
        if (auto* p = dynamic_cast<const engine::Sprite*>(n); p && p->getTextureFile() == "career_mobile_bill.png") panel = p;
        if (auto* l = dynamic_cast<const engine::Label*>(n); l && l->getString() == "Day") day = l;
    }
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(day, nullptr);
    const enginetest::Picture picture = enginetest::loadPng(std::string(GRILLVANE_RESOURCES_DIR) + "/career_mobile_bill.png");
    ASSERT_TRUE(picture.ok());
    // The picture's pixels on the design (the frame is the design, 1024 x 768).
    const engine::Rect board = engine::worldBox(panel);
    const float sx = board.size.width / float(picture.width), sy = board.size.height / float(picture.height);
    auto onScreen = [&](const SDL_Rect& r) {
        return engine::Rect{{board.minX() + float(r.x) * sx, board.maxY() - float(r.y + r.h) * sy},
                            {float(r.w) * sx, float(r.h) * sy}};
    };
    auto meet = [](const engine::Rect& a, const engine::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    };

    std::vector<engine::Rect> captions;
    for (const SDL_Rect& word : printedWords(picture)) captions.push_back(onScreen(word));
    ASSERT_GE(captions.size(), 9u) << "target, orders, the four tallies, money, coins, earned";
    for (const engine::Rect& c : captions) EXPECT_GE(c.size.height, 12.0f) << "a caption at " << c.minX() << ", " << c.minY() << " wide " << c.size.width;
    // The game's texts: a TrueType line is about 1.4 times as tall as its digits and capitals.
    std::vector<engine::Rect> texts{engine::worldBox(day)};
    for (int row = 1; row <= CalendarScene::kRecordRows; ++row) texts.push_back(engine::worldBox(cal->getRecordValue(row)));
    for (const engine::Rect& t : texts) EXPECT_GE(t.size.height / 1.4f, 12.0f);

    for (std::size_t i = 0; i < captions.size(); ++i)
        for (std::size_t j = i + 1; j < captions.size(); ++j) EXPECT_FALSE(meet(captions[i], captions[j])) << i << " and " << j;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (const engine::Rect& c : captions) EXPECT_FALSE(meet(texts[i], c)) << "text " << i << " over the caption at y " << c.minY();
        for (std::size_t j = i + 1; j < texts.size(); ++j) EXPECT_FALSE(meet(texts[i], texts[j])) << i << " and " << j;
        EXPECT_TRUE(meet(texts[i], board)) << i;
    }
}

TEST_F(CalendarTest, BackReturnsToModeSelection) {
    launchAt(1, 1);
    open();
    clearEvents();
    tap(engine::worldBox(cal->getButton(CalendarScene::kBackTag)).centre());
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"LavelScreen/fade"});
    ASSERT_FALSE(hostMethods().empty());
    EXPECT_EQ(hostMethods().front(), "hideBannerAd");
}

}  // namespace
