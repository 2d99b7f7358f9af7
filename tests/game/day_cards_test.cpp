// What a career day opens with, day by day: the first day's how-to-play card until it has been
// put away, and on the career's own day that opens an ingredient or a side a card that names it
// (a rest date's opening is news on the working day after it; a replay of an earlier date had
// its news already). While a card is up the kitchen is held: no clock, no patience, no pause.
#include <string>

#include "app/Globals.h"
#include "app/StoredKeys.h"
#include "engine/label.h"
#include "game_fixture.h"
#include "kitchen/CareerModeScene.h"
#include "kitchen/DayStartCard.h"

namespace {

struct Opening {
    const char* what;
    int careerDay;   // the stored position, day of the year
    int playedDay;   // the kitchen's day (a replay when before the career's own)
    bool seen;       // how to play was put away before
    const char* first;   // the first card's words ("" none): "how to play" or the new-today line
    const char* second;  // the card after it ("" none)
};

class DayCards : public gametest::GameTest, public ::testing::WithParamInterface<Opening> {
protected:
    void placeCareer(int day) {
        engine::store().setBoolForKey(kIasAppLoadeFirstTime, true);
        engine::store().setIntegerForKey(kWhichMonth, (day - 1) / 31 + 1);
        engine::store().setIntegerForKey(kWhichDate, (day - 1) % 31 + 1);
        engine::store().setIntegerForKey(kWhichDay, day);
    }
    DayStartCard* card() const {
        return dynamic_cast<DayStartCard*>(engine::director().getRunningScene()->getChildByName("DayStartCard"));
    }
    static std::string wordsOf(const DayStartCard* c) {
        if (c->kind() == DayStartCard::Kind::HowToPlay) return "how to play";
        const auto* words = dynamic_cast<const engine::Label*>(c->getChildByName("words"));
        return words ? words->getString() : "?";
    }
};

TEST_P(DayCards, OpenTheDayAndHoldItUntilPutAway) {
    const Opening& o = GetParam();
    placeCareer(o.careerDay);
    engine::store().setBoolForKey(kHowToPlaySeen, o.seen);
    isIphone = true;
    I5Width = 44.0f;
    WhichDay = o.playedDay;
    WhichMonth = (o.playedDay - 1) / 31 + 1;
    WhichDate = (o.playedDay - 1) % 31 + 1;
    runScene(CareerModeScene::createScene());
    auto* kitchen = runningLayer<CareerModeScene>();
    ASSERT_NE(kitchen, nullptr);

    for (const char* expected : {o.first, o.second}) {
        if (!*expected) break;
        DayStartCard* c = card();
        ASSERT_NE(c, nullptr) << "no card saying " << expected;
        EXPECT_EQ(wordsOf(c), expected);
        // Held: the clock and the patience stand, and nothing pauses the kitchen.
        const auto clock = kitchen->clockDigits;
        const float patience = kitchen->patienceBar->getPercentage();
        step(3.0);
        EXPECT_EQ(kitchen->clockDigits, clock) << "the clock ran under the card";
        EXPECT_EQ(kitchen->patienceBar->getPercentage(), patience);
        EXPECT_FALSE(kitchen->RequestPause()) << "the pause opened over the card";
        c->dismiss();
    }
    EXPECT_EQ(card(), nullptr) << "a card the day should not open with";
    EXPECT_FALSE(kitchen->isPaused());
    EXPECT_EQ(engine::store().getBoolForKey(kHowToPlaySeen), o.seen || std::string(o.first) == "how to play")
        << "how to play is remembered once put away, and only then";
    const auto clock = kitchen->clockDigits;
    step(1.5);
    EXPECT_NE(kitchen->clockDigits, clock) << "the day did not start after the last card";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, DayCards,
    ::testing::Values(Opening{"FirstDay", 1, 1, false, "how to play", ""},
                      Opening{"FirstDayAgain", 1, 1, true, "", ""},
                      Opening{"Fries", 2, 2, true, "New today: french fries", ""},
                      Opening{"FriesNeverRead", 2, 2, false, "New today: french fries", ""},
                      Opening{"NothingNew", 3, 3, true, "", ""},
                      Opening{"ColaOpenedOnTheRestDate", 8, 8, true, "New today: cola", ""},
                      Opening{"CheeseOpenedOnTheRestDate", 22, 22, true, "New today: cheese", ""},
                      Opening{"Tomato", 31, 31, true, "New today: tomato", ""},
                      Opening{"Popcorn", 122, 122, true, "New today: popcorn", ""},
                      Opening{"AReplayOfTheFriesDay", 5, 2, true, "", ""},
                      Opening{"AReplayOfTheFirstDay", 5, 1, false, "how to play", ""}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
