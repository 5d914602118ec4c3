#include "engine/progress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine {

ProgressNode* ProgressNode::create(Sprite* sprite) { return createNode<ProgressNode>(sprite); }

ProgressNode* ProgressNode::createWithFile(const std::string& file) {
    return createNode<ProgressNode>(Sprite::createWithFile(file));
}

ProgressNode::ProgressNode() { setAnchor(Point(0.5f, 0.5f)); }

bool ProgressNode::init(Sprite* sprite) {
    setSprite(sprite);
    return true;
}

void ProgressNode::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->contentSize() : Size());
}

void ProgressNode::setMidpoint(const Point& midpoint) {
    midpoint_ = Point(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressNode::setBarChangeRate(const Point& rate) {
    changeRate_ = Point(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressNode::setPercentage(float percent) {
    percentage_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

Rect ProgressNode::barFraction() const {
    const float alpha = percentage_ / 100.0f;
    // Along a direction with rate r the visible extent is r * alpha + (1 - r): all of it when the
    // direction does not change. It is centred on the midpoint, then pushed back inside 0..1.
    auto span = [alpha](float mid, float rate, float& low, float& high) {
        const float half = ((1.0f - rate) + rate * alpha) / 2.0f;
        low = mid - half;
        high = mid + half;
        if (low < 0) {
            high -= low;
            low = 0;
        }
        if (high > 1) {
            low = std::max(0.0f, low - (high - 1));
            high = 1;
        }
    };
    float x0, x1, y0, y1;
    span(midpoint_.x, changeRate_.x, x0, x1);
    span(midpoint_.y, changeRate_.y, y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Point ProgressNode::texelAt(Point local) const {
    const Rect& r = sprite_->textureRect();
    const Size box = contentSize();
    const float fx = box.width > 0 ? local.x / box.width : 0;
    const float fy = box.height > 0 ? local.y / box.height : 0;
    const float u = sprite_->flipX() ? 1 - fx : fx;
    const float v = sprite_->flipY() ? fy : 1 - fy;  // image rows run downwards
    return Point(r.origin.x + u * r.size.width, r.origin.y + v * r.size.height);
}

void ProgressNode::draw(Renderer& renderer, const Affine& toDesign) {
    if (!sprite_ || !sprite_->texture() || percentage_ <= 0) return;
    const Size box = contentSize();
    if (!(box.width > 0) || !(box.height > 0)) return;
    if (percentage_ >= 100) {
        drawWhole(renderer, toDesign);
    } else if (type_ == ProgressType::Bar) {
        drawBar(renderer, toDesign);
    } else {
        drawRadial(renderer, toDesign);
    }
}

void ProgressNode::drawWhole(Renderer& renderer, const Affine& toDesign) {
    renderer.drawTexture(*sprite_->texture(), sprite_->textureRect(), contentSize(), toDesign,
                         static_cast<std::uint8_t>(opacity()), color(), sprite_->flipX(), sprite_->flipY());
}

void ProgressNode::drawBar(Renderer& renderer, const Affine& toDesign) {
    const Size box = contentSize();
    const Rect f = barFraction();
    drawPart(renderer, toDesign,
             Rect(f.origin.x * box.width, f.origin.y * box.height, f.size.width * box.width, f.size.height * box.height));
}

void ProgressNode::drawPart(Renderer& renderer, const Affine& toDesign, const Rect& local) {
    if (local.isEmpty()) return;
    // The source rectangle spans the texels under the local rectangle's corners, whichever way the
    // flips turn them.
    const Point a = texelAt(Point(local.minX(), local.minY()));
    const Point b = texelAt(Point(local.maxX(), local.maxY()));
    const Rect source(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    renderer.drawTexture(*sprite_->texture(), source, local.size,
                         toDesign * Affine::translation(local.origin.x, local.origin.y),
                         static_cast<std::uint8_t>(opacity()), color(), sprite_->flipX(), sprite_->flipY());
}

void ProgressNode::drawRadial(Renderer& renderer, const Affine& toDesign) {
    const Size box = contentSize();
    const float hw = box.width / 2, hh = box.height / 2;
    const float pi = std::numbers::pi_v<float>;
    const float quarter = pi / 2;
    const float sweep = percentage_ / 100.0f * 2 * pi;
    // Counter-clockwise is the mirror image.
    auto mirrored = [&](Point p) { return reverse_ ? Point(box.width - p.x, p.y) : p; };

    // The quarters the sweep has passed are whole rectangles of the sprite (12 to 3 o'clock is the
    // top-right quarter, and so on); renderers copy those much faster than they fill triangles.
    const int whole = std::min(3, static_cast<int>(sweep / quarter));
    const Point quarterOrigins[4] = {Point(hw, hh), Point(hw, 0), Point(0, 0), Point(0, hh)};
    for (int q = 0; q < whole; ++q) {
        Rect part(quarterOrigins[q], Size(hw, hh));
        if (reverse_) part.origin.x = box.width - part.origin.x - hw;
        drawPart(renderer, toDesign, part);
    }

    // The rest is a fan around the centre over the outline of the quarter the sweep ends in: its
    // first edge midpoint, its corner if passed, and where the sweep's ray leaves the box. Angles
    // run clockwise from straight up.
    const float start = static_cast<float>(whole) * quarter;
    if (!(sweep - start > 1e-6f)) return;
    const float corner = std::atan2(hw, hh);
    const struct {
        float angle;
        Point point;
    } outlinePoints[8] = {{0, Point(hw, box.height)},          {corner, Point(box.width, box.height)},
                          {quarter, Point(box.width, hh)},     {pi - corner, Point(box.width, 0)},
                          {pi, Point(hw, 0)},                  {pi + corner, Point(0, 0)},
                          {3 * quarter, Point(0, hh)},         {2 * pi - corner, Point(0, box.height)}};
    Point outline[4];
    std::size_t n = 0;
    for (const auto& p : outlinePoints)
        if (p.angle >= start && p.angle < sweep && n < 3) outline[n++] = p.point;
    const float dx = std::sin(sweep), dy = std::cos(sweep);
    float reach = std::numeric_limits<float>::max();
    if (std::fabs(dx) > 1e-6f) reach = std::min(reach, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) reach = std::min(reach, hh / std::fabs(dy));
    outline[n++] = Point(hw + dx * reach, hh + dy * reach);

    TexturedVertex vertices[9];
    std::size_t count = 0;
    auto vertex = [&](Point p) {
        p = mirrored(p);
        vertices[count++] = TexturedVertex{p, texelAt(p)};
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        vertex(Point(hw, hh));
        vertex(outline[i]);
        vertex(outline[i + 1]);
    }
    if (count > 0)
        renderer.drawTriangles(*sprite_->texture(), vertices, count, toDesign, static_cast<std::uint8_t>(opacity()),
                               color());
}

}  // namespace engine
