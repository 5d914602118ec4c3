// Where the design area lands on the frame under a resolution policy.
#include <algorithm>

#include "engine/renderer.h"

namespace engine {

Viewport computeViewport(int frameWidth, int frameHeight, ResolutionPolicy policy, float designWidth,
                         float designHeight) {
    Viewport v;
    // At least 1, so a frame of size 0 still gives a positive scale.
    v.outputWidth = std::max(1, frameWidth);
    v.outputHeight = std::max(1, frameHeight);
    const float w = static_cast<float>(v.outputWidth);
    const float h = static_cast<float>(v.outputHeight);
    if (policy == ResolutionPolicy::LetterBox) {
        // The smaller ratio keeps the whole design visible. A design of 800 x 480 on a 1000 x 480
        // frame gives scale 1 and bars of 100 on the left and right.
        const float s = std::min(w / designWidth, h / designHeight);
        v.scaleX = v.scaleY = s;
        v.x = (w - designWidth * s) / 2;
        v.y = (h - designHeight * s) / 2;
    } else {
        v.scaleX = w / designWidth;
        v.scaleY = h / designHeight;
        v.x = v.y = 0;
    }
    return v;
}

}  // namespace engine
