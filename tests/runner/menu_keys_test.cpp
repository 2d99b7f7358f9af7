// The menus played from the keyboard through the runner: Escape on the main menu asks whether to
// quit (and Enter there ends the game, its progress kept), Enter or Space presses each screen's
// main button, the arrow keys choose a mode and page the calendar, Escape goes back.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../support/folder_test.h"
#include "../support/runner_process.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Game = testsupport::RunnerProcess;

class MenuKeys : public testsupport::FolderTest {
protected:
    std::vector<std::string> args() const {
        return {"--headless", "--script", "-", "--seed", "7", "--data-dir", dir_.string()};
    }
};

const json* findNode(const json& node, const std::function<bool(const json&)>& match) {
    if (match(node)) return &node;
    for (const auto& c : node["children"])
        if (const json* f = findNode(c, match)) return f;
    return nullptr;
}
const json* findType(const json& node, const std::string& type) {
    return findNode(node, [&](const json& n) { return n.value("type", "") == type; });
}
std::string layerOf(const json& scene) {
    return scene.is_object() && !scene["children"].empty() ? scene["children"][0].value("type", "") : "";
}
// The shown texts of the labels under `node`, in tree order.
void textsOf(const json& node, std::vector<std::string>& out) {
    if (node.contains("text") && node.value("visible", true)) out.push_back(node["text"]);
    for (const auto& c : node["children"])
        if (c.value("visible", true)) textsOf(c, out);
}

// One walk through the menus, a key at a time, each step saying where the player is after it.
TEST_F(MenuKeys, EveryMenuAnswersTheKeyboard) {
    Game g(args());
    auto scene = [&] { return g.ask("scene")["scene"]; };
    g.send("wait 3");
    ASSERT_EQ(layerOf(scene()), "MainScene");

    struct Step {
        const char* keys;     // pressed one after the other, then a second and a half passes
        const char* layer;    // where the player is then
        const char* shows;    // a label on the screen then ("" none asked)
        bool quitAsked;       // the quit question is up
    };
    const Step steps[] = {
        {"Escape", "MainScene", "Quit Grillvane?", true},
        {"Escape", "MainScene", "", false},                       // stays
        {"Return", "LavelScreen", "", false},                     // play
        {"Escape", "MainScene", "", false},                       // back
        {"Space", "LavelScreen", "", false},
        {"Up Return", "BurgerCreatorModeScene", "", false},       // the choice goes round: career -> creator
        {"Escape", "PauseScene", "", false},                      // (the creator's Escape pauses it)
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        std::string keys = s.keys;
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t end = std::min(keys.find(' ', at), keys.size());
            g.send("key " + keys.substr(at, end - at));
            g.send("wait 0.1");
            at = end + 1;
        }
        g.send("wait 1.5");
        const json now = scene();
        if (std::string(s.layer) == "PauseScene") {
            EXPECT_NE(findType(now, "PauseScene"), nullptr);
            continue;
        }
        EXPECT_EQ(layerOf(now), s.layer);
        EXPECT_EQ(findType(now, "QuitConfirm") != nullptr, s.quitAsked);
        if (*s.shows) {
            std::vector<std::string> texts;
            textsOf(now, texts);
            EXPECT_NE(std::find(texts.begin(), texts.end(), s.shows), texts.end());
        }
    }
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

// The calendar: the arrow keys page the months (not past January), Enter plays the chosen date;
// the results' Enter goes on as next does.
TEST_F(MenuKeys, TheCalendarPagesWithTheArrowsAndEnterPlays) {
    Game g(args());
    auto scene = [&] { return g.ask("scene")["scene"]; };
    auto month = [&] {
        std::vector<std::string> texts;
        textsOf(scene(), texts);
        for (const char* m : {"JANUARY", "FEBRUARY", "MARCH"})
            if (std::find(texts.begin(), texts.end(), m) != texts.end()) return std::string(m);
        return std::string();
    };
    g.send("wait 3");
    g.send("key Return");
    g.send("wait 1.6");
    ASSERT_EQ(layerOf(scene()), "LavelScreen");
    g.send("key Return");  // the chosen mode: the career
    g.send("wait 1");
    ASSERT_EQ(layerOf(scene()), "CalendarScene");
    EXPECT_EQ(month(), "JANUARY");
    struct Step {
        const char* key;
        const char* month;
    };
    for (const Step& s : {Step{"Left", "JANUARY"}, Step{"Right", "FEBRUARY"}, Step{"Down", "MARCH"}, Step{"Up", "FEBRUARY"},
                          Step{"Left", "JANUARY"}}) {
        SCOPED_TRACE(s.key);
        g.send(std::string("key ") + s.key);
        g.send("wait 1");
        EXPECT_EQ(month(), s.month);
    }
    g.send("key Return");
    g.send("wait 1");
    EXPECT_EQ(layerOf(scene()), "CareerModeScene") << "Enter plays the chosen date";
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
}

// Enter on the quit question ends the game at once: the script's later lines are never read,
// and what the player did before is kept.
TEST_F(MenuKeys, EnterOnTheQuitQuestionEndsTheGameWithItsProgressKept) {
    Game g(args());
    g.send("wait 3");
    g.send("tap 108 157");  // the sound switch: a change of the store
    g.send("wait 0.5");
    g.send("key Escape");
    g.send("key Return");
    g.send("scene");
    EXPECT_EQ(g.wait(), 0);
    EXPECT_EQ(g.readLine(1), "") << "the game went on after it was asked to quit";

    Game again(args());
    const json store = again.ask("store")["store"];
    again.send("quit");
    EXPECT_EQ(again.wait(), 0);
    EXPECT_EQ(store.value("isSoundOn", true), false) << "the sound switch was not kept";
}

}  // namespace
