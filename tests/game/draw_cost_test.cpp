// What the game's own scenes cost to draw in software: the wide-screen squeeze scales each
// picture once, the pause overlay's backdrop hides the kitchen under it (which is then not
// drawn at all), and the main menu's rocking buttons stay turned copies.
#include <algorithm>
#include <functional>

#include "career/CalendarScene.h"
#include "engine/inspect.h"
#include "kitchen_fixture.h"
#include "menus/MainScene.h"
#include "menus/PauseScene.h"
#include "sdl/sdl_backend.h"

namespace {

using Counts = engine::sdl::SdlRenderer::Counts;

class DrawCostTest : public gametest::KitchenTest {
protected:
    // One frame drawn now, and what it handed to SDL.
    Counts draw() {
        rt_->render();
        return engine::sdl::currentRenderer()->counts();
    }
    // Sprites of the running scene that are visible and show a picture, outside `except`.
    int shownSprites(const engine::Node* except) {
        int n = 0;
        std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
            if (!node->isVisible() || node == except) return;
            if (auto* s = dynamic_cast<engine::Sprite*>(node); s && s->getTexture()) ++n;
            for (engine::Node* c : node->getChildren()) visit(c);
        };
        visit(runningScene());
        return n;
    }
};

// The calendar's still pictures (the squeezed wall, page and front, the dates, the panel) are
// scaled and drawn once into the picture it keeps; later frames copy that picture and draw the
// buttons over it, and a date's pulse draws again only the rectangle around that date.
TEST_F(DrawCostTest, TheSqueezedCalendarDrawsItsStillPicturesOnce) {
    ASSERT_TRUE(launch());
    // Each frame drawn whole, to see what the kept picture saves by itself.
    engine::sdl::currentRenderer()->setDrawsOnlyChanges(false);
    WhichGames = 1;
    runScene(CalendarScene::createScene());
    frames(1);
    auto* cal = runningLayer<CalendarScene>();
    ASSERT_NE(cal, nullptr);
    const Counts first = draw();
    EXPECT_GE(first.fromScaled, 3) << "the wall, the page and the wall's front at least";
    EXPECT_GE(first.scaledMade, 3) << "made on the first frame";
    const engine::Node* menu = cal->getButton(CalendarScene::kPlayTag)->getParent();
    const int buttons = shownSprites(nullptr) - shownSprites(menu);
    const engine::KeptLayer::Counts before = cal->keptCounts();
    for (int i = 0; i < 3; ++i) {
        const Counts again = draw();
        EXPECT_EQ(again.scaledMade, 0) << "frame " << i;
        EXPECT_EQ(again.copies, 1 + buttons) << "frame " << i << ": the kept picture, then the buttons";
    }
    EXPECT_EQ(cal->keptCounts().whole, before.whole);
    EXPECT_EQ(cal->keptCounts().direct, 0u);

    // A tap on a reached date pulses its box: drawn again around it, and only there.
    tap(engine::worldBox(cal->getDateBox(1, 1)).centre());
    draw();
    const engine::KeptLayer::Counts tapped = cal->keptCounts();
    for (int i = 0; i < 5; ++i) {
        frames(1);
        draw();
    }
    const engine::KeptLayer::Counts pulsed = cal->keptCounts();
    EXPECT_EQ(pulsed.whole, tapped.whole);
    EXPECT_EQ(pulsed.partly, tapped.partly + 5);
    const engine::Rect box = engine::worldBox(cal->getDateBox(1, 1));
    EXPECT_LT(double(pulsed.pixelsDrawn - tapped.pixelsDrawn) / 5, 4.0 * box.size.width * box.size.height);
}

TEST_F(DrawCostTest, UnderThePauseOverlayTheKitchenIsNotDrawn) {
    ASSERT_TRUE(launch());
    Kitchen* k = openCareer(40);
    step(0.5);
    const Counts playing = draw();
    EXPECT_EQ(playing.hidden, 0);
    EXPECT_EQ(playing.clears, 0) << "the kitchen's own background covers the frame";

    tap(engine::worldBox(k->pauseButton).centre());
    step(0.5);
    PauseScene* overlay = nullptr;
    for (engine::Node* n : k->getChildren())
        if (auto* p = dynamic_cast<PauseScene*>(n)) overlay = p;
    ASSERT_NE(overlay, nullptr) << "the pause button opens the overlay";
    const int kitchenSprites = shownSprites(overlay);
    ASSERT_GT(kitchenSprites, 20);
    const Counts paused = draw();
    EXPECT_GE(paused.hidden, kitchenSprites) << "every picture of the kitchen lies under the backdrop";
    EXPECT_EQ(paused.clears, 0);
    EXPECT_LE(paused.copies + paused.turned + paused.triangles, shownSprites(nullptr) - kitchenSprites)
        << "only the overlay's pictures are drawn";
}

// A kitchen at work changes little from one frame to the next (its clock, the customer's
// patience, the guide arrow, the burger as it grows): a frame is drawn again only around what
// changed, and the rest stays as the last frame left it, to the pixel (every such frame is
// drawn whole again here and compared).
TEST_F(DrawCostTest, AKitchenAtWorkIsDrawnAgainOnlyWhereItChanged) {
    ASSERT_TRUE(launch());
    Kitchen* k = openCareer(40);
    step(0.5);
    engine::sdl::SdlRenderer* r = engine::sdl::currentRenderer();
    r->setChecksChanges(true);
    draw();
    long pixels = 0;
    int whole = 0, still = 0, served = 0;
    const int kFrames = 600;
    std::vector<int> taps;
    for (int i = 0; i < kFrames; ++i) {
        if (taps.empty() && i % 90 == 30) taps = orderTaps(*k, arrFill, WhichShow);
        if (!taps.empty() && i % 6 == 0) {  // the order, an item every tenth of a second
            tapButton(k, taps.front());
            taps.erase(taps.begin());
            served += taps.empty();
        }
        frames(1);
        const Counts c = draw();
        whole += c.whole;
        still += !c.whole && c.changedRects == 0;
        pixels += c.whole ? 1024 * 768 : c.changedPixels;
    }
    EXPECT_EQ(r->changeMismatches(), 0u);
    EXPECT_GE(served, 5);
    EXPECT_LE(whole, kFrames / 50) << "only when most of the kitchen changes at once";
    EXPECT_LT(pixels / kFrames, 1024 * 768 / 8) << "on average, an eighth of the frame or less is drawn again";
    EXPECT_GE(still, kFrames / 10) << "a frame in which nothing moved draws nothing";
}

TEST_F(DrawCostTest, TheMainMenusRockingButtonsAreTurnedCopies) {
    ASSERT_TRUE(launch());
    step(1.0);  // the splash
    ASSERT_NE(runningLayer<MainScene>(), nullptr);
    step(2.0);  // the entrances
    int turned = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        const Counts c = draw();
        EXPECT_EQ(c.triangles, 0) << "frame " << i;
        turned += c.turned;
    }
    EXPECT_GE(turned, 3 * 100) << "the sound, rate and more-games buttons rock all the while";
}

}  // namespace
