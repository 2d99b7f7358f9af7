// Building an order by touch in the career kitchen: right and wrong taps, their sounds, the
// order reset, the guide arrow, buttons that ignore taps, and pausing.
#include "kitchen/Catalogue.h"
#include "menus/PauseScene.h"
#include "kitchen_fixture.h"

namespace gametest {
namespace {

class KitchenAssemblyTest : public KitchenTest {
protected:
    CareerModeScene* k = nullptr;

    void build(const std::vector<int>& taps) {
        for (int i : taps) tapButton(k, i);
    }
    std::vector<int> order() const { return orderTaps(*k, arrFill, WhichShow); }
    std::vector<std::string> soundsOf(const std::vector<int>& taps) const {
        std::vector<std::string> s;
        for (int i : taps) s.push_back(catalogue::at(i).sound);
        return s;
    }
    bool slotShown(int tag) const { return k->getChildByTag(tag) && k->getChildByTag(tag)->isVisible(); }
    std::string slotPicture(int tag) const {
        return static_cast<engine::Sprite*>(k->getChildByTag(tag))->getTextureFile();
    }
};

struct BuildCase {
    const char* name;
    int kind;
    int fillings;
    bool sideFirst;
};

TEST_F(KitchenAssemblyTest, ARightBuildOfEachKindIsServed) {
    const BuildCase cases[] = {
        {"burger, one filling", 1, 1, false},   {"burger, three fillings", 1, 3, false},
        {"side only", 2, 0, false},             {"burger and side", 3, 2, false},
        {"side before the burger", 3, 3, true},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobalsForTests();
        k = openCareer(130);
        ASSERT_TRUE(drawKind(k, c.kind, c.fillings));
        std::vector<int> taps = order();
        if (c.sideFirst) std::rotate(taps.rbegin(), taps.rbegin() + 1, taps.rend());
        clearEvents();
        build(taps);

        EXPECT_EQ(effects(), soundsOf(taps));
        EXPECT_EQ(k->itemsLeft, 0);
        if (c.kind != 2) {
            // The burger stands in slots 101.. from the bottom bun up; the top bun sits 15 higher.
            const int top = 101 + c.fillings + 1;
            EXPECT_EQ(slotPicture(101), "bun.png");
            for (int f = 1; f <= c.fillings; ++f)
                EXPECT_EQ(slotPicture(101 + f), catalogue::at(arrFill[f]).placed);
            EXPECT_EQ(slotPicture(top), "bun_1.png");
            EXPECT_FLOAT_EQ(k->getChildByTag(top)->getPositionY(), 200 + 20 * (top - 101) + 15);
            EXPECT_FALSE(slotShown(top + 1));
            EXPECT_TRUE(k->getChildByTag(50)->isVisible());
            EXPECT_EQ(k->guideArrow(), nullptr);
        }
        if (c.kind != 1) {
            EXPECT_EQ(slotPicture(201), catalogue::at(WhichShow).placed);
            EXPECT_TRUE(slotShown(201));
            EXPECT_FALSE(slotShown(202));
        }
        EXPECT_EQ(TotalMixburgerDrink, 0);
        step(0.3);
        EXPECT_EQ(TotalMixburgerDrink, 1);
        EXPECT_EQ(effects().back(), "plate_out.mp3");
        step(0.4);
        EXPECT_EQ(effects().back(), "score.mp3");
    }
}

TEST_F(KitchenAssemblyTest, AnOutOfSequenceFillingSoundsThenBuzzesAndThePlateClears) {
    k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 1, 2));
    const int first = arrFill[1], second = arrFill[2];
    clearEvents();
    build({1, second});
    EXPECT_EQ(effects(), (std::vector<std::string>{"burger.mp3", catalogue::at(second).sound, "wrong.mp3"}));
    EXPECT_TRUE(slotShown(101));
    frames(4);
    EXPECT_TRUE(slotShown(101));
    frames(1);  // 0.1 s after the wrong tap
    EXPECT_FALSE(slotShown(101));
    EXPECT_FALSE(k->getChildByTag(50)->isVisible());
    EXPECT_EQ(k->topLayerTag, 100);
    EXPECT_EQ(k->fillingsPlaced, 0);
    EXPECT_EQ(k->itemsLeft, 4);
    EXPECT_EQ(k->guideArrow()->getPositionY(), 495);

    // The same order can be built again from the start.
    step(0.5);
    build({1, first, second, 12});
    step(0.3);
    EXPECT_EQ(TotalMixburgerDrink, 1);
}

TEST_F(KitchenAssemblyTest, WrongTapsThatOnlyBuzz) {
    struct Case {
        const char* name;
        int kind, fillings;
        std::vector<int> (*taps)(const int* pool, int side);
        std::vector<std::string> (*sounds)(const int* pool);
    };
    const Case cases[] = {
        {"a filling before the bottom bun", 1, 1, [](const int* p, int) { return std::vector<int>{p[1]}; },
         [](const int*) { return std::vector<std::string>{"wrong.mp3"}; }},
        {"the top bun before the bottom bun", 1, 1, [](const int*, int) { return std::vector<int>{12}; },
         [](const int*) { return std::vector<std::string>{"wrong.mp3"}; }},
        {"a side the order does not ask for", 1, 1, [](const int*, int) { return std::vector<int>{13}; },
         [](const int*) { return std::vector<std::string>{"wrong.mp3"}; }},
        {"a filling the order does not ask for", 1, 1, [](const int* p, int) { return std::vector<int>{1, p[2]}; },
         [](const int*) { return std::vector<std::string>{"burger.mp3", "wrong.mp3"}; }},
        {"the top bun with too few fillings", 1, 2, [](const int* p, int) { return std::vector<int>{1, p[1], 12}; },
         [](const int* p) {
             return std::vector<std::string>{"burger.mp3", catalogue::at(p[1]).sound, "burger.mp3", "wrong.mp3"};
         }},
        {"the bottom bun on a side-only order", 2, 0, [](const int*, int) { return std::vector<int>{1}; },
         [](const int*) { return std::vector<std::string>{"wrong.mp3"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGlobalsForTests();
        k = openCareer(130);
        ASSERT_TRUE(drawKind(k, c.kind, c.fillings));
        clearEvents();
        build(c.taps(arrFill, WhichShow));
        EXPECT_EQ(effects(), c.sounds(arrFill));
        step(0.5);
        EXPECT_EQ(TotalMixburgerDrink, 0);
        EXPECT_EQ(k->itemsLeft, k->orderKind == 2 ? 1 : k->fillingCount + (k->orderKind == 1 ? 2 : 3));
    }
}

TEST_F(KitchenAssemblyTest, DimmedAndPulsingButtonsIgnoreTaps) {
    k = openCareer(1);
    ASSERT_TRUE(drawKind(k, 1));
    clearEvents();
    for (int dimmed : {3, 6, 11, 13, 18}) tapButton(k, dimmed);
    EXPECT_TRUE(effects().empty());

    tapButton(k, 1);
    tapButton(k, 1);  // still pulsing: not even the buzzer
    EXPECT_EQ(effects(), (std::vector<std::string>{"burger.mp3"}));
    step(0.4);
    tapButton(k, 1);  // the pulse is over: a second bottom bun is a wrong tap
    EXPECT_EQ(effects().back(), "wrong.mp3");
}

TEST_F(KitchenAssemblyTest, TheGuideArrowFollowsTheBurger) {
    k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 1, 3));
    auto arrowY = [&] { return k->guideArrow()->getPositionY(); };
    EXPECT_EQ(arrowY(), 495);
    const std::vector<int> taps = order();
    const float after[] = {540, 585, 630, 675};
    for (int i = 0; i < 4; ++i) {
        tapButton(k, taps[std::size_t(i)]);
        EXPECT_EQ(arrowY(), after[i]) << "after tap " << i;
    }
    // It wiggles 20 either side of its column.
    float lo = 1e9f, hi = -1e9f;
    for (int f = 0; f < 70; ++f) {
        frames(1);
        lo = std::min(lo, k->guideArrow()->getPositionX());
        hi = std::max(hi, k->guideArrow()->getPositionX());
    }
    EXPECT_NEAR(lo, 788 - 20, 0.5);
    EXPECT_NEAR(hi, 788 + 20, 0.5);
    tapButton(k, 12);
    EXPECT_EQ(k->guideArrow(), nullptr);
}

TEST_F(KitchenAssemblyTest, WhilePausedTheKitchenStandsStill) {
    k = openCareer(130);
    step(0.2);
    WhichDate = 1;  // the pause button works it out again from the day
    clearEvents();
    tap(engine::worldBox(k->pauseButton).centre());
    EXPECT_TRUE(IsPauseScene);
    EXPECT_TRUE(k->isPaused());
    EXPECT_EQ(effects(), (std::vector<std::string>{"btn.mp3"}));
    EXPECT_EQ(std::count_if(k->getChildren().begin(), k->getChildren().end(),
                            [](const engine::Node* n) { return dynamic_cast<const PauseScene*>(n) != nullptr; }),
              1);
    const auto logs = logLines();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "PauseScene date :6"), logs.end());  // day 130 is May 6
    EXPECT_EQ(WhichDate, 6);

    const auto clock = k->clockDigits;
    for (int i : order()) tapButton(k, i);
    step(3);
    EXPECT_EQ(effects(), (std::vector<std::string>{"btn.mp3"}));
    EXPECT_EQ(k->clockDigits, clock);
}

TEST_F(KitchenAssemblyTest, TouchesAreIgnoredWhileThePauseFlagIsSet) {
    k = openCareer(130);
    step(0.2);
    IsPauseScene = true;  // the overlay's flag alone, the layer still running
    clearEvents();
    const engine::Vec2 at = engine::worldBox(k->ingredientButtons[1]).centre();
    tap(at);
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(k->touchPoint, k->convertToNodeSpace(at));
}

// A flag armed for one order must not let a later order be served before it is built. Before
// the fix a patience time-out armed the last side even for a burger-only order, and nothing
// cleared it when the next order was drawn.
TEST_F(KitchenAssemblyTest, AFlagFromAnEarlierOrderDoesNotServeAnUnbuiltBurger) {
    WhichShow = 17;  // a side ordered earlier in the day
    k = openCareer(10);
    do {
        k->patienceBar->stopAllActions();
        k->patienceBar->setPercentage(0);
        step(0.7);  // the time-out, the next order and its arrow
    } while (k->orderKind != 1);
    std::vector<int> burger = order();
    burger.pop_back();  // everything but the top bun
    build(burger);
    clearEvents();
    tapButton(k, WhichShow);  // the side of the order that timed out last
    EXPECT_EQ(effects(), (std::vector<std::string>{"wrong.mp3"}));
    step(0.5);
    EXPECT_EQ(TotalMixburgerDrink, 0);
    EXPECT_EQ(SCORE, 0);
}

// The reset after a wrong tap arms what the card shows and nothing more: a one-filling burger
// cannot take a second filling and go out without its top bun.
TEST_F(KitchenAssemblyTest, AfterAResetOnlyTheOrderedFillingsAreAccepted) {
    k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 3, 1));
    const int extra = arrFill[2];
    tapButton(k, 12);  // wrong: no bottom bun yet
    step(0.2);
    clearEvents();
    build({1, arrFill[1], extra});
    EXPECT_EQ(effects().back(), "wrong.mp3");
    tapButton(k, WhichShow);
    step(0.5);
    EXPECT_EQ(TotalMixburgerDrink, 0);

    build(order());
    step(0.3);
    EXPECT_EQ(TotalMixburgerDrink, 1);
}

}  // namespace
}  // namespace gametest
