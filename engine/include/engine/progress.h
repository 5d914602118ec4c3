// Progress nodes: a sprite shown in part, by a percentage (0..100, clamped, default 0).
//
//   Radial: a pie sector around the sprite's centre, starting at 12 o'clock and growing clockwise
//           (counter-clockwise when reversed, as the level clock runs). 0 % draws nothing, 100 % the
//           whole sprite.
//   Bar:    the part of the sprite that grows from the midpoint along the change rate. Midpoint
//           (0, 0.5) with rate (1, 0) shows the left p % at full height ("filling from the left");
//           a rate component of 0 keeps that direction whole.
//
// ProgressFromTo (actions.h) drives the percentage. Content size = the sprite's; anchor (0.5, 0.5);
// children are placed in that box like any node's. The node's own opacity and colour are used; the
// sprite's texture, texture rectangle and flips say what is shown.
#pragma once

#include <string>

#include "engine/actions.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/sprite.h"

namespace engine {

enum class ProgressType { Radial, Bar };

class ProgressNode : public Node, public PercentageTarget {
public:
    ENGINE_CREATE(ProgressNode)
    // Radial by default, like the clock and the cooldown overlays.
    static ProgressNode* create(Sprite* sprite);
    // A sprite of a picture from the texture cache.
    static ProgressNode* createWithFile(const std::string& file);

    ProgressNode();
    bool init() override { return init(nullptr); }
    bool init(Sprite* sprite);

    Sprite* sprite() const { return sprite_.get(); }
    // The content size follows the new sprite.
    void setSprite(Sprite* sprite);

    ProgressType type() const { return type_; }
    void setType(ProgressType type) { type_ = type; }
    // Radial only: counter-clockwise when true.
    bool isReverseDirection() const { return reverse_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    // Bar only; components are clamped to 0..1.
    const Point& midpoint() const { return midpoint_; }
    void setMidpoint(const Point& midpoint);
    const Point& barChangeRate() const { return changeRate_; }
    void setBarChangeRate(const Point& rate);

    float percentage() const override { return percentage_; }
    // Clamped to 0..100; NaN reads as 0.
    void setPercentage(float percent) override;

    // The bar's visible part in fractions of the content box (origin bottom-left).
    Rect barFraction() const;

    void draw(Renderer& renderer, const Affine& toDesign) override;

private:
    void drawWhole(Renderer& renderer, const Affine& toDesign);
    void drawBar(Renderer& renderer, const Affine& toDesign);
    void drawRadial(Renderer& renderer, const Affine& toDesign);
    // A rectangle of the content box, showing the sprite's pixels under it.
    void drawPart(Renderer& renderer, const Affine& toDesign, const Rect& local);
    // The texture pixel shown at a local point of the content box.
    Point texelAt(Point local) const;

    RefPtr<Sprite> sprite_;
    ProgressType type_ = ProgressType::Radial;
    bool reverse_ = false;
    Point midpoint_{0.5f, 0.5f};
    Point changeRate_{1, 1};
    float percentage_ = 0;
};

}  // namespace engine
