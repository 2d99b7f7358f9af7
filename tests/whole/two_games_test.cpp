// Two games on one data folder (a second launch from a menu, a game left open on another
// workspace): the one opened first owns the folder's progress and saves it; the other says at
// once that Grillvane is already running with this folder and plays without saving, so that
// nothing it does, and nothing it quits with, undoes what the first one saved.
#include "bot_player.h"
#include "scene_view.h"
#include "whole_support.h"

namespace {

using namespace whole;

struct TwoGames {
    const char* name;
    bool ownerQuitsFirst;
};

class TwoGamesOnOneFolder : public ::testing::TestWithParam<TwoGames> {};

// The sound switch of the main menu, tapped: it stores itself at once.
void switchSound(Game& g, bool& soundOn) {
    const json s = g.ask("scene");
    ASSERT_TRUE(s.contains("scene")) << g.stderrText();
    const json* button = bot::findTexture(s["scene"], soundOn ? "btn_music_on.png" : "btn_music_off.png");
    ASSERT_NE(button, nullptr) << "no sound switch showing " << (soundOn ? "on" : "off");
    const engine::Vec2 at = bot::centreOf(*button);
    g.send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
    g.send("wait 0.6");
    soundOn = !soundOn;
}

std::vector<json> messages(Game& g) {
    std::vector<json> out;
    const json ev = g.ask("events");
    for (const json& e : ev["events"])
        if (e["kind"] == "message") out.push_back(e);
    return out;
}

TEST_P(TwoGamesOnOneFolder, TheSecondSaysSoAndUndoesNothing) {
    const TwoGames& c = GetParam();
    TempDir dir("two-games");
    const std::string data = dir.str("data");
    const std::vector<std::string> args{"--headless", "--script", "-", "--seed", "7", "--data-dir", data};

    Game first(args);
    first.send("wait 3.5");  // the splash, then the main menu
    ASSERT_TRUE(first.ask("scene").contains("scene")) << first.stderrText();
    Game second(args);
    second.send("wait 3.5");
    ASSERT_TRUE(second.ask("scene").contains("scene")) << second.stderrText();

    // The first game switches the sound off: saved. The second, which read the progress with the
    // sound on, switches it off and on again: its memory holds "on" and the first-run values.
    bool firstOn = true, secondOn = true;
    switchSound(first, firstOn);
    switchSound(second, secondOn);
    switchSound(second, secondOn);
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<json> toldFirst = messages(first), toldSecond = messages(second);
    EXPECT_TRUE(toldFirst.empty()) << toldFirst.front().dump();
    ASSERT_EQ(toldSecond.size(), 1u) << "the second game is told once";
    EXPECT_EQ(toldSecond[0]["title"], "Grillvane is already running");
    const std::string text = toldSecond[0].value("text", "");
    EXPECT_NE(text.find(data), std::string::npos) << text;
    EXPECT_NE(text.find("without saving"), std::string::npos) << text;
    EXPECT_EQ(second.ask("store")["store"]["isSoundOn"], true) << "the second game plays on with what it did";

    Game& quitsFirst = c.ownerQuitsFirst ? first : second;
    Game& quitsLast = c.ownerQuitsFirst ? second : first;
    quitsFirst.send("quit");
    EXPECT_EQ(quitsFirst.wait(), 0) << quitsFirst.stderrText();
    quitsLast.send("wait 1");
    quitsLast.send("quit");
    EXPECT_EQ(quitsLast.wait(), 0) << quitsLast.stderrText();

    EXPECT_EQ(engine::SettingsStore(data + "/settings.sqlite").getBoolForKey("isSoundOn", true), false)
        << "the second game undid what the first one saved";

    // The next launch owns the folder again and finds the first game's progress.
    Game next(args);
    next.send("wait 3.5");
    EXPECT_EQ(next.ask("store")["store"]["isSoundOn"], false);
    EXPECT_TRUE(messages(next).empty());
    next.send("quit");
    EXPECT_EQ(next.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoGamesOnOneFolder,
                         ::testing::Values(TwoGames{"TheOwnerQuitsFirst", true}, TwoGames{"TheSecondQuitsFirst", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
