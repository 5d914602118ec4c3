/*
 * Turns touches into button presses. When a touch begins, the menu looks for the topmost enabled
 * item under it and holds that item in selected_; moving changes the choice, lifting activates it,
 * and cancelling or leaving the scene drops it. Each item shows its state by switching the
 * visibility of up to two child sprites, and runs its callback from activate().
 */
#include "engine/menu.h"

#include "engine/texture.h"
#include "engine/touch.h"
#include "node_space.h"

namespace engine {

// --- MenuItemImage ------------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& pressedImage,
                                     Callback callback) {
    return createNode<MenuItemImage>(normalImage, pressedImage, std::move(callback));
}

MenuItemImage::MenuItemImage() { setAnchor(Point(0.5f, 0.5f)); }

bool MenuItemImage::init(const std::string& normalImage, const std::string& pressedImage, Callback callback) {
    auto picture = [this](const std::string& name) -> Sprite* {
        if (name.empty()) return nullptr;
        Sprite* sprite = Sprite::createWithFile(name);
        // With the anchor at the corner and no position set, both pictures start at the item's own
        // origin and cover the same place.
        sprite->setAnchor(Point(0, 0));
        addChild(sprite);
        return sprite;
    };
    normal_ = picture(normalImage);
    pressed_ = picture(pressedImage);
    if (pressed_) pressed_->setVisible(false);
    // The touch area comes from the normal picture alone; a larger pressed picture does not widen
    // it, and without a normal picture the size is the default Size().
    setContentSize(normal_ ? normal_->contentSize() : Size());
    callback_ = std::move(callback);
    return true;
}

void MenuItemImage::setEnabled(bool enabled) {
    enabled_ = enabled;
    // An item disabled while held goes back to its normal picture. The menu may still hold it, but
    // activate() then refuses to run the callback.
    if (!enabled) unselected();
}

void MenuItemImage::selected() {
    selected_ = true;
    // Without a pressed picture the normal one stays visible, so the item never goes blank.
    if (!pressed_) return;
    pressed_->setVisible(true);
    if (normal_) normal_->setVisible(false);
}

void MenuItemImage::unselected() {
    selected_ = false;
    if (pressed_) pressed_->setVisible(false);
    if (normal_) normal_->setVisible(true);
}

void MenuItemImage::activate() {
    if (!enabled_ || !callback_) return;
    // The operation may remove the item (or the whole pop-up) from the tree.
    RefPtr<MenuItemImage> keep(this);
    // Running a copy keeps the callable alive even if callback_ changes during the call.
    Callback callback = callback_;
    callback(this);
}

std::string MenuItemImage::shownImage() const {
    const Sprite* shown = (selected_ && pressed_) ? pressed_ : normal_;
    if (!shown || !shown->texture()) return {};
    return shown->texture()->name();
}

// --- Menu ---------------------------------------------------------------------------------------

Menu* Menu::create(std::initializer_list<MenuItemImage*> items) {
    return createWithItems(std::vector<MenuItemImage*>(items));
}

Menu* Menu::createWithItems(const std::vector<MenuItemImage*>& items) {
    Menu* menu = create();
    if (!menu) return nullptr;
    for (MenuItemImage* item : items)
        if (item) menu->addItem(item);
    return menu;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Menu::initWithItems(const std::vector<MenuItemImage*>& items) {
    if (!init()) return false;
    for (MenuItemImage* item : items)
        if (item) addItem(item);
    return true;
}

void Menu::registerTouchReceivers() { touchDispatcher().addTargeted(this, kMenuTouchPriority, true); }

// One hidden ancestor is enough to refuse touches, matching Node::visit(), which skips a hidden
// node's whole subtree.
bool Menu::visibleFromRoot() const {
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItemImage* Menu::itemAt(Point designPoint) const {
    Affine toLocal;
    // Item boxes are in the menu's own space, so the point is brought there first. A transform
    // without an inverse, such as a zero scale, means no item can be hit.
    if (!invertAffine(localToWorld(), toLocal)) return nullptr;
    const Point local = toLocal.apply(designPoint);
    const std::vector<Node*> order = childrenInDrawOrder();
    // Drawn last is on top, so it is asked first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->boundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch& touch) {
    // A held item makes the menu refuse a second finger, so selected_ is not overwritten by
    // another touch beginning.
    if (!enabled_ || selected_ || !isRunning() || !visibleFromRoot()) return false;
    MenuItemImage* item = itemAt(touch.location);
    if (!item) return false;
    selected_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch& touch) {
    // The item may be null: sliding off drops the selection, and sliding onto an item selects it
    // again.
    MenuItemImage* item = itemAt(touch.location);
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    selected_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch& touch) {
    (void)touch;
    // The selection is cleared before activate(), so a callback that removes the menu finds
    // nothing left for onExit() to undo. The local reference keeps the item alive meanwhile.
    RefPtr<MenuItemImage> item = std::move(selected_);
    selected_ = nullptr;
    if (!item) return;
    item->unselected();
    item->activate();
}

void Menu::onTouchCancelled(Touch& touch) {
    (void)touch;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

void Menu::onExit() {
    Layer::onExit();
    // A finger still down when the menu leaves never comes back to it.
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

}  // namespace engine
