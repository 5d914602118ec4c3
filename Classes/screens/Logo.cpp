/*
 * Shows two full-screen marks in turn and then fades to the main menu, driven by a 0.8-second
 * timer whose ticks step counts in counter_.
 */
#include "screens/Logo.h"
#include "app/Navigator.h"

#include "engine/director.h"
#include "engine/transition.h"

engine::Scene* Logo::scene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(Logo::create());
    return scene;
}

bool Logo::init() {
    if (!Layer::init()) return false;
    const engine::Size win = engine::Director::instance().winSize();
    addChild(engine::LayerColor::create(engine::Color4B{255, 255, 255, 255}));

    first_ = engine::Sprite::createWithFile("logo1.png");
    first_->setPosition(win.width / 2, win.height / 2);
    addChild(first_);

    second_ = engine::Sprite::createWithFile("logo2.png");
    second_->setPosition(win.width / 2, win.height / 2);
    second_->setScale(0.6f);
    second_->setVisible(false);
    addChild(second_);

    schedule(ENGINE_METHOD(Logo, step), 0.8f);
    return true;
}

// The first tick, at about 0.8 s, swaps the images; the second, at about 1.6 s, leaves.
void Logo::step(float) {
    ++counter_;
    if (counter_ == 1) {
        first_->setVisible(false);
        second_->setVisible(true);
    } else if (counter_ == 2) {
        unschedule("Logo::step");
        first_->removeFromParent();
        // The RefPtr still holds the sprite after its removal, so it is dropped before the caches
        // are purged.
        first_.reset();
        engine::Director& director = engine::Director::instance();
        director.purgeCachedData();
        director.replaceScene(engine::FadeTransition::create(1.0f, Navigator::menu()));
    }
}
