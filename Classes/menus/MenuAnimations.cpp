/*
 * Builds the idle and press animations as action values; apart from StartButtonWobble, which runs
 * one on a button, the caller decides where they run.
 */
#include "menus/MenuAnimations.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/touch.h"

float DrawWobblePause() {
    const double r = engine::randomU32();
    // For example, r = 2147483648 is half the range and gives 4.0 s.
    return static_cast<float>(3.0 + 2.0 * r / 4294967296.0);
}

std::unique_ptr<engine::Action> ButtonWobble(float pause) {
    engine::ActionPtr skew = engine::SkewBy(0.4f, 0.0f, 2.0f);
    // Taken before skew is moved into the sequence, which leaves the pointer empty.
    engine::ActionPtr back = skew->reverse();
    return engine::RepeatForever(engine::Sequence(std::move(skew), std::move(back),
                                                  engine::DelayTime(pause),
                                                  engine::ScaleTo(0.1f, 1.15f),
                                                  engine::ScaleTo(0.1f, 1.0f)));
}

void StartButtonWobble(engine::Node* button) { button->runAction(ButtonWobble(DrawWobblePause())); }

engine::ActionPtr MenuPress(float restScale) {
    // Scales are absolute: a restScale of 0.75 dips to 0.675.
    return engine::Sequence(engine::ScaleTo(0.1f, 0.9f * restScale),
                            engine::ScaleTo(0.1f, restScale));
}

void LogTouchEnd(const engine::Node* layer, const engine::Touch& touch) {
    const engine::Vec2 p = layer->convertToNodeSpace(touch.getLocation());
    engine::log("Vec2(%2.0f,%2.0f)", p.x, p.y);
}
