// A frame-by-frame watch over a kitchen, as a player sees it (the running scene's nodes: the
// guide arrow, the score label, the shift clock's digits, the order card and the plate). After
// every frame it reports what must never be seen:
//   - more than one guide arrow;
//   - a score that rose while the plate did not show what the order card asks for;
//   - a score that rose once the shift clock showed 00:00, but for the one order complete on
//     the plate when it did (its serve comes after).
// Shared by the bot player and the fuzz test.
//
//   bot::KitchenWatch watch;
//   runtime.step(dt);
//   for (const std::string& broken : watch.afterFrame(director().getRunningScene(), dt)) ...
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
}

namespace bot {

class KitchenWatch {
public:
    // Looks at the scene after a frame of `dt` seconds; one line per rule broken in this frame
    // (empty when none).
    std::vector<std::string> afterFrame(const engine::Scene* scene, double dt);

private:
    const engine::Node* kitchen_ = nullptr;  // the kitchen layer seen last frame
    std::string score_;                      // its score label then
    bool clockOut_ = false;                  // its clock showed 00:00 then
    bool lastOrderDone_ = false;             // an order was complete on the plate at 00:00, not yet paid
};

}  // namespace bot
