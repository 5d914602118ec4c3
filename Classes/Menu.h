// The main menu: animated cover with the start zone and the roll-out bar, exit button, sword
// gleam, falling petals and the menu music.
#pragma once

#include "ActionManager.h"
#include "engine/layer.h"
#include "engine/scene.h"

class Menu : public engine::Layer {
public:
    static engine::Scene* scene();
    ENGINE_CREATE(Menu)
    bool init() override;
    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "Menu"; }

    bool onTouchBegan(engine::Touch& touch) override;
    void onTouchEnded(engine::Touch& touch) override;
    void keyBackClicked() override;

    void goToGame();
    void daoguangLight(float dt);

private:
    bool barOpen() const;

    ActionManager* cover_ = nullptr;
    engine::Sprite* exitButton_ = nullptr;
    engine::Size win_;
    engine::Rect startZone_, openBarZone_, settingsZone_, aboutZone_, helpZone_, closeBarZone_;
};
