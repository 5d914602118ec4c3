/*
 * Adds the scroll and the close button to a pop-up; both become children of the owner, so the
 * returned pointer is only for playing the scroll.
 */
#include "ui/PopupScroll.h"

#include "engine/menu.h"
#include "engine/texture.h"

ActionManager* addPopupScroll(engine::Node* owner, int scrollAction, std::function<void()> onClose) {
    ActionManager* scroll =
        ActionManager::create("juanzhou.ani", engine::TextureCache::load("juanzhou.png"), scrollAction);
    scroll->setPosition(400, 240);
    owner->addChild(scroll);

    // onClose must hold a function, since calling an empty std::function throws.
    engine::MenuItemImage* close = engine::MenuItemImage::create(
        "tc.png", "tc_1.png", [onClose = std::move(onClose)](engine::MenuItemImage*) { onClose(); });
    close->setPosition(750, 430);
    engine::Menu* menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    // Drawn above the scroll, which is added without an order of its own.
    owner->addChild(menu, 1);
    return scroll;
}
