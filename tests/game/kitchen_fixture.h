// A fixture for the kitchen tests: opens a career or time-attack kitchen on a chosen day with
// the wide-screen layout that launch sets, taps ingredient buttons by index, and draws orders
// until one of the wanted shape comes up.
#pragma once

#include <string>
#include <vector>

#include "app/Globals.h"
#include "engine/inspect.h"
#include "game_fixture.h"
#include "kitchen/CareerModeScene.h"
#include "kitchen/TimerModeScene.h"

namespace gametest {

class KitchenTest : public GameTest {
protected:
    // The career kitchen for day of the year `day` (month and date follow from it).
    CareerModeScene* openCareer(int day) {
        WhichDay = day;
        WhichMonth = (day - 1) / 31 + 1;
        WhichDate = (day - 1) % 31 + 1;
        return open<CareerModeScene>();
    }
    TimerModeScene* openTimer() { return open<TimerModeScene>(); }

    template <class K>
    K* open() {
        isIphone = true;  // what launch sets on every device
        I5Width = 44.0f;
        runScene(K::createScene());
        putAwayDayCards();
        K* k = runningLayer<K>();
        EXPECT_NE(k, nullptr);
        return k;
    }

    // Taps the centre of ingredient button `index` as the player sees it.
    void tapButton(Kitchen* k, int index) { tap(engine::worldBox(k->ingredientButtons[std::size_t(index)]).centre()); }

    // Draws orders directly until `accept(kitchen)` holds (at most `tries` draws). The guide
    // arrow, when the order has one, is up when this returns.
    template <class Pred>
    bool drawUntil(Kitchen* k, Pred accept, int tries = 500) {
        for (int i = 0; i < tries; ++i) {
            if (accept(*k)) {
                step(0.2);
                return true;
            }
            if (engine::Node* arrow = k->guideArrow()) arrow->removeFromParent();
            k->RendomNoGenerate(0);
        }
        return false;
    }
    bool drawKind(Kitchen* k, int kind, int fillings = 0) {
        return drawUntil(k, [&](const Kitchen& c) {
            return c.orderKind == kind && (fillings == 0 || c.fillingCount == fillings);
        });
    }

    // The current order's taps, bottom bun first, as the kitchen holds it.
    static std::vector<int> orderTaps(const Kitchen& k, const int* pool, int side) {
        std::vector<int> t;
        if (k.orderKind != 2) {
            t.push_back(1);
            for (int i = 1; i <= k.fillingCount; ++i) t.push_back(pool[i]);
            t.push_back(12);
        }
        if (k.orderKind != 1) t.push_back(side);
        return t;
    }

    // Files of the effects played since the last clearEvents().
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : eventsOfKind("effect")) out.push_back(e.value("file", ""));
        return out;
    }
};

}  // namespace gametest
