// Serving in the career kitchen: the pay by the patience left, the day's tallies, the pop-ups,
// and the counter that is cleared away and brought back for the next order.
#include "kitchen_fixture.h"

namespace gametest {
namespace {

class KitchenServingTest : public KitchenTest {
protected:
    CareerModeScene* k = nullptr;

    // Builds the current order with the patience bar held at `percent`, and serves it.
    void serveAt(float percent) {
        k->patienceBar->stopAllActions();
        k->patienceBar->setPercentage(percent);
        for (int i : orderTaps(*k, arrFill, WhichShow)) tapButton(k, i);
        step(0.3);
    }
    std::vector<std::string> popUpTexts() const {
        std::vector<std::string> out;
        for (const engine::Node* n : k->getChildren())
            if (n->getLocalZOrder() == 500)
                if (auto* l = dynamic_cast<const engine::Label*>(n)) out.push_back(l->getString());
        return out;
    }
};

struct PayCase {
    int kind;
    float percent;
    int score, coin, money;
};

TEST_F(KitchenServingTest, PayFollowsThePatienceLeft) {
    const PayCase cases[] = {
        {1, 95, 10, 5, 7}, {1, 90, 10, 5, 7}, {1, 89.9f, 7, 3, 5}, {1, 70, 7, 3, 5}, {1, 69.9f, 4, 2, 3}, {1, 5, 4, 2, 3},
        {2, 95, 8, 3, 5},  {2, 90, 8, 3, 5},  {2, 89.9f, 6, 2, 3}, {2, 70, 6, 2, 3}, {2, 69.9f, 3, 1, 2},
        {3, 95, 15, 8, 10}, {3, 90, 15, 8, 10}, {3, 89.9f, 12, 5, 7}, {3, 70, 12, 5, 7}, {3, 69.9f, 6, 3, 4},
    };
    for (const PayCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.percent) + " %");
        ResetGlobalsForTests();
        k = openCareer(130);
        ASSERT_TRUE(drawKind(k, c.kind));
        serveAt(c.percent);
        EXPECT_EQ(SCORE, c.score);
        EXPECT_EQ(TotalCoin, c.coin);
        EXPECT_EQ(TotalMoney, c.money);
        EXPECT_EQ(k->scoreLabel->getString(), std::to_string(c.score));
        EXPECT_EQ(popUpTexts(), (std::vector<std::string>{"+" + std::to_string(c.score), std::to_string(c.coin)}));
        EXPECT_NEAR(k->patienceBar->getPercentage(), 100, 0.2);  // a full bar for the next customer
    }
}

TEST_F(KitchenServingTest, TalliesCountOrdersBurgersAndEachSide) {
    struct Side { int side; int* tally; };
    const Side sides[] = {{13, &TotalIceCream}, {16, &TotalIceCream}, {14, &TotalDrink},
                          {17, &TotalDrink},    {15, &TotalPopkon},   {18, &TotalPopkon}};
    for (int kind : {2, 3}) {
        for (const Side& s : sides) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", side " + std::to_string(s.side));
            ResetGlobalsForTests();
            k = openCareer(130);
            ASSERT_TRUE(drawUntil(k, [&](const Kitchen& c) { return c.orderKind == kind && WhichShow == s.side; }));
            serveAt(100);
            EXPECT_EQ(TotalMixburgerDrink, 1);
            EXPECT_EQ(TotalBurger, kind == 3 ? 1 : 0);
            EXPECT_EQ(*s.tally, 1);
            EXPECT_EQ(TotalIceCream + TotalDrink + TotalPopkon, 1);
        }
    }
    ResetGlobalsForTests();
    k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 1));
    serveAt(100);
    EXPECT_EQ(TotalMixburgerDrink, 1);
    EXPECT_EQ(TotalBurger, 1);
    EXPECT_EQ(TotalIceCream + TotalDrink + TotalPopkon, 0);
}

TEST_F(KitchenServingTest, TheCounterIsClearedAndTheNextOrderFollows) {
    k = openCareer(130);
    ASSERT_TRUE(drawKind(k, 3, 2));
    serveAt(100);  // TaskComplit runs now
    ASSERT_NE(k->getChildByTag(1001), nullptr);
    EXPECT_FALSE(k->orderActive);

    step(0.4);  // everything has slid off to the left
    EXPECT_EQ(k->getChildByTag(1001), nullptr);
    EXPECT_EQ(k->getChildByTag(101), nullptr);
    EXPECT_EQ(k->getChildByTag(201), nullptr);
    step(0.1);
    EXPECT_EQ(k->getChildByTag(50), nullptr);  // the plate that was in use
    EXPECT_EQ(k->topLayerTag, 100);
    EXPECT_EQ(k->topSideTag, 200);
    EXPECT_FALSE(k->bottomBunPlaced);
    EXPECT_FALSE(k->burgerClosed);

    step(0.2);  // 0.7 s: a new tray comes in from the left
    engine::Node* tray = k->getChildByTag(1001);
    ASSERT_NE(tray, nullptr);
    EXPECT_LT(tray->getPositionX(), 0);
    EXPECT_EQ(k->getChildByTag(101), nullptr);
    EXPECT_TRUE(k->orderIcons[0]->isVisible());  // the served card is still up

    step(0.1);  // 0.8 s: new slots, a new card
    EXPECT_NE(k->getChildByTag(101), nullptr);
    EXPECT_NE(k->getChildByTag(206), nullptr);
    EXPECT_NE(k->getChildByTag(50), nullptr);
    EXPECT_TRUE(std::any_of(k->orderIcons.begin(), k->orderIcons.end(), [](auto* i) { return i->isVisible(); }));
    step(0.2);
    EXPECT_FLOAT_EQ(tray->getPositionX(), 399);
    EXPECT_TRUE(k->orderActive);  // the arrow (or a side-only order) lets taps in again
}

}  // namespace
}  // namespace gametest
