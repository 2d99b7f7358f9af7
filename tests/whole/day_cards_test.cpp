// The cards a career day opens with, played through the scripted runner as a new player meets
// them: the how-to-play card on the first day, which holds the day (its clock, its customer's
// patience, the pause) until a tap or a key puts it away, is remembered once put away and not
// before, and opens again from the pause screen.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "order_bot.h"
#include "session.h"
#include "whole_support.h"

namespace {

using namespace whole;

// The shift clock as its four digit pictures show it, in seconds.
std::optional<int> ClockShown(const json& scene) {
    const json* kitchen = gametest::KitchenLayer(scene);
    if (!kitchen) return std::nullopt;
    std::vector<int> digits;
    for (const json& n : (*kitchen)["children"]) {
        int d = 0;
        char tail = 0;
        if (std::sscanf(bot::texture(n).c_str(), "game_timer_digital_%d.pn%c", &d, &tail) == 2 && tail == 'g') digits.push_back(d);
    }
    if (digits.size() != 4) return std::nullopt;
    return (digits[0] * 10 + digits[1]) * 60 + digits[2] * 10 + digits[3];
}

bool CardUp(const json& scene) { return bot::findType(scene, "DayStartCard") != nullptr; }

// From a game's start to its first career day's kitchen, the day's cards left as they are.
void ToFirstDay(Session& s) {
    s.toCalendar();
    ASSERT_TRUE(s.tapWhenIdle("career_btn_mobile_next.png"));
    ASSERT_TRUE(s.waitFor("CareerModeScene"));
    s.send("wait 0.8");
}

TEST(DayCards, TheFirstDayWaitsUnderHowToPlayUntilItIsPutAway) {
    TempDir dir("how-to-play");
    {
        Session s(dir);
        ToFirstDay(s);
        json scene = s.scene();
        ASSERT_TRUE(CardUp(scene)) << "a new player's first day opened without how to play";
        const auto clock = ClockShown(scene);
        ASSERT_TRUE(clock);

        // However long it is read, and whatever happens meanwhile, the day does not start.
        s.send("wait 5");
        s.send("event focus-lost");
        s.send("wait 1");
        scene = s.scene();
        EXPECT_TRUE(CardUp(scene));
        EXPECT_EQ(ClockShown(scene), clock) << "the clock ran under the card";
        EXPECT_FALSE(bot::hasType(scene, "PauseScene")) << "the pause screen opened over the card";
        EXPECT_FALSE(s.store().contains("howToPlaySeen")) << "remembered before it was put away";

        // Escape puts it away, and only that: the kitchen does not pause on the same key.
        s.send("key Escape");
        s.send("wait 0.1");
        scene = s.scene();
        EXPECT_FALSE(CardUp(scene));
        EXPECT_FALSE(bot::hasType(scene, "PauseScene"));
        EXPECT_EQ(s.store().value("howToPlaySeen", false), true);
        s.send("wait 2.5");
        EXPECT_LT(ClockShown(s.scene()).value_or(0), *clock) << "the day did not start";

        // The pause screen shows it again, over itself: put away, the pause screen is still up.
        s.send("key Escape");
        s.send("wait 1");
        scene = s.scene();
        const json* help = bot::findTexture(scene, "btn_how_to_play.png");
        ASSERT_NE(help, nullptr) << "the pause screen over a kitchen offers no how-to-play";
        s.tapAt(bot::centreOf(*help));
        s.send("wait 0.5");
        scene = s.scene();
        EXPECT_TRUE(CardUp(scene));
        EXPECT_TRUE(bot::hasType(scene, "PauseScene"));
        s.send("tap 512 384");
        s.send("wait 0.5");
        scene = s.scene();
        EXPECT_FALSE(CardUp(scene));
        EXPECT_TRUE(bot::hasType(scene, "PauseScene")) << "putting the card away left the pause screen";
        s.send("quit");
        EXPECT_EQ(s.game().wait(), 0);
    }
    // The next launch's first day starts at once.
    Session again(dir);
    ToFirstDay(again);
    EXPECT_FALSE(CardUp(again.scene())) << "how to play came again after it was put away";
    again.send("quit");
    EXPECT_EQ(again.game().wait(), 0);
}

// A game closed while the card is up never put it away: the next launch shows it again.
TEST(DayCards, HowToPlayClosedUnreadComesAgain) {
    TempDir dir("how-to-play-unread");
    {
        Session s(dir);
        ToFirstDay(s);
        ASSERT_TRUE(CardUp(s.scene()));
        s.send("quit");
        EXPECT_EQ(s.game().wait(), 0);
    }
    Session again(dir);
    ToFirstDay(again);
    EXPECT_TRUE(CardUp(again.scene()));
    again.send("quit");
    EXPECT_EQ(again.game().wait(), 0);
}

// A career that won January 1 and stands on January 2, the day the fries open; the how-to-play
// card already put away.
void StoreJanuary2(const TempDir& dir) {
    engine::SettingsStore store(dir.str("data/settings.sqlite"));
    store.setBoolForKey("IasAppLoadeFirstTime", true);
    store.setBoolForKey("howToPlaySeen", true);
    store.setIntegerForKey("WhichMonth", 1);
    store.setIntegerForKey("WhichDate", 2);
    store.setIntegerForKey("WhichDay", 2);
    store.setBoolForKey("DateFill_1_1", true);
    store.setBoolForKey("DateFill_1_2", true);
    store.setIntegerForKey("TotalGetMoney_1_1", 120);
    ASSERT_TRUE(store.flush());
}

// On the career's own day that opens an ingredient or a side, the day says so first; a tap puts
// it away and the new button takes taps.
TEST(DayCards, TheDayFriesOpenSaysSo) {
    TempDir dir("new-today");
    StoreJanuary2(dir);
    Session s(dir);
    ToFirstDay(s);
    const json scene = s.scene();
    ASSERT_TRUE(CardUp(scene)) << "January 2 opened without saying what is new";
    std::vector<std::string> texts;
    bot::walk(*bot::findType(scene, "DayStartCard"), [&](const json& n) {
        if (!bot::text(n).empty()) texts.push_back(bot::text(n));
        return true;
    });
    EXPECT_NE(std::find(texts.begin(), texts.end(), "New today: french fries"), texts.end());
    EXPECT_TRUE(bot::findTexture(*bot::findType(scene, "DayStartCard"), "game_thumb_btn_ (9).png"))
        << "the card does not show the fries' button";
    s.putAwayDayCards();
    EXPECT_FALSE(CardUp(s.scene()));
    s.send("quit");
    EXPECT_EQ(s.game().wait(), 0);
}

// The words of the card up (each line of text) and the key caps it shows.
struct CardReading {
    std::vector<std::string> words;
    int capsShown = 0;
    int caps = 0;
};
CardReading ReadCard(const json& scene) {
    CardReading r;
    const json* card = bot::findType(scene, "DayStartCard");
    if (!card) return r;
    bot::walk(*card, [&](const json& n) {
        if (!bot::text(n).empty()) r.words.push_back(bot::text(n));
        if (n.value("name", "") == "key") {
            ++r.caps;
            if (n.value("visible", false)) ++r.capsShown;
        }
        return true;
    });
    return r;
}
bool NamesAKey(const std::vector<std::string>& words) {
    for (const std::string& w : words)
        for (const char* k : {"Key", "key", "Esc", "F11", "Click", "click"})
            if (w.find(k) != std::string::npos) return true;
    return false;
}

// The cards speak to the input the player uses: a touch player reads taps and no key, and sees no
// key cap; a mouse-and-keyboard player reads clicks and the keys, and sees the caps. A player who
// takes up the other input while a card is up reads the words for it at once.
TEST(DayCards, TheCardsSpeakToTheInputThePlayerUses) {
    struct Case {
        const char* input;
        const char* other;
        bool keys;  // the words and caps of a mouse-and-keyboard player
    };
    for (const Case c : {Case{"touch", "mouse-and-keyboard", false}, Case{"mouse-and-keyboard", "touch", true}}) {
        SCOPED_TRACE(c.input);
        {
            // A new player's first day: how to play.
            TempDir dir(std::string("how-to-play-words-") + c.input);
            Session s(dir);
            s.send(std::string("input ") + c.input);
            ToFirstDay(s);
            const CardReading howTo = ReadCard(s.scene());
            ASSERT_FALSE(howTo.words.empty()) << "no card up";
            EXPECT_EQ(NamesAKey(howTo.words), c.keys) << ::testing::PrintToString(howTo.words);
            const char* start = c.keys ? "Click or press a key to start" : "Tap to start";
            EXPECT_EQ(std::count(howTo.words.begin(), howTo.words.end(), start), 1) << ::testing::PrintToString(howTo.words);
            s.send(std::string("input ") + c.other);
            s.send("wait 0.1");
            const CardReading switched = ReadCard(s.scene());
            EXPECT_EQ(NamesAKey(switched.words), !c.keys) << "the words did not follow the input: "
                                                          << ::testing::PrintToString(switched.words);
            EXPECT_EQ(switched.words.size() < howTo.words.size(), c.keys) << "the keys' lines stayed or did not come";
            s.send("quit");
            EXPECT_EQ(s.game().wait(), 0);
        }
        // January 2 opens the fries: what is new, with the fries' button and its key.
        TempDir dir(std::string("new-today-words-") + c.input);
        StoreJanuary2(dir);
        Session s(dir);
        s.send(std::string("input ") + c.input);
        ToFirstDay(s);
        const CardReading fresh = ReadCard(s.scene());
        ASSERT_NE(std::find(fresh.words.begin(), fresh.words.end(), "New today: french fries"), fresh.words.end())
            << ::testing::PrintToString(fresh.words);
        EXPECT_EQ(NamesAKey(fresh.words), c.keys) << ::testing::PrintToString(fresh.words);
        EXPECT_EQ(fresh.caps, 1) << "the fries' button has no cap to show";
        EXPECT_EQ(fresh.capsShown, c.keys ? 1 : 0);
        s.send(std::string("input ") + c.other);
        s.send("wait 0.1");
        EXPECT_EQ(ReadCard(s.scene()).capsShown, c.keys ? 0 : 1) << "the cap did not follow the input";
        s.send("quit");
        EXPECT_EQ(s.game().wait(), 0);
    }
}

}  // namespace
