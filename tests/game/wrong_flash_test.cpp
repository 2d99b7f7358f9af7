// A wrong tap shows as well as sounds: the tray glows red for a moment. The glow is a node of
// its own on the tray; the tray, the plate, the slots and the order keep every tag, place and
// timing the rules read, and the order is rebuilt and paid as before.
#include <string>
#include <vector>

#include "kitchen/CounterObjects.h"
#include "kitchen_fixture.h"

namespace {

using gametest::KitchenTest;

class WrongFlash : public KitchenTest {
protected:
    static engine::Node* flashOn(const engine::Node* node) {
        return node ? node->getChildByName(counter::kWrongFlashName) : nullptr;
    }
    // What the rules can read of a node: tag, place, visibility, picture, running actions.
    struct Seen {
        int tag;
        engine::Vec2 position;
        bool visible;
        std::string picture;
        int actions;
        bool operator==(const Seen&) const = default;
    };
    static Seen seen(const engine::Node* n) {
        auto* s = dynamic_cast<const engine::Sprite*>(n);
        return {n->getTag(), n->getPosition(), n->isVisible(), s ? s->getTextureFile() : "", n->getNumberOfRunningActions()};
    }
};

TEST_F(WrongFlash, TheTrayGlowsRedAndTheRulesSeeNoDifference) {
    CareerModeScene* k = openCareer(12);
    step(0.6);  // the tray has slid in
    ASSERT_TRUE(drawKind(k, 1, 2));
    const std::vector<int> taps = orderTaps(*k, arrFill, WhichShow);
    // The bun and the first filling on, then the second filling first: a wrong tap on a plate
    // that shows something.
    tapButton(k, taps[0]);
    step(0.45);
    tapButton(k, taps[1]);
    step(0.45);

    engine::Node* tray = k->getChildByTag(k->trayTag);
    engine::Node* plate = k->getChildByTag(counter::kBasePlateTag);
    ASSERT_NE(tray, nullptr);
    ASSERT_NE(plate, nullptr);
    ASSERT_TRUE(plate->isVisible());
    const std::size_t children = k->getChildren().size();
    const Seen trayBefore = seen(tray), plateBefore = seen(plate);

    clearEvents();
    tapButton(k, taps[3]);  // the top bun before the second filling
    EXPECT_EQ(effects(), (std::vector<std::string>{"burger.mp3", "wrong.mp3"}));
    engine::Node* glow = flashOn(tray);
    ASSERT_NE(glow, nullptr) << "the wrong tap does not show";
    EXPECT_NE(flashOn(plate), nullptr) << "the plate under the burger glows too";
    EXPECT_EQ(static_cast<const engine::Sprite*>(glow)->getColor(), (engine::Color3B{255, 40, 40}));
    EXPECT_EQ(glow->getTag(), -1);
    EXPECT_EQ(k->getChildren().size(), children) << "the glow is no child of the kitchen";
    EXPECT_EQ(seen(tray), trayBefore);
    EXPECT_EQ(seen(plate), plateBefore);

    // The reset comes 0.1 s after the tap, as without the glow, and the glow goes on over it.
    step(0.05);
    EXPECT_EQ(k->topLayerTag, 102) << "the reset ran early";
    step(0.067);
    EXPECT_EQ(k->topLayerTag, 100) << "the reset did not run at 0.1 s";
    EXPECT_FALSE(plate->isVisible());
    EXPECT_NE(flashOn(tray), nullptr);
    step(counter::kWrongFlashSeconds);
    EXPECT_EQ(flashOn(tray), nullptr) << "the glow stays";
    EXPECT_TRUE(tray->getChildren().empty());
    EXPECT_EQ(seen(tray), trayBefore);

    // The same order, built again, is served and paid.
    step(0.3);
    for (int index : taps) {
        tapButton(k, index);
        step(0.45);
    }
    step(0.5);
    EXPECT_GT(SCORE, 0) << "the order was not paid after the glow";
}

TEST_F(WrongFlash, ADimmedButtonOrARefusedTapShowsNothing) {
    CareerModeScene* k = openCareer(1);
    step(0.6);
    ASSERT_TRUE(drawKind(k, 1));
    clearEvents();
    tapButton(k, 3);  // the tomato is dimmed on day 1
    EXPECT_EQ(flashOn(k->getChildByTag(k->trayTag)), nullptr);
    EXPECT_TRUE(effects().empty());
}

}  // namespace
