// The game in a real window under Xvfb, played with real mouse clicks (xdotool): from the
// splash through the main menu, mode selection and the calendar into the kitchen, where one
// order is served. The script side of the runner only reads the scene and lets time pass; every
// touch comes from the X server. Screenshots of the whole screen (ImageMagick's import) must show
// a picture, not a blank or black screen.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/StoredKeys.h"
#include "engine/runtime.h"
#include "kitchen/Catalogue.h"
#include "order_bot.h"
#include "scene_view.h"
#include "whole_support.h"
#include "../support/x_server.h"

namespace {

using namespace whole;

using testsupport::capture;
using testsupport::findProgram;
using testsupport::WindowManager;
using testsupport::Xvfb;

// A window's place on the screen: its inside and the frame the window manager drew around it.
struct Placement {
    int x = 0, y = 0, w = 0, h = 0;             // the inside, screen pixels
    int left = 0, right = 0, top = 0, bottom = 0;  // the frame
};

// A screenshot's pixels.
struct Shot {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    explicit Shot(const std::string& png) {
        SDL_Surface* raw = IMG_Load(png.c_str());
        SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (raw) SDL_FreeSurface(raw);
        if (!s) return;
        w = s->w;
        h = s->h;
        rgba.resize(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(&rgba[std::size_t(y) * std::size_t(w) * 4], static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                        std::size_t(w) * 4);
        SDL_FreeSurface(s);
    }
    std::array<int, 3> at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Width over height of the box around the pixels of `area` that are clearly green.
    double greenShape(SDL_Rect area) const {
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = std::max(0, area.y); y < std::min(h, area.y + area.h); ++y)
            for (int x = std::max(0, area.x); x < std::min(w, area.x + area.w); ++x) {
                const auto c = at(x, y);
                if (c[1] > c[0] + 50 && c[1] > c[2] + 50) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        return x1 < x0 ? 0.0 : double(x1 - x0 + 1) / double(y1 - y0 + 1);
    }
};

// Wood, as the calendar room's wall is: warm browns, neither black nor the game's bright art.
bool isWood(const std::array<int, 3>& c) { return c[0] > 60 && c[0] < 200 && c[0] > c[1] && c[1] > c[2]; }

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb_ = findProgram("Xvfb");
        openbox_ = findProgram("openbox");
        wmctrl_ = findProgram("wmctrl");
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
    // Without `sized` the game picks its first window's size itself.
    static std::unique_ptr<Game> startGame(const Xvfb& x, const TempDir& dir, const std::vector<std::string>& more = {},
                                           bool sized = true, const std::map<std::string, std::string>& env = {}) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
        std::vector<std::string> args{"--script", "-", "--data-dir", dir.str("data"), "--seed", "5"};
        if (sized) args.insert(args.end(), {"--window", "1024x768"});
        args.insert(args.end(), more.begin(), more.end());
        std::map<std::string, std::string> all{
            {"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", asanOptions}};
        all.insert(env.begin(), env.end());
        return std::make_unique<Game>(args, all);
    }
    // Where the window stands, frame and all (xwininfo and the window manager's frame extents).
    std::optional<Placement> placementOf(const Xvfb& x, const std::string& window) const {
        const auto info = capture(x.display(), "xwininfo -id " + window);
        const auto extents = capture(x.display(), "xprop -id " + window + " _NET_FRAME_EXTENTS");
        Placement p;
        auto field = [&](const char* name) {
            const auto at = info.second.find(name);
            return at == std::string::npos ? -1 : std::atoi(info.second.c_str() + at + std::strlen(name));
        };
        p.x = field("Absolute upper-left X:");
        p.y = field("Absolute upper-left Y:");
        p.w = field("Width:");
        p.h = field("Height:");
        const auto eq = extents.second.find('=');
        if (info.first != 0 || p.w <= 0 || eq == std::string::npos ||
            std::sscanf(extents.second.c_str() + eq + 1, " %d, %d, %d, %d", &p.left, &p.right, &p.top, &p.bottom) != 4)
            return std::nullopt;
        return p;
    }
    // The screen as a picture.
    PictureStats screenshot(const Xvfb& x, const std::string& png) const {
        EXPECT_EQ(capture(x.display(), import_ + " -window root " + png).first, 0);
        return pictureStats(png);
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
    std::string xvfb_, xdotool_, import_, openbox_, wmctrl_;
};

// The window's icon, and the gallery save told in a notice over the game: no box that stops it
// (frames keep coming while the notice is up, the window keeps the focus and the creator is not
// paused), worded for the desktop. Closing the window then ends the game at once.
TEST_F(RealWindow, ASavedPictureIsToldInANoticeWhileTheGameRunsAndClosingTheWindowEndsIt) {
    const std::string xprop = findProgram("xprop"), xwininfo = findProgram("xwininfo");
    if (xprop.empty() || xwininfo.empty()) GTEST_SKIP() << "needs xprop and xwininfo (./run installs x11-utils)";
    if (openbox_.empty() || wmctrl_.empty()) GTEST_SKIP() << "needs a window manager and wmctrl (./run installs both)";
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    WindowManager wm(openbox_, x.display());
    ASSERT_TRUE(wm.running());
    TempDir dir("window-notice");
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
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowfocus --sync " + window).first, 0);
    g.send("wait 0.2");
    ASSERT_TRUE(tapPicture("game_btn_save.png"));
    // The copy is made beside the frames; its report comes a frame or more later, and with it the
    // notice. The game answers all along.
    json shown;
    for (int i = 0; i < 50 && !(shown.is_object() && shown.contains("notice")); ++i) {
        g.send("wait 0.1");
        shown = g.ask("scene", 10);
        ASSERT_TRUE(shown.is_object()) << "the game stopped answering once the picture was saved";
    }
    ASSERT_TRUE(shown.contains("notice")) << shown.dump().substr(0, 300);
    const auto saved = entriesStartingWith(pictures, "Grillvane-");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(shown["notice"]["text"], "Saved to pictures: " + saved[0].filename().string());
    EXPECT_FALSE(bot::hasType(shown["scene"], "PauseScene"));
    EXPECT_NE(capture(x.display(), xwininfo + " -name 'Image Downloaded...'").first, 0) << "a separate box window came up";
    // Frames go on under it: the script's waits are frames, and the game answers after them.
    g.send("wait 1");
    const json later = g.ask("scene", 10);
    ASSERT_TRUE(later.is_object());
    EXPECT_TRUE(later.contains("notice")) << "it stays a few seconds";
    const auto active = capture(x.display(), xdotool_ + " getactivewindow");
    EXPECT_EQ(std::to_string(std::stoul(active.second.empty() ? "0" : active.second)), window)
        << "the game window keeps the keyboard focus";
    const std::string png = dir.str("notice.png");
    EXPECT_TRUE(screenshot(x, png).loaded);

    // Escape dismisses it; the creator is not paused by that Escape.
    ASSERT_EQ(capture(x.display(), xdotool_ + " key Escape").first, 0);
    g.send("wait 0.2");
    const json dismissed = g.ask("scene", 10);
    EXPECT_FALSE(dismissed.contains("notice"));
    EXPECT_FALSE(bot::hasType(dismissed["scene"], "PauseScene"));

    // The window's close button (as the window manager sends it), in the middle of a long wait:
    // the game ends at once, with no box or teardown to wait for.
    g.send("wait 30");
    ASSERT_EQ(capture(x.display(), wmctrl_ + " -i -c " + window).first, 0);
    EXPECT_EQ(g.waitFor(3.0), 0) << "the game did not end when its window was closed";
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

    // A new player's first day opens with how to play; a click anywhere puts it away.
    ASSERT_TRUE(bot::findType(scene(), "DayStartCard")) << "the first day did not open with how to play";
    shot("how-to-play.png");
    click({512, 384});
    g.send("wait 0.5");
    ASSERT_FALSE(bot::findType(scene(), "DayStartCard")) << "the click did not put the card away";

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
    g.send("tap 512 384");  // the first game's rule card
    g.send("wait 0.5");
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

// A newcomer's laptop screen (1366 x 768) with a window manager: the first window, title bar
// and borders included, fits the screen, in the design's 4:3, as large as fits and centred. In
// that window, a wide one and full screen the design keeps its proportions (the round play
// button stays round) with the wooden wall around it, and a click lands where the button is
// drawn.
TEST_F(RealWindow, TheFirstWindowFitsALaptopScreenAndEveryShapeKeepsTheProportions) {
    if (openbox_.empty()) GTEST_SKIP() << "needs a window manager (./run installs openbox)";
    Xvfb x(xvfb_, "1366x768x24");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    WindowManager wm(openbox_, x.display());
    ASSERT_TRUE(wm.running()) << "the window manager did not start";
    TempDir dir("window-fit");
    const auto game = startGame(x, dir, {}, /*sized=*/false);
    Game& g = *game;
    const std::string window = gameWindow(x);
    ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";
    ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
    g.send("wait 2");
    sceneOf(g);

    const auto first = placementOf(x, window);
    ASSERT_TRUE(first) << "no frame extents from the window manager";
    const Placement& p = *first;
    EXPECT_GT(p.top, 0) << "the window manager drew a title bar";
    EXPECT_GE(p.x - p.left, 0);
    EXPECT_GE(p.y - p.top, 0) << "the title bar is on the screen";
    EXPECT_LE(p.x + p.w + p.right, 1366);
    EXPECT_LE(p.y + p.h + p.bottom, 768) << "the bottom row of the game is on the screen";
    EXPECT_LE(std::abs(p.w * 3 - p.h * 4), 4) << p.w << " x " << p.h << " is not 4:3";
    EXPECT_GE(p.h, 768 - 60) << "as large as the screen holds";
    EXPECT_LE(p.w, 1024);
    const int leftGap = p.x - p.left, rightGap = 1366 - (p.x + p.w + p.right);
    EXPECT_LE(std::abs(leftGap - rightGap), 4) << "centred across the screen";

    const json menu = sceneOf(g);
    const json* play = bot::findTexture(menu, "btn_play.png");
    ASSERT_NE(play, nullptr);
    const engine::Vec2 playAt = bot::centreOf(*play);
    // The play button's place on the screen in a window's inside of w x h at (wx, wy).
    auto onScreen = [&](int wx, int wy, int w, int h, engine::Vec2 design) {
        const double scale = std::min(w / 1024.0, h / 768.0);
        const double bandX = (w - 1024 * scale) / 2, bandY = (h - 768 * scale) / 2;
        return std::pair<double, double>{wx + bandX + design.x * scale, wy + bandY + (768 - design.y) * scale};
    };
    auto buttonShape = [&](const Shot& shot, int wx, int wy, int w, int h) {
        const double scale = std::min(w / 1024.0, h / 768.0);
        const auto [cx, cy] = onScreen(wx, wy, w, h, playAt);
        const int r = int(100 * scale);
        return shot.greenShape({int(cx) - r, int(cy) - r, 2 * r, 2 * r});
    };
    const std::string firstPng = dir.str("first-window.png");
    ASSERT_TRUE(screenshot(x, firstPng).loaded);
    const double round = buttonShape(Shot(firstPng), p.x, p.y, p.w, p.h);
    ASSERT_GT(round, 0.7) << "no play button where it should be";

    // A wide window: the design between wooden bars, the button as round as before.
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowsize --sync " + window + " 1250 420").first, 0);
    g.send("wait 1");
    sceneOf(g);  // once the game has drawn that second
    const auto wide = placementOf(x, window);
    ASSERT_TRUE(wide);
    EXPECT_GT(wide->w, wide->h * 2) << wide->w << " x " << wide->h;
    const std::string widePng = dir.str("wide-window.png");
    ASSERT_TRUE(screenshot(x, widePng).loaded);
    const Shot wideShot(widePng);
    EXPECT_NEAR(buttonShape(wideShot, wide->x, wide->y, wide->w, wide->h), round, 0.06) << "the round button is squashed";
    const auto bar = wideShot.at(wide->x + 20, wide->y + wide->h / 2);
    EXPECT_TRUE(isWood(bar)) << "the bar beside the design is not wood: " << bar[0] << "," << bar[1] << "," << bar[2];

    // A click on the button where it is drawn plays.
    const auto [px, py] = onScreen(wide->x, wide->y, wide->w, wide->h, playAt);
    ASSERT_EQ(capture(x.display(), xdotool_ + " mousemove " + std::to_string(int(px)) + " " + std::to_string(int(py)) +
                                       " click 1").first, 0);
    EXPECT_TRUE(waitUntil(g, isLayer("LavelScreen"), 5)) << "the click on the drawn button did not reach it";

    // Full screen on the 16:9 screen: the same.
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowfocus --sync " + window).first, 0);
    ASSERT_EQ(capture(x.display(), xdotool_ + " key F11").first, 0);
    g.send("wait 1.5");
    sceneOf(g);
    const std::string fullPng = dir.str("full-screen.png");
    ASSERT_TRUE(screenshot(x, fullPng).loaded);
    const Shot full(fullPng);
    EXPECT_TRUE(isWood(full.at(40, 384))) << "full screen has no wooden wall beside the design";
    EXPECT_TRUE(isWood(full.at(1366 - 40, 384)));
    EXPECT_LT(pictureStats(fullPng).darkShare, 0.05) << "no black bars";

    g.send("quit");
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
}

// The window as the player leaves it is the window of the next launch: moved and resized, then
// closed, it opens there again at that size (to the pixel, launch after launch); made full screen
// and closed, it opens full screen, and leaving full screen gives back that window.
TEST_F(RealWindow, AWindowMovedResizedOrMadeFullScreenOpensSoAtTheNextLaunch) {
    if (openbox_.empty() || wmctrl_.empty()) GTEST_SKIP() << "needs a window manager and wmctrl (./run installs both)";
    Xvfb x(xvfb_, "1366x768x24");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    WindowManager wm(openbox_, x.display());
    ASSERT_TRUE(wm.running()) << "the window manager did not start";
    TempDir dir("window-kept");
    struct Launch {
        std::unique_ptr<Game> game;
        std::string window;
    };
    auto launch = [&] {
        Launch l{startGame(x, dir, {}, /*sized=*/false), {}};
        l.window = gameWindow(x);
        EXPECT_FALSE(l.window.empty()) << "no window called Grillvane appeared";
        EXPECT_TRUE(waitUntil(*l.game, isLayer("MainScene"), 10));
        return l;
    };
    auto placed = [&](Launch& l) {
        l.game->send("wait 0.5");
        sceneOf(*l.game);
        const auto p = placementOf(x, l.window);
        EXPECT_TRUE(p) << "no frame extents from the window manager";
        return p.value_or(Placement{});
    };
    // The window's close button, as the window manager sends it, while the game runs.
    auto close = [&](Launch& l) {
        l.game->send("wait 30");
        ASSERT_EQ(capture(x.display(), wmctrl_ + " -i -c " + l.window).first, 0);
        EXPECT_EQ(l.game->waitFor(5.0), 0) << "the game did not end when its window was closed";
    };
    auto fullScreenKey = [&](Launch& l) {
        ASSERT_EQ(capture(x.display(), xdotool_ + " windowfocus --sync " + l.window).first, 0);
        ASSERT_EQ(capture(x.display(), xdotool_ + " key F11").first, 0);
        l.game->send("wait 1.5");
        sceneOf(*l.game);
    };
    auto same = [](const Placement& a, const Placement& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    auto text = [](const Placement& p) {
        return std::to_string(p.w) + " x " + std::to_string(p.h) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y);
    };

    Launch first = launch();
    ASSERT_FALSE(first.window.empty());
    const Placement fitted = placed(first);
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowsize --sync " + first.window + " 800 560").first, 0);
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowmove --sync " + first.window + " 420 90").first, 0);
    const Placement left = placed(first);
    ASSERT_EQ(left.w, 800);
    ASSERT_FALSE(same(left, fitted)) << "the window did not move";
    close(first);

    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE("launch " + std::to_string(again + 1));
        Launch next = launch();
        ASSERT_FALSE(next.window.empty());
        const Placement p = placed(next);
        EXPECT_TRUE(same(p, left)) << "opened " << text(p) << ", left " << text(left);
        if (again == 2) fullScreenKey(next);
        close(next);
    }

    Launch full = launch();
    ASSERT_FALSE(full.window.empty());
    const Placement whole = placed(full);
    EXPECT_TRUE(whole.x == 0 && whole.y == 0 && whole.w == 1366 && whole.h == 768) << "not full screen: " << text(whole);
    fullScreenKey(full);
    const Placement back = placed(full);
    EXPECT_TRUE(same(back, left)) << "out of full screen " << text(back) << ", left " << text(left);
    full.game->send("quit");
    EXPECT_EQ(full.game->wait(), 0);
}

// A kept window opens where it was left only where it fits on the screen there is now; one that
// does not (its screen gone or smaller) opens as a first window does, fitted and centred. And a
// size asked for on the command line wins over the kept window.
TEST_F(RealWindow, AKeptWindowOffTheScreenOrASizeAskedForOpensAsAskedInstead) {
    if (openbox_.empty()) GTEST_SKIP() << "needs a window manager (./run installs openbox)";
    Xvfb x(xvfb_, "1366x768x24");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    WindowManager wm(openbox_, x.display());
    ASSERT_TRUE(wm.running()) << "the window manager did not start";
    struct Case {
        const char* why;
        engine::WindowPlace kept;
        std::vector<std::string> args;
        std::optional<SDL_Point> size;  // of the inside it opens with; none: a first window's
        std::optional<SDL_Point> at;    // where its frame's corner is then; none: anywhere
    };
    const Case cases[] = {
        {"fits", {100, 50, 700, 500, false}, {}, SDL_Point{700, 500}, SDL_Point{100, 50}},
        {"off the screen's right edge", {900, 100, 800, 600, false}, {}, std::nullopt, std::nullopt},
        {"above the screen", {100, -300, 800, 600, false}, {}, std::nullopt, std::nullopt},
        {"larger than the screen", {0, 0, 1600, 1000, false}, {}, std::nullopt, std::nullopt},
        {"full screen, its window off the screen", {2000, 0, 800, 600, true}, {}, std::nullopt, std::nullopt},
        {"no size", {100, 50, 0, 0, false}, {}, std::nullopt, std::nullopt},
        {"--window", {100, 50, 700, 500, true}, {"--window", "640x480"}, SDL_Point{640, 480}, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir("window-kept-" + std::to_string(n++));
        {
            fs::create_directories(dir.str("data"));
            engine::SettingsStore store(dir.str("data") + "/settings.sqlite");
            store.setIntegerForKey(kWindowX, c.kept.x);
            store.setIntegerForKey(kWindowY, c.kept.y);
            store.setIntegerForKey(kWindowWidth, c.kept.width);
            store.setIntegerForKey(kWindowHeight, c.kept.height);
            store.setBoolForKey(kWindowFullScreen, c.kept.fullscreen);
            ASSERT_TRUE(store.flush());
        }
        const auto game = startGame(x, dir, c.args, /*sized=*/false);
        Game& g = *game;
        const std::string window = gameWindow(x);
        ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";
        ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
        g.send("wait 0.5");
        sceneOf(g);
        const auto p = placementOf(x, window);
        ASSERT_TRUE(p) << "no frame extents from the window manager";
        if (c.at) {
            EXPECT_EQ(p->x - p->left, c.at->x);
            EXPECT_EQ(p->y - p->top, c.at->y);
        }
        if (c.size) {
            EXPECT_EQ(p->w, c.size->x);
            EXPECT_EQ(p->h, c.size->y);
        } else {
            // As the first window: 4:3, as large as the screen holds, centred.
            EXPECT_LE(std::abs(p->w * 3 - p->h * 4), 4) << p->w << " x " << p->h;
            EXPECT_GE(p->h, 768 - 60);
            EXPECT_LE(p->y + p->h + p->bottom, 768);
            EXPECT_LE(std::abs((p->x - p->left) - (1366 - (p->x + p->w + p->right))), 4) << "centred";
        }
        g.send("quit");
        EXPECT_EQ(g.wait(), 0) << g.stderrText();
    }
}

// A launch on a machine without a sound card, with no sound driver named for it: the terminal
// shows the game's one line about it and nothing of the sound library's own, and the player is
// told once, in a notice over the game, which goes on silent.
TEST_F(RealWindow, WithoutASoundCardTheTerminalHasOneLineAndThePlayerANotice) {
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    TempDir dir("window-silent");
    // No sound server to reach, and an ALSA whose configuration has no device at all: a machine
    // without a sound card, whatever this one has.
    const std::string alsa = dir.str("asound.conf"), runtimeDir = dir.str("runtime");
    writeFile(alsa, "");
    fs::create_directories(runtimeDir);
    const char* asan = std::getenv("ASAN_OPTIONS");
    Game g({"--script", "-", "--data-dir", dir.str("data"), "--seed", "5", "--window", "1024x768"},
           {{"DISPLAY", x.display()},
            {"SDL_VIDEODRIVER", "x11"},
            {"ALSA_CONFIG_PATH", alsa},
            {"XDG_RUNTIME_DIR", runtimeDir},
            {"PULSE_SERVER", "unix:" + runtimeDir + "/no-server"},
            {"PIPEWIRE_REMOTE", "no-server"},
            {"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0"}},
           {"SDL_AUDIODRIVER"});
    ASSERT_FALSE(gameWindow(x).empty()) << "no window called Grillvane appeared";
    const std::string told = "No sound device: playing without sound";
    json shown;
    for (int i = 0; i < 50 && !(shown.is_object() && shown.contains("notice")); ++i) {
        g.send("wait 0.2");
        shown = g.ask("scene", 30);
    }
    ASSERT_TRUE(shown.is_object() && shown.contains("notice")) << "no notice came";
    EXPECT_EQ(shown["notice"]["text"], told);
    // On through the splash and the main menu into the mode selection, long after the notice went:
    // it was said once.
    ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
    g.send("wait 6");
    g.send("tap 871 198");
    ASSERT_TRUE(waitUntil(g, isLayer("LavelScreen"), 5));
    const json later = g.ask("scene", 30);
    EXPECT_FALSE(later.contains("notice")) << later["notice"].dump();
    const json events = g.ask("events", 30);
    ASSERT_TRUE(events.is_object());
    int messages = 0;
    for (const json& e : events["events"])
        if (e.value("kind", "") == "message") {
            ++messages;
            EXPECT_EQ(e.value("text", ""), told);
        }
    EXPECT_EQ(messages, 1);
    g.send("quit");
    EXPECT_EQ(g.wait(), 0);
    const std::string err = g.stderrText();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "more than the game's own line:\n" << err;
    EXPECT_EQ(err.rfind("audio: ", 0), 0u) << err;
    EXPECT_NE(err.find("running silent"), std::string::npos) << err;
}

// Escape on the main menu, from the X server's keyboard, in a window on a desktop: the game asks
// whether to quit, over the menu, on its own panel, the quit and play-on buttons each with the cap
// of its key beside it (Enter, Esc) and the menu's play cap put away; Escape keeps playing, and
// the play cap is back; asked again, Enter ends the game at once.
TEST_F(RealWindow, EscapeOnTheMainMenuAsksToQuitAndEnterEndsTheGame) {
    if (openbox_.empty()) GTEST_SKIP() << "needs a window manager (./run installs openbox)";
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    WindowManager wm(openbox_, x.display());
    ASSERT_TRUE(wm.running());
    TempDir dir("window-quit");
    const auto game = startGame(x, dir);
    Game& g = *game;
    const std::string window = gameWindow(x);
    ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";
    ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
    ASSERT_EQ(capture(x.display(), xdotool_ + " windowfocus --sync " + window).first, 0);
    auto press = [&](const std::string& key) {
        ASSERT_EQ(capture(x.display(), xdotool_ + " key " + key).first, 0) << "xdotool could not press " << key;
    };
    auto asked = [](const json& s) { return bot::hasType(s, "QuitConfirm"); };

    // The cap beside the button showing `picture`: its word, or "" when it has none or it is hidden.
    auto capOf = [](const json& scene, const std::string& picture) -> std::string {
        const json* button = bot::findTexture(scene, picture);
        if (!button) return "";
        for (const json& child : button->value("children", json::array())) {
            if (child.value("name", "") != "key" || !child.value("visible", false)) continue;
            const json* word = bot::findType(child, "Label");
            // Beside its button, never over it: the two boxes do not meet.
            const auto& a = child["box"];
            const auto& b = (*button)["box"];
            const bool apart = a[2].get<float>() <= b[0].get<float>() || b[2].get<float>() <= a[0].get<float>() ||
                               a[3].get<float>() <= b[1].get<float>() || b[3].get<float>() <= a[1].get<float>();
            if (!apart) return "(over its button)";
            return word ? bot::text(*word) : "";
        }
        return "";
    };
    ASSERT_TRUE(waitUntil(g, [&](const json& s) { return capOf(s, "btn_play.png") == "Enter"; }, 3));

    press("Escape");
    ASSERT_TRUE(waitUntil(g, asked, 3)) << "Escape on the main menu did not ask";
    const json question = sceneOf(g);
    EXPECT_NE(bot::findTexture(question, "bg_quit.png"), nullptr) << "the question is not on its panel";
    EXPECT_EQ(capOf(question, "btn_quit.png"), "Enter");
    EXPECT_EQ(capOf(question, "btn_stay.png"), "Esc");
    EXPECT_EQ(capOf(question, "btn_play.png"), "") << "the menu's play cap shows under the question";
    EXPECT_TRUE(screenshot(x, dir.str("quit.png")).loaded);
    press("Escape");
    EXPECT_TRUE(waitUntil(g, [&](const json& s) { return !asked(s) && bot::layerType(s) == "MainScene"; }, 3))
        << "Escape did not keep the player in the menu";
    EXPECT_EQ(capOf(sceneOf(g), "btn_play.png"), "Enter") << "the play cap did not come back";
    press("Escape");
    ASSERT_TRUE(waitUntil(g, asked, 3));
    g.send("wait 30");
    press("Return");
    EXPECT_EQ(g.waitFor(5.0), 0) << "Enter on the question did not end the game";
}

// The caps on the ingredient buttons read what the player's keyboard layout prints on each key:
// on a French keyboard the key right of Tab is A (and the one right of Caps Lock Q). When the
// layout changes while the game runs, the caps follow.
TEST_F(RealWindow, TheKeyCapsReadThePlayersLayoutAndFollowAChange) {
    const std::string setxkbmap = findProgram("setxkbmap");
    if (setxkbmap.empty()) GTEST_SKIP() << "needs setxkbmap (./run installs x11-xkb-utils)";
    if (openbox_.empty()) GTEST_SKIP() << "needs a window manager (./run installs openbox)";
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    // The desktop's own client keeps the server up: a server left without clients resets its
    // keyboard to the default layout.
    WindowManager wm(openbox_, x.display());
    ASSERT_TRUE(wm.running());
    ASSERT_EQ(capture(x.display(), setxkbmap + " fr").first, 0) << "the French layout could not be set";
    TempDir dir("window-layout");
    const auto game = startGame(x, dir);
    Game& g = *game;
    ASSERT_FALSE(gameWindow(x).empty()) << "no window called Grillvane appeared";
    ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
    g.send("wait 2");
    g.send("tap 871 198");
    ASSERT_TRUE(waitUntil(g, isLayer("LavelScreen"), 5));
    g.send("wait 0.6");
    const json modes = sceneOf(g);
    const json* timeAttack = bot::findTexture(modes, "btn_time_attack.png");
    ASSERT_NE(timeAttack, nullptr);
    const engine::Vec2 at = bot::centreOf(*timeAttack);
    g.send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
    ASSERT_TRUE(waitUntil(g, isLayer("TimerModeScene"), 5));

    // The letter on a button's cap.
    auto capOf = [&](const json& scene, int index) {
        const json* layer = bot::layerOf(scene);
        if (!layer) return std::string();
        const json* button =
            bot::findNode(*layer, [&](const json& n) { return bot::texture(n) == catalogue::at(index).thumbnail; });
        const json* text = button ? bot::findType(*button, "Label") : nullptr;
        return text ? bot::text(*text) : std::string();
    };
    struct Cap {
        int index;       // the button
        const char* fr;  // its cap on a French keyboard
        const char* us;  // and on a US one
    };
    const Cap caps[] = {
        {catalogue::kTopBun, "A", "Q"},     // the upper row's first key
        {11, "Z", "W"},                     // its second
        {catalogue::kBottomBun, "Q", "A"},  // the lower row's first key
        {2, "S", "S"},                      // a key both layouts share
    };
    const json french = sceneOf(g);
    for (const Cap& c : caps) EXPECT_EQ(capOf(french, c.index), c.fr) << "button " << c.index;

    ASSERT_EQ(capture(x.display(), setxkbmap + " us").first, 0);
    const bool followed = waitUntil(g, [&](const json& s) { return capOf(s, catalogue::kTopBun) == "Q"; }, 5);
    EXPECT_TRUE(followed) << "the caps did not follow the new layout";
    const json us = sceneOf(g);
    for (const Cap& c : caps) EXPECT_EQ(capOf(us, c.index), c.us) << "button " << c.index;
    g.send("quit");
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
}

}  // namespace

namespace {

using namespace whole;

// The log lines of a run so far that start with `prefix`.
std::vector<std::string> logLines(Game& g, const std::string& prefix) {
    std::vector<std::string> out;
    const json e = g.ask("events", 30);
    if (e.is_object())
        for (const json& ev : e["events"])
            if (ev.value("kind", "") == "log" && ev.value("text", "").rfind(prefix, 0) == 0) out.push_back(ev.value("text", ""));
    return out;
}

// The renderer is chosen by what it costs: under Xvfb OpenGL is Mesa's, drawn by the CPU, so the
// game draws with the software renderer unless the player asks for OpenGL. The log says which and
// why.
TEST_F(RealWindow, TheRendererFollowsWhatOpenGlCostsAndThePlayersChoice) {
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    struct Case {
        const char* option;  // nullptr: none given
        const char* renderer;
        const char* why;
    };
    const Case cases[] = {
        {nullptr, "software", "drawn by the CPU"},
        {"auto", "software", "drawn by the CPU"},
        {"opengl", "opengl", "as asked"},
        {"software", "software", "as asked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "(no option)");
        TempDir dir("window-renderer");
        std::vector<std::string> more;
        if (c.option) more = {"--renderer", c.option};
        const auto game = startGame(x, dir, more);
        Game& g = *game;
        g.send("wait 0.2");
        const auto lines = logLines(g, "renderer: ");
        ASSERT_EQ(lines.size(), 1u) << "the log does not say which renderer draws";
        EXPECT_EQ(lines[0].rfind(std::string("renderer: ") + c.renderer + ":", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        g.send("quit");
        EXPECT_EQ(g.wait(), 0) << g.stderrText();
    }
}

// A window fitted to the display learns the window manager's borders before it is shown, and with
// no window manager it has none to wait for: its launch asks, and goes on.
TEST_F(RealWindow, ALaunchWaitsForBordersOnlyWhereAWindowManagerDrawsThem) {
    if (openbox_.empty()) GTEST_SKIP() << "needs a window manager (./run installs openbox)";
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "with none");
        Xvfb x(xvfb_, "1366x768x24");
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
        std::unique_ptr<WindowManager> wm;
        if (managed) {
            wm = std::make_unique<WindowManager>(openbox_, x.display());
            ASSERT_TRUE(wm->running());
        }
        TempDir dir("window-borders");
        const auto game = startGame(x, dir, {}, /*sized=*/false);
        Game& g = *game;
        g.send("wait 0.2");
        const auto lines = logLines(g, "window: ");
        ASSERT_EQ(lines.size(), 1u) << "the log does not say how the borders were learnt";
        // A window manager answers before the window shows, within two frames ("known before
        // showing"); on a machine too busy for that, the launch waits no longer and its answer is
        // taken once the window is up. Either way the game knows that one runs.
        if (managed)
            EXPECT_NE(lines[0], "window: no window manager runs, so no borders to wait for");
        else
            EXPECT_EQ(lines[0], "window: no window manager runs, so no borders to wait for");
        g.send("quit");
        EXPECT_EQ(g.wait(), 0) << g.stderrText();
    }
}

}  // namespace

namespace {

using namespace whole;

// The frames since the last ask, as the runner counts them.
json framesOf(Game& g, const std::string& command = "frames") {
    const json f = g.ask(command, 30);
    return f.is_object() ? f["frames"] : json();
}

// Pixels of two pictures that differ (red, green and blue), or -1 when their sizes differ.
long differingPixels(const Shot& a, const Shot& b) {
    if (a.w != b.w || a.h != b.h || a.w == 0) return -1;
    long n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

class WindowFrames : public RealWindow {
protected:
    // The game window on the screen as a picture (the X server's pixels, not the game's).
    Shot windowOnScreen(const Xvfb& x, const std::string& window, const std::string& png) {
        EXPECT_EQ(capture(x.display(), import_ + " -window " + window + " " + png).first, 0);
        return Shot(png);
    }
    // To the burger creator by the script's taps, where nothing moves once it is in.
    static void toCreator(Game& g) {
        ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
        g.send("wait 2");
        g.send("tap 871 198");
        ASSERT_TRUE(waitUntil(g, isLayer("LavelScreen"), 5));
        g.send("wait 0.6");
        const json modes = sceneOf(g);
        const json* creator = bot::findTexture(modes, "btn_burger_maker.png");
        ASSERT_NE(creator, nullptr);
        const engine::Vec2 at = bot::centreOf(*creator);
        g.send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
        ASSERT_TRUE(waitUntil(g, isLayer("BurgerCreatorModeScene"), 5));
        g.send("wait 1.5");
        sceneOf(g);  // once the wait is over
    }
};

// A software window is drawn as a headless frame is, again only where its draws changed, and only
// those rectangles go to the screen. Checked through a real window's play: each frame so drawn
// equals the same frame drawn whole (the renderer's check), and what the X server shows equals the
// game's frame, scene after scene.
TEST_F(WindowFrames, ASoftwareWindowDrawnOnlyWhereItChangedEqualsTheWholeFrame) {
    Xvfb x(xvfb_);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
    TempDir dir("window-frames");
    const auto game = startGame(x, dir, {"--renderer", "software"});
    Game& g = *game;
    const std::string window = gameWindow(x);
    ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";
    ASSERT_TRUE(waitUntil(g, isLayer("MainScene"), 10));
    framesOf(g, "frames check");

    auto tapPicture = [&](const std::string& picture) {
        const json s = sceneOf(g);
        const json* n = bot::findTexture(s, picture);
        if (!n) return false;
        const engine::Vec2 at = bot::centreOf(*n);
        g.send("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
        return true;
    };
    struct Scene {
        const char* name;
        std::function<void()> reach;  // from the scene before
        bool moves;                   // something in it is animated at rest
    };
    const Scene scenes[] = {
        {"the main menu", [] {}, true},
        {"mode selection", [&] { ASSERT_TRUE(tapPicture("btn_play.png")); ASSERT_TRUE(waitUntil(g, isLayer("LavelScreen"), 5)); }, false},
        {"the calendar", [&] { ASSERT_TRUE(tapPicture("btn_career_mode.png")); ASSERT_TRUE(waitUntil(g, isLayer("CalendarScene"), 5)); }, false},
        {"the kitchen under its card", [&] {
             g.send("wait 0.6");
             ASSERT_TRUE(tapPicture("career_btn_mobile_next.png"));
             ASSERT_TRUE(waitUntil(g, isLayer("CareerModeScene"), 5));
         }, true},
        {"the kitchen at work", [&] {
             g.send("wait 0.8");
             g.send("tap 512 384");  // the card goes
             g.send("wait 0.5");
             const json s = sceneOf(g);
             const json* kitchen = bot::layerOf(s);
             ASSERT_NE(kitchen, nullptr);
             const gametest::OrderCard card = gametest::ReadOrderCard(*kitchen);
             for (int index : card.taps()) {
                 const auto at = gametest::ButtonCentre(*kitchen, index);
                 ASSERT_TRUE(at);
                 g.send("tap " + std::to_string(at->x) + " " + std::to_string(at->y));
                 g.send("wait 0.25");
             }
         }, true},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.name);
        s.reach();
        if (HasFatalFailure()) return;
        g.send("wait 1.5");
        const json f = framesOf(g);
        ASSERT_TRUE(f.is_object());
        EXPECT_EQ(f["mismatches"], 0) << "a frame drawn in part differs from the whole frame";
        EXPECT_GT(f["in_part"].get<int>(), 0) << "no frame was drawn and shown only where it changed: " << f.dump();
        if (s.moves) {
            EXPECT_GT(f["shown"].get<int>(), 30) << f.dump();
        }
        // The screen shows the game's frame to the pixel, though most of it was put there frames ago.
        const std::string frame = dir.str("frame-" + std::to_string(&s - scenes) + ".png");
        g.send("shot " + frame);
        sceneOf(g);  // once the shot is taken and shown
        const Shot screen = windowOnScreen(x, window, dir.str("screen-" + std::to_string(&s - scenes) + ".png"));
        EXPECT_EQ(differingPixels(Shot(frame), screen), 0) << "the screen is not the game's frame";
    }
    g.send("quit");
    EXPECT_EQ(g.wait(), 0) << g.stderrText();
}

// A screen where nothing moves (the burger creator at rest; the calendar's play button pulses and
// the menus' buttons wobble now and then) is not drawn or shown again, on either renderer, while the game's steps go on; uncovered, it is drawn
// again at once as it was, and made larger, it is drawn at its new size.
TEST_F(WindowFrames, AStaticScreenShowsNoFrameAndIsDrawnAgainWhenUncoveredOrResized) {
    const std::string xmessage = findProgram("xmessage");
    if (xmessage.empty()) GTEST_SKIP() << "needs xmessage to cover the window (./run installs x11-utils)";
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        Xvfb x(xvfb_);
        ASSERT_FALSE(x.display().empty()) << "Xvfb did not start on any free display";
        TempDir dir("window-static");
        const auto game = startGame(x, dir, {"--renderer", renderer});
        Game& g = *game;
        const std::string window = gameWindow(x);
        ASSERT_FALSE(window.empty()) << "no window called Grillvane appeared";
        // The pointer on the floor, away from every button (a button under it grows).
        ASSERT_EQ(capture(x.display(), xdotool_ + " mousemove 1010 750").first, 0);
        toCreator(g);
        if (HasFatalFailure()) return;
        const Shot before = windowOnScreen(x, window, dir.str("before.png"));
        framesOf(g);
        g.send("wait 2");
        const json still = framesOf(g);
        EXPECT_EQ(still["shown"], 0) << "a screen where nothing moved was shown again: " << still.dump();
        EXPECT_GE(still["steps"].get<int>(), 110) << "the game stopped stepping";

        // Covered by another window, then uncovered.
        const pid_t cover = ::fork();
        if (cover == 0) {
            ::setenv("DISPLAY", x.display().c_str(), 1);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 2);
            ::execl(xmessage.c_str(), xmessage.c_str(), "-geometry", "900x700+0+0", "a window over the game",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_EQ(capture(x.display(), xdotool_ + " search --sync --name xmessage").first, 0) << "the cover did not appear";
        g.send("wait 0.3");
        sceneOf(g);
        ::kill(cover, SIGTERM);
        ::waitpid(cover, nullptr, 0);
        g.send("wait 0.3");
        const json uncovered = framesOf(g);
        EXPECT_GE(uncovered["shown"].get<int>(), 1) << "the uncovered window was not drawn again";
        EXPECT_LE(uncovered["shown"].get<int>(), 3) << uncovered.dump();
        EXPECT_EQ(differingPixels(before, windowOnScreen(x, window, dir.str("uncovered.png"))), 0)
            << "the uncovered window does not show the creator as it was";

        // Made larger: drawn at the new size, then still again.
        ASSERT_EQ(capture(x.display(), xdotool_ + " windowsize --sync " + window + " 900 700").first, 0);
        g.send("wait 0.5");
        const json resized = framesOf(g);
        EXPECT_GE(resized["shown"].get<int>(), 1) << "the resized window was not drawn";
        EXPECT_LE(resized["shown"].get<int>(), 3) << resized.dump();
        const Shot larger = windowOnScreen(x, window, dir.str("resized.png"));
        EXPECT_EQ(larger.w, 900);
        EXPECT_LT(pictureStats(dir.str("resized.png")).darkShare, 0.05) << "the resized window is not drawn over";
        g.send("wait 1");
        EXPECT_EQ(framesOf(g)["shown"], 0);
        g.send("quit");
        EXPECT_EQ(g.wait(), 0) << g.stderrText();
    }
}

}  // namespace
