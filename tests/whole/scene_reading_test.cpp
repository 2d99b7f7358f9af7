// The bot reads the live node tree where the tests outside the process read the runner's dump:
// both readings must answer alike on every screen, and the kitchen watch built on the live tree
// must still see each thing that must never be seen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "career/CalendarScene.h"
#include "career/GameOverScene.h"
#include "creator/BurgerCreatorModeScene.h"
#include "engine/inspect.h"
#include "kitchen_fixture.h"
#include "kitchen_watch.h"
#include "menus/LavelScreen.h"
#include "menus/MainScene.h"
#include "scene_view.h"

namespace {

using gametest::KitchenTest;
using gametest::kFrame;

// Walks the dump and the tree side by side and reports the first node where they differ.
void expectSameReading(const bot::Json& dumped, const engine::Node* live, const std::string& path) {
    SCOPED_TRACE(path);
    ASSERT_EQ(dumped.value("type", ""), live->typeName());
    EXPECT_EQ(bot::texture(dumped), bot::texture(live));
    EXPECT_EQ(bot::text(dumped), bot::text(live));
    EXPECT_EQ(dumped.value("enabled", true), bot::enabled(live));
    EXPECT_EQ(bot::onScreen(dumped), bot::onScreen(live));
    const engine::Vec2 a = bot::centreOf(dumped), b = bot::centreOf(live);
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    const auto& kids = live->getChildren();
    ASSERT_EQ(dumped.at("children").size(), kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // The labels the bot reads by their place in this node (the record panel, the results).
        const float x = kids[i]->getPositionX(), y = kids[i]->getPositionY();
        EXPECT_EQ(bot::labelAt(dumped, x, y) != nullptr, bot::labelAt(live, x, y) != nullptr);
        EXPECT_EQ(bot::numberAt(dumped, x, y), bot::numberAt(live, x, y));
        expectSameReading(dumped.at("children")[i], kids[i], path + "/" + std::to_string(i));
    }
}

class SceneReading : public KitchenTest {};

TEST_F(SceneReading, TheLiveTreeReadsAsTheDumpOnEveryScreen) {
    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"main menu", [&] { runScene(MainScene::createScene()); }},
        {"mode selection", [&] { runScene(LavelScreen::createScene()); }},
        {"calendar", [&] { runScene(CalendarScene::createScene()); }},
        {"career kitchen", [&] { openCareer(80); }},
        {"time attack", [&] { openTimer(); }},
        {"creator", [&] { runScene(BurgerCreatorModeScene::createScene()); }},
        {"results", [&] {
             SCORE = TotalGetMoney = 120;
             TotalMixburgerDrink = 11;
             runScene(GameOverScene::createScene());
         }},
    };
    for (const auto& [name, open] : screens) {
        SCOPED_TRACE(name);
        open();
        step(2.0);  // entrances under way or done, an order on the card
        const engine::Scene* scene = runningScene();
        const bot::Json dumped = engine::dumpNode(scene);
        expectSameReading(dumped, scene, name);
        EXPECT_EQ(bot::layerType(dumped), bot::layerType(scene));
        // The questions the bot asks of a screen, by picture and by label.
        for (const engine::Node* n : bot::findAll(scene, [](const engine::Node* x) { return !bot::texture(x).empty(); })) {
            const bot::Json* d = bot::findTexture(dumped, bot::texture(n), false);
            ASSERT_NE(d, nullptr) << bot::texture(n);
            EXPECT_EQ(bot::centreOf(*d).x, bot::centreOf(bot::findTexture(scene, bot::texture(n), false)).x);
        }
    }
}

// What the watch must report, each fault made on a real kitchen with an order up.
TEST_F(SceneReading, TheKitchenWatchSeesEachFault) {
    struct Case {
        const char* name;
        std::function<void(Kitchen*)> fault;   // done to the kitchen before the watched frame
        const char* report;                    // a piece of the one line expected; "" none
    };
    const std::vector<Case> cases = {
        {"nothing wrong", [](Kitchen*) {}, ""},
        {"a second guide arrow", [](Kitchen* k) { k->addChild(engine::Sprite::create("game_arrow.png"), 5); }, "2 guide arrows"},
        {"pay for an empty plate", [](Kitchen* k) { k->scoreLabel->setString("99"); }, "for a plate showing []"},
        {"pay after 00:00",
         [](Kitchen* k) {
             for (engine::Sprite* d : k->clockDigitSprites) d->setTexture("game_timer_digital_0.png");
         },
         "after the clock showed 00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kitchen* k = openCareer(40);
        ASSERT_TRUE(drawKind(k, 1, 2));
        ASSERT_NE(k->guideArrow(), nullptr) << "a burger order with its arrow is up";
        bot::KitchenWatch watch;
        EXPECT_TRUE(watch.afterFrame(runningScene(), kFrame).empty());
        c.fault(k);
        std::vector<std::string> seen = watch.afterFrame(runningScene(), kFrame);
        if (std::string(c.name) == "pay after 00:00") {
            // The clock shows 00:00 in one frame; the pay comes in a later one.
            EXPECT_TRUE(seen.empty());
            k->scoreLabel->setString("99");
            seen = watch.afterFrame(runningScene(), kFrame);
        }
        if (std::string(c.report).empty()) {
            EXPECT_TRUE(seen.empty()) << seen.front();
            continue;
        }
        bool found = false;
        for (const std::string& line : seen) found = found || line.find(c.report) != std::string::npos;
        EXPECT_TRUE(found) << c.report;
    }
}

}  // namespace
