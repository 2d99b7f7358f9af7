// A seeded fuzz of the whole game: random touches (taps on what the screen shows, taps at random
// points, drags, touches that never end or end without beginning, two taps in one frame), the
// keys (a phone's back button among them), the window losing the focus, what a phone's system
// says (the app sent away and back, a lost GPU context, low memory), and
// random frame lengths (none, tiny, normal, long) fed to every scene, reached through the real
// launch or built directly, with taps landing during fades, pauses and serves. After every frame
// the shared game state must stay within its ranges, a kitchen must keep its order rules (see
// kitchen_watch.h), and nothing may crash (under the sanitizer build nothing may be reported
// either).
//
// GRILLVANE_FUZZ_SEED=n picks another seed, GRILLVANE_FUZZ_STEPS=n another number of frames per
// scene (default 2500); a failure prints the seed, the frame and the touches that led to it.
#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <sstream>

#include "app/Globals.h"
#include "app/StoredKeys.h"
#include "career/CalendarScene.h"
#include "career/GameOverScene.h"
#include "creator/BurgerCreatorModeScene.h"
#include "game_fixture.h"
#include "kitchen/CareerModeScene.h"
#include "kitchen/TimerModeScene.h"
#include "kitchen_watch.h"
#include "menus/LavelScreen.h"
#include "menus/MainScene.h"
#include "order_bot.h"
#include "progress_watch.h"
#include "sdl/sdl_backend.h"

namespace {

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    return std::strtoull(v, nullptr, 10);
}

// Where the scene begins.
enum class Entry { Launch, Calendar, CareerKitchen, FirstDay, TimeAttack, Creator, Results, PausedKitchen };

struct FuzzCase {
    const char* name;
    Entry entry;
    std::uint64_t seed;
};

class Fuzz : public gametest::GameTest, public ::testing::WithParamInterface<FuzzCase> {
protected:
    std::mt19937_64 random_;
    std::deque<std::string> recent_;  // the last touches and frames, for the failure message
    long frame_ = 0;

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    double chance() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    void note(std::string s) {
        recent_.push_back(std::to_string(frame_) + ": " + std::move(s));
        if (recent_.size() > 40) recent_.pop_front();
    }
    std::string history() const {
        std::ostringstream out;
        for (const auto& r : recent_) out << "\n    " << r;
        return out.str();
    }

    // The centres of what can be touched on the screen now: visible sprites, buttons and
    // labels whose centre is on the screen.
    std::vector<engine::Vec2> targets() const {
        std::vector<engine::Vec2> out;
        std::function<void(engine::Node*)> visit = [&](engine::Node* n) {
            if (!n->isVisible()) return;
            if (dynamic_cast<engine::Sprite*>(n) || dynamic_cast<engine::MenuItem*>(n)) {
                const engine::Vec2 c = engine::worldBox(n).centre();
                if (c.x >= 0 && c.x <= 1024 && c.y >= 0 && c.y <= 768) out.push_back(c);
            }
            for (engine::Node* c : n->getChildren()) visit(c);
        };
        if (engine::Scene* s = runningScene()) visit(s);
        return out;
    }

    engine::Vec2 randomPoint() { return {float(uniform(-40, 1064)), float(uniform(-40, 808))}; }
    engine::Vec2 somewhere() {
        const auto t = targets();
        if (t.empty() || chance() < 0.2) return randomPoint();
        engine::Vec2 p = t[std::size_t(uniform(0, int(t.size()) - 1))];
        p.x += float(uniform(-6, 6));
        p.y += float(uniform(-6, 6));
        return p;
    }

    double randomFrame() {
        const double r = chance();
        if (r < 0.70) return gametest::kFrame;
        if (r < 0.78) return 0.0;
        if (r < 0.84) return 0.001;
        if (r < 0.92) return 0.25;
        if (r < 0.97) return 1.0;
        return 3.0;
    }
    void advance() {
        const double dt = randomFrame();
        if (dt != gametest::kFrame) note("frame of " + std::to_string(dt) + " s");
        engine::Scene* before = runningScene();
        rt_->step(dt);
        ++frame_;
        checkFocusLoss(before);
        checkState();
        checkKitchen(dt);
        checkFrame();
    }
    // Every fourth frame drawn, and each one drawn only where it changed since the last one drawn
    // held to the whole frame.
    void checkFrame() {
        engine::sdl::SdlRenderer* r = engine::sdl::currentRenderer();
        if (!r || frame_ % 4 != 0) return;
        r->setChecksChanges(true);
        const std::uint64_t before = r->changeMismatches();
        rt_->render();
        if (r->changeMismatches() == before) return;
        ADD_FAILURE() << "a frame drawn only where it changed is not the whole frame, at frame " << frame_ << ", seed "
                      << seed_ << "; the last touches:" << history();
        failed_ = true;
    }
    void touch(engine::TouchPhase phase, engine::Vec2 p, const char* what) {
        note(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " on " + layerName());
        rt_->injectTouch(phase, p);
    }
    std::string layerName() const {
        engine::Scene* s = runningScene();
        if (!s || s->getChildren().empty()) return "nothing";
        return s->getChildren().front()->typeName();
    }

    // In a kitchen, now and then the right ingredient, so that orders are served and taps land
    // during serves.
    bool tapTheOrder() {
        const nlohmann::json s = engine::dumpNode(runningScene());
        const nlohmann::json* k = gametest::KitchenLayer(s);
        if (!k) return false;
        const gametest::OrderCard card = gametest::ReadOrderCard(*k);
        if (!gametest::CardAcceptsTaps(*k, card)) return false;
        for (int index : card.taps()) {
            const auto at = gametest::ButtonCentre(*k, index);
            if (!at) return false;
            touch(engine::TouchPhase::Began, *at, "order tap");
            advance();
            touch(engine::TouchPhase::Ended, *at, "order tap end");
            advance();
        }
        return true;
    }

    void randomInput() {
        const double r = chance();
        if (r < 0.40) {  // a tap on something shown
            const engine::Vec2 p = somewhere();
            touch(engine::TouchPhase::Began, p, "tap");
            if (chance() < 0.7) advance();
            touch(engine::TouchPhase::Ended, p, "tap end");
            if (chance() < 0.05) {  // and the player leaves right after it (the press may be resume)
                advance();
                for (int i = uniform(0, 40); i > 0; --i) advance();
                loseFocus();
            }
        } else if (r < 0.50) {  // a drag
            engine::Vec2 p = somewhere();
            touch(engine::TouchPhase::Began, p, "drag");
            for (int i = uniform(1, 8); i > 0; --i) {
                advance();
                p.x += float(uniform(-80, 80));
                p.y += float(uniform(-80, 80));
                touch(engine::TouchPhase::Moved, p, "drag move");
            }
            if (chance() < 0.9) touch(engine::TouchPhase::Ended, p, "drag end");
        } else if (r < 0.55) {  // phases out of order
            const int k = uniform(0, 2);
            touch(k == 0 ? engine::TouchPhase::Moved : k == 1 ? engine::TouchPhase::Ended : engine::TouchPhase::Began,
                  somewhere(), "stray phase");
        } else if (r < 0.60) {  // two taps in one frame
            const engine::Vec2 a = somewhere(), b = somewhere();
            touch(engine::TouchPhase::Began, a, "double tap");
            touch(engine::TouchPhase::Ended, a, "double tap end");
            touch(engine::TouchPhase::Began, b, "double tap 2");
            touch(engine::TouchPhase::Ended, b, "double tap 2 end");
        } else if (r < 0.70) {
            tapTheOrder();
        } else if (r < 0.76) {  // the keys: Back, Escape, the ingredient rows, a key of nothing
            static constexpr engine::Key kKeys[] = {
                engine::Key::Back,   engine::Key::Escape, engine::Key::Q, engine::Key::W, engine::Key::E, engine::Key::R, engine::Key::T,
                engine::Key::Y,      engine::Key::U, engine::Key::I, engine::Key::O, engine::Key::A, engine::Key::S,
                engine::Key::D,      engine::Key::F, engine::Key::G, engine::Key::H, engine::Key::J, engine::Key::K,
                engine::Key::L,      engine::Key::Z, engine::Key::F11};
            const engine::Key key = kKeys[uniform(0, int(std::size(kKeys)) - 1)];
            note(std::string("key ") + engine::keyName(key) + " on " + layerName());
            rt_->injectKey(key);
        } else if (r < 0.77) {
            loseFocus();
        } else if (r < 0.78) {  // what a phone says: away and back, a lost GPU context, low memory
            static constexpr engine::SystemEvent kSaid[] = {
                engine::SystemEvent::Background, engine::SystemEvent::FocusLost, engine::SystemEvent::FocusGained,
                engine::SystemEvent::RenderDeviceReset, engine::SystemEvent::RenderTargetsReset,
                engine::SystemEvent::LowMemory};
            const engine::SystemEvent said = kSaid[uniform(0, int(std::size(kSaid)) - 1)];
            note(std::string("system says ") + engine::systemEventName(said) + " on " + layerName());
            if (said == engine::SystemEvent::FocusLost) {
                loseFocus();
            } else if (said == engine::SystemEvent::Background) {
                rt_->deliver(said);
                const std::uint64_t drawn = rt_->framesDrawn();
                for (int i = uniform(0, 20); i > 0; --i) advance();
                if (rt_->framesDrawn() != drawn) {
                    ADD_FAILURE() << "a frame was drawn in the background, seed " << seed_ << history();
                    failed_ = true;
                }
                note("system says foreground on " + layerName());
                rt_->deliver(engine::SystemEvent::Foreground);
                // The app went away as a focus loss does: the player comes back to a paused game.
                focusLoss_ = engine::director().isInTransition() ? FocusLoss::Waiting : FocusLoss::Next;
            } else {
                rt_->deliver(said);
            }
        }
        advance();
    }

    void loseFocus() {
        note("focus lost on " + layerName());
        rt_->injectFocusLost();
        focusLoss_ = engine::director().isInTransition() ? FocusLoss::Waiting : FocusLoss::Next;
    }
    // A focus loss leaves a kitchen whose day still runs, or the creator, paused behind an open
    // overlay (or a kitchen under the card it opens with): the player never comes back to a game that went on unseen. It reaches the scene
    // on the next frame, or at the end of a fade under way; one that meets a scene change
    // starting in that frame belongs to the scene going away.
    enum class FocusLoss { None, Next, Waiting };
    FocusLoss focusLoss_ = FocusLoss::None;
    void checkFocusLoss(engine::Scene* before) {
        if (focusLoss_ == FocusLoss::None || engine::director().isInTransition()) return;
        const bool heard = focusLoss_ == FocusLoss::Waiting || runningScene() == before;
        focusLoss_ = FocusLoss::None;
        if (!heard) return;
        engine::Scene* s = runningScene();
        engine::Layer* game = nullptr;
        for (engine::Node* n : s ? s->getChildren() : std::vector<engine::Node*>{}) {
            if (auto* k = dynamic_cast<Kitchen*>(n); k && !k->dayOver) game = k;
            if (auto* c = dynamic_cast<BurgerCreatorModeScene*>(n)) game = c;
        }
        // (A kitchen held under a card before its day has not started: the card is its pause.)
        const bool heldByCard = s && s->getChildByName("DayStartCard");
        if (game && !(game->isPaused() && ((IsPauseScene && hasPauseOverlay()) || heldByCard))) {
            ADD_FAILURE() << game->typeName() << " runs on after the focus went, at frame " << frame_ << ", seed "
                          << seed_ << "; the last touches:" << history();
            failed_ = true;
        }
    }

    // The shared state stays within its ranges; the pause flag means a pause overlay is up.
    void checkState() {
        const std::string where = "frame " + std::to_string(frame_) + " on " + layerName() + ", seed " +
                                  std::to_string(seed_) + "; the last touches:" ;
        auto fail = [&](const std::string& what) {
            ADD_FAILURE() << what << " at " << where << history();
            failed_ = true;
        };
        if (!runningScene()) fail("no scene runs");
        if (WhichMonth < 1 || WhichMonth > 12) fail("WhichMonth " + std::to_string(WhichMonth));
        if (WhichDate < 1 || WhichDate > 31) fail("WhichDate " + std::to_string(WhichDate));
        if (WhichDay < 1 || WhichDay > 372) fail("WhichDay " + std::to_string(WhichDay));
        if (WhichGames < 0 || WhichGames > 3) fail("WhichGames " + std::to_string(WhichGames));
        if (TimerModeCount < 0) fail("TimerModeCount " + std::to_string(TimerModeCount));
        if (TotalTaskMoney < 100) fail("TotalTaskMoney " + std::to_string(TotalTaskMoney));
        const int* tallies[] = {&SCORE, &TotalMoney, &TotalCoin, &TotalGetMoney, &TotalMixburgerDrink,
                                &TotalBurger, &TotalDrink, &TotalPopkon, &TotalIceCream};
        for (const int* t : tallies)
            if (*t < 0) fail("a tally is negative");
        if (TotalBurger > TotalMixburgerDrink || TotalDrink + TotalPopkon + TotalIceCream > TotalMixburgerDrink)
            fail("more burgers or sides than orders");
        for (int side : {WhichShow, Which})
            if (side != 0 && (side < 13 || side > 18)) fail("an ordered side " + std::to_string(side));
        // The order pools are shuffled in place: always the same fillings, only their order changes.
        auto sorted = [](const int* a) {
            std::vector<int> v(a + 1, a + 11);
            std::sort(v.begin(), v.end());
            return v;
        };
        static const std::vector<int> kFillings{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        if (sorted(arrFill) != kFillings || sorted(arr) != kFillings) fail("an order pool lost a filling");
        if (arrFill[0] != 0 || arr[0] != 0) fail("an order pool's unused entry changed");
        if (IsPauseScene && !hasPauseOverlay()) fail("IsPauseScene is set with no pause overlay on the screen");
        // A time-attack game aims at the target of the games won so far, whatever came before it.
        if (engine::Scene* sc = runningScene())
            for (engine::Node* n : sc->getChildren())
                if (auto* t = dynamic_cast<TimerModeScene*>(n); t && !t->dayOver) {
                    const int count = std::max(0, TimerModeCount);
                    if (TotalTaskMoney != std::min(100 + 10LL * (count / 5), 2147483647LL))
                        fail("a time-attack target of " + std::to_string(TotalTaskMoney) + " after " + std::to_string(count) +
                             " games won");
                }
        // A card a career day opens with holds the kitchen under it: paused, its clock still.
        std::optional<kitchen::ClockDigits> clockUnderCard;
        if (engine::Scene* sc = runningScene(); sc && sc->getChildByName("DayStartCard"))
            for (engine::Node* n : sc->getChildren())
                if (auto* k = dynamic_cast<Kitchen*>(n)) {
                    if (!k->isPaused()) fail("a kitchen runs under a card");
                    if (clockUnderCard_ && *clockUnderCard_ != k->clockDigits) fail("the clock ran under a card");
                    clockUnderCard = k->clockDigits;
                }
        clockUnderCard_ = clockUnderCard;
        if (frame_ % 10 == 0) checkCareer(fail);
    }
    std::optional<kitchen::ClockDigits> clockUnderCard_;

    // The stored career is one real position, a reached working date whose day of the year goes
    // with its month and date; a reached date stays reached; a date becomes reached only as
    // the position a won day advances to (a fuzzed calendar, paged and left, reaches nothing);
    // and the position never moves back, nor a date's record fall (progress_watch.h).
    template <class Fail>
    void checkCareer(const Fail& fail) {
        const engine::SettingsStore& s = rt_->store();
        for (const std::string& broken : progressWatch_.everyRecord(s)) fail(broken);
        const int m = s.getIntegerForKey("WhichMonth"), d = s.getIntegerForKey("WhichDate"), day = s.getIntegerForKey("WhichDay");
        const std::string at = std::to_string(m) + "/" + std::to_string(d) + " (day " + std::to_string(day) + ")";
        if (m < 1 || m > 12 || d < 1 || d > 31 || (d % 7 == 0 && d <= 28) || day != 31 * (m - 1) + d)
            fail("the stored career position is no working date of the year: " + at);
        char key[40];
        std::snprintf(key, sizeof key, "DateFill_%d_%d", m, d);
        if (!s.getBoolForKey(key)) fail("the stored position is not a reached date: " + at);
        for (int month = 1; month <= 12; ++month)
            for (int date = 1; date <= 31; ++date) {
                std::snprintf(key, sizeof key, "DateFill_%d_%d", month, date);
                const bool now = s.getBoolForKey(key);
                bool& before = reached_[month][date];
                if (before && !now) fail(std::string("a reached date was lost: ") + key);
                if (!before && now && checkedOnce_ && (month != m || date != d))
                    fail(std::string("a date was reached that no won day led to: ") + key + ", the career stands on " + at);
                before = now;
            }
        checkedOnce_ = true;
    }
    bool reached_[13][32] = {};
    bool checkedOnce_ = false;
    bot::ProgressWatch progressWatch_;

    // A kitchen after every frame: one guide arrow at most, and the score raised only by a serve
    // whose plate shows its card, never once the clock shows 00:00.
    void checkKitchen(double dt) {
        for (const std::string& broken : kitchenWatch_.afterFrame(runningScene(), dt)) {
            ADD_FAILURE() << broken << " at frame " << frame_ << ", seed " << seed_ << "; the last touches:" << history();
            failed_ = true;
        }
    }
    bot::KitchenWatch kitchenWatch_;
    bool hasPauseOverlay() const {
        std::function<bool(engine::Node*)> find = [&](engine::Node* n) {
            if (std::string_view(n->typeName()) == "PauseScene") return true;
            for (engine::Node* c : n->getChildren())
                if (find(c)) return true;
            return false;
        };
        return runningScene() && find(runningScene());
    }

    // Where the case begins: the real launch, or a scene built directly after it.
    void enter(Entry e) {
        launch();
        frames(2);
        switch (e) {
        case Entry::Launch: return;
        case Entry::Calendar:
            // A career some way into the year, on a reached date of another month.
            WhichMonth = uniform(1, 12);
            WhichDate = uniform(1, 31);
            if (WhichDate % 7 == 0) --WhichDate;
            WhichDay = 31 * (WhichMonth - 1) + WhichDate;
            rt_->store().setIntegerForKey("WhichMonth", WhichMonth);
            rt_->store().setIntegerForKey("WhichDate", WhichDate);
            rt_->store().setIntegerForKey("WhichDay", WhichDay);
            rt_->store().setBoolForKey("DateFill_" + std::to_string(WhichMonth) + "_" + std::to_string(WhichDate), true);
            for (int k = uniform(5, 60); k > 0; --k)
                rt_->store().setBoolForKey("DateFill_" + std::to_string(uniform(1, 12)) + "_" + std::to_string(uniform(1, 31)), true);
            WhichGames = 1;
            runScene(CalendarScene::createScene());
            return;
        case Entry::FirstDay:
            // A new player's first day, under its how-to-play card.
            WhichDay = WhichMonth = WhichDate = 1;
            rt_->store().setBoolForKey(kHowToPlaySeen, false);
            runScene(CareerModeScene::createScene());
            return;
        case Entry::CareerKitchen:
        case Entry::PausedKitchen:
            WhichDay = uniform(1, 372);
            WhichMonth = WhichDay <= 31 ? 1 : std::min(12, (WhichDay - 1) / 31 + 1);
            WhichDate = WhichDay - 31 * (WhichMonth - 1);
            if (WhichDate % 7 == 0) {
                --WhichDate;
                --WhichDay;
            }
            runScene(CareerModeScene::createScene());
            if (e == Entry::PausedKitchen) {
                step(1.0);
                const nlohmann::json s = engine::dumpNode(runningScene());
                const nlohmann::json* k = gametest::KitchenLayer(s);
                ASSERT_NE(k, nullptr);
                for (const auto& n : k->at("children"))
                    if (n.value("texture", "") == "game_btn_pause.png") tap(gametest::BoxCentre(n));
                ASSERT_TRUE(IsPauseScene) << "the pause button did not open the overlay";
            }
            return;
        case Entry::TimeAttack:
            TimerModeCount = uniform(0, 30);
            TotalTaskMoney = 100 + 10 * uniform(0, 12);
            runScene(TimerModeScene::createScene());
            return;
        case Entry::Creator: runScene(BurgerCreatorModeScene::createScene()); return;
        case Entry::Results:
            WhichGames = uniform(1, 3);
            TotalTaskMoney = 100 + 10 * uniform(0, 4);
            SCORE = TotalGetMoney = uniform(0, 300);
            TotalMixburgerDrink = uniform(20, 40);
            TotalBurger = uniform(0, TotalMixburgerDrink);
            runScene(GameOverScene::createScene());
            return;
        }
    }

    std::uint64_t seed_ = 0;
    bool failed_ = false;
};

TEST_P(Fuzz, RandomTouchesKeepTheGameWhole) {
    const FuzzCase& c = GetParam();
    seed_ = envNumber("GRILLVANE_FUZZ_SEED", 1) * 1000003 + c.seed;
    random_.seed(seed_);
    enter(c.entry);
    if (HasFatalFailure()) return;
    checkState();
    const long steps = long(envNumber("GRILLVANE_FUZZ_STEPS", 2500));
    std::set<std::string> visited;
    for (long i = 0; i < steps && !failed_; ++i) {
        randomInput();
        visited.insert(layerName());
        // Keep the event log from growing over a long run.
        if (i % 200 == 0) rt_->events().clear();
    }
    std::string seen;
    for (const auto& v : visited) seen += " " + v;
    RecordProperty("scenes", seen);
    std::printf("[ info ] seed %llu, %ld frames, scenes:%s\n", (unsigned long long)seed_, frame_, seen.c_str());
    EXPECT_FALSE(visited.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryScene, Fuzz,
                         ::testing::Values(FuzzCase{"FromTheLaunch", Entry::Launch, 11},
                                           FuzzCase{"Calendar", Entry::Calendar, 23},
                                           FuzzCase{"CareerKitchen", Entry::CareerKitchen, 37},
                                           FuzzCase{"FirstDay", Entry::FirstDay, 43},
                                           FuzzCase{"PausedKitchen", Entry::PausedKitchen, 41},
                                           FuzzCase{"TimeAttack", Entry::TimeAttack, 53},
                                           FuzzCase{"Creator", Entry::Creator, 67},
                                           FuzzCase{"Results", Entry::Results, 79}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
