// grillvane-shots DIR: the screenshot tour. A fresh install on a headless runtime with the real
// content, played through the same flows a player takes (taps on what the screen shows), with a
// PNG of every scene written to DIR as it is met:
//   01-splash  02-main-menu  03-mode-selection  04-calendar (a played day's record on the panel)
//   05-kitchen (mid-order, the arrow on the next item)  06-pause  07-results-success
//   08-results-failure  09-time-attack  10-creator (a burger and sides on the counter)
//   11-how-to-play (the first day's card)  12-new-today (January 2's card: the fries open)
// Exit status 0 when every picture was written, 1 when the tour got stuck (it says where).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "desktop_host_activity.h"
#include "engine/engine.h"
#include "kitchen/Catalogue.h"
#include "order_bot.h"
#include "scene_view.h"
#include "script_runner.h"

namespace {

namespace fs = std::filesystem;
using bot::Json;

struct Stuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Tour {
public:
    Tour(const fs::path& out, const fs::path& data) : out_(out) {
        engine::RuntimeOptions ro;
        ro.window = false;
        ro.resourceDir = GRILLVANE_RESOURCES_DIR;
        ro.writableDir = data.string();
        ro.seed = 20240611;
        ro.echoLogToStderr = false;
        rt_ = std::make_unique<engine::Runtime>(ro);
        desktop::ConnectDesktopHost(*rt_, (data / "Pictures").string());
        runner_ = std::make_unique<desktop::ScriptRunner>(*rt_);
        rt_->launch(app_);
    }
    ~Tour() {
        runner_.reset();
        rt_.reset();
    }

    Json scene() { return runner_->execute("scene").output.value_or(Json::object()).value("scene", Json()); }
    std::string screen() { return bot::layerType(scene()); }
    void wait(double s) { runner_->advance(s); }
    void tap(engine::Vec2 p) {
        rt_->injectTouch(engine::TouchPhase::Began, p);
        runner_->frame();
        rt_->injectTouch(engine::TouchPhase::Ended, p);
        runner_->frame();
    }
    void waitFor(const std::string& type, double limit = 10) {
        for (double t = 0; t <= limit; t += 0.1) {
            if (!rt_->director().isInTransition() && screen() == type) return;
            wait(0.1);
        }
        throw Stuck("waiting for " + type + ", the screen shows " + screen());
    }
    void tapWhenIdle(const std::string& file, int idle) {
        for (int i = 0; i < 100; ++i) {
            const Json s = scene();
            const Json* n = rt_->director().isInTransition() ? nullptr : bot::findTexture(s, file);
            if (n && bot::intValue(*n, "actions") == idle && bot::onScreen(*n)) {
                tap(bot::centreOf(*n));
                return;
            }
            wait(0.1);
        }
        throw Stuck("the control " + file + " never became ready on " + screen());
    }
    void shot(const std::string& name) {
        const fs::path p = out_ / (name + ".png");
        if (!rt_->saveScreenshot(p.string())) throw Stuck("could not write " + p.string());
        std::printf("%s\n", p.string().c_str());
    }
    // The kitchen's current order, once the card takes taps.
    std::pair<Json, gametest::OrderCard> order() {
        for (int i = 0; i < 50; ++i) {
            Json s = scene();
            const Json* k = gametest::KitchenLayer(s);
            if (k) {
                gametest::OrderCard card = gametest::ReadOrderCard(*k);
                if (gametest::CardAcceptsTaps(*k, card)) return {s, card};
            }
            wait(0.1);
        }
        throw Stuck("no order on the card");
    }
    // From mode selection through the calendar into the kitchen of the career's own date, its
    // fade over (the day's cards, if any, up).
    void playTheCareersDate() {
        tapWhenIdle("btn_career_mode.png", 1);
        waitFor("CalendarScene");
        tapWhenIdle("career_btn_mobile_next.png", 1);
        waitFor("CareerModeScene");
        wait(0.5);
    }
    // Taps away the card a career day opens with.
    void putAwayCard() {
        if (!bot::findType(scene(), "DayStartCard")) throw Stuck("the day opened without its card");
        tap({512, 384});
        wait(0.5);
    }
    void tapIngredient(const Json& s, int index) {
        const auto at = gametest::ButtonCentre(*gametest::KitchenLayer(s), index);
        if (!at) throw Stuck("no button " + std::to_string(index));
        tap(*at);
    }
    // Serves orders until the kitchen gives way.
    void serveAll() {
        while (gametest::KitchenLayer(scene())) {
            Json s = scene();
            const Json* k = gametest::KitchenLayer(s);
            const gametest::OrderCard card = gametest::ReadOrderCard(*k);
            if (gametest::CardAcceptsTaps(*k, card)) {
                for (int i : card.taps()) tapIngredient(s, i);
                wait(1.25);
            } else {
                wait(0.1);
            }
        }
    }
    engine::Runtime& runtime() { return *rt_; }

private:
    fs::path out_;
    AppDelegate app_;
    std::unique_ptr<engine::Runtime> rt_;
    std::unique_ptr<desktop::ScriptRunner> runner_;
};

void tour(Tour& t) {
    t.wait(0.3);
    t.shot("01-splash");
    t.waitFor("MainScene");
    t.wait(2.2);  // the buttons slide in
    t.shot("02-main-menu");
    t.tapWhenIdle("btn_play.png", 1);
    t.waitFor("LavelScreen");
    t.wait(0.3);
    t.shot("03-mode-selection");

    // A career day: the kitchen mid-order, then every order served.
    t.playTheCareersDate();
    t.shot("11-how-to-play");  // a fresh game's first day opens with it
    t.putAwayCard();
    t.wait(2.0);  // a couple of seconds into the day
    {
        auto [s, card] = t.order();
        t.tapIngredient(s, card.taps()[0]);
        t.wait(0.15);
        t.tapIngredient(s, card.taps()[1]);
        t.wait(0.6);  // pulses over, the arrow on the next item
        t.shot("05-kitchen");
    }
    t.serveAll();
    t.waitFor("GameOverScene");
    t.wait(1.2);  // its buttons have come in
    t.shot("07-results-success");

    // The calendar with the played day's record: January 1 picked on it.
    t.tapWhenIdle("btn_home.png", 0);
    t.waitFor("LavelScreen");
    t.tapWhenIdle("btn_career_mode.png", 1);
    t.waitFor("CalendarScene");
    {
        const Json s = t.scene();
        const Json* first = bot::findNode(s, [](const Json& n) {
            return bot::texture(n).rfind("calendar_box_", 0) == 0 && bot::onScreen(n);
        });
        if (!first) throw Stuck("no date box on the calendar");
        t.tap(bot::centreOf(*first));
        t.wait(0.8);
        t.shot("04-calendar");
    }

    // January 1 again, paused, then nothing served: the failure.
    t.tapWhenIdle("career_btn_mobile_next.png", 1);
    t.waitFor("CareerModeScene");
    t.wait(1.0);
    t.tapWhenIdle("game_btn_pause.png", 0);
    t.wait(0.5);
    t.shot("06-pause");
    t.tapWhenIdle("btn_resume.png", 1);
    t.waitFor("GameOverScene", 120);
    t.wait(1.2);  // its buttons have come in
    t.shot("08-results-failure");

    // Time attack, mid-order.
    t.tapWhenIdle("btn_home.png", 0);
    t.waitFor("LavelScreen");
    t.tapWhenIdle("btn_time_attack.png", 1);
    t.waitFor("TimerModeScene");
    t.wait(1.0);
    {
        // A burger order, built up to its first filling; side orders are served on the way.
        for (int i = 0; i < 40; ++i) {
            auto [s, card] = t.order();
            if (card.burger.size() >= 3) {
                t.tapIngredient(s, card.taps()[0]);
                t.wait(0.15);
                t.tapIngredient(s, card.taps()[1]);
                t.wait(0.6);
                break;
            }
            for (int k : card.taps()) t.tapIngredient(s, k);
            t.wait(1.2);
        }
        t.shot("09-time-attack");
    }
    t.tapWhenIdle("game_btn_pause.png", 0);
    t.tapWhenIdle("btn_home.png", 1);
    t.waitFor("LavelScreen");

    // The creator: a tall burger and three sides.
    t.tapWhenIdle("btn_burger_maker.png", 1);
    t.waitFor("BurgerCreatorModeScene");
    const Json s = t.scene();
    const Json& layer = *bot::layerOf(s);
    for (int i : {1, 4, 5, 6, 7, 2, 8, 12, 17, 18, 16}) {
        const auto at = gametest::ButtonCentre(layer, i);
        if (!at) throw Stuck("no creator button " + std::to_string(i));
        t.tap(*at);
        t.wait(0.45);
    }
    t.shot("10-creator");

    // The next career day, January 2: what opens today, before its clock.
    t.tapWhenIdle("game_btn_pause.png", 0);
    t.tapWhenIdle("btn_home.png", 1);
    t.waitFor("LavelScreen");
    t.playTheCareersDate();
    t.shot("12-new-today");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grillvane-shots DIR\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "grillvane-shots: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 2;
    }
    const fs::path data = fs::temp_directory_path() / ("grillvane-shots-" + std::to_string(::getpid()));
    fs::remove_all(data, ec);
    int status = 0;
    try {
        Tour t(out, data);
        tour(t);
    } catch (const Stuck& e) {
        std::fprintf(stderr, "grillvane-shots: stuck: %s\n", e.what());
        status = 1;
    }
    fs::remove_all(data, ec);
    return status;
}
