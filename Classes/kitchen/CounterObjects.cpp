// The counter objects: tray, base plate, layer and side slots.
#include "kitchen/CounterObjects.h"

#include <array>
#include <cassert>

#include "engine/actions.h"

namespace counter {

namespace {

// The slot placeholder; a slot gets its ingredient's picture before it is ever shown.
constexpr const char* kSlotPlaceholder = "btn_exit.png";
constexpr const char* kTrayPicture = "game_table_plate.png";
constexpr const char* kBasePlatePicture = "game_table_plate_2.png";

// Indexed by tag minus kFirstSideSlot, so the order here is the filling order: tag 201 takes the
// first place, and 204 takes index 3, the left end of the front row.
constexpr std::array<engine::Vec2, kLastSideSlot - kFirstSideSlot + 1> kSidePositions = {{
    {419.0f, 338.0f}, {555.0f, 338.0f}, {694.0f, 338.0f},  // back row
    {473.0f, 265.0f}, {610.0f, 265.0f}, {740.0f, 265.0f},  // front row
}};

// Shared by layer and side slots. The slot is created empty and hidden but already carries its
// tag, so a scene can find it with getChildByTag and fill it later.
engine::Sprite* addSlot(engine::Node* parent, int tag, engine::Vec2 position) {
    engine::Sprite* slot = engine::Sprite::create(kSlotPlaceholder);
    // Anchored at the bottom centre, so pictures of different heights all stand on the same line.
    slot->setAnchorPoint({0.5f, 0.0f});
    slot->setPosition(position);
    slot->setVisible(false);
    parent->addChild(slot, kSlotZ, tag);
    return slot;
}

}  // namespace

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::vector<std::string>& pictures() {
    static const std::vector<std::string> all{kTrayPicture, kBasePlatePicture, kSlotPlaceholder};
    return all;
}

// The assert vanishes in builds with NDEBUG, so callers must keep to 201..206 themselves.
engine::Vec2 sideSlotPosition(int tag) {
    assert(tag >= kFirstSideSlot && tag <= kLastSideSlot && "side slots are tagged 201..206");
    return kSidePositions[static_cast<std::size_t>(tag - kFirstSideSlot)];
}

engine::Sprite* addTray(engine::Node* parent, int tag, engine::Vec2 position) {
    engine::Sprite* tray = engine::Sprite::create(kTrayPicture);
    tray->setPosition(position);
    parent->addChild(tray, 0, tag);
    return tray;
}

engine::Sprite* addBasePlate(engine::Node* parent) {
    engine::Sprite* plate = engine::Sprite::create(kBasePlatePicture);
    plate->setPosition(kBasePlatePosition);
    plate->setVisible(false);
    parent->addChild(plate, kSlotZ, kBasePlateTag);
    return plate;
}

// The height follows from the tag: slot 103 stands at y 200 + 20 * 2 = 240.
engine::Sprite* addLayerSlot(engine::Node* parent, int tag) {
    assert(tag >= kFirstLayerSlot && tag <= kLastLayerSlot && "layer slots are tagged 101..114");
    return addSlot(parent, tag, layerSlotPosition(tag));
}

engine::Sprite* addSideSlot(engine::Node* parent, int tag) { return addSlot(parent, tag, sideSlotPosition(tag)); }

// The lambda skips a node that is not a sprite, and finds a running glow by its name, so quick
// wrong taps do not stack red copies.
void flashWrong(engine::Node* parent, int trayTag) {
    auto glow = [](engine::Node* on) {
        auto* picture = dynamic_cast<engine::Sprite*>(on);
        if (!picture || picture->getChildByName(kWrongFlashName)) return;  // one glow at a time
        engine::Sprite* flash = engine::Sprite::create(picture->getTextureFile());
        flash->setName(kWrongFlashName);
        const engine::Size size = picture->getContentSize();
        flash->setPosition(size.width / 2, size.height / 2);
        flash->setColor({255, 40, 40});
        flash->setOpacity(210);
        picture->addChild(flash, 1);
        // Removal after the fade also frees the name, which lets the next wrong tap glow again.
        flash->runAction(engine::Sequence(engine::FadeOut(kWrongFlashSeconds), engine::RemoveSelf()));
    };
    if (engine::Node* tray = parent->getChildByTag(trayTag)) glow(tray);
    if (engine::Node* plate = parent->getChildByTag(kBasePlateTag); plate && plate->isVisible()) glow(plate);
}

// Only x changes, so things leave level with where they stood.
void slideOut(engine::Node* node, float seconds) {
    node->runAction(engine::Sequence(engine::MoveTo(seconds, {kOffStageX, node->getPositionY()}), engine::RemoveSelf()));
}

}  // namespace counter
