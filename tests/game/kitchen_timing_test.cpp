// The career kitchen's timing rules, tapped frame by frame: a complete order takes no more taps
// until the next one shows, a time-out leaves a clean plate, the last order completed before
// 00:00 is paid and nothing tapped after it, and the day ends once the clock got there; the patience bar pauses with the pause overlay and
// starts when its order shows; and a replayed earlier date draws only orders its buttons can
// build, however much later dates shuffled the filling pool before.
#include <algorithm>
#include <string>
#include <vector>

#include "career/CalendarScene.h"
#include "career/GameOverScene.h"
#include "kitchen/Catalogue.h"
#include "kitchen_fixture.h"
#include "menus/LavelScreen.h"
#include "menus/PauseScene.h"
#include "menus_helpers.h"
#include "plate_view.h"

namespace gametest {
namespace {

// What a timed tap presses: the n-th item (from 1) of the order on the card when it fires, or
// one of these.
enum : int {
    kWrong = -1,  // a lit button the order does not want (a side before anything else)
    kPause = -2,  // the pause button
    kHome = -3,   // the pause overlay's home button, where it stands
    kWhole = -4,  // the whole order, one item a frame from here
};
// Frame 0 of a row: the order is up (guide arrow shown), the frame on which the clock reached
// 00:00, or the frame on which the customer gave up.
enum class Anchor { OrderUp, ClockOut, TimeOut };

struct TimedTap {
    int frame;  // after the anchor; negative before it
    int what;
};

struct TapRow {
    const char* name;
    int day;
    int kind, fillings;  // the first order; fillings 0 for any
    Anchor anchor;
    std::vector<TimedTap> taps;
    int paid;     // orders served
    int buzzes;   // "wrong.mp3"
    bool results; // the day ended on the results screen
};

class KitchenTimingTest : public KitchenTest {
protected:
    CareerModeScene* k = nullptr;

    // Presses at a design point within the next frame (no frame passes here).
    void press(engine::Vec2 p) {
        rt_->injectTouch(engine::TouchPhase::Began, p);
        rt_->injectTouch(engine::TouchPhase::Ended, p);
    }
    std::vector<int> order() const { return orderTaps(*k, arrFill, WhichShow); }
    int wrongButton() const {
        const std::vector<int> wanted = order();
        for (int i = catalogue::kCount; i >= 1; --i)
            if (k->ingredientButtons[std::size_t(i)]->getOpacity() == 255 &&
                std::find(wanted.begin(), wanted.end(), i) == wanted.end())
                return i;
        return 0;
    }
    int arrows() const {
        const auto& kids = k->getChildren();
        return int(std::count_if(kids.begin(), kids.end(), [](const engine::Node* n) { return n->getTag() == kitchen::kArrowTag; }));
    }
    int count(const std::string& effect) const {
        const auto e = effects();
        return int(std::count(e.begin(), e.end(), effect));
    }
    // Steps until the shift clock next ticks; returns the frames that took.
    int untilTick() {
        const auto before = k->clockDigits;
        int n = 0;
        while (k->clockDigits == before && n < 200) {
            frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(KitchenTimingTest, TimedTapSequences) {
    const TapRow rows[] = {
        // A burger-only order built, then fries two frames later: the serve is under way.
        {"burger built, fries 2 frames later", 3, 1, 1, Anchor::OrderUp, {{0, 1}, {1, 2}, {2, 3}, {4, kWrong}}, 1, 0, false},
        // A side, a wrong button 0.2 s later, the side again once its pulse is over.
        {"side, wrong 0.2 s later, side again", 3, 2, 0, Anchor::OrderUp, {{0, 1}, {12, kWrong}, {30, 1}}, 1, 0, false},
        // A wrong tap, then the side inside the 0.1 s before the reset, then the side again.
        {"wrong, side before the reset, side again", 3, 2, 0, Anchor::OrderUp, {{0, kWrong}, {2, 1}, {30, 1}}, 1, 1, false},
        // A wrong tap on a burger, then the whole burger right away: one serve.
        {"wrong, then the whole burger at once", 3, 1, 2, Anchor::OrderUp, {{0, kWrong}, {1, kWhole}, {40, kWhole}}, 1, 1, false},
        // The customer gives up; a bun in the 0.1 s before the next order does nothing, so the
        // next order's first filling before its bun buzzes, and that order is then built whole.
        {"bun in the gap after a time-out", 1, 1, 0, Anchor::TimeOut, {{1, 1}, {20, 2}, {40, kWhole}}, 1, 1, false},
        // Built 0.1 s before 00:00: completed in time, so it is paid, though its serve falls after.
        {"burger built just before 00:00", 3, 1, 1, Anchor::ClockOut, {{-8, 1}, {-7, 2}, {-6, 3}}, 1, 0, true},
        // A side served well before 00:00 is paid.
        {"side served 0.5 s before 00:00", 3, 2, 0, Anchor::ClockOut, {{-30, 1}}, 1, 0, true},
        // Pause and home within the last half second: the pause does not open, the day ends.
        {"pause then home just after 00:00", 3, 1, 0, Anchor::ClockOut, {{6, kPause}, {20, kHome}}, 0, 0, true},
    };
    for (const TapRow& row : rows) {
        SCOPED_TRACE(row.name);
        ResetGlobalsForTests();
        k = openCareer(row.day);
        ASSERT_TRUE(drawKind(k, row.kind, row.fillings));

        int start = 0;  // frames from now to the anchor
        if (row.anchor == Anchor::ClockOut) {
            untilTick();
            const int period = untilTick();
            k->clockDigits = {0, 0, 0, 1};  // the next tick shows 00:00
            start = period - 1;             // the frame of that tick
        } else if (row.anchor == Anchor::TimeOut) {
            k->patienceBar->stopAllActions();
            k->patienceBar->setPercentage(0);
            int n = 0;
            while (k->patienceBar->getPercentage() < 50 && n++ < 60) frames(1);
            ASSERT_LT(n, 60) << "the customer never gave up";
        }
        std::vector<TimedTap> pending;
        for (TimedTap t : row.taps) pending.push_back({t.frame + start, t.what});
        clearEvents();
        const int servedBefore = TotalMixburgerDrink;
        int last = 0;
        for (const TimedTap& t : pending) last = std::max(last, t.frame);
        const int end = last + 120;
        int score = SCORE;
        int mostArrows = 0, paidAfterClockOut = 0, paidUnbuilt = 0;
        bool clockOut = false, completeAtClockOut = false;  // the plate showed its order as the clock hit 00:00
        for (int f = 0; f <= end; ++f) {
            const bool kitchenUp = runningLayer<CareerModeScene>() == k;
            for (std::size_t i = 0; i < pending.size(); ++i) {
                const TimedTap t = pending[i];
                if (t.frame != f || !kitchenUp) continue;
                if (t.what == kWhole) {
                    const std::vector<int> all = order();
                    for (std::size_t n = 0; n < all.size(); ++n) pending.push_back({f + int(n), int(n) + 1});
                } else if (t.what == kPause) {
                    press(engine::worldBox(k->pauseButton).centre());
                } else if (t.what == kHome) {
                    engine::MenuItemImage* home = menustest::FindItem(k, "btn_home.png");
                    press(home ? menustest::CentreOf(home) : engine::Vec2{682, 337});
                } else {
                    const int index = t.what == kWrong ? wrongButton() : order().at(std::size_t(t.what - 1));
                    press(engine::worldBox(k->ingredientButtons[std::size_t(index)]).centre());
                }
            }
            frames(1);
            if (runningLayer<CareerModeScene>() != k) continue;
            // After every frame: one guide arrow at most, and no pay once the clock shows 00:00 but
            // for the order complete on the plate then.
            mostArrows = std::max(mostArrows, arrows());
            if (!clockOut && k->clockDigits == kitchen::ClockDigits{0, 0, 0, 0}) {
                clockOut = true;
                // The order complete on the plate then is paid in that very tick, before the day
                // is stored.
                completeAtClockOut = SCORE != score || ReadPlate(k).matches();
            }
            if (SCORE != score) {
                paidAfterClockOut += clockOut && !completeAtClockOut;
                completeAtClockOut = false;
                paidUnbuilt += !ReadPlate(k).matches();
                score = SCORE;
            }
        }
        EXPECT_LE(mostArrows, 1);
        EXPECT_EQ(paidAfterClockOut, 0);
        EXPECT_EQ(paidUnbuilt, 0) << "paid for a plate that does not show the order";
        step(1.5);  // the results, for a day that ended

        EXPECT_EQ(TotalMixburgerDrink - servedBefore, row.paid);
        EXPECT_EQ(count("plate_out.mp3"), row.paid);
        EXPECT_EQ(count("wrong.mp3"), row.buzzes);
        EXPECT_EQ(runningLayer<GameOverScene>() != nullptr, row.results);
        EXPECT_EQ(runningLayer<LavelScreen>(), nullptr);
        if (row.results) {
            // The day's record is stored under its date, with what was served, unless an earlier
            // row left the date a better day.
            const int best = engine::store().getIntegerForKey("TotalGetMoney_1_3", -1);
            EXPECT_GE(best, TotalGetMoney);
            if (best == TotalGetMoney) {
                EXPECT_EQ(engine::store().getIntegerForKey("TotalMixburgerDrink_1_3"), row.paid);
            }
        } else {
            // The next order is up and buildable from a clean plate, with its one arrow.
            CareerModeScene* now = runningLayer<CareerModeScene>();
            ASSERT_EQ(now, k);
            EXPECT_TRUE(k->orderActive);
            EXPECT_EQ(k->topLayerTag, kitchen::kNoLayer);
            EXPECT_EQ(k->topSideTag, kitchen::kNoSide);
            EXPECT_EQ(arrows(), k->orderKind == kitchen::kSideOnly ? 0 : 1);
        }
    }
}

// The last order of a career day or a time-attack game, completed on frames around 00:00 (frame
// 0 is the one whose tick shows 00:00; a tap on it still counts, as input comes before the
// clock). An order completed before 00:00 is served and paid, and counted in the day's record
// and on the results screen, though its serve (0.3 s on) falls after 00:00; a tap after 00:00
// earns nothing.
TEST_F(KitchenTimingTest, TheLastOrderCompletedBefore0000IsPaid) {
    struct LastOrder {
        const char* name;
        bool timeAttack;
        int lastTap;  // frame of the tap that completes the order
        bool paid;
    };
    const LastOrder rows[] = {
        {"career, 0.5 s before", false, -30, true},       {"career, 0.28 s before", false, -17, true},
        {"career, 0.1 s before", false, -6, true},        {"career, on the frame of 00:00", false, 0, true},
        {"career, a frame after", false, 1, false},       {"career, 0.2 s after", false, 12, false},
        {"time attack, 0.28 s before", true, -17, true},  {"time attack, 0.05 s before", true, -3, true},
        {"time attack, on the frame of 00:00", true, 0, true}, {"time attack, a frame after", true, 1, false},
    };
    int date = 1;  // each career row plays a January date of its own, with its own record
    for (const LastOrder& row : rows) {
        SCOPED_TRACE(row.name);
        ResetGlobalsForTests();
        if (!row.timeAttack && ++date % 7 == 0) ++date;
        Kitchen* kitchen = row.timeAttack ? static_cast<Kitchen*>(openTimer()) : openCareer(date);
        ASSERT_TRUE(drawKind(kitchen, kitchen::kSideOnly));
        const int side = row.timeAttack ? Which : WhichShow;
        auto tick = [&] {
            const auto before = kitchen->clockDigits;
            int n = 0;
            while (kitchen->clockDigits == before && n < 200) {
                frames(1);
                ++n;
            }
            return n;
        };
        tick();
        const int zero = tick() - 1;       // frames from now to the tick that shows 00:00
        kitchen->clockDigits = {0, 0, 0, 1};
        const int served = TotalMixburgerDrink;
        ASSERT_EQ(SCORE, 0);
        for (int f = 0; f < zero + row.lastTap; ++f) frames(1);
        press(engine::worldBox(kitchen->ingredientButtons[std::size_t(side)]).centre());
        step(2.0);  // the results

        ASSERT_NE(runningLayer<GameOverScene>(), nullptr) << "the game did not end";
        EXPECT_EQ(TotalMixburgerDrink - served, row.paid ? 1 : 0);
        EXPECT_EQ(SCORE > 0, row.paid);
        EXPECT_EQ(TotalGetMoney, SCORE) << "the results show the score with the last order in it";
        if (!row.timeAttack) {
            EXPECT_EQ(engine::store().getIntegerForKey("TotalMixburgerDrink_1_" + std::to_string(date)), row.paid ? 1 : 0)
                << "the day's record";
        }
    }
}

// A player still tapping lemon juice every 0.35 s as 00:00 passes, who stops half a second after
// the results have faded in: the results' retry button stands where lemon juice was, but takes no
// tap until its entrance is over, so the player reads the day's results. Then it works.
TEST_F(KitchenTimingTest, TapsCarriedOverFromTheKitchenPressNothingOnTheResults) {
    k = openCareer(3);
    step(1.0);
    const engine::Vec2 lemonJuice = engine::worldBox(k->ingredientButtons[14]).centre();
    k->clockDigits = {0, 0, 0, 2};
    clearEvents();
    double fadedInAt = -1;
    for (double t = 0; fadedInAt < 0 || t < fadedInAt + 0.6; t += 0.35) {
        press(lemonJuice);
        step(0.35);
        // The fade ended within the step just made: at t at the earliest.
        if (fadedInAt < 0 && runningLayer<GameOverScene>() && !engine::director().isInTransition()) fadedInAt = t;
        ASSERT_LT(t, 10.0) << "the day never ended";
    }
    auto* results = runningLayer<GameOverScene>();
    ASSERT_NE(results, nullptr) << "a carried tap left the results screen";
    EXPECT_EQ(eventsOfKind("scene").size(), 1u) << "only the change to the results";
    step(GameOverScene::kEntrance);
    engine::MenuItemImage* retry = menustest::FindItem(results, "fail_btn_retry.png");
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(engine::worldBox(retry).containsPoint(lemonJuice)) << "the retry button is not where lemon juice was";
    tap(lemonJuice);
    EXPECT_EQ(eventsOfKind("scene").size(), 2u);
    EXPECT_EQ(eventsOfKind("scene").back()["name"], "CareerModeScene");
}

// The pause overlay freezes the customer: the bar and its time-out check stand still while
// paused, and go on from where they were after resume.
TEST_F(KitchenTimingTest, ThePatienceBarPausesWithTheOverlay) {
    k = openCareer(3);
    step(1.4);
    const float before = k->patienceBar->getPercentage();
    ASSERT_LT(before, 95.0f);
    ASSERT_GT(before, 88.0f);
    tap(engine::worldBox(k->pauseButton).centre());
    ASSERT_TRUE(IsPauseScene);
    const float paused = k->patienceBar->getPercentage();
    step(16.0);
    EXPECT_FLOAT_EQ(k->patienceBar->getPercentage(), paused);
    engine::MenuItemImage* resume = menustest::FindItem(k, "btn_resume.png");
    ASSERT_NE(resume, nullptr);
    const int served = TotalMixburgerDrink;
    const auto icons = k->orderIcons[0]->getTextureFile();
    tap(menustest::CentreOf(resume));
    step(1.0);
    EXPECT_FALSE(IsPauseScene);
    EXPECT_NEAR(k->patienceBar->getPercentage(), paused - 100.0f * 0.5f / 15.0f, 1.5f);  // 0.5 s on
    EXPECT_NE(k->itemsLeft, 0);  // the same customer still waits
    EXPECT_EQ(TotalMixburgerDrink, served);
    EXPECT_EQ(k->orderIcons[0]->getTextureFile(), icons);
}

// The bar of an order starts full when the order shows, and stands still while the kitchen
// fades in; the serve holds it full until the next order.
TEST_F(KitchenTimingTest, TheBarStartsFullWhenItsOrderShows) {
    ASSERT_TRUE(launch());
    step(1.2);
    WhichDay = 3;
    WhichMonth = 1;
    WhichDate = 3;
    isIphone = true;
    I5Width = 44.0f;
    engine::director().replaceScene(CareerModeScene::createScene(), engine::Transition::fade(0.5f));
    frames(1);
    k = runningLayer<CareerModeScene>();
    for (int i = 0; i < 120 && engine::director().isInTransition(); ++i) {
        if (!k) k = runningLayer<CareerModeScene>();
        frames(1);
    }
    if (!k) k = runningLayer<CareerModeScene>();
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->patienceBar->getPercentage(), 100.0f, 0.3f) << "the bar ran during the fade-in";

    // Serve the first order; the bar stands full from the serve until the next order shows,
    // and is still full when that order takes its first tap.
    step(0.3);
    for (int i : order()) tapButton(k, i);
    const int served = TotalMixburgerDrink;
    for (int i = 0; i < 60 && TotalMixburgerDrink == served; ++i) frames(1);
    ASSERT_EQ(TotalMixburgerDrink, served + 1);
    int frame = 0;
    for (; frame < 90 && !k->orderActive; ++frame) frames(1);
    ASSERT_TRUE(k->orderActive) << "no next order";
    EXPECT_GE(k->patienceBar->getPercentage(), 100.0f - 100.0f * 0.11f / 15.0f) << "the bar ran before its order showed";
    step(1.5);
    EXPECT_LT(k->patienceBar->getPercentage(), 92.0f);  // and then it runs
    EXPECT_GT(k->patienceBar->getPercentage(), 88.0f);
}

// Time attack shows the next order 0.7 s after a serve and lays the new slots at 0.8 s: a side
// tapped in between used to be paid without ever showing. It now waits for the slots.
TEST_F(KitchenTimingTest, ATimeAttackSideTappedBeforeTheNewSlotsWaitsForThem) {
    TimerModeScene* t = openTimer();
    step(0.3);
    bool tried = false;
    for (int serve = 0; serve < 40 && !tried; ++serve) {
        for (int i : orderTaps(*t, arr, Which)) tapButton(t, i);
        for (int f = 0; f < 30 && t->orderOpen; ++f) frames(1);  // the serve
        ASSERT_FALSE(t->orderOpen);
        for (int f = 0; f < 90 && !t->orderOpen; ++f) frames(1);  // the next order shows
        ASSERT_TRUE(t->orderOpen);
        if (t->orderKind != kitchen::kSideOnly || t->getChildByTag(kitchen::kFirstSideSlot)) {
            step(0.2);
            continue;
        }
        tried = true;
        clearEvents();
        const int served = TotalMixburgerDrink;
        press(engine::worldBox(t->ingredientButtons[std::size_t(Which)]).centre());
        frames(1);
        EXPECT_TRUE(effects().empty()) << "the side was taken before its slot was laid";
        EXPECT_EQ(t->itemsLeft, 1);
        for (int f = 0; f < 30 && !t->getChildByTag(kitchen::kFirstSideSlot); ++f) frames(1);
        frames(1);
        tapButton(t, Which);
        const engine::Node* slot = t->getChildByTag(kitchen::kFirstSideSlot);
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->isVisible());
        EXPECT_EQ(static_cast<const engine::Sprite*>(slot)->getTextureFile(), catalogue::at(Which).placed);
        step(0.4);
        EXPECT_EQ(TotalMixburgerDrink, served + 1);
    }
    EXPECT_TRUE(tried) << "no side-only order came up right after a serve";
}

// January 1 played after February 15 in the same process, through the calendar: its orders ask
// only for buttons lit on January 1.
TEST_F(KitchenTimingTest, AnEarlierDateReplayedAfterALaterOneDrawsOnlyBuildableOrders) {
    ASSERT_TRUE(launch());
    // The career stands on February 15 (the calendar opens on the stored position).
    engine::store().setIntegerForKey("WhichMonth", 2);
    engine::store().setIntegerForKey("WhichDate", 15);
    engine::store().setIntegerForKey("WhichDay", 46);
    for (auto [month, date] : {std::pair{1, 1}, std::pair{2, 15}}) {
        engine::store().setBoolForKey("DateFill_" + std::to_string(month) + "_" + std::to_string(date), true);
        engine::store().setIntegerForKey("TotalTaskMoney_" + std::to_string(month) + "_" + std::to_string(date), 100);
    }
    isIphone = true;
    I5Width = 44.0f;
    auto playFromCalendar = [&](int month, int date, bool previousMonth) -> CareerModeScene* {
        WhichGames = 1;
        runScene(CalendarScene::createScene());
        frames(1);
        auto* cal = runningLayer<CalendarScene>();
        EXPECT_NE(cal, nullptr);
        if (!cal) return nullptr;
        if (previousMonth) {
            tap(engine::worldBox(cal->getButton(CalendarScene::kPreviousMonthTag)).centre());
            step(0.7);
        }
        tap(engine::worldBox(cal->getDateBox(month, date)).centre());
        step(1.0);
        tap(engine::worldBox(cal->getButton(CalendarScene::kPlayTag)).centre());
        step(1.0);  // the fade into the kitchen
        return runningLayer<CareerModeScene>();
    };

    k = playFromCalendar(2, 15, false);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(WhichDay, 46);
    for (int i = 0; i < 60; ++i) {  // a while of February 15's orders
        if (engine::Node* arrow = k->guideArrow()) arrow->removeFromParent();
        k->RendomNoGenerate(0);
    }
    step(0.2);
    tap(engine::worldBox(k->pauseButton).centre());
    engine::MenuItemImage* home = menustest::FindItem(k, "btn_home.png");
    ASSERT_NE(home, nullptr);
    tap(menustest::CentreOf(home));
    step(1.5);
    ASSERT_NE(runningLayer<LavelScreen>(), nullptr);

    k = playFromCalendar(1, 1, true);
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(WhichDay, 1);
    for (int i = 0; i < 100; ++i) {
        for (int item : order())
            ASSERT_EQ(k->ingredientButtons[std::size_t(item)]->getOpacity(), 255)
                << "draw " << i << " asks for button " << item << ", dimmed on January 1";
        if (engine::Node* arrow = k->guideArrow()) arrow->removeFromParent();
        k->RendomNoGenerate(0);
    }
}

}  // namespace
}  // namespace gametest
