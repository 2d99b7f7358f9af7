// The creator's counter and free assembly: layout, what each burger button accepts and what a
// refusal points at, the six sides, the tray gate after a serve, and the pause button.
#include <cmath>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "creator_fixture.h"
#include "kitchen/Catalogue.h"
#include "menus/PauseScene.h"

namespace creatortest {
namespace {

using engine::Vec2;

// Adds nothing to CreatorTest beyond a suite name. The tests find nodes by tag: buttons from 1,
// base plate 50, hint arrows 98 and 99, layer slots 101 to 114, side slots 201 to 206, tray 1001.
// A topLayerTag of 100 or a topSideTag of 200 means nothing is placed yet.
class CreatorAssembly : public CreatorTest {};

// Compares positions in the parent's coordinates. A null node ends only this helper, not the
// calling test, because ASSERT_NE returns from the function it stands in.
void expectAt(const engine::Node* n, Vec2 p, const char* what) {
    ASSERT_NE(n, nullptr) << what;
    EXPECT_NEAR(n->getPositionX(), p.x, 1e-3f) << what;
    EXPECT_NEAR(n->getPositionY(), p.y, 1e-3f) << what;
}

TEST_F(CreatorAssembly, BuildsTheCounterAndTheControls) {
    EXPECT_EQ(WhichGames, 3);
    EXPECT_FLOAT_EQ(creator->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(creator->background->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(creator->background->getScaleY(), 1.0f);

    struct Control {
        engine::Sprite* node;
        const char* picture;
        Vec2 at;
        int tag;
    };
    // Redo, bell and photo move right by this amount and pause moves left by it; the panels and
    // the save button stay put. With I5Width at 0, redo stands at x 955.015 and pause at x 71.614.
    const float shift = 2 * I5Width;
    const Control controls[] = {
        {creator->background, "game_bg.png", {512, 384}, 0},
        {creator->lowerPanel, "game_thumb_btn_2.png", {645.954f, 50.953f}, -1},
        {creator->upperPanel, "game_thumb_btn_3.png", {645.954f, 152.453f}, -1},
        {creator->redoButton, "game_btn_redo.png", {shift + 955.015f, 534.87f}, 11},
        {creator->pauseButton, "game_btn_pause.png", {71.614f - shift, 698.466f}, 12},
        {creator->bellButton, "game_service_bell_normal.png", {shift + 951, 323.504f}, 16},
        {creator->photoButton, "game_btn_photo.png", {shift + 955.227f, 700.007f}, 14},
        {creator->saveButton, "game_btn_save.png", {805.561f, 700.007f}, 15},
    };
    for (const Control& c : controls) {
        expectAt(c.node, c.at, c.picture);
        EXPECT_EQ(c.node->getTextureFile(), c.picture);
        EXPECT_EQ(c.node->getTag(), c.tag) << c.picture;
        EXPECT_EQ(c.node->getParent(), creator) << c.picture;
    }
    // The catalogue counts from 1, and one number serves as index, tag and name, so button(5) is
    // also the node tagged 5 and named "5".
    for (int i = 1; i <= catalogue::kCount; ++i) {
        expectAt(button(i), catalogue::at(i).button, catalogue::at(i).thumbnail);
        EXPECT_EQ(button(i)->getTextureFile(), catalogue::at(i).thumbnail);
        EXPECT_EQ(button(i)->getTag(), i);
        EXPECT_EQ(button(i)->getName(), std::to_string(i));
        EXPECT_EQ(button(i)->getOpacity(), 255) << "every button is usable in the creator";
    }

    expectAt(child(1001), {399, 304.463f}, "tray");
    EXPECT_TRUE(shown(1001));
    expectAt(child(50), {192, 307}, "base plate");
    EXPECT_FALSE(shown(50));
    // Slots rise by 20 from y 200: tag 101 at 200, tag 114 at 200 + 20 * 13 = 460. The
    // bottom-centre anchor makes that y the lower edge of the layer, whatever the height of its
    // picture.
    for (int tag = 101; tag <= 114; ++tag) {
        expectAt(child(tag), {200, 200.0f + 20.0f * float(tag - 101)}, "layer slot");
        EXPECT_FALSE(shown(tag));
        EXPECT_EQ(child(tag)->getAnchorPoint(), Vec2(0.5f, 0.0f));
        EXPECT_EQ(child(tag)->getLocalZOrder(), 5);
    }
    // Two rows of three: tags 201 to 203 at y 338, tags 204 to 206 at y 265.
    const Vec2 sides[] = {{419, 338}, {555, 338}, {694, 338}, {473, 265}, {610, 265}, {740, 265}};
    for (int tag = 201; tag <= 206; ++tag) {
        expectAt(child(tag), sides[tag - 201], "side slot");
        EXPECT_FALSE(shown(tag));
    }

    std::vector<std::string> methods;
    for (const auto& call : hostCalls()) methods.push_back(call.value("method", ""));
    // The size is unsigned, so without this check the index size() - 2 below would wrap around on
    // a short list. Only the last two calls are compared; earlier ones may be anything.
    ASSERT_GE(methods.size(), 2u);
    EXPECT_EQ(methods[methods.size() - 2], "DontAllowFullScreen");
    EXPECT_EQ(methods.back(), "hideBannerAd");
}

TEST_F(CreatorAssembly, AFillingBeforeAnyBunPointsAtTheBunOnce) {
    clearEvents();
    press(button(4));
    EXPECT_EQ(effects(), std::vector<std::string>{"wrong.mp3"});
    // Tag 98 is the arrow over the bun button and tag 99 the one over the top-bun button, so the
    // tag tells which button a refusal points at.
    ASSERT_EQ(childrenTagged(98), 1);
    const engine::Sprite* arrow = child(98);
    EXPECT_EQ(arrow->getTextureFile(), "game_arrow.png");
    EXPECT_FLOAT_EQ(arrow->getRotation(), 90.0f);
    EXPECT_EQ(arrow->getLocalZOrder(), 100);
    EXPECT_FALSE(shown(101));
    EXPECT_EQ(creator->topLayerTag, 100);

    // Again while the arrow still bounces: the buzzer, and no second arrow.
    clearEvents();
    place({4});
    EXPECT_EQ(effects(), std::vector<std::string>{"wrong.mp3"});
    EXPECT_EQ(childrenTagged(98), 1);
    EXPECT_EQ(childrenTagged(99), 0);
}

// The arrow moves between y 100 and y 70 in four legs of 0.3 s: 70 at 0.3 s, 100 at 0.6, 70 at
// 0.9, gone just after 1.2. Tests that need a counter without arrows therefore step 1.3 s.
TEST_F(CreatorAssembly, HintArrowBouncesTwiceAndGoes) {
    press(button(12));  // top bun with no bun: refused, arrow over the bun button
    const engine::Node* arrow = child(98);
    ASSERT_NE(arrow, nullptr);
    // The arrow's first frame moved it by nothing; tap() ran one more.
    step(0.3 - gametest::kFrame);
    EXPECT_NEAR(arrow->getPositionY(), 70.0f, 0.5f);
    EXPECT_NEAR(arrow->getPositionX(), 47.0f, 1e-3f);
    step(0.3);
    EXPECT_NEAR(arrow->getPositionY(), 100.0f, 0.5f);
    step(0.3);
    EXPECT_NEAR(arrow->getPositionY(), 70.0f, 0.5f);
    // The extra frame lets the removal that follows the last leg take place.
    step(0.3 + gametest::kFrame);
    EXPECT_EQ(childrenTagged(98), 0);
}

TEST_F(CreatorAssembly, LayersStackTwentyApartFromTheBunUp) {
    clearEvents();
    place({1, 5, 10});
    EXPECT_EQ(effects(), (std::vector<std::string>{"burger.mp3", "patties.mp3", "cucumber.mp3"}));
    EXPECT_TRUE(shown(50)) << "the first bun shows the base plate";
    const char* pictures[] = {"bun.png", "lattice.png", "cucumber.png"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shown(101 + i));
        EXPECT_EQ(child(101 + i)->getTextureFile(), pictures[i]);
        EXPECT_FLOAT_EQ(child(101 + i)->getPositionY(), 200.0f + 20.0f * float(i));
    }
    EXPECT_TRUE(creator->bottomBunPlaced);
    EXPECT_TRUE(creator->hasServing);
    // The tag is 100 plus the number of layers, here 100 + 3.
    EXPECT_EQ(creator->topLayerTag, 103);
    EXPECT_EQ(creator->historyCount, 3);
    // The history counts from 1, so the third placement is entry 3, and it holds the tag of the
    // button, not of the slot.
    EXPECT_EQ(creator->placementHistory[3], 10);

    // A second tap on a button during its 0.4 s pulse is ignored; the layer just placed pulses.
    EXPECT_GT(child(103)->getNumberOfRunningActions(), 0);
    clearEvents();
    press(button(10));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(creator->topLayerTag, 103);
}

// Thirteen layers: the bun, ten fillings, a second bun and a filling again.
const std::vector<int> kThirteenLayers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 2};

// Thirteen layers fill slots 101 to 113. Slot 114 is kept for the top bun, so a filling and
// another bottom bun are both refused.
TEST_F(CreatorAssembly, FullBurgerTakesOnlyTheTopBunRaisedFifteen) {
    place(kThirteenLayers);
    ASSERT_EQ(creator->topLayerTag, 113);
    ASSERT_TRUE(shown(113));

    for (int refused : {6, 1}) {
        clearEvents();
        place({refused});
        EXPECT_EQ(effects(), std::vector<std::string>{"wrong.mp3"}) << refused;
        EXPECT_EQ(childrenTagged(99), 1) << "the arrow over the top-bun button, once";
        EXPECT_EQ(childrenTagged(98), 0);
    }
    // Both arrows stand at x 47, so this checks the place only; the tag above tells them apart.
    EXPECT_NEAR(child(99)->getPositionX(), 47.0f, 1e-3f);

    clearEvents();
    place({12});
    EXPECT_EQ(effects(), std::vector<std::string>{"burger.mp3"});
    EXPECT_TRUE(creator->burgerClosed);
    EXPECT_EQ(creator->topLayerTag, 114);
    ASSERT_TRUE(shown(114));
    EXPECT_EQ(child(114)->getTextureFile(), "bun_1.png");
    // Slot 114 normally rests at y 460; the top bun lifts it by 15, to 475.
    EXPECT_FLOAT_EQ(child(114)->getPositionY(), 460.0f + 15.0f);
    EXPECT_EQ(creator->historyCount, 14);
    EXPECT_EQ(creator->placementHistory[14], 12);
}

TEST_F(CreatorAssembly, AClosedBurgerTakesOnlySides) {
    place({1, 2, 12});
    ASSERT_TRUE(creator->burgerClosed);
    step(1.3);  // no arrow left from anything earlier
    // The range includes 12, so a second top bun is refused as well.
    for (int tag = 1; tag <= 12; ++tag) {
        clearEvents();
        place({tag});
        EXPECT_EQ(effects(), std::vector<std::string>{"wrong.mp3"}) << tag;
        EXPECT_EQ(childrenTagged(98) + childrenTagged(99), 0) << "the buzzer alone, tag " << tag;
    }
    // Twelve refusals have left the burger as it was: two layers and the top bun, with none of the
    // refused taps in the history.
    EXPECT_EQ(creator->topLayerTag, 103);
    EXPECT_EQ(creator->historyCount, 3);

    clearEvents();
    place({17});
    EXPECT_EQ(effects(), std::vector<std::string>{"drink.mp3"});
    // Sides take the first free slot whatever their kind, so button 17 lands in 201 when it comes
    // first.
    ASSERT_TRUE(shown(201));
    EXPECT_EQ(child(201)->getTextureFile(), "coke.png");
}

TEST_F(CreatorAssembly, SixSidesFillTheTrayAndTheSeventhDoesNothing) {
    clearEvents();
    place({13, 14, 15, 16, 17, 18});
    EXPECT_EQ(effects(), (std::vector<std::string>{"ice_cream.mp3", "drink.mp3", "french_fries.mp3", "ice_cream.mp3",
                                                   "drink.mp3", "french_fries.mp3"}));
    // Slots fill in tap order: 13 goes to 201 and 18 to 206. Sides share the history with the
    // layers, so the first one is entry 1.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(shown(201 + i));
        EXPECT_EQ(child(201 + i)->getTextureFile(), catalogue::at(13 + i).placed);
        EXPECT_EQ(creator->placementHistory[static_cast<std::size_t>(i + 1)], 13 + i);
    }
    EXPECT_TRUE(creator->hasServing) << "sides alone can be served";
    EXPECT_FALSE(shown(50)) << "sides need no base plate";
    EXPECT_EQ(creator->topSideTag, 206);

    // Lets the pulses of the six accepted taps run out, so that a running action found below could
    // only come from the seventh.
    step(1.3);
    clearEvents();
    press(button(13));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(button(13)->getNumberOfRunningActions(), 0) << "no pulse";
    EXPECT_EQ(childrenTagged(98) + childrenTagged(99), 0) << "no hint";
    EXPECT_EQ(creator->topSideTag, 206);
    EXPECT_EQ(creator->historyCount, 6);
}

// Follows the tray through four stages: the old one sliding out, no tray, a new tray without
// slots, and the slots laid. Ingredients and sides are accepted only in the last.
TEST_F(CreatorAssembly, IngredientsWaitForTheNewTrayAfterAServe) {
    place({1});
    // A button ignores taps during its own pulse, so the bun's must be over before the serve;
    // otherwise the dead taps below would prove nothing about the tray.
    waitIdle(button(1));
    press(creator->bellButton);  // serve
    ASSERT_FALSE(creator->hasServing);

    // Sliding out: ingredient buttons stay dead, the controls answer.
    step(0.1);
    ASSERT_NE(child(1001), nullptr);
    ASSERT_NE(child(1001)->getPositionX(), 399.0f);
    clearEvents();
    press(button(1));
    press(button(18));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(button(1)->getNumberOfRunningActions(), 0);
    press(creator->redoButton);
    EXPECT_EQ(effects(), std::vector<std::string>{"btn.mp3"});

    // No tray at all.
    step(0.25);
    ASSERT_EQ(child(1001), nullptr);
    clearEvents();
    press(button(1));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(creator->topLayerTag, 100);

    // The new tray without its slots yet: a bun tapped there would sound and never show, and the
    // next patty would float over an empty plate, so ingredients and sides still wait.
    ASSERT_TRUE(stepUntil([&] { return child(1001) != nullptr; }));
    EXPECT_EQ(child(1001)->getPositionX(), 399.0f);
    ASSERT_EQ(child(101), nullptr);
    clearEvents();
    press(button(1));
    press(button(18));
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(creator->topLayerTag, 100);
    EXPECT_EQ(creator->topSideTag, 200);
    EXPECT_FALSE(creator->bottomBunPlaced);

    // Once the slots are laid, the bun and then a patty stand where they belong.
    ASSERT_TRUE(stepUntil([&] { return child(114) != nullptr && child(206) != nullptr; }, 0.2));
    clearEvents();
    place({1, 5});
    EXPECT_EQ(effects(), (std::vector<std::string>{"burger.mp3", "patties.mp3"}));
    EXPECT_TRUE(shown(101));
    EXPECT_TRUE(shown(102));
    // The patty is in the second slot, 200 + 20, so stacking began again from the bottom after the
    // serve.
    EXPECT_EQ(child(102)->getPositionY(), 220.0f);
    // The history began again too: the bun served earlier is not counted.
    EXPECT_EQ(creator->historyCount, 2);
}

TEST_F(CreatorAssembly, PauseFreezesTheCounter) {
    clearEvents();
    press(creator->pauseButton);
    EXPECT_EQ(effects(), std::vector<std::string>{"btn.mp3"});
    EXPECT_TRUE(IsPauseScene);
    EXPECT_TRUE(creator->isPaused());
    const engine::Node* overlay = nullptr;
    // The overlay is found by its type among the creator's own children. Its order of 1000 puts it
    // above the hint arrows, which use 100.
    for (const engine::Node* c : creator->getChildren())
        if (dynamic_cast<const PauseScene*>(c)) overlay = c;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), 1000);

    clearEvents();
    press(button(1));
    press(creator->bellButton);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(creator->topLayerTag, 100);
}

TEST_F(CreatorAssembly, WhilePausedATouchOnlyMovesTheTouchPoint) {
    // Sets the flag alone, with no pause overlay opened, so the ignored taps below are due to the
    // flag and not to a node lying over the buttons.
    IsPauseScene = true;
    clearEvents();
    const Vec2 bun = engine::worldBox(button(1)).centre();
    tap(bun);
    press(creator->redoButton);
    press(creator->photoButton);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_EQ(creator->topLayerTag, 100);
    // The touch point is kept in the creator's own space, and the creator is scaled by 0.85, so
    // the world centre must be converted first. Photo was pressed last, so its centre is the one
    // expected.
    const Vec2 photo = creator->convertToNodeSpace(engine::worldBox(creator->photoButton).centre());
    EXPECT_NEAR(creator->touchPoint.x, photo.x, 1e-3f);
    EXPECT_NEAR(creator->touchPoint.y, photo.y, 1e-3f);
}

}  // namespace
}  // namespace creatortest
