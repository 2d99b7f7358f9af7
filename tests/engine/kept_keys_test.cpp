// Key presses nothing took at once: kept and offered again each frame, the last of each key, in
// the order pressed, until taken or a second old, or the window loses the focus; the window's
// function keys are not kept.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using namespace enginetest;

class KeptKeys : public EngineTest {
protected:
    // A listener on the scene that takes the keys in `ready` (when `open`), writing down each
    // key it takes and when it was pressed.
    void listen() {
        KeyListener l;
        l.onKeyPressed = [this](Key k) {
            if (!open) return false;
            heard.push_back(std::string(keyName(k)) + "@" + std::to_string(int(rt_->keys().pressTime() * 60 + 0.5)));
            return true;
        };
        rt_->keys().addListener(l, scene_);
    }
    void press(Key k) {
        rt_->injectKey(k);
        frames(1);
    }
    bool open = false;
    std::vector<std::string> heard;  // "Left@12": Left, pressed at frame 12
};

TEST_F(KeptKeys, TheLastPressOfEachKeyActsInOrderOnceAListenerTakesIt) {
    listen();
    press(Key::Left);    // frame 1
    press(Key::Escape);  // 2
    press(Key::Left);    // 3: the last Left, now after Escape
    press(Key::F11);     // 4: the window's
    EXPECT_EQ(rt_->keys().keptPresses(), 2u);
    open = true;
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Escape@2", "Left@3"}));
    EXPECT_EQ(rt_->keys().keptPresses(), 0u);
    frames(30);
    EXPECT_EQ(heard.size(), 2u) << "a kept press acted twice";
}

TEST_F(KeptKeys, APressOlderThanASecondIsDropped) {
    listen();
    press(Key::Return);  // at frame 1
    frames(60);          // a second old, still kept
    EXPECT_EQ(rt_->keys().keptPresses(), 1u);
    frames(1);
    EXPECT_EQ(rt_->keys().keptPresses(), 0u);
    open = true;
    frames(1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(KeptKeys, AFocusLossDropsThemAll) {
    listen();
    press(Key::Return);
    press(Key::R);
    rt_->injectFocusLost();  // the player went to another window
    frames(1);
    EXPECT_EQ(rt_->keys().keptPresses(), 0u);
    open = true;
    frames(1);
    EXPECT_TRUE(heard.empty()) << "a press acted while the player was away";
}

TEST_F(KeptKeys, AKeptPressWaitsForTheNewSceneOnceAChangeIsAskedFor) {
    Scene* next = Scene::create();
    Node* nextLayer = Node::create();
    next->addChild(nextLayer);
    std::vector<std::string> onOld, onNew;
    KeyListener old;
    old.onKeyPressed = [&](Key k) {
        onOld.push_back(keyName(k));
        if (k == Key::Return) rt_->director().replaceScene(next, Transition::fade(0.5f));
        return k == Key::Return;
    };
    rt_->keys().addListener(old, scene_);
    KeyListener fresh;
    fresh.onKeyPressed = [&](Key k) {
        onNew.push_back(keyName(k));
        return true;
    };
    rt_->keys().addListener(fresh, nextLayer);
    rt_->injectKey(Key::Return);
    rt_->injectKey(Key::Down);  // the same frame: after the change was asked for
    frames(1);
    press(Key::Escape);  // in the fade's first half: the old scene is on its way out
    EXPECT_EQ(onOld, (std::vector<std::string>{"Return"}));
    EXPECT_TRUE(onNew.empty());
    frames(14);  // the midpoint: the new scene is drawn and hears them, in order
    EXPECT_EQ(onNew, (std::vector<std::string>{"Down", "Escape"}));
}

}  // namespace
