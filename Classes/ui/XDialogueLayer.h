// A tutorial conversation: the woman on the right ("JX_nv.ani") and the man on the left
// ("JX_nan.ani"), whose animations carry the speech bubbles. A dialogue is the pair of actions the
// two portraits are playing, written (F, M); every tap moves the pair on, waits for a tap on one
// control button, or closes the dialogue and reports to the delegate.
//
// Touches: while on screen a targeted receiver at priority -1 that claims and swallows every touch,
// so nothing else in the level reacts. Taps act when the finger goes down.
//
// The layer inherits the control delegate without overriding anything; with no delegate set, its
// reports land on those empty operations.
#pragma once

#include <string>

#include "animation/ActionManager.h"
#include "controls/XControlLayerDelegate.h"
#include "engine/geometry.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/touch.h"

class XDialogueLayer : public engine::Layer, public XControlLayerDelegate {
public:
    static constexpr int kTouchPriority = -1;
    static constexpr float kFemaleInterval = 0.2f;
    static constexpr float kMaleInterval = 0.5f;

    // The dialogue (female, male); the caller adds it and sets the delegate.
    static XDialogueLayer* CreateXDialogue(int female, int male);
    using engine::Layer::init;
    bool init(int female, int male);
    std::string className() const override { return "XDialogueLayer"; }

    void setDelegate(XControlLayerDelegate* delegate) { delegate_ = delegate; }
    XControlLayerDelegate* getDelegate() const { return delegate_; }

    void onEnter() override;
    void onExit() override;
    // The opening row: some dialogues switch a portrait on their first frame.
    void update(float dt) override;
    bool onTouchBegan(engine::Touch& touch) override;
    // Enter and Space: the tap this dialogue waits for (on its lit button, where the pointer hand
    // shows, else on the ninja). The pause and start keys stop here and do nothing, as taps would.
    bool keyConfirmClicked() override;
    bool keyPauseClicked() override { return true; }
    bool keyStartClicked() override { return true; }
    // Where that tap lands, in design points.
    engine::Point keyTapPoint() const;

    ActionManager* femaleFigure() const { return female_; }
    ActionManager* maleFigure() const { return male_; }
    engine::Label* prompt() const { return prompt_; }
    int femaleAction() const { return female_->getActionIndex(); }  // F
    int maleAction() const { return male_->getActionIndex(); }      // M
    // True until the opening update has found its row.
    bool isOpening() const { return opening_; }

private:
    void handleTap(const engine::Point& location);
    void close();
    XControlLayerDelegate& receiver();

    ActionManager* female_ = nullptr;  // children, owned by the tree
    ActionManager* male_ = nullptr;
    engine::Label* prompt_ = nullptr;
    XControlLayerDelegate* delegate_ = nullptr;  // not owned
    bool opening_ = true;
};
