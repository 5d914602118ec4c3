// The main menu: animated cover with the start zone and the roll-out bar, exit button, sword
// gleam, falling petals and the menu music; opens the exit confirmation, settings, help and about
// pop-ups over itself and starts the game (intro comic, tutorial stage or level select).
#pragma once

#include "animation/ActionManager.h"
#include "engine/layer.h"
#include "engine/scene.h"

class Menu : public engine::Layer {
public:
    // Pop-up tags on the menu layer (the exit confirmation has none).
    static constexpr int kHelpTag = 1;
    static constexpr int kSettingsTag = 1002;
    static constexpr int kAboutTag = 1003;
    static constexpr int kGleamTag = 115;
    // Shown over the cover when the save cannot be written this session.
    static constexpr int kSaveNoteTag = 116;
    static constexpr int kPopupZ = 2;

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
    void exitGame();
    void daoguangLight(float dt);

    ActionManager* cover() const { return cover_; }
    engine::Sprite* exitButton() const { return exitButton_; }

private:
    bool barOpen() const;
    void addSaveNote();

    ActionManager* cover_ = nullptr;
    engine::Sprite* exitButton_ = nullptr;
    engine::Size win_;
    engine::Rect startZone_, openBarZone_, settingsZone_, aboutZone_, helpZone_, closeBarZone_;
    // A second release in the same frame must not queue a second scene change.
    bool leaving_ = false;
};
