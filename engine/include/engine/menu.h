// Menus with image items: the close buttons of the about, help and settings pop-ups.
//
// A MenuItemImage shows its normal picture, or its pressed one while a finger that began on it
// stays on it; its operation is called when that finger is lifted on it. Content size = the normal
// picture's; anchor (0.5, 0.5).
//
// A Menu is a full-window layer (position = its lower-left corner) holding items as children. While
// running it is a targeted touch receiver at priority -128 that swallows, so it is served ahead of
// the pop-up that owns it; it claims a touch only when the touch begins on a visible, enabled item
// (and the menu and its ancestors are visible). It registers on entering and loses the
// registration on leaving the running scene.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/ref.h"
#include "engine/sprite.h"

namespace engine {

inline constexpr int kMenuTouchPriority = -128;

class MenuItemImage : public Node {
public:
    using Callback = std::function<void(MenuItemImage* item)>;

    ENGINE_CREATE(MenuItemImage)
    static MenuItemImage* create(const std::string& normalImage, const std::string& pressedImage,
                                 Callback callback = nullptr);
    // A target's member operation taking the item (or a base of it) as its sender:
    //     MenuItemImage::create("tc.png", "tc_1.png", this, &About::close)
    template <class T, class Sender>
    static MenuItemImage* create(const std::string& normalImage, const std::string& pressedImage, T* target,
                                 void (T::*method)(Sender*)) {
        return create(normalImage, pressedImage,
                      [target, method](MenuItemImage* item) { (target->*method)(static_cast<Sender*>(item)); });
    }

    MenuItemImage();
    bool init() override { return init("", "", nullptr); }
    bool init(const std::string& normalImage, const std::string& pressedImage, Callback callback);

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    // Shows the pressed picture (or the normal one again).
    void selected();
    void unselected();
    // Calls the operation (the menu does this on release over the item).
    void activate();

    // The picture currently shown ("tc.png" or "tc_1.png"); empty when it has none.
    std::string shownImage() const;
    Sprite* normalSprite() const { return normal_; }
    Sprite* pressedSprite() const { return pressed_; }

private:
    Sprite* normal_ = nullptr;   // child
    Sprite* pressed_ = nullptr;  // child
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class Menu : public Layer {
public:
    ENGINE_CREATE(Menu)
    static Menu* create(std::initializer_list<MenuItemImage*> items);
    static Menu* createWithItems(const std::vector<MenuItemImage*>& items);

    bool init() override;
    bool initWithItems(const std::vector<MenuItemImage*>& items);
    void addItem(MenuItemImage* item, int z = 0, int tag = kNoTag) { addChild(item, z, tag); }

    // Whether the menu takes touches at all (it stays registered either way).
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The item a finger is holding down, if any.
    MenuItemImage* selectedItem() const { return selected_.get(); }

    void registerTouchReceivers() override;
    bool onTouchBegan(Touch& touch) override;
    void onTouchMoved(Touch& touch) override;
    void onTouchEnded(Touch& touch) override;
    void onTouchCancelled(Touch& touch) override;
    void onExit() override;

private:
    // The visible, enabled item under a design point (the topmost when items overlap).
    MenuItemImage* itemAt(Point designPoint) const;
    bool visibleFromRoot() const;

    RefPtr<MenuItemImage> selected_;
    bool enabled_ = true;
};

}  // namespace engine
