// The kitchen watch; see kitchen_watch.h.
#include "kitchen_watch.h"

#include <algorithm>
#include <string_view>

#include "engine/node.h"
#include "plate_view.h"

namespace bot {

namespace {

const engine::Node* kitchenLayer(const engine::Scene* scene) {
    if (!scene) return nullptr;
    for (const engine::Node* child : scene->getChildren()) {
        const std::string_view type = child->typeName();
        if (type == "CareerModeScene" || type == "TimerModeScene") return child;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> KitchenWatch::afterFrame(const engine::Scene* scene, double dt) {
    std::vector<std::string> broken;
    const engine::Node* kitchen = kitchenLayer(scene);
    if (!kitchen) {
        kitchen_ = nullptr;
        return broken;
    }
    // The clock's four digits show "game_timer_digital_N.png"; 00:00 is four zeros. This runs
    // after every frame of a whole year, so it reads each child once, through the node's own
    // answer for what it shows, and copies the score only when it changed.
    static constexpr std::string_view kArrow = "game_arrow.png";
    static constexpr std::string_view kDigit = "game_timer_digital_", kZero = "game_timer_digital_0.png";
    int arrows = 0, digits = 0, zeros = 0;
    const std::string* score = nullptr;
    for (const engine::Node* child : kitchen->getChildren()) {
        if (const std::string* picture = child->shownPicture()) {
            if (*picture == kArrow) ++arrows;
            if (picture->size() == kZero.size() && picture->compare(0, kDigit.size(), kDigit) == 0) {
                ++digits;
                zeros += *picture == kZero;
            }
        } else if (child->getPositionX() == 650.0f && child->getPositionY() == 139.0f) {
            if (const std::string* text = child->shownText()) score = text;
        }
    }
    static const std::string kNoScore;
    const std::string& scoreNow = score ? *score : kNoScore;
    const bool clockOut = digits == 4 && zeros == 4;
    if (arrows > 1) broken.push_back(std::to_string(arrows) + " guide arrows");
    const bool scoreChanged = scoreNow != score_;
    // The plate as the clock first shows 00:00: an order complete on it then is still served
    // and paid after 00:00, once; nothing else is.
    if (clockOut && (!clockOut_ || kitchen != kitchen_))
        lastOrderDone_ = (kitchen != kitchen_ || !scoreChanged) && gametest::ReadPlate(kitchen).matches();
    if (kitchen == kitchen_ && scoreChanged) {
        if (clockOut_ && !lastOrderDone_)
            broken.push_back("the score went from " + score_ + " to " + scoreNow + " after the clock showed 00:00");
        if (clockOut_) lastOrderDone_ = false;
        // The served plate starts to slide away in the frame that pays; a frame of 0.4 s or
        // more can take it off the screen within that frame.
        const gametest::PlateView plate = gametest::ReadPlate(kitchen);
        if (dt < 0.4 && !plate.matches()) {
            auto list = [](const std::vector<std::string>& v) {
                std::string out;
                for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
                return "[" + out + "]";
            };
            broken.push_back("the score went from " + score_ + " to " + scoreNow + " for a plate showing " +
                             list(plate.shown) + ", not the order " + list(plate.wanted));
        }
    }
    kitchen_ = kitchen;
    if (scoreChanged) score_ = scoreNow;
    clockOut_ = clockOut;
    return broken;
}

}  // namespace bot
