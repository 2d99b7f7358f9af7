// The bot player: plays the whole game in-process on a headless runtime, as a player would,
// through the scripted runner (it reads the running scene's nodes and taps design points,
// nothing else), and checks after every day that what the game showed, what it stored and what
// the rules say agree.
//
//   bot::Options o;
//   o.dataDir = "/tmp/some-dir";               // a fresh install when it holds no store
//   o.careerDays = 5;                          // or o.fullYear = true: until December 31 is won
//   bot::Player player(o);
//   bot::Report r = player.run();              // career, then time attack, then the creator
//   if (!r.failures.empty()) ...               // every broken invariant, one line each
//
// The walk: splash -> main menu -> mode selection -> calendar -> career kitchen -> results,
// with next / retry from the results and, now and then, home and the calendar again, a replay
// of the day before picked on the calendar, a pause and resume in the kitchen and a relaunch of
// the whole game (a new runtime on the same data, like a new process). Every `loseEvery`th day
// played is lost on purpose (no order served). Then time-attack games until `timeAttackWins`
// are won (one lost on purpose on the way), then `creatorRounds` rounds in the creator:
// burgers with sides, redo, a photo, the bell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "career_model.h"
#include "kitchen_watch.h"
#include "progress_watch.h"
#include "scene_view.h"

namespace engine {
class Application;
class Runtime;
}
namespace desktop {
class ScriptRunner;
}

namespace bot {

struct Options {
    std::string dataDir;                 // the writable directory (store, photo); required
    std::string resourceDir;             // "" = the build's content
    std::uint64_t seed = 1;
    bool fullYear = false;               // play until December 31 has been won
    int careerDays = 3;                  // otherwise: stop after this many career days played
    std::optional<CareerDate> startAt;   // write this stored position before the first launch
                                         // (a player who got there before), else a fresh install
    bool resume = false;                 // take the stored career as it is at the first launch
                                         // (a player coming back to a game already played)
    int loseEvery = 7;                   // every n-th day played is lost on purpose; 0 never
    int calendarEvery = 5;               // every n-th won day goes home and through the calendar
    int replayEvery = 11;                // every n-th calendar visit replays the day before
    int pageAwayEvery = 4;               // every n-th calendar visit first pages to another month,
                                         // leaves by back and opens the calendar again; 0 never
    int pauseEvery = 6;                  // every n-th day opens the pause overlay and resumes
    int relaunchEvery = 40;              // every n-th day played relaunches the game; 0 never
    int timeAttackWins = 5;              // time-attack games to win
    bool loseOneTimeAttack = true;       // the second time-attack game is lost on purpose
    int creatorRounds = 2;
    std::function<void(const std::string&)> progress;  // one line per day, if set
    std::function<void(engine::Runtime&)> onRuntime;   // each new runtime, before the game launches on it
};

struct Report {
    int daysPlayed = 0, daysWon = 0, daysLost = 0;
    int ordersServed = 0;                // orders the bot built in the kitchens
    int calendarVisits = 0, replays = 0, pauses = 0, relaunches = 0, pageAways = 0;
    int timeAttackGames = 0, timeAttackWins = 0;
    int creatorBurgers = 0, creatorSides = 0, redos = 0, photos = 0, bells = 0;
    CareerDate reached;                  // the stored position at the end
    bool yearDone = false;               // December 31 was won
    double gameSeconds = 0;              // virtual time played, over every runtime
    double wallSeconds = 0;
    long maxRssKiB = 0;                  // getrusage ru_maxrss at the end
    long peakResidentKiB = 0;            // this program's own high-water mark (VmHWM), which
                                         // unlike ru_maxrss leaves out what a parent process held
    std::vector<std::string> failures;   // broken invariants, "where: what"
};

class Player {
public:
    explicit Player(Options options);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    Report run();                         // the whole walk above

    // The parts of the walk, for tests that want one of them. Each starts where the last left.
    void launch();                        // a new runtime on the data dir, the real launch
    void toModeSelection();               // from the splash or the main menu
    void playCareer();                    // from mode selection; returns there
    void playTimeAttack();                // from mode selection; returns there
    void playCreator();                   // from mode selection; returns there
    const Report& report() const { return report_; }

    engine::Runtime& runtime();
    const Node* scene() const;            // the running scene (good until the next frame ends)

private:
    struct Day;
    // Time and touches, through the scripted runner; every frame passes through frame().
    void frame();                         // one frame, then the kitchen watch
    void wait(double seconds);
    void tap(engine::Vec2 p);
    void tapNode(const Node* node);       // its centre, taken before the tap
    // Waits (in 0.1 s steps, up to `limit` game seconds) until the scene's first layer has
    // this type; false on time-out.
    bool waitForLayer(const std::string& type, double limit = 10, double every = 0.1);
    const Node* waitForLayerOrFail(const std::string& type, const std::string& why, double limit = 10, double every = 0.1);
    std::string screen();                 // the type of the running scene's layer (no dump)
    // Taps the image button or sprite showing `file` once it is idle (`idleActions` running
    // actions); false when it never got there.
    bool tapWhenIdle(const std::string& file, int idleActions, double limit = 10);

    // Career pieces.
    void openCalendar();                  // from mode selection
    void checkCalendar(const Node* scene, const CareerDate& shown);
    std::optional<CareerDate> replayDayBefore(const Node* calendar);  // the date picked, if any
    Day playKitchenDay(const CareerDate& expected, bool lose, bool pause);
    bool checkResults(const Day& day);    // the outcome the screen shows
    void checkKitchenStart(const Node* layer, int target, int clockSeconds, const std::string& where);
    void putAwayTimeAttackCard(int target, const std::string& where);  // the first game's rule card
    void putAwayDayCards(const CareerDate& date, const std::string& where);  // checks the cards, then taps each away
    void checkStoredPosition(const std::string& where);
    void checkReachedDates(const std::string& where);
    void checkCareerRule(const std::string& where);  // one real, reached position; nothing reached unplayed
    void pauseAndResume(const std::string& where);
    // Serves every order the kitchen shows until it gives way to another scene; the orders built.
    int serveOrders(double limit, double nextOrderAfter);
    void drainEvents(const std::string& where);
    // The stored career never goes back (progress_watch.h): after every frame for the date in
    // play, at every step of the walk for every date. `where` "" names the screen and the time.
    void watchProgress(const std::string& where, bool everyDate);

    void fail(const std::string& where, const std::string& what);
    std::string dayName() const;

    Options options_;
    Report report_;
    std::unique_ptr<engine::Application> app_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<desktop::ScriptRunner> runner_;
    double timeBeforeRuntime_ = 0;        // game seconds of the runtimes already gone
    KitchenWatch kitchenWatch_;           // the kitchen rules, checked after every frame
    ProgressWatch progressWatch_;         // the stored career, checked after every frame

    // What the bot expects of the career.
    CareerDate position_;                 // the stored position
    std::set<std::pair<int, int>> reached_;  // (month, date) that must stay reached
    int timeAttackWon_ = 0;               // stored TimerModeCount
    int wonSinceCalendar_ = 0;
};

}  // namespace bot
