// The parts every menu pop-up opens with: the scroll figure centred on the screen (played once the
// pop-up's entry transition has finished) and the close button in the top-right corner, an engine
// menu at -128 so it works above the pop-up's own swallowing receiver.
#pragma once

#include <functional>

#include "animation/ActionManager.h"

// Adds both to `owner` and returns the scroll (not yet playing).
ActionManager* addPopupScroll(engine::Node* owner, int scrollAction, std::function<void()> onClose);
