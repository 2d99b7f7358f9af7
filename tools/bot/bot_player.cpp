// The bot player: see bot_player.h.
#include "bot_player.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/StoredKeys.h"
#include "career/CalendarScene.h"
#include "desktop_host_activity.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "kitchen/Catalogue.h"
#include "order_bot.h"
#include "script_runner.h"

namespace bot {
namespace fs = std::filesystem;

// The text goes into failure and progress messages; February 3 as day 34 reads "2/3 (day 34)".
std::string CareerDate::str() const {
    return std::to_string(month) + "/" + std::to_string(date) + " (day " + std::to_string(day) + ")";
}

// A month outside 1 to 12 gives an empty string instead of reading past the table. checkCalendar
// compares the result with the label on the calendar, so the capitals matter.
const char* monthName(int month) {
    static const char* const kNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

namespace {

// A broken walk: the game did not lead where a player expects, so the walk cannot go on.
struct Stuck : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The format must hold exactly two %d, month first and date second: DateFill_%d_%d with 2 and 3
// gives DateFill_2_3. Text beyond 63 characters would be cut off, so a longer key format needs a
// larger buffer.
std::string key(const char* format, int month, int date) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, month, date);
    return buf;
}

// The nine values of the results screen, in the order it lists them, with the label's place,
// the stored key of the career day and the global the kitchen left.
struct ResultRow {
    // Used in failure messages.
    const char* name;
    // Where numberAt looks for the value on the results layer; a layout change there has to be
    // repeated here.
    float x, y;
    // Takes month and date through key(), so one row serves any day of the career.
    const char* keyFormat;
    // A pointer, so a check reads what the global holds at that moment and not what it held when
    // the table was built.
    const int* global;
};
// The order is shared with the enum below and with Player::Day::before, which are indexed by the
// same row numbers. Moving a row means moving its enumerator too.
const ResultRow kResultRows[9] = {
    {"orders", 337.629f, 517.594f, "TotalMixburgerDrink_%d_%d", &TotalMixburgerDrink},
    {"burgers", 337.629f, 435.594f, "TotalBurger_%d_%d", &TotalBurger},
    {"popcorn", 337.629f, 353.594f, "TotalPopkon_%d_%d", &TotalPopkon},
    {"drinks", 337.629f, 271.594f, "TotalDrink_%d_%d", &TotalDrink},
    {"ice creams", 337.629f, 189.594f, "TotalIceCream_%d_%d", &TotalIceCream},
    {"target", 744.151f, 517.594f, "TotalTaskMoney_%d_%d", &TotalTaskMoney},
    {"money", 744.151f, 435.594f, "TotalMoney_%d_%d", &TotalMoney},
    {"coins", 744.151f, 353.594f, "TotalCoin_%d_%d", &TotalCoin},
    {"earned", 744.151f, 273.435f, "TotalGetMoney_%d_%d", &TotalGetMoney},
};
// Indexes into kResultRows, and into arrays filled in its order.
enum { kOrders, kBurgers, kPopcorn, kDrinks, kIceCreams, kTarget, kMoney, kCoins, kEarned };

// The calendar's record panel: row 1 the day of the year, then the nine stored values, where
// the calendar puts them (CalendarScene::kRecordRowAt).
const char* const kPanelKeys[10] = {
    nullptr,
    "TotalTaskMoney_%d_%d",
    "TotalMixburgerDrink_%d_%d",
    "TotalBurger_%d_%d",
    "TotalPopkon_%d_%d",
    "TotalDrink_%d_%d",
    "TotalIceCream_%d_%d",
    "TotalMoney_%d_%d",
    "TotalCoin_%d_%d",
    "TotalGetMoney_%d_%d",
};
// Rows count from 0 here and the calendar's table is read one entry further on, so panelRow(0) is
// kRecordRowAt[1], the day of the year. That row has no stored key, which is why loops over
// kPanelKeys start at 1.
engine::Vec2 panelRow(int r) { return CalendarScene::kRecordRowAt[r + 1]; }

// The shift clock as the four digit pictures show it, in seconds; nullopt when unreadable.
std::optional<int> clockShown(const Node* layer) {
    // Callers may pass the result of layerOf unchecked; a null layer reads as an unreadable clock.
    if (!layer) return std::nullopt;
    std::vector<int> digits;
    for (const Node* n : layer->getChildren()) {
        int d = 0;
        char tail = 0;
        // sscanf reports how many values it converted, not whether the text after the last one
        // matched. Reading the final letter as a value and testing it for g proves that the name
        // went on to .png.
        if (std::sscanf(texture(n).c_str(), "game_timer_digital_%d.pn%c", &d, &tail) == 2 && tail == 'g') digits.push_back(d);
    }
    // Fewer or more than four digit pictures means the clock cannot be trusted as read, so no time
    // is returned.
    if (digits.size() != 4) return std::nullopt;
    // The digits are taken in child order as two for minutes and two for seconds: 0, 2, 3, 0 gives
    // 2 * 60 + 30 = 150.
    return (digits[0] * 10 + digits[1]) * 60 + digits[2] * 10 + digits[3];
}

// The shown month's layer of a calendar dump: the one of the twelve month layers at x = 0.
const Node* shownMonthLayer(const Node* calendar) {
    // The comparison with 0 is exact, so a layer still sliding into place does not count, and the
    // result is null when none has arrived.
    for (const Node* c : calendar->getChildren())
        if (std::string_view(c->typeName()) == "Layer" && c->getPositionX() == 0.0f) return c;
    return nullptr;
}

// The date boxes of a month layer, dates 1..31 in order.
std::vector<const Node*> dateBoxes(const Node* monthLayer) {
    // The date is not read from the box: box d - 1 stands for date d purely by child order.
    // Callers check that there are 31 boxes before they index.
    std::vector<const Node*> out;
    for (const Node* c : monthLayer->getChildren())
        if (texture(c).rfind("calendar_box_", 0) == 0) out.push_back(c);
    return out;
}

// The mark of a date box (tick or circle), or null.
const Node* markOf(const Node* box) {
    // A mark can be present but hidden, so the caller still has to ask whether it is visible.
    for (const Node* c : box->getChildren()) {
        const std::string& t = texture(c);
        if (t == "career_calendar_right.png" || t == "career_calendar_circle.png") return c;
    }
    return nullptr;
}

// Matches the start of the line alone: rfind with position 0 tests no later place, so a line that
// mentions "store:" further on is not trouble.
bool isEngineTrouble(const std::string& line) {
    static const char* const kPrefixes[] = {"store:", "texture: cannot", "font: cannot", "audio: cannot find",
                                            "audio: cannot load", "render texture:", "files:", "screenshot:"};
    for (const char* p : kPrefixes)
        if (line.rfind(p, 0) == 0) return true;
    return false;
}

}  // namespace

// What playKitchenDay knows about a day once it is over, handed to checkResults to judge the
// results screen against.
struct Player::Day {
    CareerDate date;
    // Computed from the date by targetOf, not read off the screen, so it can serve as the expected
    // value.
    int target = 0;
    // The bot served nothing on purpose, so the checks expect zero orders and a missed target.
    bool lose = false;
    // Orders the bot built. The game may have counted one fewer when the shift ended during the
    // last one.
    int served = 0;
    bool hadRecord = false;  // the date had a stored record when its kitchen opened
    int before[9] = {};      // that record, in the order of the results screen
};

// The last argument 0 keeps a driver already named in the environment, so a caller can still
// choose a real display or sound. Both are set here, before launch() creates the first runtime.
Player::Player(Options options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) throw std::invalid_argument("bot: Options::dataDir is required");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// The order matters: the script runner was built on the runtime, so it goes first, and the app
// delegate outlives the runtime it was launched in. Resetting the globals keeps this walk's state
// from reaching another player in the same process.
Player::~Player() {
    runner_.reset();
    runtime_.reset();
    app_.reset();
    ResetGlobalsForTests();
}

// Throws instead of dereferencing null when nothing has been launched yet.
engine::Runtime& Player::runtime() {
    if (!runtime_) throw std::logic_error("bot: launch() first");
    return *runtime_;
}

// Records a failed expectation and lets the walk go on, so one run can report many. A Stuck
// exception is for the other case, where no next step is possible; run() turns it into a single
// failure.
void Player::fail(const std::string& where, const std::string& what) {
    report_.failures.push_back(where + ": " + what);
    if (options_.progress) options_.progress("FAIL " + where + ": " + what);
}

// --- time and touches ---

const Node* Player::scene() const { return runtime_->director().getRunningScene(); }

// After every frame: at most one guide arrow, and the score raised only by a serve whose plate
// shows its card, before the clock shows 00:00.
void Player::frame() {
    // wait() and tap() both move the game through here, so the watches see the frames in between
    // and not just the state at the end of a step.
    runner_->frame();
    for (const std::string& broken : kitchenWatch_.afterFrame(runtime_->director().getRunningScene(), desktop::kFrameSeconds))
        fail(screen() + " at " + std::to_string(runtime_->time()) + " s", broken);
    // An empty place makes watchProgress name the screen and time itself, and false limits the
    // look to the date being played.
    watchProgress("", false);
}

// Two depths of the same watch: after a frame, the record of the date in WhichMonth and WhichDate;
// at a checkpoint, through checkCareerRule, the records of the whole store.
void Player::watchProgress(const std::string& where, bool everyDate) {
    const engine::SettingsStore& store = runtime_->store();
    const std::vector<std::string> broken =
        everyDate ? progressWatch_.everyRecord(store) : progressWatch_.afterFrame(store, WhichMonth, WhichDate);
    if (broken.empty()) return;
    // Built after the early return, so the frames where nothing is broken do not pay for the text.
    const std::string at = where.empty() ? screen() + " at " + std::to_string(runtime_->time()) + " s" : where;
    for (const std::string& b : broken) fail(at, b);
}

// Game time, rounded to whole frames: with frames of 1/60 s, 0.1 s is 6 frames. Less than half a
// frame steps none.
void Player::wait(double seconds) {
    for (long n = std::lround(seconds / desktop::kFrameSeconds); n > 0; --n) frame();
}

// The touch begins in one frame and ends in the next, so the game handles the two phases apart. A
// tap thus costs two frames, which serveOrders adds to its own time count. Nodes found earlier may
// be gone afterwards.
void Player::tap(engine::Vec2 p) {
    runtime_->injectTouch(engine::TouchPhase::Began, p);
    frame();
    runtime_->injectTouch(engine::TouchPhase::Ended, p);
    frame();
}

void Player::tapNode(const Node* node) { tap(centreOf(node)); }

// Screens are told apart by the type of the running scene's first child, its layer. The result is
// empty when there is no scene or it has no children.
std::string Player::screen() {
    const engine::Scene* s = runtime_->director().getRunningScene();
    if (!s || s->getChildren().empty()) return "";
    return s->getChildren().front()->typeName();
}

bool Player::waitForLayer(const std::string& type, double limit, double every) {
    // A fade hands over at its midpoint but takes no touches until it ends, as the player sees
    // the veil lift.
    for (double t = 0; t <= limit; t += every) {
        // The look comes before the wait, so a layer that is already there costs no game time. The
        // limit is included: 100 s in steps of 1 s makes 101 looks.
        if (!runtime_->director().isInTransition() && screen() == type) return true;
        wait(every);
    }
    return false;
}

// For steps the walk cannot continue without: a timeout throws Stuck and ends the walk. The scene
// returned is the one running now, and its nodes should not be kept past the next change of scene.
const Node* Player::waitForLayerOrFail(const std::string& type, const std::string& why, double limit, double every) {
    if (!waitForLayer(type, limit, every))
        throw Stuck(why + ": expected " + type + " within " + std::to_string(int(limit)) + " s, the screen shows " +
                    (screen().empty() ? std::string("nothing") : screen()));
    return scene();
}

// idleActions is the exact number of actions the button runs at rest: 0 for one that stands still,
// 1 for one that keeps bouncing. Any other count means it is still moving in or out. False means
// the limit passed; the caller decides whether that is a failure or the end of the walk.
bool Player::tapWhenIdle(const std::string& file, int idleActions, double limit) {
    for (double t = 0; t <= limit; t += 0.1) {
        // Looked up again on each pass, because the scene may have been replaced during the wait.
        const Node* node = runtime_->director().isInTransition() ? nullptr : findTexture(scene(), file);
        if (node && node->getNumberOfRunningActions() == idleActions && onScreen(node) && enabled(node)) {
            tapNode(node);
            return true;
        }
        wait(0.1);
    }
    return false;
}

// --- launch and the menus ---

void Player::launch() {
    // A second call is a relaunch: the runtime is thrown away and a new one reads the same data
    // directory, so the career has to come back from what was stored.
    if (runtime_) {
        // A new runtime counts time from its own start; run() adds this sum to get the game time
        // of the whole walk.
        timeBeforeRuntime_ += runtime_->time();
        runner_.reset();
        runtime_.reset();
        // Also numbers the launch in messages, shifts the seed below and keeps the resume step to
        // the first launch.
        ++report_.relaunches;
    } else if (options_.startAt && !fs::exists(fs::path(options_.dataDir) / engine::RuntimeOptions{}.storeFileName)) {
        // A player who has got this far before: the stored position and every date on the way
        // reached.
        fs::create_directories(options_.dataDir);
        // This store is written before any runtime exists. The condition above skips it when the
        // data directory already has a store file, so a career under way is not overwritten.
        engine::SettingsStore store((fs::path(options_.dataDir) / engine::RuntimeOptions{}.storeFileName).string());
        store.setBoolForKey("IasAppLoadeFirstTime", true);
        store.setIntegerForKey("TimerModeCount", 0);
        // Steps from the first date through the working dates as wins would, marking them reached.
        // December 31 also ends it, for a startAt the steps do not land on, such as a rest date.
        for (CareerDate d; ; d = nextAfterWin(d)) {
            store.setBoolForKey(key("DateFill_%d_%d", d.month, d.date), true);
            // Mirrored in reached_, or checkCareerRule would report these dates as reached without
            // a win.
            reached_.insert({d.month, d.date});
            if (d == *options_.startAt || (d.month == 12 && d.date == 31)) break;
        }
        store.setIntegerForKey("WhichMonth", options_.startAt->month);
        store.setIntegerForKey("WhichDate", options_.startAt->date);
        store.setIntegerForKey("WhichDay", options_.startAt->day);
        // The runtime created further down opens the same file, so the values have to be on disk
        // by then.
        store.flush();
        position_ = *options_.startAt;
    }
    // Without this the globals could still hold the previous launch's values, and the comparison
    // of loaded with stored position below would prove nothing.
    ResetGlobalsForTests();

    engine::RuntimeOptions ro;
    ro.window = false;
    ro.audio = true;
    ro.resourceDir = options_.resourceDir.empty() ? std::string(GRILLVANE_RESOURCES_DIR) : options_.resourceDir;
    ro.writableDir = options_.dataDir;
    // Shifts the seed with each relaunch, still repeatably: seed 1 gives 1, then 7920, then 15839.
    ro.seed = options_.seed + std::uint64_t(report_.relaunches) * 7919;
    ro.echoLogToStderr = false;
    runtime_ = std::make_unique<engine::Runtime>(ro);
    desktop::ConnectDesktopHost(*runtime_, (fs::path(options_.dataDir) / "Pictures").string());
    runner_ = std::make_unique<desktop::ScriptRunner>(*runtime_);
    // Called for the runtime of each launch, before the app starts in it, so the caller can attach
    // to the first frame.
    if (options_.onRuntime) options_.onRuntime(*runtime_);
    // Kept over relaunches; only the runtime around it is new.
    if (!app_) app_ = std::make_unique<AppDelegate>();
    runtime_->launch(*app_);

    const std::string where = "launch " + std::to_string(report_.relaunches + 1);
    if (screen() != "SplashScreen") fail(where, "the first scene is " + screen() + ", not the splash");
    // On the first launch of a resumed career the store is the source of what to expect. Later
    // launches are held against what the walk itself has counted, or lost progress would go
    // unnoticed.
    if (options_.resume && report_.relaunches == 0) {
        const engine::SettingsStore& s = runtime_->store();
        position_ = {s.getIntegerForKey("WhichMonth"), s.getIntegerForKey("WhichDate"), s.getIntegerForKey("WhichDay")};
        timeAttackWon_ = s.getIntegerForKey("TimerModeCount");
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d)
                if (s.getBoolForKey(key("DateFill_%d_%d", m, d))) reached_.insert({m, d});
    }
    // A new career has nothing marked yet, and January 1 is open without a win.
    if (reached_.empty()) reached_.insert({1, 1});
    // The globals show what the game loaded, position_ what it should have loaded.
    if (WhichMonth != position_.month || WhichDate != position_.date || WhichDay != position_.day)
        fail(where, "loaded " + CareerDate{WhichMonth, WhichDate, WhichDay}.str() + ", stored was " + position_.str());
    if (TimerModeCount != timeAttackWon_)
        fail(where, "loaded TimerModeCount " + std::to_string(TimerModeCount) + ", expected " + std::to_string(timeAttackWon_));
    checkReachedDates(where);
    checkCareerRule(where);
}

// Starts from the splash or from the main menu and ends in mode selection, where playCareer,
// playTimeAttack and playCreator each begin.
void Player::toModeSelection() {
    if (screen() == "SplashScreen") waitForLayerOrFail("MainScene", "the splash", 2);
    if (screen() != "MainScene") waitForLayerOrFail("MainScene", "to the main menu", 2);
    // The play button reacts once it has slid in (its idle bounce is then its only action).
    if (!tapWhenIdle("btn_play.png", 1, 5)) throw Stuck("the main menu's play button never settled");
    waitForLayerOrFail("LavelScreen", "main menu play", 3);
}

// Draining empties the queue, so an engine message is reported once, under the step during which
// it came up. Events of other kinds are dropped.
void Player::drainEvents(const std::string& where) {
    for (const Json& e : runtime_->events().drain()) {
        if (e.value("kind", "") != "log") continue;
        const std::string line = e.value("text", "");
        if (isEngineTrouble(line)) fail(where, "engine trouble: " + line);
    }
}

// --- checks ---

void Player::checkStoredPosition(const std::string& where) {
    // position_ is the walk's own account, moved by nextAfterWin when a career day is won, so this
    // compares the game's advance with an independent one.
    const engine::SettingsStore& s = runtime_->store();
    const CareerDate stored{s.getIntegerForKey("WhichMonth"), s.getIntegerForKey("WhichDate"), s.getIntegerForKey("WhichDay")};
    if (!(stored == position_)) fail(where, "stored position " + stored.str() + ", the advance rule gives " + position_.str());
}

// One direction of the comparison: whatever was reached must still be stored. The other direction,
// that nothing extra is stored, is in checkCareerRule.
void Player::checkReachedDates(const std::string& where) {
    const engine::SettingsStore& s = runtime_->store();
    for (const auto& [m, d] : reached_)
        if (!s.getBoolForKey(key("DateFill_%d_%d", m, d))) fail(where, "reached date " + std::to_string(m) + "/" + std::to_string(d) + " was lost");
}

// The rule every step keeps: the stored position is one real, reached position, and no date is
// reached that was not won into (or reached before the walk began).
void Player::checkCareerRule(const std::string& where) {
    // True asks for the records of the whole store here, not just the current date's.
    watchProgress(where, true);
    const engine::SettingsStore& s = runtime_->store();
    const CareerDate stored{s.getIntegerForKey("WhichMonth"), s.getIntegerForKey("WhichDate"), s.getIntegerForKey("WhichDay")};
    if (!isCareerPosition(stored)) fail(where, "the stored position " + stored.str() + " is no working date of the year");
    else if (!s.getBoolForKey(key("DateFill_%d_%d", stored.month, stored.date))) fail(where, "the stored position " + stored.str() + " is not reached");
    // The game's year has 31 dates in each month, so this looks at 12 * 31 = 372 keys. A newly won
    // date must be in reached_ before this runs, or it is reported.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            if (s.getBoolForKey(key("DateFill_%d_%d", m, d)) && !reached_.count({m, d}))
                fail(where, "date " + std::to_string(m) + "/" + std::to_string(d) + " is reached but was never won into");
}

// Has to run as soon as the kitchen is up, before the clock has counted. Career and time attack
// share it and differ in the target and clock passed in. An unreadable number differs from any
// expected value, so it fails as well, shown as a question mark.
void Player::checkKitchenStart(const Node* layer, int target, int clockSeconds, const std::string& where) {
    const auto shownTarget = numberAt(layer, 650, 38);
    if (shownTarget != target)
        fail(where, "the kitchen shows the target " + (shownTarget ? std::to_string(*shownTarget) : "?") +
                        ", expected " + std::to_string(target));
    const auto clock = clockShown(layer);
    if (clock != clockSeconds)
        fail(where, "the shift clock starts at " + (clock ? std::to_string(*clock) : "?") + " s, expected " +
                        std::to_string(clockSeconds) + " s");
}

void Player::putAwayDayCards(const CareerDate& date, const std::string& where) {
    // What the day must open with: how to play on the first day until it has been put away
    // once, then what opens today on the career's own day (a replay had it already).
    std::vector<std::string> expected;
    if (date.day == 1 && !runtime_->store().getBoolForKey(kHowToPlaySeen)) expected.push_back("how to play");
    // What opens today: usable now and not on the last working day (a rest date is none).
    CareerDate last{date.month, date.date - 1, date.day - 1};
    // The calendar day before, over a month's edge where needed: 2/1 on day 32 gives 1/31 on day
    // 31. January 1 gives day 0, which the loop below does not use, as it starts from day 2.
    if (last.date == 0) last = {date.month - 1, 31, date.day - 1};
    // Just the day number steps back once more, since nothing below reads the date again. An item
    // that becomes usable on a rest date is therefore announced on the working day after it.
    if (isRestDate(last.date)) --last.day;
    std::vector<int> opening;
    for (int i = 1; i <= catalogue::kCount && date.day > 1; ++i)
        if (catalogue::usableOnDay(i, date.day) && !catalogue::usableOnDay(i, last.day)) opening.push_back(i);
    // A replayed date lies before the career's own day, so it opens without this card.
    if (!opening.empty() && date.day >= position_.day) expected.push_back("new today");

    for (const std::string& kind : expected) {
        // The cards come one at a time in the order of the list, and the tap at the end of each
        // pass makes way for the next. With one missing there is nothing to put away, so the rest
        // is not tried.
        const Node* card = findType(scene(), "DayStartCard");
        if (!card) {
            fail(where, "the day opened without its " + kind + " card");
            return;
        }
        if (kind == "new today") {
            const Node* words = card->getChildByName("words");
            for (int i : opening)
                if (!words || text(words).find(catalogue::at(i).name) == std::string::npos)
                    fail(where, std::string("the new-today card does not name ") + catalogue::at(i).name);
        }
        // The day waits under the card: its clock stands still however long the player reads.
        const auto before = clockShown(layerOf(scene()));
        // Longer than a second, so a clock still running would show another value.
        wait(1.5);
        if (clockShown(layerOf(scene())) != before) fail(where, "the clock ran under the " + kind + " card");
        tap({512, 384});
    }
    // Catches a surplus card, such as a how-to-play card that comes back or a new-today card on a
    // replay.
    if (findType(scene(), "DayStartCard")) fail(where, "a card the day should not open with is up");
    if (std::find(expected.begin(), expected.end(), "how to play") != expected.end() &&
        !runtime_->store().getBoolForKey(kHowToPlaySeen))
        fail(where, "the how-to-play card was put away but not remembered");
}

// The first time-attack game opens with its rule (the target, and that it grows), until it has
// been put away once; the clock stands still under it.
void Player::putAwayTimeAttackCard(int target, const std::string& where) {
    const Node* card = findType(scene(), "DayStartCard");
    // The stored flag decides which behaviour is right: once it is set, no card may appear and
    // nothing needs a tap.
    if (runtime_->store().getBoolForKey(kTimeAttackRuleSeen)) {
        if (card) fail(where, "the time-attack rule card is up again");
        return;
    }
    if (!card) {
        fail(where, "the first time-attack game opened without its rule card");
        return;
    }
    const Node* words = card->getChildByName("words");
    // The space after the number is part of the search, so a target of 50 is not found in "Earn
    // 500 ".
    if (!words || text(words).find("Earn " + std::to_string(target) + " ") == std::string::npos)
        fail(where, "the time-attack rule card does not name the target " + std::to_string(target));
    const auto before = clockShown(layerOf(scene()));
    wait(1.5);
    if (clockShown(layerOf(scene())) != before) fail(where, "the clock ran under the time-attack rule card");
    tap({512, 384});
    if (findType(scene(), "DayStartCard")) fail(where, "the time-attack rule card did not go");
    // The flag must be stored by now, or the next game would open with the rule again.
    if (!runtime_->store().getBoolForKey(kTimeAttackRuleSeen)) fail(where, "the time-attack rule card was put away but not remembered");
}

void Player::checkCalendar(const Node* s, const CareerDate& shown) {
    const std::string where = "calendar at " + shown.str();
    const Node* layer = layerOf(s);
    if (!layer) return;
    const engine::SettingsStore& store = runtime_->store();
    // The label is found by its place on the layer, so moving it in the game breaks this check.
    const Node* name = labelAt(layer, 381.259f, 701.486f);
    if (!name || text(name) != monthName(shown.month))
        fail(where, "the month name reads '" + (name ? text(name) : std::string()) + "'");
    if (numberAt(layer, panelRow(0).x, panelRow(0).y) != shown.day) fail(where, "the record panel's day row is not the day");
    for (int r = 1; r < 10; ++r) {
        const std::string k = key(kPanelKeys[r], shown.month, shown.date);
        // A value not stored yet is passed over here; replayDayBefore is stricter and expects 0
        // for it.
        if (!store.contains(k)) continue;
        const auto v = numberAt(layer, panelRow(r).x, panelRow(r).y);
        if (v != store.getIntegerForKey(k))
            fail(where, "the record panel shows " + (v ? std::to_string(*v) : "?") + " for " + k + ", stored " +
                            std::to_string(store.getIntegerForKey(k)));
    }
    // Unlike the other rows, the target is required for the shown date even before that date has
    // been played.
    if (store.getIntegerForKey(key("TotalTaskMoney_%d_%d", shown.month, shown.date)) != targetOf(shown.date))
        fail(where, "the stored target is not the date's target");

    const Node* month = shownMonthLayer(layer);
    if (!month) {
        fail(where, "no month is shown");
        return;
    }
    const auto boxes = dateBoxes(month);
    // The loop below indexes by date, so any other number of boxes ends the check here.
    if (boxes.size() != 31) {
        fail(where, std::to_string(boxes.size()) + " date boxes in the shown month");
        return;
    }
    for (int d = 1; d <= 31; ++d) {
        const Node* mark = markOf(boxes[d - 1]);
        // A hidden mark counts as no mark, and it has to agree with DateFill for each of the 31
        // dates.
        const bool marked = mark && mark->isVisible();
        const bool stored = store.getBoolForKey(key("DateFill_%d_%d", shown.month, d));
        if (marked != stored) fail(where, "date " + std::to_string(d) + (marked ? " is marked but not reached" : " is reached but not marked"));
        if (d == shown.date && (!mark || texture(mark) != "career_calendar_circle.png"))
            fail(where, "the current date has no circle");
        // Fails both ways: a rest date without a red box, and a working date with one.
        if (isRestDate(d) != (texture(boxes[d - 1]).find("red") != std::string::npos))
            fail(where, "date " + std::to_string(d) + " has the box " + texture(boxes[d - 1]));
    }
    for (const Node* item : findAll(layer, [](const Node* n) { return std::string_view(n->typeName()) == "MenuItemImage"; })) {
        const int tag = item->getTag();
        const bool on = enabled(item);
        // Tag 1 must be enabled except in December. Equal values are the error: enabled in
        // December is true == true, disabled in May is false == false. Tag 2 works the same way
        // with January.
        if (tag == 1 && on == (shown.month == 12)) fail(where, "the next-month button is wrongly " + std::string(on ? "enabled" : "disabled"));
        if (tag == 2 && on == (shown.month == 1)) fail(where, "the previous-month button is wrongly " + std::string(on ? "enabled" : "disabled"));
    }
}

// --- the career ---

void Player::openCalendar() {
    // Expects mode selection on the screen and ends on the calendar, checked against position_.
    // The count raised here also decides when playCareer replays a date.
    if (!tapWhenIdle("btn_career_mode.png", 1)) throw Stuck("mode selection's career button never settled");
    const Node* s = waitForLayerOrFail("CalendarScene", "mode selection career");
    ++report_.calendarVisits;
    checkCalendar(s, position_);
    checkCareerRule("calendar at " + position_.str());
    // With pageAwayEvery at 3 this happens on visits 3, 6 and so on. Entering the calendar again
    // below does not count as a visit, so it cannot set off another look.
    if (options_.pageAwayEvery > 0 && report_.calendarVisits % options_.pageAwayEvery == 0) {
        // A look at another month, then back and into the calendar again: it opens where the
        // career stands, and the month looked at gains nothing.
        const int arrow = position_.month < 12 ? 1 : 2;  // next month, or previous in December
        const auto items = findAll(layerOf(scene()), [arrow](const Node* n) {
            return std::string_view(n->typeName()) == "MenuItemImage" && n->getTag() == arrow;
        });
        if (items.empty()) throw Stuck("the calendar has no month arrow");
        tapNode(items.front());
        // Gives the month time to slide before the walk leaves the calendar.
        wait(0.8);
        if (!tapWhenIdle("career_btn_back.png", 0)) throw Stuck("the calendar's back button never settled");
        waitForLayerOrFail("LavelScreen", "calendar back");
        checkCareerRule("back from a look at another month");
        if (!tapWhenIdle("btn_career_mode.png", 1)) throw Stuck("mode selection's career button never settled");
        // The first calendar scene is gone by now, so the pointer is replaced before it is
        // checked.
        s = waitForLayerOrFail("CalendarScene", "mode selection career");
        ++report_.pageAways;
        checkCalendar(s, position_);
        checkCareerRule("calendar again at " + position_.str());
    }
}

std::optional<CareerDate> Player::replayDayBefore(const Node* calendar) {
    // A working date before the current one, in the same month: the one just before, or one or
    // two working dates further back, in turn.
    int before = position_.date;
    // The count of replays so far picks 1, 2 or 3 steps back. On date 10 with one replay done it
    // takes 2 steps, to date 8 if no rest date lies between.
    for (int back = 1 + report_.replays % 3; back > 0 && before > 1; --back) {
        --before;
        // A rest date cannot be played, so it does not use up a step. This can bring the value to
        // 0.
        if (isRestDate(before)) --before;
    }
    // No earlier working date in this month. Like the other returns before the tap, this leaves
    // the calendar untouched and playCareer plays the current day instead.
    if (before < 1 || before == position_.date) return std::nullopt;
    const Node* layer = layerOf(calendar);
    const Node* month = layer ? shownMonthLayer(layer) : nullptr;
    if (!month) return std::nullopt;
    const auto boxes = dateBoxes(month);
    if (boxes.size() != 31) return std::nullopt;
    tapNode(boxes[before - 1]);
    wait(0.7);  // the box's bounce
    const Node* l = layerOf(scene());
    const std::string where = "replay of " + std::to_string(position_.month) + "/" + std::to_string(before);
    // The day of the year follows from months of 31 days: 2/3 is 31 * 1 + 3 = 34.
    const CareerDate replay{position_.month, before, 31 * (position_.month - 1) + before};
    // Picking a date moves the globals. position_ stays where it is, and checkResults later
    // expects the stored position to have stayed too.
    if (WhichDate != replay.date || WhichDay != replay.day)
        fail(where, "selecting the date gave " + CareerDate{WhichMonth, WhichDate, WhichDay}.str());
    const engine::SettingsStore& store = runtime_->store();
    if (l) {
        if (numberAt(l, panelRow(0).x, panelRow(0).y) != replay.day) fail(where, "the panel's day row is not the replayed day");
        for (int r = 1; r < 10; ++r) {
            const std::string k = key(kPanelKeys[r], replay.month, replay.date);
            // A value never stored shows as 0; a target never stored as the date's own.
            if (numberAt(l, panelRow(r).x, panelRow(r).y) != store.getIntegerForKey(k, r == 1 ? targetOf(replay.date) : 0))
                fail(where, "the panel does not show the stored " + k);
        }
    }
    // Moves the step count on, so the next replay reaches back a different distance.
    ++report_.replays;
    checkCareerRule(where);
    return replay;
}

// Plays one day from the opening kitchen to the results screen and leaves that screen up for
// checkResults. The start is checked first, then the cards are put away, because the clock stands
// still under them.
Player::Day Player::playKitchenDay(const CareerDate& expected, bool lose, bool pause) {
    Day day;
    day.date = expected;
    day.lose = lose;
    day.target = targetOf(day.date.date);
    const std::string where = "day " + day.date.str();
    const Node* s = waitForLayerOrFail("CareerModeScene", where + " start");
    if (!(CareerDate{WhichMonth, WhichDate, WhichDay} == expected))
        fail(where, "the kitchen opened on " + CareerDate{WhichMonth, WhichDate, WhichDay}.str());
    checkKitchenStart(layerOf(s), day.target, careerClockSeconds(day.target), where);
    putAwayDayCards(expected, where);
    checkCareerRule(where + " start");
    const engine::SettingsStore& store = runtime_->store();
    // Taken before play, since the end of the day may overwrite the record. checkResults needs the
    // old values to tell which of the two days should have been kept.
    day.hadRecord = store.contains(key(kResultRows[kEarned].keyFormat, day.date.month, day.date.date));
    for (int i = 0; i < 9; ++i) day.before[i] = store.getIntegerForKey(key(kResultRows[i].keyFormat, day.date.month, day.date.date));
    if (pause) {
        // Lets the shift run a little, so the pause is tried on a moving clock.
        wait(2.0);
        pauseAndResume(where);
    }
    if (lose) {
        // Nothing is tapped, so the day ends when the clock runs out; one look a second is enough
        // for a wait this long.
        waitForLayerOrFail("GameOverScene", where + " (nothing served)", 100, 1.0);
    } else {
        day.served = serveOrders(120, 1.25);
        // serveOrders also returns as soon as the kitchen layer is gone, which can be before the
        // results screen has taken its place.
        if (screen() != "GameOverScene") waitForLayerOrFail("GameOverScene", where + " end", 3);
    }
    return day;
}

int Player::serveOrders(double limit, double nextOrderAfter) {
    // The order card is read from the kitchen's nodes, the way the kitchen tests' order bot
    // reads it; after a serve the next order cannot show before `nextOrderAfter` seconds, so the
    // bot looks again only then.
    int served = 0;
    // t adds up the game time spent: an order of 4 taps costs 4 * 2/60 + 1.25, about 1.38 s, when
    // nextOrderAfter is 1.25. The loop ends at the limit or when the kitchen is gone, whichever
    // comes first.
    for (double t = 0; t < limit;) {
        const Node* layer = gametest::KitchenLayer(scene());
        if (!layer) break;
        const gametest::OrderCard card = gametest::ReadOrderCard(layer);
        // False while the card cannot be worked on yet; then no button is looked up or tapped and
        // the bot looks again 0.1 s later.
        bool built = gametest::CardAcceptsTaps(layer, card);
        // Every button is found before the first tap: the kitchen may be gone after one.
        std::vector<engine::Vec2> taps;
        for (int index : built ? card.taps() : std::vector<int>{}) {
            const auto at = gametest::ButtonCentre(layer, index);
            if (!at) {
                built = false;
                break;
            }
            taps.push_back(*at);
        }
        for (const engine::Vec2 at : built ? taps : std::vector<engine::Vec2>{}) {
            tap(at);
            t += 2.0 / 60;
        }
        if (built) {
            // Counted once the taps are made, without asking the game. The shift can end during
            // them, which is why the result checks accept one order fewer than this.
            ++served;
            wait(nextOrderAfter);
            t += nextOrderAfter;
        } else {
            wait(0.1);
            t += 0.1;
        }
    }
    report_.ordersServed += served;
    return served;
}

void Player::pauseAndResume(const std::string& where) {
    const Node* button = findTexture(scene(), "game_btn_pause.png");
    const Node* layer = layerOf(scene());
    if (!button || !layer) {
        fail(where, "no pause button");
        return;
    }
    // Read before the tap, to compare with the clock under the overlay.
    const auto clockBefore = clockShown(layer);
    tapNode(button);
    wait(0.1);
    // The overlay node and the global flag must agree; either one alone is a failure.
    if (!hasType(scene(), "PauseScene") || !IsPauseScene) {
        fail(where, "the pause button did not open the pause overlay");
        return;
    }
    ++report_.pauses;
    wait(2.5);
    const auto clockPaused = clockShown(layerOf(scene()));
    // One second of difference is allowed, because the clock may tick between the first reading
    // and the overlay. From 90, a reading of 89 passes and 88 fails.
    if (clockPaused != clockBefore && clockBefore && clockPaused && *clockPaused < *clockBefore - 1)
        fail(where, "the shift clock ran on under the pause overlay");
    if (!tapWhenIdle("btn_resume.png", 1, 8)) {
        fail(where, "the resume button never settled");
        return;
    }
    // Time for the overlay to leave before the node and the flag are both checked again.
    wait(0.8);
    if (hasType(scene(), "PauseScene") || IsPauseScene) fail(where, "the pause overlay is still there 0.8 s after resume");
    if (IsPauseScene) fail(where, "IsPauseScene is still set after resume");
}

// Judges the results screen and returns whether the day was won. It must run before a button is
// tapped and before the caller moves position_, since the position the store should now hold is
// worked out from it.
bool Player::checkResults(const Day& day) {
    const std::string where = "results of " + day.date.str();
    const Node* s = scene();
    const Node* layer = layerOf(s);
    if (!layer || std::string_view(layer->typeName()) != "GameOverScene") throw Stuck(where + ": no results screen");
    int shown[9];
    for (int i = 0; i < 9; ++i) {
        const auto v = numberAt(layer, kResultRows[i].x, kResultRows[i].y);
        if (!v) {
            fail(where, std::string("no readable value for ") + kResultRows[i].name);
            // With a value missing the remaining checks have nothing to compare, so the outcome is
            // taken from the game's own globals and the walk goes on.
            return SCORE >= TotalTaskMoney;
        }
        shown[i] = *v;
        if (shown[i] != *kResultRows[i].global)
            fail(where, std::string(kResultRows[i].name) + " shows " + std::to_string(shown[i]) + ", the game holds " +
                            std::to_string(*kResultRows[i].global));
        if (shown[i] < 0) fail(where, std::string(kResultRows[i].name) + " is negative");
    }
    const engine::SettingsStore& store = runtime_->store();
    // A date keeps its best day by earnings: the day shown, unless the date had a better one.
    const bool best = !day.hadRecord || shown[kEarned] >= day.before[kEarned];
    for (int i = 0; i < 9; ++i) {
        const std::string k = key(kResultRows[i].keyFormat, day.date.month, day.date.date);
        // The nine values stay together: they all come from the new day or all from the old one,
        // not the higher of each.
        const int expected = best ? shown[i] : day.before[i];
        if (!store.contains(k) || store.getIntegerForKey(k) != expected)
            fail(where, k + " stored " + (store.contains(k) ? std::to_string(store.getIntegerForKey(k)) : "nothing") +
                            (best ? ", the screen showed " : ", the date's better day had ") + std::to_string(expected));
    }
    if (shown[kTarget] != day.target) fail(where, "the target shown is " + std::to_string(shown[kTarget]) + ", not " + std::to_string(day.target));
    if (shown[kEarned] != SCORE) fail(where, "the money earned is not the day's score");
    // Reaching the target exactly is a win.
    const bool success = shown[kEarned] >= shown[kTarget];
    const bool goodJob = findTexture(s, "bg_good_job.png") != nullptr;
    const bool tryAgain = findTexture(s, "bg_try_again.png") != nullptr;
    // Exactly one banner may be up, and it must be the one for the outcome.
    if (goodJob != success || tryAgain == success) fail(where, "the banner does not match the outcome");
    if (day.lose && (shown[kOrders] != 0 || shown[kEarned] != 0)) fail(where, "a day with nothing served shows orders or money");
    if (!day.lose && !success) fail(where, "the bot served every order it saw and still missed the target");
    // With 12 orders built, 11 or 12 may be counted: the last one can be cut off by the end of the
    // shift.
    if (!day.lose && (shown[kOrders] > day.served || shown[kOrders] < day.served - 1))
        fail(where, std::to_string(shown[kOrders]) + " orders counted, the bot built " + std::to_string(day.served));
    // What the counts allow: every order pays 3 to 15, a burger or a side or both.
    const int orders = shown[kOrders];
    // For 10 orders the money must lie between 30 and 150.
    if (shown[kEarned] < 3 * orders || shown[kEarned] > 15 * orders) fail(where, "the money earned does not fit the orders");
    // An order holds at most one burger and one side, and at least one of them. For 10 orders, 7
    // burgers and 5 sides fit; 7 burgers and 2 sides do not, as one order would be empty.
    if (shown[kBurgers] > orders || shown[kPopcorn] + shown[kDrinks] + shown[kIceCreams] > orders ||
        shown[kBurgers] + shown[kPopcorn] + shown[kDrinks] + shown[kIceCreams] < orders)
        fail(where, "burgers and sides do not add up to the orders");
    // Which sides the day can order.
    if (day.date.day < 2 && shown[kPopcorn] + shown[kDrinks] + shown[kIceCreams] > 0) fail(where, "day 1 served a side");
    if (day.date.day <= 6 && shown[kDrinks] > 0) fail(where, "a drink was ordered before day 7");
    if (day.date.day <= 70 && shown[kIceCreams] > 0) fail(where, "an ice cream was ordered before day 71");
    // A won day is stored as soon as its results show, before any button; a lost one moves
    // nothing, and neither does a replay of an earlier date: the career is its furthest date.
    const CareerDate expected = success && day.date == position_ ? nextAfterWin(day.date) : position_;
    if (!(CareerDate{store.getIntegerForKey("WhichMonth"), store.getIntegerForKey("WhichDate"), store.getIntegerForKey("WhichDay")} == expected))
        fail(where, "the stored position on the results screen is not " + expected.str());
    return success;
}

// Each pass plays one day and starts either on the calendar or with the kitchen already opening
// after next or retry. It begins in mode selection and returns there for the modes that follow.
void Player::playCareer() {
    openCalendar();
    std::optional<CareerDate> replaying;  // a date picked on the calendar, until it is won
    while (true) {
        // A full year ends with the win on December 31; otherwise days played count, lost ones and
        // replays included.
        const bool done = options_.fullYear ? report_.yearDone : report_.daysPlayed >= options_.careerDays;
        if (done) break;
        const Node* s = scene();
        // On the calendar: now and then replay the day before (picked on the calendar).
        if (layerType(s) == "CalendarScene") {
            // An empty result means that no earlier date could be picked, and the current day is
            // played as usual.
            if (options_.replayEvery > 0 && report_.calendarVisits % options_.replayEvery == 0 && report_.daysPlayed > 0)
                replaying = replayDayBefore(s);
            if (!tapWhenIdle("career_btn_mobile_next.png", 1)) throw Stuck("the calendar's play button never settled");
        }
        // The number of the day about to start: with loseEvery at 5, days 5, 10 and 15 are lost on
        // purpose.
        const int n = report_.daysPlayed + 1;
        const bool lose = options_.loseEvery > 0 && n % options_.loseEvery == 0;
        const bool pause = options_.pauseEvery > 0 && n % options_.pauseEvery == 0;
        // A replayed date that was lost stays set, because the retry button opens the same date
        // again.
        CareerDate expected = replaying ? *replaying : position_;
        Day day = playKitchenDay(expected, lose, pause);
        ++report_.daysPlayed;
        const bool won = checkResults(day);
        won ? ++report_.daysWon : ++report_.daysLost;
        // A won day of the career's own date moves the stored position to the next working date
        // as its results show; a won replay of an earlier date leaves it where it is.
        const bool replayed = !(day.date == position_);
        const bool yearEnd = day.date.month == 12 && day.date.date == 31;  // no new date to mark
        if (won) {
            replaying.reset();
            if (!replayed) {
                position_ = nextAfterWin(day.date);
                // Has to come before the career check below, which would otherwise report the new
                // date as never won into.
                reached_.insert({position_.month, position_.date});
                if (yearEnd) report_.yearDone = true;
            }
        }
        checkCareerRule("results of " + day.date.str());
        if (options_.progress)
            options_.progress(std::string(won ? "won  " : "lost ") + day.date.str() + ": " + std::to_string(TotalGetMoney) + "/" +
                              std::to_string(TotalTaskMoney) + ", " + std::to_string(TotalMixburgerDrink) + " orders");

        // Home now and then (then through mode selection and the calendar), else next / retry.
        const bool home = won && options_.calendarEvery > 0 && ++wonSinceCalendar_ % options_.calendarEvery == 0;
        const bool last = options_.fullYear ? (won && day.date.month == 12 && day.date.date == 31)
                                            : report_.daysPlayed >= options_.careerDays;
        // The last day goes home whether won or lost, so the walk ends in mode selection.
        const std::string button = home || last ? "btn_home.png" : won ? "pass_btn_next.png" : "fail_btn_retry.png";
        if (!tapWhenIdle(button, 0, 2)) throw Stuck("the results screen's " + button + " does not react");
        const std::string where = "after " + day.date.str();
        checkStoredPosition(where);
        checkReachedDates(where);
        checkCareerRule(where);
        if (won && !yearEnd && !replayed && !runtime_->store().getBoolForKey(key("TapDateData_%d_%d", position_.month, position_.date - 1)))
            fail(where, "TapDateData of the date before the new one is not set");
        drainEvents(where);

        // The button has been tapped but its new scene is not awaited: the runtime is dropped
        // here, and the career must come back as stored at the results.
        if (options_.relaunchEvery > 0 && report_.daysPlayed % options_.relaunchEvery == 0 && !last) {
            // A date picked on the calendar does not survive a relaunch; the game opens on its
            // stored position.
            replaying.reset();
            launch();
            toModeSelection();
            openCalendar();
            // The calendar is open again, so the next pass starts from there.
            continue;
        }
        if (home || last) {
            waitForLayerOrFail("LavelScreen", "results home");
            if (last) break;
            openCalendar();
        } else if (won && (yearEnd || replayed)) {
            // No new day follows December 31 or a replay: next leads to the calendar, on the
            // career's own date.
            const Node* c = waitForLayerOrFail("CalendarScene", "next after " + day.date.str());
            checkCalendar(c, position_);
            checkCareerRule("the calendar after " + day.date.str());
        } else {
            // The kitchen of the next day, or of the same day after a retry; playKitchenDay takes
            // over from here.
            waitForLayerOrFail("CareerModeScene", "results " + button);
        }
    }
    report_.reached = position_;
    if (screen() != "LavelScreen") waitForLayerOrFail("LavelScreen", "the end of the career");
}

// --- time attack ---

void Player::playTimeAttack() {
    if (!tapWhenIdle("btn_time_attack.png", 1)) throw Stuck("mode selection's time-attack button never settled");
    // Games the bot cannot win (a kitchen short of its pictures, with buttons nothing can tap)
    // are not played for ever.
    const int mostGames = 3 * options_.timeAttackWins + 2;
    // Asked at the head of the loop and again when the button is chosen, after the counts have
    // moved, so the button tapped always fits what the loop does next.
    auto more = [&] { return report_.timeAttackWins < options_.timeAttackWins && report_.timeAttackGames < mostGames; };
    while (more()) {
        const std::string where = "time attack " + std::to_string(report_.timeAttackGames + 1);
        const Node* s = waitForLayerOrFail("TimerModeScene", where);
        // The target depends on the games won so far, including those from before this walk when
        // it was resumed.
        const int target = timeAttackTarget(timeAttackWon_);
        checkKitchenStart(layerOf(s), target, timeAttackClockSeconds(target), where);
        const std::string count = "GAMES WON: " + std::to_string(timeAttackWon_);
        if (!findNode(layerOf(s), [&count](const Node* n) { return text(n) == count; }))
            fail(where, "the kitchen does not show '" + count + "'");
        putAwayTimeAttackCard(target, where);
        // The second game is the one lost on purpose. When one win is asked for and the first game
        // brings it, there is no second.
        const bool lose = options_.loseOneTimeAttack && report_.timeAttackGames == 1;
        int served = 0;
        if (lose) {
            waitForLayerOrFail("GameOverScene", where + " (nothing served)", 150, 1.0);
        } else {
            served = serveOrders(160, 1.15);
            if (screen() != "GameOverScene") waitForLayerOrFail("GameOverScene", where + " end", 3);
        }
        ++report_.timeAttackGames;
        const Node* layer = layerOf(scene());
        const auto earned = numberAt(layer, kResultRows[kEarned].x, kResultRows[kEarned].y);
        const auto shownTarget = numberAt(layer, kResultRows[kTarget].x, kResultRows[kTarget].y);
        const auto orders = numberAt(layer, kResultRows[kOrders].x, kResultRows[kOrders].y);
        if (shownTarget != target) fail(where, "the results show another target");
        if (!earned || *earned != SCORE) fail(where, "the results do not show the score");
        // One order may be missing, as on a career day.
        if (!lose && orders && (*orders > served || *orders < served - 1)) fail(where, "the orders counted are not the orders built");
        // Time attack pays the top rate for every order.
        if (orders && earned && (*earned < 8 * *orders || *earned > 15 * *orders)) fail(where, "time attack paid below the top rate");
        const bool won = earned && *earned >= target;
        // The two must differ: equal values mean a win with nothing served or a loss after
        // serving.
        if (lose == won) fail(where, lose ? "won with nothing served" : "the bot served every order and still lost");
        if (won) {
            // The running total that TimerModeCount must match; the count in the report covers
            // this walk alone.
            ++timeAttackWon_;
            ++report_.timeAttackWins;
        }
        if (runtime_->store().getIntegerForKey("TimerModeCount") != timeAttackWon_)
            fail(where, "stored TimerModeCount " + std::to_string(runtime_->store().getIntegerForKey("TimerModeCount")) +
                            " after " + std::to_string(timeAttackWon_) + " won games");
        // Time attack has no effect on the career, so its stored position must be unchanged.
        checkStoredPosition(where);
        checkCareerRule(where);
        drainEvents(where);
        if (options_.progress)
            options_.progress(std::string(won ? "won  " : "lost ") + where + ": " + std::to_string(SCORE) + "/" + std::to_string(target));
        const std::string button = !more() ? "btn_home.png" : won ? "pass_btn_next.png" : "fail_btn_retry.png";
        if (!tapWhenIdle(button, 0, 2)) throw Stuck("the results screen's " + button + " does not react");
    }
    // Reached when the limit on games ended the loop first.
    if (report_.timeAttackWins < options_.timeAttackWins)
        fail("time attack", "gave up after " + std::to_string(report_.timeAttackGames) + " games, " +
                                std::to_string(report_.timeAttackWins) + " of them won");
    waitForLayerOrFail("LavelScreen", "time attack home");
}

// --- the creator ---

void Player::playCreator() {
    if (!tapWhenIdle("btn_burger_maker.png", 1)) throw Stuck("mode selection's creator button never settled");
    waitForLayerOrFail("BurgerCreatorModeScene", "mode selection creator");
    // The creator must leave no trace in the store; the whole content is compared again after the
    // last round.
    const auto storeBefore = runtime_->store().entries();
    // Follows the walk's seed, so the same seed builds the same burgers: seed 1 starts the
    // generator at 38.
    std::mt19937 random(static_cast<std::uint32_t>(options_.seed * 31 + 7));
    const fs::path photo = fs::path(options_.dataDir) / "my_image.png";

    // Where the eighteen buttons are on the screen (the layer is squeezed to 0.85 of its width).
    std::map<int, engine::Vec2> buttons;
    {
        const Node* layer = layerOf(scene());
        // Read once and used for all rounds. A missing button ends the walk here instead of in the
        // middle of a burger.
        for (int i = 1; i <= catalogue::kCount; ++i) {
            const auto at = gametest::ButtonCentre(layer, i);
            if (!at) throw Stuck("the creator has no button " + std::to_string(i));
            buttons[i] = *at;
        }
    }
    // Taps the button of catalogue index i, then lets its pulse end.
    auto press = [&](int i) {
        tap(buttons.at(i));
        wait(0.45);
    };
    // The visible layer slots (bottom up) and side slots, as placed pictures.
    auto counter = [&]() {
        // First the layers, tags 101 to 114, then the sides, tags 201 to 206, both in the layer's
        // child order. Hidden slots are empty ones and are left out.
        std::pair<std::vector<std::string>, std::vector<std::string>> out;
        const Node* layer = layerOf(scene());
        if (!layer) return out;
        for (const Node* n : layer->getChildren()) {
            if (!n->isVisible()) continue;
            const int tag = n->getTag();
            if (tag >= 101 && tag <= 114) out.first.push_back(texture(n));
            if (tag >= 201 && tag <= 206) out.second.push_back(texture(n));
        }
        return out;
    };

    for (int round = 0; round < options_.creatorRounds; ++round) {
        const std::string where = "creator round " + std::to_string(round + 1);
        std::vector<int> placed;  // what the counter should hold, in placing order
        std::vector<std::string> layers, sides;
        // Captures by reference, so each call compares the counter with the lists as they stand
        // then. The lists hold picture names, so a wrong item fails as well as a wrong count.
        auto expectCounter = [&](const std::string& when) {
            const auto [l, s] = counter();
            if (l != layers || s != sides)
                fail(where, when + ": the counter shows " + std::to_string(l.size()) + " layers and " + std::to_string(s.size()) +
                                " sides, not the " + std::to_string(layers.size()) + " and " + std::to_string(sides.size()) + " placed");
        };
        press(catalogue::kBottomBun);
        placed.push_back(1);
        layers.push_back(catalogue::at(1).placed);
        // Up to 8 fillings and the two buns make at most 10 layers, within the 14 layer slots.
        const int fillings = std::uniform_int_distribution<int>(1, 8)(random);
        for (int f = 0; f < fillings; ++f) {
            const int i = std::uniform_int_distribution<int>(2, 11)(random);
            press(i);
            placed.push_back(i);
            layers.push_back(catalogue::at(i).placed);
        }
        press(catalogue::kTopBun);
        placed.push_back(12);
        layers.push_back(catalogue::at(12).placed);
        // At most 6, the number of side slots.
        const int sideCount = std::uniform_int_distribution<int>(1, 6)(random);
        for (int k = 0; k < sideCount; ++k) {
            const int i = std::uniform_int_distribution<int>(13, 18)(random);
            press(i);
            placed.push_back(i);
            sides.push_back(catalogue::at(i).placed);
        }
        expectCounter("built");
        ++report_.creatorBurgers;
        report_.creatorSides += sideCount;

        // Redo takes back the last placements, sides and layers alike, newest first.
        const int undo = std::uniform_int_distribution<int>(1, 3)(random);
        // The expected lists are undone from the end of placed: with 1 side and 3 undos, the side
        // goes first, then the top bun, then the last filling.
        for (int k = 0; k < undo && !placed.empty(); ++k) {
            const Node* redo = findTexture(scene(), "game_btn_redo.png");
            if (!redo) {
                fail(where, "no redo button");
                break;
            }
            tapNode(redo);
            wait(0.45);
            (catalogue::isSide(placed.back()) ? sides : layers).pop_back();
            placed.pop_back();
            ++report_.redos;
        }
        expectCounter("after redo");
        // The top bun again, if redo took it, so that the photo shows a whole burger.
        if (std::find(placed.begin(), placed.end(), 12) == placed.end()) {
            press(catalogue::kTopBun);
            placed.push_back(12);
            layers.push_back(catalogue::at(12).placed);
            expectCounter("burger closed again");
        }

        // The photo: the picture is written and the host is asked to share it.
        std::error_code ec;
        // An older photo would make the later existence check pass by itself. The error code form
        // does not throw when removal fails.
        fs::remove(photo, ec);
        // Throws away earlier events, so a share request from a previous round is not taken for
        // this one.
        runtime_->events().drain();
        if (const Node* button = findTexture(scene(), "game_btn_photo.png")) {
            tapNode(button);
            // The picture is written on a worker thread, in real time; frames go on meanwhile,
            // until the save has answered (its "filepath" line), with the share or without it.
            bool shared = false, answered = false;
            // Wall time, not game time, because the saving thread does not follow the game's
            // frames.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!answered && std::chrono::steady_clock::now() < deadline) {
                for (const Json& e : runtime_->events().drain()) {
                    if (e.value("kind", "") == "host" && e.value("method", "") == "OpenShareActivityWithScore") shared = true;
                    if (e.value("kind", "") == "log" && e.value("text", "").rfind("filepath : ", 0) == 0) answered = true;
                }
                if (!answered) {
                    frame();
                    // Without a short rest the loop would run frames as fast as it can while the
                    // saving thread works.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            // The size check catches a file that was created but holds next to nothing.
            if (!fs::exists(photo) || fs::file_size(photo, ec) < 1000) fail(where, "the photo did not write my_image.png");
            if (!shared) fail(where, "the photo did not ask the host to share it");
            ++report_.photos;
        } else {
            fail(where, "no photo button");
        }
        expectCounter("after the photo");

        // The bell serves everything: a fresh, empty counter a little later.
        if (const Node* bell = findTexture(scene(), "game_service_bell_normal.png")) {
            tapNode(bell);
            wait(0.9);
            // Serving empties the counter, so the expected lists are cleared before the
            // comparison. placed is made anew with the next round.
            layers.clear();
            sides.clear();
            expectCounter("after the bell");
            // An empty counter alone does not show that it was renewed; the tray, tag 1001, must
            // also have come to rest at x = 399.
            const Node* tray = findNode(layerOf(scene()), [](const Node* n) { return n->getTag() == 1001; });
            if (!tray || tray->getPositionX() != 399.0f) fail(where, "no tray in place after the bell");
            ++report_.bells;
        } else {
            fail(where, "no bell");
        }
        drainEvents(where);
    }
    // Both keys and values count, so an added entry fails as well as a changed one.
    if (runtime_->store().entries() != storeBefore) fail("creator", "the creator changed the store");

    // Home through the pause overlay.
    if (!tapWhenIdle("game_btn_pause.png", 0)) throw Stuck("the creator's pause button does not react");
    wait(0.2);
    if (!hasType(scene(), "PauseScene")) fail("creator", "no pause overlay");
    // The overlay's buttons come in with a movement and then keep one action running, so this
    // waits longer than for a still button.
    if (!tapWhenIdle("btn_home.png", 1, 8)) throw Stuck("the pause overlay's home button never settled");
    waitForLayerOrFail("LavelScreen", "pause home");
    if (IsPauseScene) fail("creator", "IsPauseScene is still set after home");
}

// --- the whole walk ---

Report Player::run() {
    const auto start = std::chrono::steady_clock::now();
    try {
        launch();
        toModeSelection();
        playCareer();
        if (options_.timeAttackWins > 0) playTimeAttack();
        if (options_.creatorRounds > 0) playCreator();
        checkStoredPosition("the end");
        checkReachedDates("the end");
        checkCareerRule("the end");
        drainEvents("the end");
    } catch (const Stuck& e) {
        fail("walk", e.what());
    }
    report_.reached = position_;
    // The time of the runtimes dropped at relaunches plus that of the current one, if launch() got
    // as far as making it.
    report_.gameSeconds = timeBeforeRuntime_ + (runtime_ ? runtime_->time() : 0.0);
    report_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    // Covers the whole process, not just this player. Linux gives ru_maxrss in KiB.
    getrusage(RUSAGE_SELF, &usage);
    report_.maxRssKiB = usage.ru_maxrss;
    report_.peakResidentKiB = usage.ru_maxrss;
    // VmHWM, the kernel's peak resident size, replaces the value above where /proc exists;
    // elsewhere ru_maxrss stands.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kib = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) report_.peakResidentKiB = kib;
        std::fclose(status);
    }
    return report_;
}

}  // namespace bot
