// The creator's scenario tests share this: the real launch (wide-screen layout on), the
// creator as the running scene, and a few words for what a player does with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "creator/BurgerCreatorModeScene.h"
#include "engine/inspect.h"
#include "game_fixture.h"

namespace creatortest {

class CreatorTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(launch());
        runScene(BurgerCreatorModeScene::createScene());
        creator = runningLayer<BurgerCreatorModeScene>();
        ASSERT_NE(creator, nullptr);
    }

    // A tap in the middle of the node as the player sees it (the layer is squeezed to 0.85).
    void press(engine::Node* node) { tap(engine::worldBox(node).centre()); }
    engine::Sprite* button(int tag) const { return creator->ingredientButtons[static_cast<std::size_t>(tag)]; }

    // Taps the ingredient buttons in turn, each once its pulse from an earlier tap is over.
    void place(const std::vector<int>& tags) {
        for (int tag : tags) {
            waitIdle(button(tag));
            press(button(tag));
        }
    }
    void waitIdle(engine::Node* node) {
        for (int i = 0; i < 120 && node->getNumberOfRunningActions() > 0; ++i) frames(1);
    }
    // Steps frames until `done` holds; false after `seconds`.
    bool stepUntil(const std::function<bool()>& done, double seconds = 5.0) {
        for (int i = 0; i < static_cast<int>(seconds / gametest::kFrame); ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOfKind("effect")) out.push_back(e.value("file", ""));
        return out;
    }
    int childrenTagged(int tag) const {
        int n = 0;
        for (const engine::Node* c : creator->getChildren()) n += c->getTag() == tag;
        return n;
    }
    engine::Sprite* child(int tag) const { return static_cast<engine::Sprite*>(creator->getChildByTag(tag)); }
    bool shown(int tag) const { return child(tag) && child(tag)->isVisible(); }

    BurgerCreatorModeScene* creator = nullptr;
};

}  // namespace creatortest
