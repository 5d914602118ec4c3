// The splash scene: a studio mark, then the title, then a fade to the main menu.
#pragma once

#include "engine/layer.h"
#include "engine/scene.h"
#include "engine/sprite.h"

class Logo : public engine::Layer {
public:
    static engine::Scene* scene();
    ENGINE_CREATE(Logo)
    bool init() override;
    std::string className() const override { return "Logo"; }

    void step(float dt);

private:
    engine::RefPtr<engine::Sprite> first_;
    engine::Sprite* second_ = nullptr;
    int counter_ = 0;
};
