// Small helpers for moving rectangles and points between a node's space and design space.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/geometry.h"
#include "engine/renderer.h"

namespace engine {

// False (and `out` untouched) when the transform squashes space flat, e.g. a scale of 0.
inline bool invertAffine(const Affine& m, Affine& out) {
    const float det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    out.a = m.d * inv;
    out.b = -m.b * inv;
    out.c = -m.c * inv;
    out.d = m.a * inv;
    out.tx = (m.c * m.ty - m.d * m.tx) * inv;
    out.ty = (m.b * m.tx - m.a * m.ty) * inv;
    return true;
}

// The axis-aligned box of a transformed rectangle.
inline Rect transformedBounds(const Affine& m, const Rect& r) {
    const Point corners[4] = {m.apply(Point(r.minX(), r.minY())), m.apply(Point(r.maxX(), r.minY())),
                              m.apply(Point(r.minX(), r.maxY())), m.apply(Point(r.maxX(), r.maxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
