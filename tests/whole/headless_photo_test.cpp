// The creator's photo and gallery save in headless runs of the runner: the same script with the
// same seed prints the same answers byte for byte, a save made just before the script quits
// still lands, and the gallery copy stays in the data folder (or --pictures-dir), never in the
// player's real Pictures folder. With no thread to be had, the photo (and the calendar's
// pictures) are made all the same, with the same answers.
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "order_bot.h"
#include "scene_view.h"
#include "whole_support.h"

namespace {

using namespace whole;

// The runner, with every command it was sent kept, so a run can be played again to the letter.
class Recorded {
public:
    Recorded(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             std::function<void()> inChild = {})
        : game_(args, env, {}, std::move(inChild)) {}
    void send(const std::string& command) {
        commands_.push_back(command);
        ASSERT_TRUE(game_.send(command));
    }
    json ask(const std::string& command) {
        commands_.push_back(command);
        return game_.ask(command);
    }
    json scene() {
        const json s = ask("scene");
        return s.is_object() ? s["scene"] : json();
    }
    // Taps the middle of the control showing `picture`.
    bool tapPicture(const std::string& picture) {
        const json s = scene();
        const json* n = bot::findTexture(s, picture);
        if (!n) return false;
        const engine::Vec2 at = bot::centreOf(*n);
        send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
        return true;
    }
    Game& game() { return game_; }
    const std::vector<std::string>& commands() const { return commands_; }

private:
    Game game_;
    std::vector<std::string> commands_;
};

// From the splash to the creator, a burger of three layers on the counter.
void openCreatorWithABurger(Recorded& r) {
    r.send("wait 3.5");  // the splash, then the main menu's buttons slide in
    ASSERT_TRUE(r.tapPicture("btn_play.png"));
    r.send("wait 1.5");
    ASSERT_TRUE(r.tapPicture("btn_burger_maker.png"));
    r.send("wait 1.5");
    const json s = r.scene();
    ASSERT_EQ(bot::layerType(s), "BurgerCreatorModeScene");
    for (int index : {1, 5, 12}) {
        const auto at = gametest::ButtonCentre(*bot::layerOf(s), index);
        ASSERT_TRUE(at) << "no button " << index;
        r.send("tap " + std::to_string(at->x) + " " + std::to_string(at->y));
        r.send("wait 0.5");
    }
}

// Every line a run prints when `commands` are sent to it at once.
std::vector<std::string> replay(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                                const std::vector<std::string>& commands, std::function<void()> inChild = {}) {
    Game g(args, env, {}, std::move(inChild));
    for (const std::string& c : commands) g.send(c);
    g.closeInput();
    std::vector<std::string> lines;
    for (std::string line; !(line = g.readLine(60)).empty();) lines.push_back(line);
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
    return lines;
}

class HeadlessPhoto : public ::testing::Test {
protected:
    // A home of its own, so that a picture written to the real Pictures folder would be seen.
    std::map<std::string, std::string> env() const {
        return {{"HOME", dir_.str("home")}, {"XDG_CONFIG_HOME", dir_.str("home/.config")},
                {"XDG_PICTURES_DIR", dir_.str("home/Pictures")}};
    }
    std::vector<std::string> args(const std::string& data) const {
        return {"--headless", "--script", "-", "--seed", "11", "--data-dir", data};
    }
    void freshFolder(const std::string& path) const {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    TempDir dir_{"photo"};
};

TEST_F(HeadlessPhoto, TheSamePhotoScriptGivesTheSameAnswersEveryRun) {
    const std::string data = dir_.str("data");
    freshFolder(data);
    std::vector<std::string> first;
    {
        Recorded r(args(data), env());
        openCreatorWithABurger(r);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(r.tapPicture("game_btn_photo.png"));
        r.send("wait 0.5");
        ASSERT_TRUE(r.tapPicture("game_btn_save.png"));
        r.send("wait 0.5");
        const json events = r.ask("events");
        ASSERT_TRUE(events.contains("events"));
        // What a save leads to, all within the script's half second.
        std::vector<std::string> seen;
        std::string detail;
        for (const json& e : events["events"]) {
            if (e["kind"] == "host") seen.push_back(e.value("method", ""));
            if (e["kind"] == "message") detail = e.value("detail", "");
        }
        EXPECT_NE(std::find(seen.begin(), seen.end(), "OpenShareActivityWithScore"), seen.end());
        EXPECT_NE(std::find(seen.begin(), seen.end(), "saveImageToLibrary"), seen.end());
        const auto saved = entriesStartingWith(data, "Grillvane-");
        ASSERT_EQ(saved.size(), 1u) << "the gallery copy is in the data folder";
        EXPECT_EQ(detail, "Saved to data: " + saved[0].filename().string()) << "the folder by its name, then the file";
        EXPECT_EQ(readFile(saved[0]), readFile(fs::path(data) / "my_image.png"));
        r.send("quit");
        ASSERT_EQ(r.game().wait(), 0) << r.game().stderrText();
        const std::vector<std::string> commands = r.commands();
        freshFolder(data);
        first = replay(args(data), env(), commands);
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(run);
            freshFolder(data);
            const std::vector<std::string> again = replay(args(data), env(), commands);
            ASSERT_EQ(again.size(), first.size());
            for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]) << "answer " << i;
        }
    }
    EXPECT_FALSE(fs::exists(dir_.str("home/Pictures"))) << "a headless run never writes to the real Pictures folder";
}

// A save asked for in the script's last frame: the run ends while the picture is still being
// written, and the save is finished (and copied) before the game goes away.
TEST_F(HeadlessPhoto, ASaveJustBeforeQuittingStillLandsInTheDataFolderOrThePicturesDir) {
    struct Case {
        const char* why;
        bool picturesDir;
    };
    for (const Case c : {Case{"into the data folder", false}, Case{"into --pictures-dir", true}}) {
        SCOPED_TRACE(c.why);
        const std::string data = dir_.str("data");
        const std::string pictures = dir_.str("gallery");
        freshFolder(data);
        fs::remove_all(pictures);
        std::vector<std::string> a = args(data);
        if (c.picturesDir) a.insert(a.end(), {"--pictures-dir", pictures});
        Recorded r(a, env());
        openCreatorWithABurger(r);
        ASSERT_FALSE(HasFatalFailure());
        const json s = r.scene();
        const json* save = bot::findTexture(s, "game_btn_save.png");
        ASSERT_NE(save, nullptr);
        const engine::Vec2 at = bot::centreOf(*save);
        r.send("down " + std::to_string(at.x) + " " + std::to_string(at.y));  // the capture is taken here
        r.send("quit");
        ASSERT_EQ(r.game().wait(), 0) << r.game().stderrText();

        const auto inData = entriesStartingWith(data, "Grillvane-");
        const auto inPictures = entriesStartingWith(pictures, "Grillvane-");
        ASSERT_EQ((c.picturesDir ? inPictures : inData).size(), 1u);
        EXPECT_EQ((c.picturesDir ? inData : inPictures).size(), 0u);
        const fs::path copy = (c.picturesDir ? inPictures : inData)[0];
        EXPECT_EQ(copy.filename().string().substr(0, 23), "Grillvane-20000101-0000") << "named by the game's clock";
        EXPECT_TRUE(pictureStats(copy.string()).loaded);
        EXPECT_EQ(readFile(copy), readFile(fs::path(data) / "my_image.png"));
        EXPECT_FALSE(fs::exists(dir_.str("home/Pictures")));
    }
}

// A process that may start no thread at all (a limit on the user's processes, which counts
// threads; root is never held to it, so a root test runs the game as "nobody"): the calendar
// decodes its pictures, the creator writes its photo and the host copies it into the gallery, all
// on the engine thread, and the run answers exactly as a run with threads does, frame for frame.
TEST_F(HeadlessPhoto, WithNoThreadToBeHadTheCalendarAndThePhotoAnswerAsWithThreads) {
    uid_t player = ::getuid();
    gid_t group = ::getgid();
    if (player == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "running as root and there is no user \"nobody\" to run the game as";
        player = nobody->pw_uid;
        group = nobody->pw_gid;
    }
    auto asPlayer = [player, group] {
        if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(player) != 0)) ::_exit(126);
    };
    auto withoutThreads = [asPlayer] {
        asPlayer();  // first, so that the limit is not yet over when the user changes
        const rlimit one{1, 1};
        if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(126);
        // The limit must bite: not even a process can be started now.
        const pid_t probe = ::fork();
        if (probe == 0) ::_exit(0);
        if (probe > 0 || errno != EAGAIN) ::_exit(125);
    };
    const std::string data = dir_.str("data");
    const auto prepare = [&] {
        freshFolder(data);
        if (::chown(data.c_str(), player, group) != 0) ADD_FAILURE() << "cannot hand the data folder over";
    };
    // The leak checker at exit needs a thread of its own.
    std::map<std::string, std::string> environment = env();
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";

    prepare();
    std::vector<std::string> commands;
    {
        Recorded r(args(data), environment, withoutThreads);
        r.send("wait 3.5");
        ASSERT_TRUE(r.tapPicture("btn_play.png")) << r.game().stderrText();
        r.send("wait 1.5");
        ASSERT_TRUE(r.tapPicture("btn_career_mode.png"));
        r.send("wait 1.5");
        const json calendar = r.scene();
        ASSERT_EQ(bot::layerType(calendar), "CalendarScene") << r.game().stderrText();
        ASSERT_NE(bot::findTexture(calendar, "career_calendar.png"), nullptr) << "the calendar's page is drawn";
        ASSERT_TRUE(r.tapPicture("career_btn_back.png"));
        r.send("wait 1.5");
        ASSERT_TRUE(r.tapPicture("btn_burger_maker.png"));
        r.send("wait 1.5");
        const json creator = r.scene();
        ASSERT_EQ(bot::layerType(creator), "BurgerCreatorModeScene");
        const auto at = gametest::ButtonCentre(*bot::layerOf(creator), 5);
        ASSERT_TRUE(at);
        r.send("tap " + std::to_string(at->x) + " " + std::to_string(at->y));
        r.send("wait 0.5");
        ASSERT_TRUE(r.tapPicture("game_btn_save.png"));
        r.send("wait 0.5");
        r.ask("events");
        r.send("quit");
        const int code = r.game().wait();
        ASSERT_NE(code, 125) << "the process limit did not keep the game from starting processes";
        ASSERT_EQ(code, 0) << r.game().stderrText();
        commands = r.commands();
    }
    const auto saved = entriesStartingWith(data, "Grillvane-");
    ASSERT_EQ(saved.size(), 1u) << "the gallery copy was made";
    EXPECT_TRUE(pictureStats(saved[0].string()).loaded);
    EXPECT_EQ(readFile(saved[0]), readFile(fs::path(data) / "my_image.png"));

    prepare();
    const std::vector<std::string> limited = replay(args(data), environment, commands, withoutThreads);
    prepare();
    const std::vector<std::string> threaded = replay(args(data), environment, commands, asPlayer);
    // The same answers, but for the line saying that the sound card's thread could not be had,
    // and the notice that tells the player so.
    auto withoutSound = [](const std::string& line) {
        json answer = json::parse(line, nullptr, false);
        if (!answer.contains("events")) return line;
        json kept = json::array();
        for (const json& e : answer["events"]) {
            const std::string text = e.value("text", "");
            if (!text.starts_with("audio: cannot open") && text.find("No sound device") == std::string::npos)
                kept.push_back(e);
        }
        return kept.dump();
    };
    ASSERT_EQ(limited.size(), threaded.size());
    for (std::size_t i = 0; i < limited.size(); ++i) EXPECT_EQ(withoutSound(limited[i]), withoutSound(threaded[i])) << "answer " << i;
}

}  // namespace
