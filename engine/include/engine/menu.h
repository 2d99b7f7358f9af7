// engine/menu.h — menus of image buttons.
//
// A Menu is a layer-sized node with its own swallowing touch listener. A touch that begins on
// an enabled, visible item selects it (the item shows its pressed picture); the item's callback
// runs when the touch ends on the same item. A disabled menu or item ignores touches.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class MenuItem;
using MenuCallback = std::function<void(MenuItem* sender)>;

class MenuItem : public Node {
public:
    const char* typeName() const override { return "MenuItem"; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    void activate();                                  // runs the callback when enabled
protected:
    MenuItem();                                       // anchored at its centre
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& pressed,
                                 MenuCallback callback);
    const char* typeName() const override { return "MenuItemImage"; }
    const std::string* shownPicture() const override { return &getShownFile(); }
    void selected() override;
    void unselected() override;
    const std::string& getShownFile() const;          // the picture shown now
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getPressedImage() const { return pressed_; }
protected:
    MenuItemImage() = default;
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
};

class Menu : public Layer {
public:
    static Menu* create();                            // at (0, 0), the design size
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    const char* typeName() const override { return "Menu"; }
    void addItem(MenuItem* item);                     // addChild(item)
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Presses one of its items as a tap that begins and ends on it would: the callback runs only
    // while the menu hears touches (running, not paused, no fade), the menu and the item are
    // enabled, and the item and everything above it are visible. Returns whether it ran.
    bool activateItem(MenuItem* item);
    void onEnter() override;
    void onExit() override;
protected:
    Menu() = default;
    MenuItem* itemAt(Vec2 worldPoint) const;
    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;
    struct TouchListener* listener_ = nullptr;
};

}  // namespace engine
