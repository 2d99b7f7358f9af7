// A headless game on its own data folder, driven line by line through the scripted runner,
// with the ways to each screen through the real menus. Shared by the whole-game tests that play
// the desktop game (keys, window shapes).
#pragma once

#include <string>
#include <vector>

#include "scene_view.h"
#include "whole_support.h"

namespace whole {

class Session {
public:
    explicit Session(const TempDir& dir, const std::string& seed = "11", std::vector<std::string> extra = {})
        : game_(args(dir, seed, std::move(extra))) {}

    void send(const std::string& line) { ASSERT_TRUE(game_.send(line)) << line; }
    json scene() {
        const json s = game_.ask("scene");
        return s.is_object() ? s["scene"] : json();
    }
    std::vector<json> events() {
        const json e = game_.ask("events");
        return e.is_object() ? e["events"].get<std::vector<json>>() : std::vector<json>{};
    }
    json store() {
        const json s = game_.ask("store");
        return s.is_object() ? s["store"] : json();
    }
    std::string layer() { return bot::layerType(scene()); }

    // Lets time pass until the scene's layer is `type` (up to `seconds` of game time).
    bool waitFor(const std::string& type, double seconds = 5) {
        for (double t = 0; t <= seconds; t += 0.1) {
            if (layer() == type) return true;
            send("wait 0.1");
        }
        return false;
    }
    // Taps the control showing `picture` once it has `idle` actions running (its entrance over).
    bool tapWhenIdle(const std::string& picture, int idle = 1) {
        for (int i = 0; i < 100; ++i) {
            const json s = scene();
            const json* n = bot::findTexture(s, picture);
            if (n && bot::intValue(*n, "actions") == idle) {
                tapAt(bot::centreOf(*n));
                return true;
            }
            send("wait 0.1");
        }
        return false;
    }
    void tapAt(engine::Vec2 p) { send("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }

    // --- the ways to each screen, through the real menus ---
    void toMainMenu() { ASSERT_TRUE(waitFor("MainScene")); }
    void toModes() {
        toMainMenu();
        ASSERT_TRUE(tapWhenIdle("btn_play.png"));
        ASSERT_TRUE(waitFor("LavelScreen"));
        send("wait 0.6");
    }
    void toMode(const std::string& button, const std::string& type) {
        toModes();
        ASSERT_TRUE(tapWhenIdle(button));
        ASSERT_TRUE(waitFor(type));
        send("wait 0.6");  // the fade takes no input
    }
    void toCalendar() { toMode("btn_career_mode.png", "CalendarScene"); }
    void toCareerKitchen() {
        toCalendar();
        ASSERT_TRUE(tapWhenIdle("career_btn_mobile_next.png"));
        ASSERT_TRUE(waitFor("CareerModeScene"));
        send("wait 0.8");
        putAwayDayCards();
    }
    // Taps away the cards a career day opens with (how to play, what is new today), or the first
    // time-attack game's, as a player does; the clock starts with the last.
    void putAwayDayCards() {
        bool any = false;
        for (int i = 0; i < 4 && bot::findType(scene(), "DayStartCard"); ++i) {
            send("tap 512 384");
            any = true;
        }
        if (any) send("wait 0.5");  // the day's first order takes its taps once the arrow is up
    }
    void toTimeAttack() {
        toMode("btn_time_attack.png", "TimerModeScene");
        putAwayDayCards();  // the first game's rule card
    }
    void toCreator() { toMode("btn_burger_maker.png", "BurgerCreatorModeScene"); }
    void toResults() {
        toTimeAttack();
        send("wait 50");
        ASSERT_TRUE(waitFor("GameOverScene", 150)) << "the time-attack clock never ran out";
        send("wait 1.7");  // the fade, then the buttons' entrance (a second)
    }

    Game& game() { return game_; }

private:
    static std::vector<std::string> args(const TempDir& dir, const std::string& seed, std::vector<std::string> extra) {
        std::vector<std::string> a{"--headless", "--script", "-", "--seed", seed, "--data-dir", dir.str("data")};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    Game game_;
};

}  // namespace whole
