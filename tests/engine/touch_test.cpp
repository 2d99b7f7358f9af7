// Touch dispatch at scene-graph priority, claiming and swallowing, and menus of image buttons.
#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace enginetest {
namespace {

// Exercises touch delivery from end to end: a test injects touch phases into the runtime, lets it
// run frames, and compares what the node listeners wrote down with the expected list. The order of
// that shared list is the main evidence, since it shows who heard a touch first, who was cut off
// by a swallowing listener and who got the later phases. The injecting helpers run no frame
// themselves, so a test has to step one before it reads a result. The menu tests build on the same
// helpers, but record the tags of the items whose callbacks ran.
class TouchTest : public EngineTest {
protected:
    // A listener that notes every phase it hears as "name:phase".
    TouchListener* listen(Node* n, const std::string& name, bool claim, bool swallow) {
        TouchListener l;
        l.swallowTouches = swallow;
        // Name and claim are captured by value because the handler runs long after this function
        // has returned. The returned bool decides whether this listener gets the later phases of
        // the same touch.
        l.onTouchBegan = [this, name, claim](const Touch&) {
            heard.push_back(name + ":began");
            return claim;
        };
        l.onTouchMoved = [this, name](const Touch&) { heard.push_back(name + ":moved"); };
        l.onTouchEnded = [this, name](const Touch&) { heard.push_back(name + ":ended"); };
        // The returned pointer is the handle a test needs if it wants to call removeListener
        // later.
        return rt_->touches().addListener(l, n);
    }
    // The z value matters here because it sets the drawing order among siblings, and touches are
    // offered in the reverse of that order.
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    // Each of these three injects one phase and runs no frame. A test can therefore put a whole
    // gesture into one frame, or separate its phases with frames(1).
    void press(Vec2 p) { rt_->injectTouch(TouchPhase::Began, p); }
    void drag(Vec2 p) { rt_->injectTouch(TouchPhase::Moved, p); }
    void lift(Vec2 p) { rt_->injectTouch(TouchPhase::Ended, p); }
    std::vector<std::string> heard;
};

// The drawing order is scene, behindLow (z -1, behind its parent), low, lowKid, sameZLater (z 0
// like low, but added later), high (z 5). Touches must be offered in exactly the opposite order.
TEST_F(TouchTest, TheNodeDrawnLastHearsFirst) {
    Node* low = child(scene_, 0);
    Node* high = child(scene_, 5);
    Node* lowKid = child(low, 1);
    Node* behindLow = child(low, -1);
    Node* sameZLater = child(scene_, 0);
    // The listeners are registered in an order that differs from the expected one, so a dispatcher
    // that went by registration would fail. None of them claims, so the touch travels through all
    // six and no ended phase follows.
    listen(high, "high", false, false);
    listen(low, "low", false, false);
    listen(lowKid, "lowKid", false, false);
    listen(behindLow, "behindLow", false, false);
    listen(sameZLater, "sameZLater", false, false);
    listen(scene_, "scene", false, false);
    tap({1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"high:began", "sameZLater:began", "lowKid:began", "low:began",
                                               "behindLow:began", "scene:began"}));
}

TEST_F(TouchTest, ClaimAndSwallowRules) {
    struct Case {
        const char* what;
        bool topClaims, topSwallows, bottomClaims;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"claimed and swallowed: nobody below hears", true, true, true,
         {"top:began", "top:moved", "top:ended"}},
        {"claimed without swallowing: the one below hears and may claim too", true, false, true,
         {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
        {"not claimed: swallowing does not matter", false, true, true,
         {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
        {"nobody claims: no moves, no end", false, false, false, {"top:began", "bottom:began"}},
    };
    // Every case gets fresh nodes and an empty list, with "top" above "bottom" by its z of 1
    // against 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        Node* bottom = child(scene_, 0);
        Node* top = child(scene_, 1);
        listen(top, "top", c.topClaims, c.topSwallows);
        listen(bottom, "bottom", c.bottomClaims, false);
        // The whole gesture is injected before a single frame, so this also checks that phases
        // waiting together are delivered one by one and in order.
        press({1, 1});
        drag({2, 2});
        lift({3, 3});
        frames(1);
        EXPECT_EQ(heard, c.expected);
        // Nodes outside the scene hear nothing, so taking both out keeps this case's listeners
        // from writing into the next case's list.
        top->removeFromParent();
        bottom->removeFromParent();
        frames(1);
    }
}

TEST_F(TouchTest, TouchCarriesItsLocations) {
    Node* n = child(scene_, 0);
    std::vector<Touch> got;
    TouchListener l;
    // Returning true claims the touch. Without the claim neither the move nor the end would
    // arrive, and only one entry would be collected.
    l.onTouchBegan = [&](const Touch& t) { got.push_back(t); return true; };
    l.onTouchMoved = [&](const Touch& t) { got.push_back(t); };
    l.onTouchEnded = [&](const Touch& t) { got.push_back(t); };
    rt_->touches().addListener(l, n);
    press({10, 20});
    drag({30, 40});
    lift({50, 60});
    frames(1);
    // This stops the test on a wrong count, because the next checks index the third entry.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].getLocation(), Vec2(50, 60));
    // The previous location is that of the phase just before, (30, 40) from the drag, and not
    // where the touch began.
    EXPECT_EQ(got[2].getPreviousLocation(), Vec2(30, 40));
    EXPECT_EQ(got[2].getStartLocation(), Vec2(10, 20));
}

TEST_F(TouchTest, PausedAndDetachedNodesHearNothing) {
    Node* paused = child(scene_, 2);
    Node* detached = Node::create();
    Node* plain = child(scene_, 0);
    // Both silent listeners would claim and swallow, so if either one were asked, "plain" would
    // lose the touch and the list would show it.
    listen(paused, "paused", true, true);
    listen(detached, "detached", true, true);
    listen(plain, "plain", true, false);
    paused->pause();
    tap({1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"plain:began", "plain:ended"}));
    // Paused between began and ended: its end is not heard either.
    heard.clear();
    paused->resume();
    press({1, 1});
    // The began phase has to be delivered before the pause, otherwise the node would already be
    // paused when the press is dispatched.
    frames(1);
    paused->pause();
    lift({1, 1});
    frames(1);
    // "plain" is missing too: the paused node lies above it at z 2 and had swallowed the press, so
    // the lower node never became part of this touch.
    EXPECT_EQ(heard, (std::vector<std::string>{"paused:began"}));
}

// Visibility alone does not filter a plain listener, even when it is the parent that is hidden.
// Menu items differ: a hidden item lets the touch through.
TEST_F(TouchTest, InvisibleNodesStillHear) {
    Node* hidden = child(scene_, 0);
    hidden->setVisible(false);
    listen(child(hidden, 0), "kid", true, true);
    tap({1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"kid:began", "kid:ended"}));
}

TEST_F(TouchTest, HandlersMayRemoveListenersAndNodes) {
    // Both probes share the counter, so it shows after the tap whether the two nodes were really
    // destroyed and not just detached.
    Probe* self = Probe::create("self", nullptr, &alive);
    Probe* below = Probe::create("below", nullptr, &alive);
    scene_->addChild(below, 0);
    scene_->addChild(self, 1);
    TouchListener* belowListener = listen(below, "below", true, false);
    TouchListener l;
    l.onTouchBegan = [&](const Touch&) {
        heard.push_back("self:began");
        rt_->touches().removeListener(belowListener);  // not heard any more, this very touch
        listen(scene_, "added", true, false);          // added during dispatch: from the next touch
        return true;
    };
    l.onTouchEnded = [&](const Touch&) {
        heard.push_back("self:ended");
        // The handler takes away the very node its own listener is bound to, while that listener
        // is still running. The dispatcher has to survive this, and the nodes must be gone once
        // the tap is over.
        self->removeFromParent();
        below->removeFromParent();
    };
    rt_->touches().addListener(l, self);
    tap({1, 1});
    EXPECT_EQ(alive, 0);
    // With both probes gone, the listener added to the scene during the first tap is the only one
    // left to answer.
    tap({1, 1});
    EXPECT_EQ(heard, (std::vector<std::string>{"self:began", "self:ended", "added:began", "added:ended"}));
    rt_->touches().removeListener(belowListener);  // harmless twice
}

TEST_F(TouchTest, ATouchIntoALayerSqueezedAboutItsCentre) {
    Layer* layer = Layer::create();
    scene_->addChild(layer);
    layer->setScaleX(0.85f);
    Node* button = Node::create();
    button->setContentSize({80, 80});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(980, 100);  // near the right edge of the layer
    layer->addChild(button);
    Vec2 local;
    int hits = 0;
    TouchListener l;
    l.onTouchBegan = [&](const Touch& t) {
        // getBoundingBox is in the coordinates of the button's parent, so the touch has to be
        // converted into the layer's space, not the button's own. There the box spans x 940 to
        // 1020.
        local = layer->convertToNodeSpace(t.getLocation());
        if (button->getBoundingBox().containsPoint(local)) ++hits;
        return true;
    };
    rt_->touches().addListener(l, layer);
    // The squeeze keeps x = 512 in place. The button's centre lies 468 to the right of it, which
    // shrinks to 397.8, so it is drawn at 909.8.
    const float screenX = 512 + (980 - 512) * 0.85f;  // where the button is drawn
    tap({screenX, 100});
    EXPECT_NEAR(local.x, 980, 1e-3);
    EXPECT_NEAR(local.y, 100, 1e-3);
    // Converted back, 980 becomes 512 + 468 / 0.85, about 1062.6, which is beyond the button's
    // right edge at 1020.
    tap({980, 100});  // where it would be without the squeeze: a miss
    EXPECT_EQ(hits, 1);
}

// --- menus ---

class MenuTest : public TouchTest {
protected:
    void SetUp() override {
        // The base set-up has to come first because the pictures are written into the folder it
        // provides.
        TouchTest::SetUp();
        writePng("btn.png", 100, 60, 0xff0000ff);
        writePng("btn_on.png", 100, 60, 0x00ff00ff);
    }
    void writePng(const std::string& name, int w, int h, Uint32 rgba) {
        // This format keeps red in the highest byte and alpha in the lowest, so 0xff0000ff is
        // opaque red and 0x00ff00ff opaque green.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, rgba);
        ASSERT_EQ(IMG_SavePNG(s, (dir_ / name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    MenuItemImage* item(Vec2 at, int tag) {
        // The callback records the sender's tag, so the list shows which item fired, how often and
        // in what order.
        auto* i = MenuItemImage::create("btn.png", "btn_on.png", [this](MenuItem* sender) {
            pressed.push_back(sender->getTag());
        });
        i->setPosition(at);
        i->setTag(tag);
        return i;
    }
    std::vector<int> pressed;
};

TEST_F(MenuTest, ATapOnAnItemRunsItsCallbackOnce) {
    MenuItemImage* a = item({200, 200}, 1);
    MenuItemImage* b = item({400, 200}, 2);
    Menu* menu = Menu::createWithItems({a, b});
    scene_->addChild(menu, 1);
    EXPECT_EQ(a->getContentSize(), (Size{100, 60}));
    EXPECT_EQ(a->getShownFile(), "btn.png");
    // The item is 100 by 60 around (200, 200), so this point is off its centre but still inside.
    press({230, 220});
    frames(1);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(a->getShownFile(), "btn_on.png");
    EXPECT_TRUE(pressed.empty());  // only when the touch ends
    lift({230, 220});
    frames(1);
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    EXPECT_EQ(a->getShownFile(), "btn.png");
    tap({400, 200});
    tap({300, 200});  // between the buttons
    EXPECT_EQ(pressed, (std::vector<int>{1, 2}));
}

TEST_F(MenuTest, MovingOffTheItemCancelsAndOntoAnotherSelectsIt) {
    MenuItemImage* a = item({200, 200}, 1);
    MenuItemImage* b = item({400, 200}, 2);
    scene_->addChild(Menu::createWithItems({a, b}));
    press({200, 200});
    // This point is outside both items, so the held item must lose its selection while the menu
    // keeps following the touch.
    drag({300, 300});
    frames(1);
    EXPECT_FALSE(a->isSelected());
    drag({400, 200});
    frames(1);
    EXPECT_TRUE(b->isSelected());
    lift({400, 200});
    press({200, 200});
    // No move reports that the finger left, so the menu has to judge the item by where the touch
    // ends, not by what was selected at the press.
    lift({600, 600});  // ends away without a move in between
    frames(1);
    EXPECT_EQ(pressed, (std::vector<int>{2}));
}

TEST_F(MenuTest, DisabledMenusAndItemsLetTheTouchThrough) {
    MenuItemImage* a = item({200, 200}, 1);
    MenuItemImage* b = item({400, 200}, 2);
    Menu* menu = Menu::createWithItems({a, b});
    scene_->addChild(menu, 1);
    // The scene lies under the menu and claims what reaches it, so each touch the menu lets
    // through leaves a began and an ended entry. Three such taps follow: on a disabled item, on a
    // disabled menu and on a hidden item.
    listen(scene_, "below", true, false);
    b->setEnabled(false);
    tap({400, 200});
    menu->setEnabled(false);
    tap({200, 200});
    menu->setEnabled(true);
    a->setVisible(false);
    tap({200, 200});
    a->setVisible(true);
    tap({200, 200});  // the menu claims and swallows: "below" does not hear this one
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    EXPECT_EQ(heard, (std::vector<std::string>{"below:began", "below:ended", "below:began", "below:ended",
                                               "below:began", "below:ended"}));
    // An item disabled while it is held does not fire.
    press({200, 200});
    // The press must be delivered while the item is still enabled, so that the item is really held
    // when it gets disabled.
    frames(1);
    a->setEnabled(false);
    lift({200, 200});
    frames(1);
    EXPECT_EQ(pressed, (std::vector<int>{1}));
}

TEST_F(MenuTest, AMenuInsideASqueezedLayerHitsWhereTheItemIsDrawn) {
    Layer* layer = Layer::create();
    layer->setScaleX(0.85f);
    scene_->addChild(layer);
    MenuItemImage* edge = item({960, 100}, 7);
    layer->addChild(Menu::createWithItems({edge}));
    // The item's centre is 448 right of 512. That shrinks to 380.8, so it is drawn at 892.8, and
    // its right edge, 42.5 further, at 935.3.
    const float drawnX = 512 + (960 - 512) * 0.85f;
    tap({drawnX + 40 * 0.85f, 100});  // inside the drawn right half
    tap({960 + 45, 100});             // where it would be unsqueezed: outside
    EXPECT_EQ(pressed, (std::vector<int>{7}));
    EXPECT_NEAR(worldBox(edge).maxX(), drawnX + 50 * 0.85f, 1e-3);
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    MenuItemImage* a = item({200, 200}, 1);
    Menu* menu = Menu::createWithItems({a});
    scene_->addChild(menu);
    // This replaces the recording callback from item() with one that removes the menu while the
    // menu is still handling the touch. The second tap then has to find nothing there.
    a->setCallback([&](MenuItem*) { menu->removeFromParent(); });
    tap({200, 200});
    tap({200, 200});
    EXPECT_TRUE(scene_->getChildren().empty());
}

}  // namespace
}  // namespace enginetest
