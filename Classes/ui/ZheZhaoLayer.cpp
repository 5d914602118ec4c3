#include "ui/ZheZhaoLayer.h"

bool ZheZhaoLayer::init() {
    // A fresh colour layer is already transparent black over the whole window.
    if (!LayerColor::init()) return false;
    setTouchEnabled(true);
    return true;
}

void ZheZhaoLayer::registerTouchReceivers() { engine::touchDispatcher().addTargeted(this, kTouchPriority, true); }

bool ZheZhaoLayer::onTouchBegan(engine::Touch& touch) {
    (void)touch;
    return true;  // claimed, and so hidden from everything served after the mask
}
