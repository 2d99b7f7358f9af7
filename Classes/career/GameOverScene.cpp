// The results screen.
#include "career/GameOverScene.h"

#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "app/StoredKeys.h"
#include "bridge/NativeInterface.h"
#include "engine/engine.h"

namespace {

constexpr float kFade = 0.5f;

struct ValueRow {
    const int* global;      // the tally shown
    engine::Vec2 label;     // where its value sits (anchor at the left middle)
    const char* icon;       // the sign left of it
    engine::Vec2 iconAt;
};

// The nine values: left column the served counts, right column target and earnings. The icon
// of row i has tag i + 1.
const ValueRow kValueRows[GameOverScene::kValueCount] = {
    {&TotalMixburgerDrink, {337.629f, 517.594f}, "mul_1.png", {307.629f, 517.594f}},
    {&TotalBurger, {337.629f, 435.594f}, "mul_1.png", {307.629f, 435.594f}},
    {&TotalPopkon, {337.629f, 353.594f}, "mul_1.png", {307.629f, 353.594f}},
    {&TotalDrink, {337.629f, 271.594f}, "mul_1.png", {307.629f, 271.594f}},
    {&TotalIceCream, {337.629f, 189.594f}, "mul_1.png", {307.629f, 189.594f}},
    {&TotalTaskMoney, {744.151f, 517.594f}, "equal_1.png", {714.151f, 517.594f}},
    {&TotalMoney, {744.151f, 435.594f}, "equal_1.png", {714.151f, 435.594f}},
    {&TotalCoin, {744.151f, 353.594f}, "equal_1.png", {714.151f, 353.594f}},
    {&TotalGetMoney, {744.151f, 273.435f}, "equal_1.png", {714.151f, 273.435f}},
};

// The stored career position, read back for the log lines after a press:
// "GO HOME MONTH :%d" ... or "GO RESTART MONTH :%d" ...
void logStoredPosition(const char* where) {
    const engine::SettingsStore& store = engine::store();
    engine::log("GO %s MONTH :%d", where, store.getIntegerForKey(kWhichMonth));
    engine::log("GO %s DATE :%d", where, store.getIntegerForKey(kWhichDate));
    engine::log("GO %s DAY :%d", where, store.getIntegerForKey(kWhichDay));
}

}  // namespace

engine::Scene* GameOverScene::createScene() { return SceneHolding(Initialised(new GameOverScene())); }

engine::Scene* links::Results() { return GameOverScene::createScene(); }

bool GameOverScene::isSuccess() { return SCORE >= TotalTaskMoney; }

bool GameOverScene::init() {
    if (!Layer::init()) return false;

    // A won career day has already advanced the career, with its record, at 00:00: the win is
    // stored whatever the player does next. A won day that reached no new date leads on to the
    // calendar.
    const bool success = isSuccess();
    toCalendar = WhichGames == 1 && CareerDayReachedNothing;

    NativeInterface::IsInPlayArea(false);
    NativeInterface::AddAdMobInterstitial();
    NativeInterface::AddAdBanner(false);

    // The two large pictures, the buttons, the signs and the figures' font, decoded side by side
    // so that the fade in does not wait for them.
    static constexpr const char* kBackground = "default_bg.png";
    static constexpr const char* kHomePicture = "btn_home.png";
    static constexpr const char* kFiguresFont = "victory_1.fnt";
    const char* banner = success ? "bg_good_job.png" : "bg_try_again.png";
    const char* second = success ? "pass_btn_next.png" : "fail_btn_retry.png";
    std::vector<std::string> pictures{kBackground, banner, kHomePicture, second, kFiguresFont};
    for (const auto& row : kValueRows) pictures.emplace_back(row.icon);
    engine::textures().preload(pictures);

    engine::Sprite* background = createSprite(this, kBackground, {512, 384}, -1, 0);
    engine::audio().playEffect(success ? "success.mp3" : "fail.mp3");
    createSprite(this, banner, {531.334f, 427.318f}, 0, 0);

    menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 1);

    auto onPress = [this](engine::MenuItem* sender) { buttonAction(sender); };
    homeButton = engine::MenuItemImage::create(kHomePicture, kHomePicture, onPress);
    homeButton->setPosition(66 - 2 * I5Width, 700);
    homeButton->setTag(kHomeTag);
    menu->addItem(homeButton);

    nextOrRetryButton = engine::MenuItemImage::create(second, second, onPress);
    nextOrRetryButton->setPosition(880.258f, 170.743f);
    nextOrRetryButton->setTag(kNextOrRetryTag);
    menu->addItem(nextOrRetryButton);
    // The keyboard: Escape goes home, Enter or Space presses next (or retry). A key pressed
    // before the buttons were in is taken and does nothing, as a tap then does.
    auto press = [this](engine::MenuItemImage* button) {
        return [this, button] {
            if (engine::keys().pressTime() < buttonsInAt) return true;
            return menu->activateItem(button);
        };
    };
    keyboard::BindMenuKeys(this, {.back = press(homeButton), .main = press(nextOrRetryButton)});
    keyboard::ShowKeyCap(homeButton, "Esc", keyboard::CapSide::Right);
    keyboard::ShowKeyCap(nextOrRetryButton, "Enter", keyboard::CapSide::Left);
    // Out of sight and deaf until their entrance.
    menu->setEnabled(false);
    homeButton->setScale(0.0f);
    nextOrRetryButton->setScale(0.0f);

    for (int i = 0; i < kValueCount; ++i)
        signIcons[i] = createSprite(this, kValueRows[i].icon, kValueRows[i].iconAt, i + 1, 0);
    for (int i = 0; i < kValueCount; ++i) {
        engine::Label* label = engine::Label::createWithBMFont(kFiguresFont, std::to_string(*kValueRows[i].global));
        label->setScale(0.7f);
        label->setAnchorPoint({0.0f, 0.5f});
        label->setPosition(kValueRows[i].label);
        addChild(label, 3);
        valueLabels[i] = label;
    }

    engine::TouchListener listener;
    listener.onTouchBegan = [](const engine::Touch&) { return true; };
    listener.onTouchEnded = [this](const engine::Touch& touch) {
        const engine::Vec2 p = convertToNodeSpace(touch.getLocation());
        engine::log("Vec2(%2.0f,%2.0f)", p.x, p.y);
    };
    engine::touches().addListener(std::move(listener), this);

    if (isIphone) {
        setScaleX(0.85f);
        background->setScale(1.2f, 1.0f);
    }
    return true;
}

void GameOverScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (entered) return;
    entered = true;
    for (engine::MenuItemImage* button : {homeButton, nextOrRetryButton}) {
        const bool last = button == nextOrRetryButton;
        button->runAction(engine::Sequence(
            engine::DelayTime(kEntranceDelay),
            engine::EaseBounceOut(engine::ScaleTo(kEntrance - kEntranceDelay, 1.0f)),
            engine::CallFunc([this, last] {
                if (!last) return;
                menu->setEnabled(true);
                buttonsInAt = engine::Runtime::current().time();
            })));
    }
}

void GameOverScene::buttonAction(engine::MenuItem* sender) {
    engine::audio().playEffect("btn.mp3");
    NativeInterface::RemoveAdBannerIfExist();
    menu->setEnabled(false);

    engine::Scene* next = nullptr;
    if (sender->getTag() == kHomeTag) {
        logStoredPosition("HOME");
        next = links::ModeSelection();
    } else if (sender->getTag() == kNextOrRetryTag) {
        if (WhichGames == 1) logStoredPosition("RESTART");
        // After December 31 there is no next day, and a replay reached none: the calendar, on the
        // career's own date, where every reached date can be played.
        next = toCalendar ? links::Calendar() : links::OfMode(WhichGames);
    }
    if (next) engine::director().replaceScene(next, engine::Transition::fade(kFade));
}
