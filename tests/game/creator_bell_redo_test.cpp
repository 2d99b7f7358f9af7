// The creator's service bell and redo button.
#include <string>
#include <vector>

#include "creator_fixture.h"

namespace creatortest {
namespace {

// Plays the creator through real taps and then reads the result from three places: child nodes by
// tag, the scene's own counters and the recorded sound events. Burger layers are shown on tags
// counting up from 101 and sides from 201, so topLayerTag 100 and topSideTag 200 mean an empty
// counter. Each placement also enters a history that redo unwinds from its newest entry and that a
// serve wipes. CreatorRedo is an alias, so both suites run on the same fixture class and differ
// only in the name they report.
class CreatorBell : public CreatorTest {
protected:
    // Everything a serve clears away.
    std::vector<int> counterTags() const {
        // With the two loops below this makes 22 tags: 1001, 50, fourteen layers and six sides.
        std::vector<int> tags{1001, 50};
        for (int t = 101; t <= 114; ++t) tags.push_back(t);
        for (int t = 201; t <= 206; ++t) tags.push_back(t);
        return tags;
    }
};
using CreatorRedo = CreatorBell;

TEST_F(CreatorBell, WithNothingPlacedItRingsAndPointsAtTheBun) {
    clearEvents();
    press(creator->bellButton);
    EXPECT_EQ(effects(), std::vector<std::string>{"service_bell.mp3"});
    EXPECT_EQ(creator->bellButton->getTag(), 17);
    EXPECT_EQ(creator->bellButton->getTextureFile(), "game_service_bell_pressed.png");
    EXPECT_EQ(childrenTagged(98), 1);
    EXPECT_EQ(child(1001)->getPositionX(), 399.0f) << "nothing served";

    step(0.1);
    // The button still has tag 17 here, so this tap must add no second sound.
    press(creator->bellButton);  // pressed, and pulsing
    step(0.1);                   // about 0.27 s after the press: ready again, still pulsing
    EXPECT_EQ(creator->bellButton->getTag(), 16);
    EXPECT_EQ(creator->bellButton->getTextureFile(), "game_service_bell_normal.png");
    // Tag 16 is back but the pulse still runs, and the tap is refused all the same. The normal
    // picture alone does not mean the bell will answer.
    press(creator->bellButton);
    EXPECT_EQ(effects(), std::vector<std::string>{"service_bell.mp3"}) << "presses within 0.4 s are ignored";

    waitIdle(creator->bellButton);
    press(creator->bellButton);
    // Events were not cleared since the first ring, so two means exactly one new ring.
    EXPECT_EQ(effects().size(), 2u);
    EXPECT_EQ(childrenTagged(98), 1) << "the arrow still bouncing is not doubled";
}

TEST_F(CreatorBell, ServingSlidesTheCounterOutAndLaysANewOne) {
    place({1, 3, 12, 14, 15});
    ASSERT_TRUE(shown(50));
    waitIdle(creator->bellButton);
    clearEvents();
    // Read before the tap, so any frames the tap takes count towards the 0.5 and 0.6 s checked
    // below.
    const double pressed = rt_->time();
    press(creator->bellButton);
    EXPECT_EQ(effects(), std::vector<std::string>{"service_bell.mp3"});
    EXPECT_EQ(childrenTagged(98) + childrenTagged(99), 0);
    EXPECT_EQ(creator->topLayerTag, 100);
    EXPECT_EQ(creator->topSideTag, 200);
    EXPECT_EQ(creator->historyCount, 0);
    EXPECT_FALSE(creator->burgerClosed || creator->bottomBunPlaced || creator->hasServing);
    for (int entry : creator->placementHistory) ASSERT_EQ(entry, 0);

    // Tray, burger, sides and plate all leave to the left, shown or not.
    step(0.1);
    // After 0.1 s the nodes must still exist but already be left of the screen edge; the next loop
    // finds them gone.
    for (int tag : counterTags()) {
        ASSERT_NE(child(tag), nullptr) << tag;
        EXPECT_LT(child(tag)->getPositionX(), 0.0f) << tag;
    }
    step(0.25);
    for (int tag : counterTags()) {
        EXPECT_EQ(child(tag), nullptr) << tag;
    }

    ASSERT_TRUE(stepUntil([&] { return child(1001) != nullptr; }));
    // Time is only sampled once a frame, hence a tolerance of one and a half frames.
    EXPECT_NEAR(rt_->time() - pressed, 0.5, 1.5 * gametest::kFrame);
    EXPECT_EQ(child(1001)->getPositionX(), 399.0f) << "laid in place, not slid in";
    // The tray comes first, and the layers follow about 0.1 s later.
    EXPECT_EQ(child(101), nullptr);
    ASSERT_TRUE(stepUntil([&] { return child(101) != nullptr; }));
    EXPECT_NEAR(rt_->time() - pressed, 0.6, 1.5 * gametest::kFrame);
    for (int tag : counterTags()) {
        ASSERT_NE(child(tag), nullptr) << tag;
        // A second node with the same tag would go unnoticed by child(), which returns just one.
        EXPECT_EQ(childrenTagged(tag), 1) << tag;
        if (tag != 1001) {
            EXPECT_FALSE(shown(tag)) << tag;
        }
    }

    EXPECT_TRUE(storeSets().empty()) << "serving earns and stores nothing";

    // A fresh burger goes where the first one went.
    place({1});
    EXPECT_TRUE(shown(101));
    EXPECT_FLOAT_EQ(child(101)->getPositionY(), 200.0f);
}

TEST_F(CreatorBell, ServingSidesAloneLeavesTheHiddenPlateBehind) {
    place({18});
    press(creator->bellButton);
    // Long enough for the new counter to be laid, which takes about 0.6 s from the press.
    step(0.7);
    EXPECT_EQ(childrenTagged(50), 2) << "the old hidden plate stayed and a new one came";
    // Walks all children because two nodes share tag 50 and a lookup by tag would give only one of
    // them.
    for (const engine::Node* c : creator->getChildren()) {
        if (c->getTag() == 50) {
            EXPECT_FALSE(c->isVisible());
        }
    }
}

TEST_F(CreatorRedo, TakesBackInStrictReverseOrderToAnEmptyCounter) {
    place({1, 13, 4, 14, 12});
    struct After {
        int hidden;  // the slot the redo hid
        int topLayerTag, topSideTag, historyCount;
        bool closed, bunPlaced, hasServing;
    };
    // One row per redo, newest placement first. Buttons 1, 4 and 12 filled layers 101 to 103,
    // while 13 and 14 filled sides 201 and 202. Undoing a side therefore leaves topLayerTag alone,
    // and undoing a layer leaves topSideTag alone.
    const After afterEachRedo[] = {
        {103, 102, 202, 4, false, true, true},   // the top bun
        {202, 102, 201, 3, false, true, true},   // lemon juice
        {102, 101, 201, 2, false, true, true},   // spinach
        {201, 101, 200, 1, false, true, true},   // cup cake
        {101, 100, 200, 0, false, false, false}, // the bun
    };
    for (const After& a : afterEachRedo) {
        // Checked before the tap, so that the slot being hidden afterwards is the work of this
        // redo.
        ASSERT_TRUE(shown(a.hidden)) << a.hidden;
        waitIdle(creator->redoButton);
        clearEvents();
        press(creator->redoButton);
        EXPECT_EQ(effects(), std::vector<std::string>{"btn.mp3"});
        EXPECT_FALSE(shown(a.hidden)) << a.hidden;
        EXPECT_EQ(creator->topLayerTag, a.topLayerTag) << a.hidden;
        EXPECT_EQ(creator->topSideTag, a.topSideTag) << a.hidden;
        EXPECT_EQ(creator->historyCount, a.historyCount) << a.hidden;
        // Entries count from 1, so the one just freed lies one past the new count: with 4 left,
        // entry 5 must be zero.
        EXPECT_EQ(creator->placementHistory[static_cast<std::size_t>(a.historyCount + 1)], 0) << a.hidden;
        EXPECT_EQ(creator->burgerClosed, a.closed) << a.hidden;
        EXPECT_EQ(creator->bottomBunPlaced, a.bunPlaced) << a.hidden;
        EXPECT_EQ(creator->hasServing, a.hasServing) << a.hidden;
    }

    // Nothing left to serve: the bell points at the bun and the tray stays.
    step(1.3);
    press(creator->bellButton);
    EXPECT_EQ(childrenTagged(98), 1);
    // A serve would have carried the tray past the left edge by now, as its first 0.1 s does in
    // the serving test.
    step(0.2);
    EXPECT_EQ(child(1001)->getPositionX(), 399.0f);
}

TEST_F(CreatorRedo, OfTheTopBunLowersItAndReopensTheBurger) {
    place({1, 2, 12});
    ASSERT_FLOAT_EQ(child(103)->getPositionY(), 255.0f);
    press(creator->redoButton);
    EXPECT_FALSE(shown(103));
    // Closing the burger lifted the bun by 15, from 240 to 255. If redo left it there, placing it
    // again would end at 270.
    EXPECT_FLOAT_EQ(child(103)->getPositionY(), 240.0f) << "back at its slot";
    EXPECT_FALSE(creator->burgerClosed);

    clearEvents();
    place({12});
    EXPECT_EQ(effects(), std::vector<std::string>{"burger.mp3"});
    EXPECT_TRUE(shown(103));
    EXPECT_FLOAT_EQ(child(103)->getPositionY(), 255.0f) << "raised once again, not twice";
}

TEST_F(CreatorRedo, OfABunAboveOtherLayersWantsABunAgain) {
    place({1, 2, 1});
    press(creator->redoButton);
    EXPECT_FALSE(shown(103));
    EXPECT_TRUE(shown(101)) << "the bottom bun is still there";
    // Undoing any bun clears this flag, even with 101 still showing, so the next filling is
    // refused until a bun is placed.
    EXPECT_FALSE(creator->bottomBunPlaced);
    EXPECT_EQ(creator->topLayerTag, 102);

    clearEvents();
    place({2});
    EXPECT_EQ(effects(), std::vector<std::string>{"wrong.mp3"});
    EXPECT_EQ(childrenTagged(98), 1);
    // The bun takes slot 103 again, which puts the sauce in 104.
    place({1, 2});
    EXPECT_TRUE(shown(104));
    EXPECT_EQ(child(104)->getTextureFile(), "sauce.png");
}

TEST_F(CreatorRedo, WithNothingSinceTheLastServeOnlyClicks) {
    place({1});
    press(creator->bellButton);
    step(0.7);
    waitIdle(creator->redoButton);
    // The second round shows that repeated presses do not push the counters below their empty
    // values.
    for (int round = 0; round < 2; ++round) {
        clearEvents();
        press(creator->redoButton);
        EXPECT_EQ(effects(), std::vector<std::string>{"btn.mp3"});
        EXPECT_GT(creator->redoButton->getNumberOfRunningActions(), 0) << "the pulse";
        EXPECT_EQ(creator->historyCount, 0);
        EXPECT_EQ(creator->topLayerTag, 100);
        EXPECT_EQ(creator->topSideTag, 200);
        EXPECT_FALSE(creator->hasServing);
        for (int tag = 101; tag <= 114; ++tag) EXPECT_FALSE(shown(tag));
        waitIdle(creator->redoButton);
    }
}

}  // namespace
}  // namespace creatortest
