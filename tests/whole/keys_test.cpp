// The desktop keys, played through the scripted runner's `key` command on the real game: what
// Escape does on each screen, that an ingredient key is exactly a tap on its button (same
// gates, sounds and pay: the same events, frame for frame), the key labels on the buttons, and
// F11.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kitchen/Catalogue.h"
#include "order_bot.h"
#include "scene_view.h"
#include "session.h"
#include "whole_support.h"

namespace {

using namespace whole;

// The keys of the buttons, as the player reads them off the keyboard: the upper row of buttons
// (left to right: 12 11 10 9 8 7, then the sides 13 14 15) on Q..O, the lower row (1..6, then
// 16 17 18) on A..L.
std::string KeyOf(int index) {
    static const char* const kKeys[] = {"", "A", "S", "D", "F", "G", "H", "Y", "T", "R",
                                        "E", "W", "Q", "U", "I", "O", "J", "K", "L"};
    return kKeys[index];
}

std::vector<std::string> kindsAndNames(const std::vector<json>& events, const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.value("kind", "") == kind) out.push_back(e.value("name", e.value("file", "")));
    return out;
}

bool overlayOpen(const json& scene) { return bot::hasType(scene, "PauseScene"); }

// --- Escape on every screen ---

struct EscapeRow {
    const char* screen;
    void (Session::*reach)();
    std::vector<std::string> scenesAfter;   // scene replacements the key starts
    std::vector<std::string> effectsAfter;  // sounds it plays
    bool overlayAfter;                      // the pause overlay is open after it
};

class EscapeKey : public ::testing::TestWithParam<EscapeRow> {};

TEST_P(EscapeKey, DoesWhatTheScreensWayOutDoes) {
    const EscapeRow& row = GetParam();
    TempDir dir("escape");
    Session s(dir);
    (s.*row.reach)();
    s.events();
    s.send("key Escape");
    s.send("wait 0.1");
    const std::vector<json> after = s.events();
    EXPECT_EQ(kindsAndNames(after, "scene"), row.scenesAfter);
    EXPECT_EQ(kindsAndNames(after, "effect"), row.effectsAfter);
    EXPECT_EQ(overlayOpen(s.scene()), row.overlayAfter);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, EscapeKey,
    ::testing::Values(
        // The main menu has no way back: Escape there does nothing at all.
        EscapeRow{"MainMenu", &Session::toMainMenu, {}, {}, false},
        EscapeRow{"ModeSelection", &Session::toModes, {"MainScene"}, {"btn.mp3"}, false},
        EscapeRow{"Calendar", &Session::toCalendar, {"LavelScreen"}, {"btn.mp3"}, false},
        EscapeRow{"Results", &Session::toResults, {"LavelScreen"}, {"btn.mp3"}, false},
        EscapeRow{"CareerKitchen", &Session::toCareerKitchen, {}, {"btn.mp3"}, true},
        EscapeRow{"TimeAttack", &Session::toTimeAttack, {}, {"btn.mp3"}, true},
        EscapeRow{"Creator", &Session::toCreator, {}, {"btn.mp3"}, true}),
    [](const auto& info) { return std::string(info.param.screen); });

// Escape opens the overlay and Escape closes it again, as the pause and resume buttons do; the
// clock stands still in between and runs again after.
TEST(Keys, EscapeTwicePausesAndResumesTheKitchen) {
    TempDir dir("escape-twice");
    Session s(dir);
    s.toTimeAttack();
    auto clock = [&] {
        const json scene = s.scene();
        std::string digits;
        for (const json* d : bot::findAll(scene, [](const json& n) {
                 return bot::texture(n).rfind("game_timer_digital_", 0) == 0 && bot::texture(n) != "game_timer_digital_clock.png";
             }))
            digits += bot::texture(*d).substr(19, 1);
        return digits;
    };
    s.send("key Escape");
    ASSERT_TRUE(overlayOpen(s.scene()));
    const std::string paused = clock();
    s.send("wait 3");
    EXPECT_EQ(clock(), paused) << "the clock ran under the overlay";
    s.events();

    s.send("key Escape");
    s.send("wait 0.2");
    EXPECT_TRUE(overlayOpen(s.scene())) << "resume shrinks the overlay away after 0.3 s, as the button does";
    s.send("wait 0.5");
    EXPECT_FALSE(overlayOpen(s.scene()));
    EXPECT_EQ(kindsAndNames(s.events(), "effect"), std::vector<std::string>{"btn.mp3"});
    s.send("wait 2");
    EXPECT_NE(clock(), paused) << "the clock runs again after resume";
}

// --- an ingredient key is a tap on its button ---

// Plays the first orders of a career day on day 1, once with the keys and once with taps on the
// buttons, with the same seed: a wrong button first (on a plate with nothing on it yet), a
// dimmed button, pause and resume, then the order as its card shows it. A key takes the same
// two frames a tap does, so the two games must record the same events at the same times.
std::vector<json> PlayOrders(bool withKeys, json& storeAfter) {
    TempDir dir(withKeys ? "by-keys" : "by-taps");
    Session s(dir, "23");
    s.toCareerKitchen();
    s.events();
    std::vector<json> all;
    auto press = [&](int index, const json& layer) {
        if (withKeys) {
            s.send("key " + KeyOf(index));
            s.send("wait 0.0167");  // the second frame a tap takes
        } else {
            const auto at = gametest::ButtonCentre(layer, index);
            ASSERT_TRUE(at) << "no button " << index;
            s.tapAt(*at);
        }
    };
    // Everything but the touch diagnostics ("Vec2(x,y)" where a touch ended), which a key has not.
    auto keep = [&] {
        for (json& e : s.events())
            if (e.value("text", "").rfind("Vec2(", 0) != 0) all.push_back(std::move(e));
    };
    for (int order = 0; order < 3; ++order) {
        json scene = s.scene();
        const json* layer = gametest::KitchenLayer(scene);
        if (!layer) {
            ADD_FAILURE() << "no kitchen";
            return all;
        }
        const gametest::OrderCard card = gametest::ReadOrderCard(*layer);
        if (card.empty()) {
            ADD_FAILURE() << "no order on the card";
            return all;
        }
        // Day 1: the sauce (2) is usable; a filling before any bun is a wrong tap. The tomato
        // (3) is dimmed and ignores both a tap and its key.
        press(2, *layer);
        s.send("wait 0.5");
        press(3, *layer);
        s.send("wait 0.5");
        if (order == 1) {
            if (withKeys) {
                s.send("key Escape");
                s.send("wait 0.0167");
            } else {
                s.tapAt(bot::centreOf(*bot::findTexture(*layer, "game_btn_pause.png")));
            }
            s.send("wait 1");
            const json paused = s.scene();
            const json* resume = bot::findTexture(paused, "btn_resume.png");
            if (!resume) {
                ADD_FAILURE() << "the overlay did not open";
                return all;
            }
            if (withKeys) {
                // A menu button acts where the tap ends, a frame after it began.
                s.send("wait 0.0167");
                s.send("key Escape");
            } else {
                s.tapAt(bot::centreOf(*resume));
            }
            s.send("wait 1");
        }
        for (int index : card.taps()) {
            press(index, *layer);
            s.send("wait 0.45");  // past the button's pulse
        }
        s.send("wait 1.5");
        keep();
    }
    storeAfter = s.store();
    return all;
}

TEST(Keys, AnIngredientKeyGoesThroughTheSameRulesAsATapOnItsButton) {
    json storeByKeys, storeByTaps;
    const std::vector<json> byKeys = PlayOrders(true, storeByKeys);
    const std::vector<json> byTaps = PlayOrders(false, storeByTaps);
    ASSERT_FALSE(byKeys.empty());
    EXPECT_EQ(byKeys, byTaps) << "the keys and the taps played different games";
    EXPECT_EQ(storeByKeys, storeByTaps);

    // And the game was played: buzzers for the wrong sauce, no sound for the dimmed tomato, and
    // three orders served.
    const std::vector<std::string> effects = kindsAndNames(byKeys, "effect");
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "wrong.mp3"), 3);
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "cucumber.mp3"), 0) << "the dimmed tomato sounded";
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "plate_out.mp3"), 3);
}

// The creator's buttons answer their keys too: the bun, a filling, the top bun on the plate.
TEST(Keys, TheCreatorsButtonsAnswerTheirKeys) {
    TempDir dir("creator-keys");
    Session s(dir);
    s.toCreator();
    s.events();
    for (int index : {1, 5, 12, 18}) {
        s.send("key " + KeyOf(index));
        s.send("wait 0.45");
    }
    EXPECT_EQ(kindsAndNames(s.events(), "effect"),
              (std::vector<std::string>{"burger.mp3", "patties.mp3", "burger.mp3", "french_fries.mp3"}));
    const json scene = s.scene();
    EXPECT_NE(bot::findTexture(scene, "bun_1.png"), nullptr) << "the top bun is not on the plate";
    EXPECT_NE(bot::findTexture(scene, "french_fries.png"), nullptr) << "the fries are not on the tray";
}

// --- the key labels ---

std::vector<const json*> Caps(const json& scene) {
    return bot::findAll(scene, [](const json& n) { return bot::texture(n) == "key_cap.png"; });
}

int VisibleCaps(const json& scene) {
    int n = 0;
    for (const json* cap : Caps(scene)) n += cap->value("visible", false);
    return n;
}

// A desktop player sees the keys on the buttons from the start (they need not guess that keys
// work), and a click does not take them away.
TEST(Keys, TheButtonsShowTheirKeysFromTheStart) {
    TempDir dir("labels");
    Session s(dir);
    s.toTimeAttack();
    json scene = s.scene();
    ASSERT_EQ(Caps(scene).size(), 18u) << "every ingredient button carries its key";
    EXPECT_EQ(VisibleCaps(scene), 18) << "before any key is pressed";
    // Each cap is on its own button and reads the button's key.
    const json* layer = gametest::KitchenLayer(scene);
    ASSERT_NE(layer, nullptr);
    for (int index = 1; index <= catalogue::kCount; ++index) {
        const json* button = bot::findNode(*layer, [&](const json& n) {
            return bot::texture(n) == catalogue::at(index).thumbnail;
        });
        ASSERT_NE(button, nullptr) << index;
        const json* text = bot::findType(*button, "Label");
        ASSERT_NE(text, nullptr) << index;
        EXPECT_EQ(bot::text(*text), KeyOf(index)) << "button " << index;
    }

    s.send("key Z");
    s.tapAt({512, 700});  // the mouse is back: the keys stay shown
    EXPECT_EQ(VisibleCaps(s.scene()), 18);

    // A new kitchen shows them from the start too.
    s.send("key Escape");
    s.send("wait 0.5");
    const json overlay = s.scene();
    const json* retry = bot::findTexture(overlay, "btn_retry.png");
    ASSERT_NE(retry, nullptr);
    s.tapAt(bot::centreOf(*retry));
    ASSERT_TRUE(s.waitFor("TimerModeScene"));
    s.send("wait 0.6");
    EXPECT_EQ(VisibleCaps(s.scene()), 18);
}

// The caps are for a player with a mouse and a keyboard: the input the player takes up decides,
// on every screen, and a screen that shows a cap only at times (the chosen mode) keeps its rule.
std::vector<const json*> WordCaps(const json& scene) {
    return bot::findAll(scene, [](const json& n) { return bot::texture(n) == "key_cap_wide.png"; });
}

int VisibleWordCaps(const json& scene) {
    int n = 0;
    for (const json* cap : WordCaps(scene)) n += cap->value("visible", false);
    return n;
}

TEST(Keys, TheCapsFollowTheInputThePlayerUses) {
    TempDir dir("input-kind");
    Session s(dir);
    s.toMainMenu();
    s.send("wait 1.5");
    EXPECT_EQ(VisibleWordCaps(s.scene()), 1) << "the play button's Enter";
    s.events();
    s.send("input touch");
    EXPECT_EQ(VisibleWordCaps(s.scene()), 0) << "a finger puts the caps away";
    int told = 0;
    for (const json& e : s.events()) told += e.value("kind", "") == "input" && e.value("input", "") == "touch";
    EXPECT_EQ(told, 1);
    s.send("input touch");  // the same input again is nothing new
    for (const json& e : s.events()) EXPECT_NE(e.value("kind", ""), "input") << e.dump();

    // A screen built for a touch player shows no cap; the mouse brings back only the chosen mode's.
    s.toModes();
    s.send("wait 1.5");
    json modes = s.scene();
    EXPECT_TRUE(WordCaps(modes).empty()) << "a touch player's screen loads no cap picture";
    s.send("input mouse-and-keyboard");
    json shown = s.scene();
    EXPECT_EQ(WordCaps(shown).size(), 2u);
    EXPECT_EQ(VisibleWordCaps(shown), 2) << "the chosen mode's Enter and Esc";
    s.send("key Right");
    shown = s.scene();
    EXPECT_EQ(WordCaps(shown).size(), 3u) << "the newly chosen mode's cap is made";
    EXPECT_EQ(VisibleWordCaps(shown), 2) << "choosing moves the Enter cap";
    s.send("input touch");
    EXPECT_EQ(VisibleWordCaps(s.scene()), 0);

    // The kitchen's letters: none for a finger, back with a key press or the mouse.
    ASSERT_TRUE(s.tapWhenIdle("btn_time_attack.png"));
    ASSERT_TRUE(s.waitFor("TimerModeScene"));
    s.send("wait 0.6");
    EXPECT_EQ(VisibleCaps(s.scene()), 0);
    s.send("input mouse-and-keyboard");
    EXPECT_EQ(VisibleCaps(s.scene()), 18);
    s.send("input touch");
    EXPECT_EQ(VisibleCaps(s.scene()), 0);
}

TEST(Keys, F11TogglesFullScreen) {
    TempDir dir("f11");
    Session s(dir);
    s.toMainMenu();
    s.events();
    s.send("key F11");
    s.send("key F11");
    std::vector<bool> states;
    for (const json& e : s.events())
        if (e.value("kind", "") == "fullscreen") states.push_back(e.value("on", false));
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST(Keys, TheRunnerNamesAKeyItDoesNotKnow) {
    TempDir dir("bad-key");
    Session s(dir);
    s.send("key NoSuchKey");
    EXPECT_EQ(s.game().wait(), 2);
    EXPECT_NE(s.game().stderrText().find("unknown key 'NoSuchKey'"), std::string::npos) << s.game().stderrText();
}

}  // namespace
