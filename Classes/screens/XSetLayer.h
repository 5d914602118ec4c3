// The settings pop-up over the main menu: control mode (tap-to-move or joystick) and sound (on or
// off), each a pair of exclusive option animations, and the language (中文 or English) as a pair of
// plaques above them. Sound and language are stored and applied at once (the pop-up redraws itself
// in the new language, and the menu is rebuilt in it when the pop-up closes); the control mode is
// written with the whole record when the pop-up leaves.
#pragma once

#include "animation/ActionManager.h"
#include "app/Language.h"
#include "engine/layer.h"
#include "engine/sprite.h"

class XSetLayer : public engine::LayerColor {
public:
    ENGINE_CREATE(XSetLayer)
    using engine::LayerColor::init;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionFinished() override;
    void onExit() override;
    void update(float dt) override;
    std::string className() const override { return "XSetLayer"; }

    bool onTouchBegan(engine::Touch& touch) override;

    // Closes the pop-up.
    void tuichu();

    ActionManager* scroll() const { return scroll_; }
    ActionManager* tapOption() const { return dianji_; }
    ActionManager* joystickOption() const { return yaogan_; }
    ActionManager* soundOnOption() const { return kaiyin_; }
    ActionManager* soundOffOption() const { return guanyin_; }
    engine::Sprite* chineseOption() const { return chinese_; }
    engine::Sprite* englishOption() const { return english_; }

    // Where the language plaques stand.
    static constexpr float kLanguageRowY = 378;
    static constexpr float kChineseX = 330;
    static constexpr float kEnglishX = 470;

private:
    // An option figure at a point; the chosen one loops its chosen look at 0.1 s.
    ActionManager* addOption(const char* name, float x, float y, bool chosen);
    static bool hits(const ActionManager* option, const engine::Point& p);
    // Everything shown once the scroll is open, in the language being shown.
    void buildOptions();
    void addLanguageOptions();
    void chooseLanguage(Language language);
    void soundOn();
    void soundOff();

    ActionManager* scroll_ = nullptr;
    ActionManager* dianji_ = nullptr;   // tap-to-move
    ActionManager* yaogan_ = nullptr;   // joystick
    ActionManager* kaiyin_ = nullptr;   // sound on
    ActionManager* guanyin_ = nullptr;  // sound off
    engine::Sprite* chinese_ = nullptr;
    engine::Sprite* english_ = nullptr;
    engine::Node* options_ = nullptr;   // holds everything buildOptions adds
    bool languageChanged_ = false;
};
