// The cards before a career day's clock; see DayStartCard.h.
#include "kitchen/DayStartCard.h"

#include <memory>

#include "app/CalendarRules.h"
#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/Progress.h"
#include "app/Shared.h"
#include "app/StoredKeys.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/renderer.h"
#include "engine/runtime.h"
#include "engine/store.h"
#include "engine/touch.h"
#include "kitchen/Catalogue.h"
#include "kitchen/KitchenTables.h"
#include "kitchen/PlayKeys.h"

namespace {

constexpr const char* kFont = "MyriadPro-Regular.ttf";
constexpr engine::Color3B kVeil{0, 0, 0};
constexpr engine::Color3B kInk{59, 35, 20};
constexpr engine::Color3B kTitleInk{194, 86, 26};
constexpr int kCardZ = 2000;  // over the kitchen, its pause overlay and its messages

engine::Label* text(engine::Node* parent, const std::string& words, float size, engine::Vec2 at, engine::Color3B colour,
                    engine::Vec2 anchor = {0.5f, 0.5f}) {
    engine::Label* l = engine::Label::createWithTTF(words, kFont, size);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(colour);
    parent->addChild(l);
    return l;
}

engine::Sprite* picture(engine::Node* parent, const char* file, engine::Vec2 at, float scale = 1.0f) {
    engine::Sprite* s = createSprite(parent, file, at, -1, 0);
    s->setScale(scale);
    return s;
}

// The function keys belong to the window (F11: full screen), not to the card.
bool IsWindowKey(engine::Key key) { return key >= engine::Key::F1 && key <= engine::Key::F12; }

}  // namespace

std::vector<int> NewOnDay(int whichDay) {
    std::vector<int> out;
    if (whichDay < 2) return out;
    // The working day before: a rest date between is no day at the counter (what opens on a
    // rest date is new on the day after it).
    int before = whichDay - 1;
    if (before > 1 && IsRestDate((before - 1) % 31 + 1)) --before;
    for (int i = 1; i <= catalogue::kCount; ++i)
        if (catalogue::usableOnDay(i, whichDay) && !catalogue::usableOnDay(i, before)) out.push_back(i);
    return out;
}

std::string NewTodayWords(const std::vector<int>& items) {
    std::string words = "New today: ";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) words += i + 1 == items.size() ? " and " : ", ";
        words += catalogue::at(items[i]).name;
    }
    return words;
}

DayStartCard* DayStartCard::show(engine::Node* scene, Kind kind, std::vector<int> newItems, std::function<void()> done) {
    auto* card = new DayStartCard();
    card->setName("DayStartCard");
    card->kind_ = kind;
    card->done_ = std::move(done);
    scene->addChild(card, kCardZ);
    if (kind == Kind::HowToPlay)
        card->buildHowToPlay();
    else if (kind == Kind::TimeAttackRule)
        card->buildTimeAttackRule();
    else
        card->buildNewToday(newItems);
    card->writeWords();

    // Any key puts it away, and no key reaches what lies under it. A press made before the card
    // stood on the screen (kept from the screen before, or made while the kitchen fades in) was
    // not made for it: the card takes it and stays, so that it is never put away unread.
    const double madeAt = engine::Runtime::current().time();
    auto unread = [madeAt](double pressedAt) { return engine::director().isInTransition() || pressedAt < madeAt; };
    engine::KeyListener keys;
    // A player who takes up the other input (a laptop's touch screen, a mouse on a phone) reads
    // the words for it.
    keys.onInputKindChanged = [card](engine::InputKind) { card->writeWords(); };
    keys.onKeyPressed = [card, unread](engine::Key key) {
        if (IsWindowKey(key)) return false;  // full screen and the like stay the window's
        if (!unread(engine::keys().pressTime())) card->dismiss();
        return true;
    };
    engine::keys().addListener(std::move(keys), card);
    // So does a tap, anywhere; the touch is the card's alone.
    engine::TouchListener touch;
    touch.swallowTouches = true;
    auto tapBegan = std::make_shared<bool>(false);
    touch.onTouchBegan = [unread, tapBegan](const engine::Touch&) {
        *tapBegan = !unread(engine::Runtime::current().time());
        return true;
    };
    touch.onTouchEnded = [card, tapBegan](const engine::Touch&) {
        if (*tapBegan) card->dismiss();
    };
    engine::touches().addListener(std::move(touch), card);
    return card;
}

void DayStartCard::buildHowToPlay() {
    constexpr engine::Vec2 kCentre{512, 384};
    engine::Sprite* panel = picture(this, "bg_how_to_play.png", kCentre);
    panel_ = {{kCentre.x - panel->getContentSize().width / 2, kCentre.y - panel->getContentSize().height / 2},
              panel->getContentSize()};

    // An order as the kitchen's card shows it: a burger read from the bottom up and its side,
    // with the guide arrow at the next item (the patty: the bun is on).
    constexpr float kSampleScale = 0.9f;
    auto* sample = engine::Node::create();
    sample->setName("sample");
    sample->setScale(kSampleScale);
    sample->setPosition({268 - kitchen::kOrderPanel.x * kSampleScale, 368 - kitchen::kOrderPanel.y * kSampleScale});
    addChild(sample);
    picture(sample, "game_timer_bar_bg.png", kitchen::kOrderPanel);
    const float column = kitchen::kBurgerColumnX[1];
    const int fillings[] = {5, 6, 4};  // patty, cheese, lettuce
    picture(sample, catalogue::orderIcon(catalogue::kBottomBun).c_str(), {column, kitchen::kBottomBunIconY}, 0.5f);
    for (int k = 0; k < 3; ++k)
        picture(sample, catalogue::orderIcon(fillings[k]).c_str(),
                {column, kitchen::kFillingIconY0 + kitchen::kFillingIconStep * float(k)}, 0.5f);
    picture(sample, catalogue::orderIcon(catalogue::kTopBun).c_str(), {column, kitchen::kTopBunIconY[2]}, 0.5f);
    picture(sample, catalogue::orderIcon(18).c_str(), kitchen::kSideIcon, 0.5f);
    picture(sample, "game_arrow.png", {kitchen::kArrowX + 60, kitchen::kArrowAfterBunY})->setName("arrow");
    start_ = text(this, "", 26, {512, panel_.minY() + 62}, kTitleInk);
    start_->setName("start");
}

void DayStartCard::writeWords() {
    // Words for the input the player uses: a finger taps, a mouse clicks and a keyboard has keys.
    const bool desktop = keyboard::DesktopKeys();
    for (engine::Node* line : lines_) line->removeFromParent();
    lines_.clear();
    if (kind_ == Kind::HowToPlay) {
        std::vector<std::string> lines = {
            std::string(desktop ? "Click" : "Tap") + " the ingredients from the bottom bun up;",
            "the arrow marks the one that comes next.",
            "Add the side the customer asks for.",
            "Serve fast for more pay.",
            "Earn the target before the clock runs out.",
            "Dimmed buttons open on later days.",
        };
        if (desktop) {
            lines.push_back("Keys: the letter on a button presses it,");
            lines.push_back("Esc pauses, F11 is full screen.");
        }
        constexpr float kLeft = 410, kTop = 574, kLine = 38;
        float y = kTop;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // A gap between what an order is and how a day is won, and before the keys.
            if (i == 2 || i == 6) y -= 10;
            lines_.push_back(text(this, lines[i], 22, {kLeft, y}, kInk, {0.0f, 0.5f}));
            y -= kLine;
        }
    }
    if (start_)
        start_->setString(leadsBack_ ? (desktop ? "Click or press a key to go back" : "Tap to go back")
                                     : (desktop ? "Click or press a key to start" : "Tap to start"));
}

void DayStartCard::buildNewToday(const std::vector<int>& items) {
    constexpr engine::Vec2 kCentre{512, 400};
    engine::Sprite* panel = picture(this, "bg_new_today.png", kCentre);
    panel_ = {{kCentre.x - panel->getContentSize().width / 2, kCentre.y - panel->getContentSize().height / 2},
              panel->getContentSize()};
    text(this, NewTodayWords(items), 32, {512, 458}, kInk)->setName("words");
    // The buttons as the counter shows them, side by side, each with its key on a desktop.
    constexpr float kSpread = 110;
    float x = 512 - kSpread * float(items.size() - 1) / 2;
    for (int index : items) {
        engine::Sprite* button = picture(this, catalogue::at(index).thumbnail, {x, 372});
        keyboard::ShowKeyCap(button, engine::keys().keyLabel(keyboard::IngredientKey(index)));
        x += kSpread;
    }
    start_ = text(this, "", 22, {512, panel_.minY() + 50}, kTitleInk);
    start_->setName("start");
}

void DayStartCard::buildTimeAttackRule() {
    constexpr engine::Vec2 kCentre{512, 400};
    engine::Sprite* panel = picture(this, "bg_time_attack_rule.png", kCentre);
    panel_ = {{kCentre.x - panel->getContentSize().width / 2, kCentre.y - panel->getContentSize().height / 2},
              panel->getContentSize()};
    engine::Label* words = text(this, TimeAttackRuleWords(TotalTaskMoney), 27, {512, 400}, kInk);
    words->setName("words");
    const float room = panel_.size.width - 60;
    if (words->getContentSize().width > room) words->setScale(room / words->getContentSize().width);
    start_ = text(this, "", 22, {512, panel_.minY() + 50}, kTitleInk);
    start_->setName("start");
}

std::string TimeAttackRuleWords(int target) {
    return "Earn " + std::to_string(target) + " before the clock runs out. The target grows as you win.";
}

void DayStartCard::dismiss() {
    if (gone_) return;
    gone_ = true;
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    auto done = std::move(done_);
    removeFromParent();
    if (done) done();
}

void DayStartCard::draw(engine::Renderer& renderer, const engine::Affine&, float opacity) {
    renderer.fillRect(renderer.viewport(), kVeil, 0.55f * opacity);
}

namespace {

// The cards still to show before a day, one after the other; the day begins when the last goes.
struct CardQueue {
    std::vector<std::pair<DayStartCard::Kind, std::vector<int>>> cards;
    std::size_t next = 0;
    engine::Node* scene = nullptr;
    engine::Node* kitchen = nullptr;
    std::vector<engine::Node*> alongside;
    std::function<void()> started;
};

void showNextCard(const std::shared_ptr<CardQueue>& queue) {
    if (queue->next == queue->cards.size()) {
        queue->kitchen->resume();
        for (engine::Node* n : queue->alongside) n->resume();
        if (queue->started) queue->started();
        return;
    }
    const DayStartCard::Kind kind = queue->cards[queue->next].first;
    const std::vector<int> items = queue->cards[queue->next].second;
    ++queue->next;
    DayStartCard::show(queue->scene, kind, items, [queue, kind] {
        // Seen once it has been put away: a game closed with the card up shows it again.
        if (kind == DayStartCard::Kind::HowToPlay) {
            engine::store().setBoolForKey(kHowToPlaySeen, true);
            engine::store().flush();
        }
        showNextCard(queue);
    });
}

}  // namespace

bool ShowDayStartCards(engine::Node* kitchen, std::vector<engine::Node*> alongside, int whichDay,
                       std::function<void()> started) {
    auto queue = std::make_shared<CardQueue>();
    if (whichDay == 1 && !engine::store().getBoolForKey(kHowToPlaySeen)) queue->cards.push_back({DayStartCard::Kind::HowToPlay, {}});
    // What opens today is news on the career's own day; a replay of an earlier date had it already.
    const bool careersOwnDay = whichDay >= StoredCareerPosition().day;
    if (std::vector<int> fresh = NewOnDay(whichDay); careersOwnDay && !fresh.empty())
        queue->cards.push_back({DayStartCard::Kind::NewToday, fresh});
    if (queue->cards.empty()) return false;
    queue->scene = kitchen->getParent() ? kitchen->getParent() : kitchen;
    queue->kitchen = kitchen;
    queue->alongside = std::move(alongside);
    queue->started = std::move(started);
    kitchen->pause();
    for (engine::Node* n : queue->alongside) n->pause();
    showNextCard(queue);
    return true;
}

bool ShowTimeAttackRuleCard(engine::Node* kitchen, std::function<void()> started) {
    if (engine::store().getBoolForKey(kTimeAttackRuleSeen)) return false;
    engine::Node* scene = kitchen->getParent() ? kitchen->getParent() : kitchen;
    kitchen->pause();
    DayStartCard::show(scene, DayStartCard::Kind::TimeAttackRule, {}, [kitchen, started = std::move(started)] {
        // Seen once it has been put away: a game closed with the card up shows it again.
        engine::store().setBoolForKey(kTimeAttackRuleSeen, true);
        engine::store().flush();
        kitchen->resume();
        if (started) started();
    });
    return true;
}

void ShowHowToPlayOver(engine::Node* over) {
    engine::Node* scene = over;
    while (scene->getParent()) scene = scene->getParent();
    DayStartCard* card = DayStartCard::show(scene, DayStartCard::Kind::HowToPlay, {}, nullptr);
    // Over the pause screen it leads back to it, not into a day.
    card->leadBack();
}
