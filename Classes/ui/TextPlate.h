// A dark, half-clear plate under a label that stands over the map, so its light letters read on
// any floor (4.5:1 or better): a child of the label drawn before it, its size following the text.
// The plate keeps its own opacity while the label's letters fade in and out.
#pragma once

#include "engine/label.h"
#include "engine/layer.h"

namespace TextPlate {

// Puts a plate under LABEL (once) and sizes it to the label's text; returns the plate.
engine::LayerColor* under(engine::Label* label);

// Sizes LABEL's plate to its text again (after setText); nothing when it has none.
void fit(engine::Label* label);

inline constexpr int kPlateTag = 7001;

}  // namespace TextPlate
