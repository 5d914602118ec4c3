// Outside the tutorial a level opens with the shop over it; its start button (at (690, 80), once
// the scroll has unrolled) closes it and lets the level's intro begin.
#pragma once

#include <gtest/gtest.h>

#include "level/Game.h"
#include "screens/ShopLayer.h"
#include "engine/runtime.h"

inline ShopLayer* preLevelShop(const Game& game) {
    for (engine::Node* child : game.children())
        if (auto* shop = dynamic_cast<ShopLayer*>(child)) return shop;
    return nullptr;
}

// Presses the start button of the shop the level opened with; false when there is none or it
// never finished unrolling.
inline bool closePreLevelShop(engine::Runtime& runtime, const Game& game) {
    ShopLayer* shop = preLevelShop(game);
    if (!shop || !runtime.stepUntil([&] { return shop->isBuilt(); }, 600)) return false;
    runtime.tap(690, 80);
    runtime.stepFrame();
    return preLevelShop(game) == nullptr;
}
