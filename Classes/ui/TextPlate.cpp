#include "ui/TextPlate.h"

namespace TextPlate {
namespace {

// Black at about two thirds: white letters on it stay above 10:1 even over the palest floor.
constexpr engine::Color4B kPlateColor{0, 0, 0, 170};
constexpr float kPadX = 14;
constexpr float kPadY = 5;

void place(engine::Label* label, engine::LayerColor* plate) {
    const engine::Size text = label->contentSize();
    plate->setContentSize(engine::Size(text.width + 2 * kPadX, text.height + 2 * kPadY));
    // in the label's own space, whose origin is the text's bottom-left corner
    plate->setPosition(-kPadX, -kPadY);
}

}  // namespace

engine::LayerColor* under(engine::Label* label) {
    auto* plate = dynamic_cast<engine::LayerColor*>(label->childByTag(kPlateTag));
    if (!plate) {
        plate = engine::LayerColor::create(kPlateColor);
        label->addChild(plate, -1, kPlateTag);
    }
    place(label, plate);
    return plate;
}

void fit(engine::Label* label) {
    if (auto* plate = dynamic_cast<engine::LayerColor*>(label->childByTag(kPlateTag))) place(label, plate);
}

}  // namespace TextPlate
