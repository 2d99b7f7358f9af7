// MenuAnimations — the animations and the touch log line that the menu screens share: the idle
// wobble of the image buttons (mode selection and the pause overlay), the menus' press
// animation, and the "Vec2(x,y)" line logged when a touch ends. Engine actions only.
#pragma once

#include <memory>

#include "engine/actions.h"

namespace engine {
class Node;
struct Touch;
}

// The pause between two wobbles, drawn once per button: 3 s plus 2 * r / 2^32 s, where r is
// one 32-bit number from the engine's random source. Always in [3, 5).
float DrawWobblePause();

// Endless idle wobble: skew 0/2 degrees in 0.4 s, the reverse in 0.4 s, wait `pause`, scale to
// 1.15 in 0.1 s, back to 1.0 in 0.1 s. One cycle lasts pause + 1.0 s.
std::unique_ptr<engine::Action> ButtonWobble(float pause);

// Draws a pause for `button` and starts its wobble.
void StartButtonWobble(engine::Node* button);

// The menus' press animation: scale to 0.9 x `restScale` in 0.1 s, back to `restScale` in 0.1 s.
engine::ActionPtr MenuPress(float restScale = 1.0f);

// Logs where a touch ended, in `layer`'s space, as "Vec2(%2.0f,%2.0f)".
void LogTouchEnd(const engine::Node* layer, const engine::Touch& touch);
