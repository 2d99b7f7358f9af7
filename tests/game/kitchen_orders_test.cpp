// Career orders: what a day may ask for, and how the order card shows it. Many seeded draws.
#include <map>
#include <set>

#include "kitchen_fixture.h"

namespace gametest {
namespace {

// Draws many career orders and compares what they ask for, and how the card lays them out, with
// what the day allows. The draw tests call RendomNoGenerate directly, with no frames in between,
// and read each result from the kitchen and from the globals arrFill and WhichShow. Those globals
// outlive a kitchen, so tests that go through several days reset them before each one. The card
// tests read the visible icons, and the last test steps frames to see when taps are accepted.
class KitchenOrdersTest : public KitchenTest {
protected:
    struct Tally {
        std::map<int, int> kinds;
        std::set<int> fillings, sides;
        bool fillingsDistinct = true;
    };
    // `draws` orders on `day`, over a few seeds.
    Tally drawMany(int day, int draws) {
        Tally t;
        CareerModeScene* k = openCareer(day);
        // Fixed seeds make the draws repeatable; with three of them, draws = 300 means 900 orders.
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            engine::rng().seed(seed);
            for (int i = 0; i < draws; ++i) {
                k->RendomNoGenerate(0);
                ++t.kinds[k->orderKind];
                std::set<int> these;
                // A side-only order (kind 2) has no burger, so its filling fields are not counted.
                if (k->orderKind != 2)
                    for (int f = 1; f <= k->fillingCount; ++f) {
                        t.fillings.insert(arrFill[f]);
                        these.insert(arrFill[f]);
                    }
                // The set drops repeats: fillings 4, 5, 4 leave two entries against a fillingCount
                // of 3, which clears the flag for the whole tally.
                if (these.size() != std::size_t(k->orderKind != 2 ? k->fillingCount : 0)) t.fillingsDistinct = false;
                if (k->orderKind != 1) t.sides.insert(WhichShow);
            }
        }
        return t;
    }
};

TEST_F(KitchenOrdersTest, DayOneOrdersBurgersOfTheFirstThreeFillings) {
    const Tally t = drawMany(1, 300);
    EXPECT_EQ(t.kinds.size(), 1u);
    EXPECT_EQ(t.kinds.count(1), 1u);
    EXPECT_EQ(t.fillings, (std::set<int>{2, 4, 5}));
    EXPECT_TRUE(t.fillingsDistinct);
}

struct SideCase {
    int day;
    std::set<int> sides;
};

TEST_F(KitchenOrdersTest, SidesGrowWithTheDay) {
    // Days 6 and 7, and 120 and 121, sit on either side of a change, so a side arriving a day
    // early or late fails. The comparison is exact, so every listed side must also turn up within
    // the 600 draws.
    const SideCase cases[] = {
        {2, {18}}, {6, {18}}, {7, {18, 17}}, {51, {18, 17, 14}}, {71, {18, 17, 14, 13}},
        {101, {18, 17, 14, 13, 16}}, {120, {18, 17, 14, 13, 16}}, {121, {18, 17, 14, 13, 16, 15}},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day));
        ResetGlobalsForTests();
        const Tally t = drawMany(c.day, 200);
        EXPECT_EQ(t.kinds.size(), 3u);
        EXPECT_EQ(t.sides, c.sides);
        EXPECT_TRUE(t.fillingsDistinct);
    }
}

TEST_F(KitchenOrdersTest, FillingsGrowWithTheDay) {
    struct Case { int day; std::set<int> fillings; };
    // The pairs 20 and 21, and 110 and 111, pin the day on which the pool grows.
    const Case cases[] = {
        {20, {2, 4, 5}},
        {21, {2, 4, 5, 6}},
        {110, {2, 3, 4, 5, 6, 7, 9, 10, 11}},     // bacon not yet
        {111, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},  // from day 111 the whole pool
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day));
        ResetGlobalsForTests();  // a fresh run of the app: the pool as it starts
        const Tally t = drawMany(c.day, 300);
        EXPECT_EQ(t.fillings, c.fillings);
    }
}

// Every ordered filling's button is lit on that day.
TEST_F(KitchenOrdersTest, OrdersAskOnlyForUsableButtons) {
    for (int day : {2, 25, 45, 75, 95, 115, 130}) {
        SCOPED_TRACE("day " + std::to_string(day));
        ResetGlobalsForTests();
        const Tally t = drawMany(day, 100);
        // This is the kitchen drawMany opened, still running, so its buttons belong to the day
        // just drawn.
        CareerModeScene* k = runningLayer<CareerModeScene>();
        for (int i : t.fillings) EXPECT_EQ(k->ingredientButtons[std::size_t(i)]->getOpacity(), 255) << i;
        for (int i : t.sides) EXPECT_EQ(k->ingredientButtons[std::size_t(i)]->getOpacity(), 255) << i;
    }
}

struct Icon {
    std::string texture;
    float x, y;
    // Coordinates are compared exactly, with no tolerance.
    bool operator==(const Icon&) const = default;
};
// Icons come out in orderIcons order, which the expected lists must follow: bottom bun, fillings,
// top bun, side.
std::vector<Icon> ShownIcons(const Kitchen& k) {
    std::vector<Icon> out;
    for (const engine::Sprite* s : k.orderIcons)
        if (s->isVisible()) out.push_back({s->getTextureFile(), s->getPositionX(), s->getPositionY()});
    return out;
}
std::string Task(int i) { return "Task_" + std::to_string(i) + ".png"; }

TEST_F(KitchenOrdersTest, TheCardShowsABurgerFromTheBottomUp) {
    CareerModeScene* k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 1, 1));
    // Fillings start at 531 and rise by 45 each, and the top bun sits 55 above the last one: 531 +
    // 55 = 586 here, 621 + 55 = 676 with three.
    EXPECT_EQ(ShownIcons(*k), (std::vector<Icon>{{Task(1), 967, 486}, {Task(arrFill[1]), 967, 531}, {Task(12), 967, 586}}));

    ASSERT_TRUE(drawKind(k, 1, 3));
    EXPECT_EQ(ShownIcons(*k), (std::vector<Icon>{{Task(1), 967, 486},
                                                 {Task(arrFill[1]), 967, 531},
                                                 {Task(arrFill[2]), 967, 576},
                                                 {Task(arrFill[3]), 967, 621},
                                                 {Task(12), 967, 676}}));

    ASSERT_TRUE(drawKind(k, 3, 2));
    // With a side on the card the burger column stands at x 913 instead of 967.
    EXPECT_EQ(ShownIcons(*k), (std::vector<Icon>{{Task(1), 913, 486},
                                                 {Task(arrFill[1]), 913, 531},
                                                 {Task(arrFill[2]), 913, 576},
                                                 {Task(12), 913, 631},
                                                 {Task(WhichShow), 1053, 613}}));

    ASSERT_TRUE(drawKind(k, 2));
    EXPECT_EQ(ShownIcons(*k), (std::vector<Icon>{{Task(WhichShow), 972, 610}}));
}

// A burger order takes taps once its guide arrow is up, 0.1 s after the draw; a side-only
// order at once.
TEST_F(KitchenOrdersTest, BurgerOrdersWaitForTheArrowSideOrdersDoNot) {
    CareerModeScene* k = openCareer(130);
    step(0.2);  // the first order has settled
    // An arrow left from the first order would make the later check for no arrow fail.
    if (engine::Node* arrow = k->guideArrow()) arrow->removeFromParent();
    frames(1);

    do k->RendomNoGenerate(0);
    while (k->orderKind != 1);
    // Cleared by hand, so that only the new order's arrow can turn it on again.
    k->orderActive = false;  // as after a serve
    frames(5);
    EXPECT_FALSE(k->orderActive);
    EXPECT_EQ(k->guideArrow(), nullptr);
    frames(1);  // 0.1 s
    EXPECT_TRUE(k->orderActive);
    ASSERT_NE(k->guideArrow(), nullptr);
    EXPECT_EQ(k->guideArrow()->getPosition(), engine::Vec2(788, 495));

    // Cleared again, and no frame passes before the check, so the draw itself must have set it.
    k->orderActive = false;
    do k->RendomNoGenerate(0);
    while (k->orderKind != 2);
    EXPECT_TRUE(k->orderActive);
}

}  // namespace
}  // namespace gametest
