// The input mask: an invisible window-size layer that claims and swallows every touch while it is
// up, so nothing under it reacts (the thunder strike's announcement, the shop). Its owner removes it.
//
// Touches: a targeted receiver at priority 0 that swallows, registered through the touch flag,
// which creation sets; it holds from when the mask enters until it leaves.
#pragma once

#include <string>

#include "engine/layer.h"
#include "engine/touch.h"

class ZheZhaoLayer : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = 0;

    ENGINE_CREATE(ZheZhaoLayer)
    using LayerColor::init;
    bool init() override;
    std::string className() const override { return "ZheZhaoLayer"; }

    void registerTouchReceivers() override;
    bool onTouchBegan(engine::Touch& touch) override;
};
