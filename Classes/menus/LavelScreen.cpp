// Mode selection.
#include "menus/LavelScreen.h"

#include <iterator>

#include "app/Globals.h"
#include "app/Keyboard.h"
#include "app/SceneLinks.h"
#include "app/Shared.h"
#include "bridge/NativeInterface.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/runtime.h"
#include "engine/textures.h"
#include "engine/touch.h"
#include "menus/MenuAnimations.h"

namespace {

// Builds a screen of four image buttons and turns a press on one of them into a scene change. init
// lays out the buttons, gives each a tag and starts its wobble, then binds the keyboard to the
// same menu items, so a tap and a key press both end in buttonAction. There the tag picks a row of
// kChoices, which gives the value for WhichGames and the function that builds the next scene. The
// keyboard's choice lives in chosen_, which choose keeps in step with the key caps.
constexpr int kKeepMode = 0;  // the back button leaves WhichGames as it is

constexpr const char* kBackground = "default_bg.png";
constexpr const char* kPanel = "bg_hame_mode.png";
constexpr const char* kCareerPicture = "btn_career_mode.png";
constexpr const char* kTimeAttackPicture = "btn_time_attack.png";
constexpr const char* kCreatorPicture = "btn_burger_maker.png";
constexpr const char* kBackPicture = "career_btn_back.png";

// What each button leads to, by tag.
struct Choice {
    // For the three modes this is the tag plus one; init relies on that when it turns WhichGames
    // back into a choice.
    int whichGames;
    // A function rather than a scene, so nothing is built until its button is pressed.
    engine::Scene* (*createScene)();
};
// Indexed directly by tag, so the rows must stay in the order of kCareerTag, kTimeAttackTag,
// kCreatorTag, kBackTag (0 to 3).
constexpr Choice kChoices[] = {
    {1, &links::Calendar},         // career
    {2, &links::TimeAttack},       // time attack
    {3, &links::Creator},          // burger creator
    {kKeepMode, &links::MainMenu},  // back
};

}  // namespace

engine::Scene* LavelScreen::createScene() { return SceneHolding(create()); }

engine::Scene* links::ModeSelection() { return LavelScreen::createScene(); }

LavelScreen* LavelScreen::create() { return Initialised(new LavelScreen()); }

bool LavelScreen::init() {
    if (!Layer::init()) return false;

    NativeInterface::IsInPlayArea(false);
    NativeInterface::AddAdBanner(false);

    // Claims whatever the menu does not take; its only effect is the log line.
    engine::TouchListener listener;
    listener.onTouchBegan = [this](const engine::Touch& t) {
        touchPoint = convertToNodeSpace(t.getLocation());
        return true;
    };
    listener.onTouchMoved = [this](const engine::Touch& t) { touchPoint = convertToNodeSpace(t.getLocation()); };
    listener.onTouchEnded = [this](const engine::Touch& t) {
        touchPoint = convertToNodeSpace(t.getLocation());
        LogTouchEnd(this, t);
    };
    engine::touches().addListener(std::move(listener), this);

    engine::log("WhichMonth LavelScene :%d", WhichMonth);
    engine::log("WhichDate LavelScene :%d", WhichDate);
    engine::log("WhichDay LavelScene :%d", WhichDay);

    // The screen's pictures, decoded side by side.
    engine::textures().preload({kBackground, kPanel, kCareerPicture, kTimeAttackPicture, kCreatorPicture, kBackPicture});

    engine::Sprite* background = engine::Sprite::create(kBackground);
    background->setPosition(512, 384);
    addChild(background, 0);

    panel = engine::Sprite::create(kPanel);
    panel->setPosition(511, 408);
    addChild(panel, 0);

    auto callback = [this](engine::MenuItem* sender) { buttonAction(sender); };
    // Holds callback by reference, so it may be used only while init runs.
    auto button = [&callback](const char* picture, engine::Vec2 position, int tag) {
        engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, callback);
        item->setPosition(position);
        item->setTag(tag);
        return item;
    };
    careerButton = button(kCareerPicture, {517, 434}, kCareerTag);
    timeAttackButton = button(kTimeAttackPicture, {517, 336}, kTimeAttackTag);
    creatorButton = button(kCreatorPicture, {517, 238}, kCreatorTag);
    backButton = button(kBackPicture, {86 - 2 * I5Width, 679}, kBackTag);

    menu = engine::Menu::createWithItems({careerButton, timeAttackButton, creatorButton, backButton});
    // With the menu at the layer's origin, the item positions above read as layer coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 1);
    // The keyboard: Escape goes back, Up and Down choose a mode, Enter or Space plays it.
    engine::MenuItemImage* const modes[] = {careerButton, timeAttackButton, creatorButton};
    // The caps must exist before choose runs below, since it passes all three to WantKeyCap. Their
    // order matches chosen_: 0 career, 1 time attack, 2 creator.
    for (int i = 0; i < 3; ++i) chosenCaps_[i] = keyboard::ShowKeyCap(modes[i], "Enter", keyboard::CapSide::Right);
    keyboard::ShowKeyCap(backButton, "Esc", keyboard::CapSide::Right);
    // WhichGames counts from 1 and chosen_ from 0: a stored 3 selects 2, the creator, and a value
    // outside 1 to 3 falls back to career.
    choose(WhichGames >= 1 && WhichGames <= 3 ? WhichGames - 1 : 0);  // the mode last played
    keyboard::BindMenuKeys(this, {.back = keyboard::Presses(menu, backButton),
                                  .main = [this] {
                                      // Must list the buttons in the same order as modes above, or
                                      // Enter would start a different mode from the one whose cap
                                      // is marked.
                                      engine::MenuItemImage* const chosen[] = {careerButton, timeAttackButton,
                                                                               creatorButton};
                                      return menu->activateItem(chosen[chosen_]);
                                  },
                                  .previous = [this] {
                                      choose(chosen_ - 1);
                                      return true;
                                  },
                                  .next = [this] {
                                      choose(chosen_ + 1);
                                      return true;
                                  }});

    // The wobble is also the single running action that buttonAction expects; a button without it
    // would have its presses refused.
    for (engine::Node* b : {careerButton, timeAttackButton, creatorButton, backButton})
        StartButtonWobble(b);

    if (isIphone) {
        setScaleX(0.85f);
        // The layer's 0.85 squeeze applies to the background too, so it is widened to make up for
        // it: 1.2 x 0.85 = 1.02 of its own width.
        background->setScale(1.2f, 1.0f);
    }
    return true;
}

void LavelScreen::choose(int mode) {
    // Adding 3 handles the negative remainder C++ gives: -1 becomes 2, so Up from career lands on
    // the creator, and 3 becomes 0.
    chosen_ = (mode % 3 + 3) % 3;  // round and round
    for (int i = 0; i < 3; ++i)
        keyboard::WantKeyCap(chosenCaps_[i], i == chosen_);
}

void LavelScreen::buttonAction(engine::MenuItem* sender) {
    // Played before the checks below, so a press that they refuse still clicks.
    engine::audio().playEffect("btn.mp3", false, 1.0f, 0.0f, 1.0f);
    // Only the idle wobble may run: a second action is the press of an earlier tap.
    if (sender->getNumberOfRunningActions() != 1) return;
    const int tag = sender->getTag();
    // Guards the array access below: a tag with no row in kChoices does nothing more.
    if (tag < 0 || tag >= static_cast<int>(std::size(kChoices))) return;

    NativeInterface::RemoveAdBannerIfExist();
    sender->runAction(MenuPress());

    const Choice& choice = kChoices[tag];
    if (choice.whichGames != kKeepMode) WhichGames = choice.whichGames;  // before the next scene is built
    // When no scene comes back the player stays on this screen, with WhichGames already changed.
    if (engine::Scene* next = choice.createScene())
        engine::director().replaceScene(next, engine::Transition::fade(0.5f));
}
