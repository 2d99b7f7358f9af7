// The counter objects a burger is built on: the serving tray, the base plate under the burger,
// the fourteen layer slots and the six side slots, with their tags and places. The kitchens and
// the creator make them the same way; only when the tray arrives and how fast things leave after
// a serve differ, so each scene keeps its own platCreate / BurgerCreate / DringCreate and
// builds on these.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/types.h"

namespace counter {

// The counter around them, the same in the kitchens and the creator: the wall, the two panels
// beside the side buttons (the score's and the target's, or the creator's) and the pause button
// (its x before the wide-screen shift).
inline constexpr const char* kWallPicture = "game_bg.png";
inline constexpr const char* kLowerPanelPicture = "game_thumb_btn_2.png";
inline constexpr engine::Vec2 kLowerPanelPosition{645.954f, 50.953f};
inline constexpr const char* kUpperPanelPicture = "game_thumb_btn_3.png";
inline constexpr engine::Vec2 kUpperPanelPosition{645.954f, 152.453f};
inline constexpr const char* kPausePicture = "game_btn_pause.png";
inline constexpr engine::Vec2 kPausePosition{71.614f, 698.466f};

inline constexpr int kTrayTag = 1001;
inline constexpr engine::Vec2 kTrayPosition{399.0f, 304.463f};  // where the tray stands
inline constexpr int kBasePlateTag = 50;
inline constexpr engine::Vec2 kBasePlatePosition{192.0f, 307.0f};
inline constexpr int kFirstLayerSlot = 101;  // the bottom bun's slot
inline constexpr int kLastLayerSlot = 114;   // fourteen layers at most
inline constexpr int kFirstSideSlot = 201;
inline constexpr int kLastSideSlot = 206;    // six sides at most
inline constexpr int kSlotZ = 5;             // base plate and slots
inline constexpr float kOffStageX = -5000.0f;  // where served things slide to

// Layer slots stand on their bottom-centre point, 20 apart upwards from (200, 200).
constexpr engine::Vec2 layerSlotPosition(int tag) { return {200.0f, 200.0f + 20.0f * float(tag - kFirstLayerSlot)}; }
engine::Vec2 sideSlotPosition(int tag);  // 201..206, in filling order

// The pictures the objects below show before any ingredient is on them, for a scene to decode
// with its own.
const std::vector<std::string>& pictures();

// Each adds its object to `parent` and returns it (owned by the parent).
engine::Sprite* addTray(engine::Node* parent, int tag, engine::Vec2 position);  // z 0, shown
engine::Sprite* addBasePlate(engine::Node* parent);            // tag 50, z 5, hidden
engine::Sprite* addLayerSlot(engine::Node* parent, int tag);   // 101..114, z 5, anchor (0.5, 0), hidden
engine::Sprite* addSideSlot(engine::Node* parent, int tag);    // 201..206, z 5, anchor (0.5, 0), hidden

// Moves the node to (-5000, its y) in `seconds`, then removes it.
void slideOut(engine::Node* node, float seconds);

// The sign of a wrong tap that needs no sound: the tray (and the base plate, when shown) of
// `parent` glow red for a moment. Each glow is a red copy of the picture laid on it as its own
// child, fading away over kWrongFlashSeconds and then removed: the tray and the plate keep
// their tags, places, pictures and actions, and no schedule of the scene is touched.
inline constexpr float kWrongFlashSeconds = 0.35f;
inline constexpr const char* kWrongFlashName = "wrong-flash";
void flashWrong(engine::Node* parent, int trayTag);

}  // namespace counter
