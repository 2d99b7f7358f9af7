// Menus of image buttons; see engine/menu.h.
#include "engine/menu.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/touch.h"
#include "node_access.h"

namespace engine {

// --- MenuItem ---

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

// Looks only at the item's own flag and callback. Whether the menu is enabled, visible or running
// is for the callers in Menu to check.
void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    const MenuCallback cb = callback_;  // the callback may replace itself
    cb(this);
}

// --- MenuItemImage ---

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                     MenuCallback callback) {
    auto* item = new MenuItemImage();
    item->callback_ = std::move(callback);
    item->normal_ = Sprite::create(normal);
    // Both images have their lower left corner at the item's origin, so they cover each other and
    // match the box that itemAt tests, which also starts at {0, 0}.
    item->normal_->setAnchorPoint({0, 0});
    item->normal_->setPosition(0, 0);
    item->addChild(item->normal_);
    if (!pressed.empty()) {
        item->pressed_ = Sprite::create(pressed);
        item->pressed_->setAnchorPoint({0, 0});
        item->pressed_->setPosition(0, 0);
        item->pressed_->setVisible(false);
        item->addChild(item->pressed_);
    }
    // The touch area follows the normal image alone; a larger pressed image does not widen it.
    item->setContentSize(item->normal_->getContentSize());
    return item;
}

// The normal image is hidden only when there is a pressed one to take its place, so an item with
// one image stays visible while held.
void MenuItemImage::selected() {
    MenuItem::selected();
    if (pressed_) {
        pressed_->setVisible(true);
        normal_->setVisible(false);
    }
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    if (pressed_) pressed_->setVisible(false);
    if (normal_) normal_->setVisible(true);
}

// Returns a reference, so the empty case needs a string that outlives the call; hence the static.
const std::string& MenuItemImage::getShownFile() const {
    static const std::string none;
    if (selected_ && pressed_) return pressed_->getTextureFile();
    return normal_ ? normal_->getTextureFile() : none;
}

// --- Menu ---

Menu* Menu::create() {
    auto* menu = new Menu();
    menu->init();
    return menu;
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* menu = create();
    for (MenuItem* item : items)
        if (item) menu->addItem(item);
    return menu;
}

void Menu::addItem(MenuItem* item) { addChild(item); }

// Activates an item without a touch, but under the conditions a real touch would need: the menu
// running, not paused and enabled, touches switched on, and the item with all its ancestors
// visible. True means activate() was called, even if the item has no callback.
bool Menu::activateItem(MenuItem* item) {
    if (!item || item->getParent() != this || !enabled_ || !item->isEnabled()) return false;
    if (!isRunning() || isPaused() || !Runtime::current().touches().isEnabled()) return false;
    for (const Node* n = item; n; n = n->getParent())
        if (!n->isVisible()) return false;
    item->activate();
    return true;
}

// Hidden and disabled items are passed over, so an enabled item underneath them can still be hit.
// Returns null when no item is under the point.
MenuItem* Menu::itemAt(Vec2 worldPoint) const {
    const std::vector<Node*>& kids = NodeAccess::drawOrder(*this);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {  // the top-most item first
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Into the item's own space, so every scale, rotation and squeeze above it counts.
        const Vec2 local = item->convertToNodeSpace(worldPoint);
        const Rect box{{0, 0}, item->getContentSize()};
        if (box.containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Layer::onEnter();
    // A second onEnter without an onExit between keeps the first listener; otherwise one touch
    // would be handled twice.
    if (listener_) return;
    TouchListener l;
    l.swallowTouches = true;
    auto selectedStillMine = [this]() -> MenuItem* {
        // The selected item may have been removed since the touch began; compare pointers only.
        const auto& kids = getChildren();
        if (selectedItem_ && std::find(kids.begin(), kids.end(), selectedItem_) == kids.end())
            selectedItem_ = nullptr;
        return selectedItem_;
    };
    // A touch is taken only when it lands on a usable item, so touches on the gaps between items
    // are refused. The walk up the parents is needed because a hidden ancestor hides the menu
    // without changing the menu's own flag.
    l.onTouchBegan = [this](const Touch& t) {
        if (!enabled_) return false;
        for (const Node* n = this; n; n = n->getParent())
            if (!n->isVisible()) return false;
        MenuItem* item = itemAt(t.location);
        if (!item) return false;
        selectedItem_ = item;
        item->selected();
        return true;
    };
    // The selection follows the finger: sliding off an item releases it, and sliding onto another
    // selects that one. If the menu was disabled during the touch, `item` is null and the current
    // item is released.
    l.onTouchMoved = [this, selectedStillMine](const Touch& t) {
        MenuItem* current = selectedStillMine();
        MenuItem* item = enabled_ ? itemAt(t.location) : nullptr;
        if (item == current) return;
        if (current) current->unselected();
        selectedItem_ = item;
        if (item) item->selected();
    };
    // The item fires only if the finger lifts over the same item that is selected. The selection
    // is cleared first and activate() comes last, because the callback may remove this menu or
    // start something new; no member is used after it.
    l.onTouchEnded = [this, selectedStillMine](const Touch& t) {
        MenuItem* item = selectedStillMine();
        selectedItem_ = nullptr;
        if (!item) return;
        item->unselected();
        if (enabled_ && itemAt(t.location) == item) item->activate();
    };
    // Releases the item without activating it.
    l.onTouchCancelled = [this, selectedStillMine](const Touch&) {
        if (MenuItem* item = selectedStillMine()) item->unselected();
        selectedItem_ = nullptr;
    };
    listener_ = Runtime::current().touches().addListener(std::move(l), this);
}

// The item is looked up among the children before it is used, since it may have been removed and
// destroyed during the touch; the pointer alone does not tell.
void Menu::onExit() {
    if (listener_) {
        Runtime::current().touches().removeListener(listener_);
        listener_ = nullptr;
    }
    const auto& kids = getChildren();
    if (selectedItem_ && std::find(kids.begin(), kids.end(), selectedItem_) != kids.end())
        selectedItem_->unselected();
    selectedItem_ = nullptr;
    Layer::onExit();
}

}  // namespace engine
