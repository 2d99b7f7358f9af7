// The game in a real window under Xvfb, played with real mouse clicks (xdotool): from the
// splash through the main menu, mode selection and the calendar into the kitchen, where one
// order is served. The script side of the runner only reads the scene and lets time pass; every
// touch comes from the X server. Screenshots of the whole screen (ImageMagick's import) must show
// a picture, not a blank or black screen.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kitchen/Catalogue.h"
#include "order_bot.h"
#include "scene_view.h"
#include "whole_support.h"

namespace {

using namespace whole;

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const fs::path p = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

// A command's standard output (the command runs with DISPLAY set), and its exit status.
std::pair<int, std::string> capture(const std::string& display, const std::string& command) {
    const std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::FILE* p = ::popen(full.c_str(), "r");
    if (!p) return {-1, {}};
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// An X server of our own, stopped at the end. The server picks a free display number itself
// (-displayfd) and says it once it takes connections, so tests running side by side never share
// one.
class Xvfb {
public:
    explicit Xvfb(const std::string& program) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                    "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        // The number and a newline; a server that fails closes the pipe. 30 s is only a safety net.
        while (::poll(&p, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty() || c != '\n') {
            stop();
            return;
        }
        display_ = ":" + number;
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

private:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::string display_;
    pid_t pid_ = -1;
};

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = findProgram("Xvfb");
        xdotool_ = findProgram("xdotool");
        import_ = findProgram("import");
        if (xvfb_.empty() || xdotool_.empty() || import_.empty())
            GTEST_SKIP() << "the window test needs Xvfb, xdotool and ImageMagick's import (./run installs xvfb, xdotool "
                            "and imagemagick); missing:"
                         << (xvfb_.empty() ? " Xvfb" : "") << (xdotool_.empty() ? " xdotool" : "")
                         << (import_.empty() ? " import" : "");
    }
    // The game in a window on `x`, its data in `dir`. Under the sanitizer build the X11 side of
    // SDL leaves libdbus's and the GL driver's allocations behind at exit, outside the game; the
    // game's own code runs with leak checks in every headless test, so here only the leak check
    // is off (every other check stays on).
    static std::unique_ptr<Game> startGame(const Xvfb& x, const TempDir& dir, const std::vector<std::string>& more = {}) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
        std::vector<std::string> args{"--script", "-", "--data-dir", dir.str("data"), "--seed", "5", "--window", "1024x768"};
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<Game>(
            args, std::map<std::string, std::string>{
                {"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", asanOptions}});
    }
    // The game's window id, once it has appeared; "" when none did.
    std::string gameWindow(const Xvfb& x) const {
        const auto [found, ids] = capture(x.display(), xdotool_ + " search --sync --name Grillvane");
        return found == 0 ? ids.substr(0, ids.find('\n')) : std::string();
    }
    // The running scene's tree as the script reports it (null when the game did not answer).
    static json sceneOf(Game& g) {
        const json s = g.ask("scene", 30);
        return s.is_object() ? s["scene"] : json();
    }
    // Lets the game run, in real time, until `holds` is true of its scene; at most `seconds`.
    static bool waitUntil(Game& g, const std::function<bool(const json&)>& holds, double seconds) {
        for (double t = 0; t < seconds; t += 0.2) {
            if (holds(sceneOf(g))) return true;
            g.send("wait 0.2");
        }
        return false;
    }
    static std::function<bool(const json&)> isLayer(const std::string& type) {
        return [type](const json& s) { return bot::layerType(s) == type; };
    }
    std::string xvfb_, xdotool_, import_;
};

// The window's icon, and the gallery save's message as a real window message over the game
// window: it waits for the player (the game answers nothing until it is dismissed), says where
// the picture went, and dismissing it leaves the creator as it was (no pause overlay).
TEST_F(RealWindow, TheWindowHasItsIconAndASavedPictureIsToldInAMessageOverIt) {
    const std::string xprop = findProgram("xprop"), xwininfo = findProgram("xwininfo");
    if (xprop.empty() || xwininfo.empty()) GTEST_SKIP() << "needs xprop and xwininfo (./run installs x11-utils)";
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    TempDir dir("window-box");
    const std::string pictures = dir.str("pictures");
    const auto game = startGame(x, dir, {"--pictures-dir", pictures});
    Game& g = *game;
    const std::string window = gameWindow(x);
    ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";

    // To the creator, a burger on the counter, then save (the script's own touches).
    auto scene = [&] { return sceneOf(g); };
    auto tapAt = [&](engine::Vec2 p) { g.send("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); };
    auto tapPicture = [&](const std::string& picture) {
        const json s = scene();
        const json* n = bot::findTexture(s, picture);
        if (!n) return false;
        tapAt(bot::centreOf(*n));
        return true;
    };
    g.send("wait 3.5");
    ASSERT_TRUE(tapPicture("btn_play.png"));
    g.send("wait 1.5");
    ASSERT_TRUE(tapPicture("btn_burger_maker.png"));
    g.send("wait 1.5");
    const json creator = scene();
    ASSERT_EQ(bot::layerType(creator), "BurgerCreatorModeScene");
    // (Looked at now, well after the window was made, when its icon has long been given.)
    const auto icon = capture(x.display(), xprop + " -id " + window + " _NET_WM_ICON");
    EXPECT_NE(icon.second.find("Icon (128 x 128)"), std::string::npos) << "the window has no icon: " << icon.second.substr(0, 200);
    for (int index : {1, 5, 12}) {
        const auto at = gametest::ButtonCentre(*bot::layerOf(creator), index);
        ASSERT_TRUE(at);
        tapAt(*at);
        g.send("wait 0.5");
    }
    // The game window has the keyboard focus, as a played one has.
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowfocus --sync " + window).first, 0);
    g.send("wait 0.2");
    ASSERT_TRUE(tapPicture("game_btn_save.png"));
    g.send("wait 0.2");  // the report comes a frame later, and with it the box

    // The box: a dialog that belongs to the game window, on the screen over it.
    std::string box;
    for (int i = 0; i < 300 && box.empty(); ++i) {
        const auto info = capture(x.display(), xwininfo + " -name 'Image Downloaded...'");
        if (info.first == 0) {
            const auto at = info.second.find("Window id: ");
            if (at != std::string::npos) box = info.second.substr(at + 11, info.second.find(' ', at + 11) - at - 11);
        }
        if (box.empty()) ::usleep(100000);
    }
    ASSERT_FALSE(box.empty()) << "no message box appeared";
    const auto owner = capture(x.display(), xprop + " -id " + box + " WM_TRANSIENT_FOR");
    char windowHex[32];
    std::snprintf(windowHex, sizeof windowHex, "0x%lx", std::stoul(window));  // xprop's way of writing it
    EXPECT_NE(owner.second.find(std::string("# ") + windowHex), std::string::npos) << owner.second;
    EXPECT_NE(capture(x.display(), xwininfo + " -id " + box).second.find("IsViewable"), std::string::npos);
    const std::string png = dir.str("message-box.png");
    EXPECT_EQ(capture(x.display(), import_ + " -window root " + png).first, 0);
    EXPECT_TRUE(pictureStats(png).loaded);

    // The box takes the focus from the game window while it is up, as a desktop gives it.
    EXPECT_EQ(capture(x.display(), xdotool_ + " windowfocus --sync " + box).first, 0);
    g.send("scene");
    EXPECT_EQ(g.readLine(1), "") << "the game goes on only once the player has read the message";
    // Return presses the box's button. Pressed again (a busy X server may take its time to set the
    // box up) until the game answers.
    std::string answer;
    for (int i = 0; i < 10 && answer.empty(); ++i) {
        capture(x.display(), xdotool_ + " key --window " + box + " Return");
        answer = g.readLine(3);
    }
    ASSERT_FALSE(answer.empty()) << "the game did not go on after the box was dismissed";
    const json after = json::parse(answer)["scene"];
    EXPECT_EQ(bot::layerType(after), "BurgerCreatorModeScene");
    EXPECT_FALSE(bot::hasType(after, "PauseScene")) << "the box's own focus change does not pause the creator";

    const auto saved = entriesStartingWith(pictures, "Grillvane-");
    ASSERT_EQ(saved.size(), 1u);
    const json events = g.ask("events", 30);
    std::string detail;
    for (const json& e : events["events"])
        if (e["kind"] == "message") detail = e.value("detail", "");
    EXPECT_EQ(detail, "Saved as " + saved[0].string());
    g.send("quit");
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
}

TEST_F(RealWindow, MouseClicksTakeThePlayerFromTheSplashToAServedOrder) {
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    TempDir dir("window");
    const auto game = startGame(x, dir);
    Game& g = *game;

    // The window, and where it stands on the screen.
    const std::string window = gameWindow(x);
    ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";

    auto scene = [&] { return sceneOf(g); };
    // A real click at a design point: window y runs down from the top.
    auto click = [&](engine::Vec2 design) {
        const int wx = int(design.x + 0.5f), wy = int(768 - design.y + 0.5f);
        const auto r = capture(x.display(), xdotool_ + " mousemove --window " + window + " " + std::to_string(wx) + " " +
                                                std::to_string(wy) + " click 1");
        ASSERT_EQ(r.first, 0) << "xdotool could not click";
        g.send("wait 0.05");  // the click reaches the game while it runs frames
    };
    // Waits (in real time) for the layer, up to `seconds`.
    auto waitFor = [&](const std::string& type, double seconds) { return waitUntil(g, isLayer(type), seconds); };
    // Clicks the control showing `file` once it has `idle` actions running.
    auto clickWhenIdle = [&](const std::string& file, int idle) {
        for (int i = 0; i < 50; ++i) {
            const json s = scene();
            const json* n = bot::findTexture(s, file);
            if (n && bot::intValue(*n, "actions") == idle && bot::onScreen(*n)) {
                click(bot::centreOf(*n));
                return true;
            }
            g.send("wait 0.2");
        }
        return false;
    };
    auto shot = [&](const std::string& name) {
        const std::string png = dir.str(name);
        EXPECT_EQ(capture(x.display(), import_ + " -window root " + png).first, 0);
        const PictureStats st = pictureStats(png);
        EXPECT_TRUE(st.loaded) << name;
        EXPECT_EQ(st.width, 1024);
        EXPECT_EQ(st.height, 768);
        EXPECT_GT(st.colours, 64u) << name << ": the screen is nearly blank";
        EXPECT_LT(st.darkShare, 0.5) << name << ": the screen is mostly black";
    };

    ASSERT_TRUE(waitFor("MainScene", 10)) << "the splash did not give way to the main menu";
    ASSERT_TRUE(clickWhenIdle("btn_play.png", 1));
    shot("main-menu.png");
    ASSERT_TRUE(waitFor("LavelScreen", 5)) << "the click on play did not open mode selection";
    ASSERT_TRUE(clickWhenIdle("btn_career_mode.png", 1));
    ASSERT_TRUE(waitFor("CalendarScene", 5)) << "the click on career did not open the calendar";
    g.send("wait 0.6");  // the fade takes no touches
    ASSERT_TRUE(clickWhenIdle("career_btn_mobile_next.png", 1));
    ASSERT_TRUE(waitFor("CareerModeScene", 5)) << "the click on play did not open the kitchen";
    g.send("wait 0.8");

    // The first order, read off the card and clicked in.
    json s = scene();
    const json* kitchen = bot::layerOf(s);
    ASSERT_NE(kitchen, nullptr);
    const gametest::OrderCard card = gametest::ReadOrderCard(*kitchen);
    ASSERT_FALSE(card.empty()) << "no order on the card";
    ASSERT_TRUE(gametest::CardAcceptsTaps(*kitchen, card));
    for (int index : card.taps()) {
        const auto at = gametest::ButtonCentre(*kitchen, index);
        ASSERT_TRUE(at) << "no button " << index;
        click(*at);
        g.send("wait 0.1");
    }
    shot("kitchen.png");
    g.send("wait 1.0");
    s = scene();
    kitchen = bot::layerOf(s);
    ASSERT_NE(kitchen, nullptr);
    const auto score = gametest::ScoreShown(*kitchen);
    ASSERT_TRUE(score);
    EXPECT_GE(*score, 4) << "the order was not served";

    g.send("quit");
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
}

// Real key presses from the X server (xdotool, with the window given the focus): an ingredient
// key plays its button in the time-attack kitchen and shows the keys on the buttons, Escape
// opens the pause overlay and Escape closes it again.
TEST_F(RealWindow, EscapeAndAnIngredientKeyFromTheKeyboardReachTheKitchen) {
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    TempDir dir("window-keys");
    const auto game = startGame(x, dir);
    Game& g = *game;
    const std::string window = gameWindow(x);
    ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";

    auto scene = [&] { return sceneOf(g); };
    auto press = [&](const std::string& key) {
        ASSERT_EQ(capture(x.display(), xdotool_ + " key " + key).first, 0) << "xdotool could not press " << key;
        g.send("wait 0.1");
    };
    auto effects = [&] {
        std::vector<std::string> out;
        const json e = g.ask("events", 30);
        if (e.is_object())
            for (const json& ev : e["events"])
                if (ev.value("kind", "") == "effect") out.push_back(ev.value("file", ""));
        return out;
    };

    ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowfocus --sync " + window).first, 0);
    // Through the menus by script taps; the keys below come from the X server.
    g.send("wait 2");
    g.send("tap 871 198");
    ASSERT_TRUE(waitUntil(g, isLayer("LavelScreen"), 5));
    g.send("wait 0.6");
    const json modes = scene();
    const json* timeAttack = bot::findTexture(modes, "btn_time_attack.png");
    ASSERT_NE(timeAttack, nullptr);
    const engine::Vec2 at = bot::centreOf(*timeAttack);
    g.send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
    ASSERT_TRUE(waitUntil(g, isLayer("TimerModeScene"), 5));
    g.send("wait 1");
    effects();

    // The kitchen's first order starts with the bottom bun: the A key.
    press("a");
    ASSERT_TRUE(waitUntil(g, [](const json& s) { return bot::findTexture(s, "key_cap.png") != nullptr; }, 3))
        << "the buttons do not show their keys after a key press";
    EXPECT_EQ(effects(), std::vector<std::string>{"burger.mp3"}) << "the A key did not play the bun";
    const std::string png = dir.str("keys.png");
    EXPECT_EQ(capture(x.display(), import_ + " -window root " + png).first, 0);
    EXPECT_TRUE(pictureStats(png).loaded);

    press("Escape");
    EXPECT_TRUE(waitUntil(g, [](const json& s) { return bot::hasType(s, "PauseScene"); }, 3)) << "Escape did not pause";
    g.send("wait 0.5");
    press("Escape");
    EXPECT_TRUE(waitUntil(g, [](const json& s) { return !bot::hasType(s, "PauseScene"); }, 3)) << "Escape did not resume";

    g.send("quit");
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
}

}  // namespace
