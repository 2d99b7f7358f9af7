// DayStartCard — what a career day (or the first time-attack game) tells the player before its
// clock starts. On the first career
// day, until it has been seen once: how to play (a stacked order and a line for each rule, and the
// keys for a player with a mouse and keyboard; its words follow the input the player uses). On the day an ingredient or a side opens: "New today: french fries". The
// kitchen waits under the card, paused, with its customer's patience; a tap or any key puts the
// card away and the day begins. The how-to-play card opens again from the pause overlay.
//
// The card covers the whole design area (it is a child of the scene, above the squeezed kitchen
// layer) and takes every touch and key while it is up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/node.h"

class DayStartCard : public engine::Layer {
public:
    enum class Kind { HowToPlay, NewToday, TimeAttackRule };
    // Shows the card over `scene`; `done` runs when it goes. Returns the card, owned by `scene`.
    static DayStartCard* show(engine::Node* scene, Kind kind, std::vector<int> newItems, std::function<void()> done);
    const char* typeName() const override { return "DayStartCard"; }
    void draw(engine::Renderer& renderer, const engine::Affine& toWorld, float opacity) override;
    void dismiss();  // what a tap or a key does: the card goes, `done` runs
    Kind kind() const { return kind_; }
    // The card leads back to the pause screen it lies over, not into a day: its words say so.
    void leadBack() {
        leadsBack_ = true;
        writeWords();
    }

private:
    DayStartCard() = default;
    void buildHowToPlay();
    void buildNewToday(const std::vector<int>& items);
    void buildTimeAttackRule();
    void writeWords();  // the rules and how to put the card away, for the input the player uses
    Kind kind_ = Kind::HowToPlay;
    bool leadsBack_ = false;
    std::vector<engine::Node*> lines_;
    engine::Label* start_ = nullptr;
    engine::Rect panel_;
    std::function<void()> done_;
    bool gone_ = false;
};

// The catalogue indices that open on this career day (usable today, not on the working day
// before it), in catalogue order; none on most days.
std::vector<int> NewOnDay(int whichDay);
// "New today: french fries", "New today: cola and lemonade".
std::string NewTodayWords(const std::vector<int>& items);

// The cards a career day opens with: the how-to-play card on the first day (until seen, then
// remembered in the store), then what is new today. The kitchen layer and `alongside` (its
// patience) are paused while any card is up and resumed after the last, then `started` runs.
// Returns whether any card is shown (false: the day starts at once, `started` is not called).
bool ShowDayStartCards(engine::Node* kitchen, std::vector<engine::Node*> alongside, int whichDay,
                       std::function<void()> started);
// The first time-attack game's card, until it has been put away once (then remembered in the
// store): its rule in one line, the target and that it grows with the games won. The kitchen
// layer waits paused under it, then `started` runs. Returns whether it is shown.
bool ShowTimeAttackRuleCard(engine::Node* kitchen, std::function<void()> started);
// "Earn 100 before the clock runs out. The target grows as you win."
std::string TimeAttackRuleWords(int target);
// The how-to-play card over the pause overlay (`over`, which stays open under it).
void ShowHowToPlayOver(engine::Node* over);
