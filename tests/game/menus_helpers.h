// Small helpers of the menu and pause-overlay scenario tests: finding nodes by picture, the
// whole-frame double tap, and a recorder of the image buttons' idle wobble.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/inspect.h"

namespace menustest {

// The first sprite under `root` (depth first, insertion order) showing `file`, or null.
inline engine::Sprite* FindSprite(engine::Node* root, const std::string& file) {
    if (!root) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (auto* s = dynamic_cast<engine::Sprite*>(child); s && s->getTextureFile() == file) return s;
        if (engine::Sprite* s = FindSprite(child, file)) return s;
    }
    return nullptr;
}

// The first image button under `root` whose normal picture is `file`, or null.
inline engine::MenuItemImage* FindItem(engine::Node* root, const std::string& file) {
    if (!root) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (auto* item = dynamic_cast<engine::MenuItemImage*>(child);
            item && item->getNormalImage() && item->getNormalImage()->getTextureFile() == file)
            return item;
        if (engine::MenuItemImage* item = FindItem(child, file)) return item;
    }
    return nullptr;
}

// Where a player taps to hit `node`: the centre of its box on the screen.
inline engine::Vec2 CentreOf(const engine::Node* node) { return engine::worldBox(node).centre(); }

// Two whole taps delivered in the same frame, as a quick double tap lands between two frames.
inline void DoubleTapInOneFrame(engine::Runtime& rt, engine::Vec2 first, engine::Vec2 second) {
    rt.injectTouch(engine::TouchPhase::Began, first);
    rt.injectTouch(engine::TouchPhase::Ended, first);
    rt.injectTouch(engine::TouchPhase::Began, second);
    rt.injectTouch(engine::TouchPhase::Ended, second);
    rt.step(1.0 / 60.0);
}

// The idle wobble of an image button, as seen from outside over a stretch of frames: when the
// button starts to grow (the 1.15 scale after its pause) and how far it skews.
struct WobbleTrace {
    std::vector<double> growthStarts;  // seconds after the recording began
    float maxSkewY = 0;
};

inline std::vector<WobbleTrace> RecordWobbles(engine::Runtime& rt, const std::vector<engine::Node*>& buttons,
                                              double seconds) {
    std::vector<WobbleTrace> traces(buttons.size());
    std::vector<float> lastScale(buttons.size(), 1.0f);
    const double frame = 1.0 / 60.0;
    for (double t = frame; t <= seconds + 1e-9; t += frame) {
        rt.step(frame);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const float s = buttons[i]->getScale();
            if (lastScale[i] <= 1.0f && s > 1.0f) traces[i].growthStarts.push_back(t);
            lastScale[i] = s;
            traces[i].maxSkewY = std::max(traces[i].maxSkewY, buttons[i]->getSkewY());
        }
    }
    return traces;
}

// Checks the wobble of buttons built at the moment the recording began, over at least 12.5 s:
// skew up to 2 degrees; a first growth after 0.8 s of skew plus the button's pause d in [3, 5);
// the next one a whole cycle (1.0 s + the same d) later; and a different d for every button.
inline void ExpectOwnWobblePauses(const std::vector<WobbleTrace>& traces) {
    constexpr double kTolerance = 2.5 / 60.0;  // a frame each side, and the frame the scene enters
    std::vector<double> pauses;
    for (std::size_t i = 0; i < traces.size(); ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        const WobbleTrace& w = traces[i];
        EXPECT_NEAR(w.maxSkewY, 2.0f, 0.05f);
        ASSERT_GE(w.growthStarts.size(), 2u);
        const double d = w.growthStarts[0] - 0.8;
        EXPECT_GE(d, 3.0 - kTolerance);
        EXPECT_LT(d, 5.0 + kTolerance);
        EXPECT_NEAR(w.growthStarts[1] - w.growthStarts[0], 1.0 + d, kTolerance);
        pauses.push_back(d);
    }
    for (std::size_t i = 0; i < pauses.size(); ++i)
        for (std::size_t j = i + 1; j < pauses.size(); ++j)
            EXPECT_GT(std::abs(pauses[i] - pauses[j]), 1.0 / 60.0) << "buttons " << i << " and " << j << " wobble in step";
}

}  // namespace menustest
