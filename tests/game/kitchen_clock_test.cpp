// The career day's clocks: the shift clock counting down to the end of the day, the patience
// bar that drops an order, and the day's record stored at 00:00.
#include "app/StoredKeys.h"
#include "career/GameOverScene.h"
#include "kitchen_fixture.h"

namespace gametest {
namespace {

// Runs a career kitchen frame by frame on simulated time and compares what the player would see
// and hear with the scene's own fields, the global tallies and the settings store. Each test first
// opens a kitchen into k, because the helpers dereference it without a check. The day passed to
// openCareer decides where the clock starts: day 8 gives 01:00 and day 1 gives 00:55. Tests of a
// lapsed order empty the patience bar by hand instead of waiting for it to drain. Recorded events
// accumulate, so a test clears them just before the stretch it wants to judge.
class KitchenClockTest : public KitchenTest {
protected:
    CareerModeScene* k = nullptr;

    // Reads the time from the digit pictures, not from clockDigits, so a stale sprite fails the
    // test. The character after the common file prefix is the digit, and four of them such as 0059
    // become 00:59.
    std::string shown() const {
        std::string s;
        for (const engine::Sprite* d : k->clockDigitSprites)
            s += d->getTextureFile().substr(std::string("game_timer_digital_").size(), 1);
        return s.substr(0, 2) + ":" + s.substr(2);
    }
    int count(const std::string& effect) const {
        const auto e = effects();
        return int(std::count(e.begin(), e.end(), effect));
    }
    // The taps are copied out before the first one lands, so drawing the next order cannot change
    // them. The 1.3 s wait lets the plate leave and the next order come up, which allows two calls
    // in a row.
    void serveCurrent() {
        for (int i : orderTaps(*k, arrFill, WhichShow)) tapButton(k, i);
        step(1.3);
    }
};

TEST_F(KitchenClockTest, TheShiftClockCountsDownOncePerSecond) {
    k = openCareer(8);  // 01:00
    EXPECT_EQ(shown(), "01:00");
    // Ticks count from the opening of the shift, so each pass steps only the difference: 1, 9, 1,
    // then 40. The first case borrows from the minutes, the third from the tens of seconds.
    struct { int ticks; const char* shown; } const cases[] = {{1, "00:59"}, {10, "00:50"}, {11, "00:49"}, {51, "00:09"}};
    int done = 0;
    for (const auto& c : cases) {
        step(c.ticks - done);
        done = c.ticks;
        EXPECT_EQ(shown(), c.shown) << "after " << c.ticks << " ticks";
    }
    EXPECT_EQ(k->clockDigits, (kitchen::ClockDigits{0, 0, 0, 9}));
}

TEST_F(KitchenClockTest, TheLastTenSecondsBlinkAndTick) {
    k = openCareer(8);
    step(50);
    EXPECT_EQ(shown(), "00:10");
    EXPECT_EQ(k->clockDigitSprites[3]->getNumberOfRunningActions(), 0);
    clearEvents();
    step(1);  // 00:09
    EXPECT_EQ(count("timer_tick.mp3"), 0);
    for (const engine::Sprite* d : k->clockDigitSprites) EXPECT_GE(d->getNumberOfRunningActions(), 1);
    step(0.3);
    EXPECT_EQ(count("timer_tick.mp3"), 1);
    // With the 0.3 s already stepped this makes 3.0 s since 00:09, hence ten ticks.
    step(2.7);
    EXPECT_EQ(count("timer_tick.mp3"), 10);  // every 0.3 s
}

TEST_F(KitchenClockTest, AtZeroTheDayStopsAndTheResultsFollow) {
    k = openCareer(1);  // 00:55
    step(54);
    EXPECT_EQ(shown(), "00:01");
    EXPECT_EQ(count("timer_out.mp3"), 0);
    step(1);  // the 55th tick
    EXPECT_EQ(shown(), "00:00");
    EXPECT_EQ(count("timer_out.mp3"), 1);
    EXPECT_FALSE(k->orderActive);
    for (const engine::Sprite* d : k->clockDigitSprites) EXPECT_EQ(d->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(k->isScheduled("Clock"));

    clearEvents();
    tapButton(k, 1);  // taps are refused now
    EXPECT_EQ(effects(), std::vector<std::string>{});
    EXPECT_TRUE(storeSets().empty());
    step(0.45);
    EXPECT_TRUE(storeSets().empty());
    // 0.45 + 0.1 s puts this just past the half-second delay, while the check before it fell just
    // short.
    step(0.1);  // 0.5 s after 00:00
    EXPECT_FALSE(storeSets().empty());
    step(1.0);
    EXPECT_NE(runningLayer<GameOverScene>(), nullptr);
}

TEST_F(KitchenClockTest, AnEmptiedPatienceBarDropsTheOrderWithoutPay) {
    k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 1, 2));
    engine::Node* tray = k->getChildByTag(1001);
    tapButton(k, 1);  // half built
    tapButton(k, arrFill[1]);

    k->patienceBar->stopAllActions();
    k->patienceBar->setPercentage(0);
    // Hidden by hand so that any icon seen later must come from the next order being drawn.
    for (engine::Sprite* icon : k->orderIcons) icon->setVisible(false);
    clearEvents();
    int waited = 0;
    // Two of the four items are still to come here, so itemsLeft reaches 0 only when the order is
    // dropped. The cap of 40 frames keeps a missed time-out from hanging the test; 0.47 s is about
    // 29 frames, within the limit of 30 asserted below.
    while (k->itemsLeft != 0 && waited < 40) {  // the next Progressbar check, at most 0.47 s away
        frames(1);
        ++waited;
    }
    ASSERT_LT(waited, 30);
    EXPECT_NEAR(k->patienceBar->getPercentage(), 100, 0.2);
    // 100 is one below the first burger slot, 101, and so means an empty plate.
    EXPECT_EQ(k->topLayerTag, 100);
    EXPECT_FALSE(k->bottomBunPlaced);
    frames(5);
    EXPECT_TRUE(std::none_of(k->orderIcons.begin(), k->orderIcons.end(), [](auto* i) { return i->isVisible(); }));
    frames(1);  // 0.1 s later: the next customer
    EXPECT_TRUE(std::any_of(k->orderIcons.begin(), k->orderIcons.end(), [](auto* i) { return i->isVisible(); }));
    ASSERT_NE(k->getChildByTag(101), nullptr);
    EXPECT_FALSE(k->getChildByTag(101)->isVisible());
    EXPECT_EQ(k->getChildByTag(1001), tray);  // the tray stays
    step(0.2);
    EXPECT_EQ(effects(), std::vector<std::string>{});
    EXPECT_EQ(SCORE, 0);
    EXPECT_EQ(TotalMixburgerDrink + TotalBurger + TotalMoney + TotalCoin, 0);

    serveCurrent();  // the next order is built as usual
    EXPECT_EQ(TotalMixburgerDrink, 1);
}

TEST_F(KitchenClockTest, AClosedBurgerWhoseSideTimesOutLeavesTheNextOrderBuildable) {
    k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 3, 2));
    std::vector<int> taps = orderTaps(*k, arrFill, WhichShow);
    taps.pop_back();  // the burger, closed; the side never comes
    for (int i : taps) tapButton(k, i);
    EXPECT_TRUE(k->burgerClosed);
    k->patienceBar->stopAllActions();
    k->patienceBar->setPercentage(0);
    // Covers the wait of up to 0.47 s for the check and the 0.1 s before the next order.
    step(0.7);
    EXPECT_FALSE(k->burgerClosed);
    // A side-only order would not show whether a new burger can be built, so it is passed over.
    ASSERT_TRUE(drawUntil(k, [](const Kitchen& c) { return c.orderKind != 2; }));
    serveCurrent();
    EXPECT_EQ(TotalMixburgerDrink, 1);
    // Only the served burger counts; the closed one that timed out adds nothing.
    EXPECT_EQ(TotalBurger, 1);
}

TEST_F(KitchenClockTest, TheDayRecordIsStoredUnderTheDateOfTheDay) {
    k = openCareer(65);  // March 3
    step(0.2);
    serveCurrent();
    serveCurrent();
    // Guards the comparisons below, which could pass on zeros if nothing had been earned.
    ASSERT_GT(SCORE, 0);
    clearEvents();
    while (shown() != "00:00") frames(1);
    const std::string scoreAt0 = k->scoreLabel->getString();
    EXPECT_EQ(runningLayer<CareerModeScene>(), k) << "the results are up already";
    EXPECT_EQ(engine::store().dirtyCount(), 0u) << "the day is not committed in the tick that ends it";
    step(0.6);
    EXPECT_EQ(WhichDate, 3);
    const char* keys[] = {"TotalMixburgerDrink_3_3", "TotalMoney_3_3", "TotalBurger_3_3",
                          "TotalPopkon_3_3",         "TotalDrink_3_3", "TotalIceCream_3_3",
                          "TotalGetMoney_3_3",       "TotalCoin_3_3",  "TotalTaskMoney_3_3"};
    // Sets and flushes share one list so their relative order can be checked. Events were cleared
    // before the clock ran down, so a write made earlier in the shift would displace the expected
    // keys.
    std::vector<std::string> writes;
    for (const auto& e : eventsOfKind("store")) {
        if (e["op"] == "set") writes.push_back(e["key"].get<std::string>());
        if (e["op"] == "flush") writes.push_back("flush");
    }
    // The nine tallies in order, then one commit.
    ASSERT_GE(writes.size(), 10u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(writes[i], keys[i]);
    EXPECT_EQ(writes[9], "flush");
    engine::SettingsStore& s = engine::store();
    EXPECT_EQ(std::to_string(s.getIntegerForKey("TotalGetMoney_3_3")), scoreAt0);
    EXPECT_EQ(s.getIntegerForKey("TotalGetMoney_3_3"), SCORE);
    // The two orders served above; those that lapse while the clock runs out are not counted.
    EXPECT_EQ(s.getIntegerForKey("TotalMixburgerDrink_3_3"), 2);
    EXPECT_EQ(s.getIntegerForKey("TotalMoney_3_3"), TotalMoney);
    EXPECT_EQ(s.getIntegerForKey("TotalCoin_3_3"), TotalCoin);
    EXPECT_EQ(s.getIntegerForKey("TotalTaskMoney_3_3"), 100);
    EXPECT_EQ(TotalGetMoney, SCORE);
}

}  // namespace
}  // namespace gametest
