/*
 * Runs a dialogue between two figures, where the pair of action numbers read from them is the
 * dialogue's state; there is no separate step counter. The creator picks the opening pair, update
 * may swap it once for a follow-up, and handleTap looks at the pair to report to the delegate and
 * then either sets the next pair or closes. A confirm key becomes a tap at the point keyTapPoint
 * picks. A new pair that needs a tap at a certain place must therefore be added to both handleTap
 * and keyTapPoint.
 */
#include "ui/XDialogueLayer.h"

#include "level/Game.h"
#include "controls/KeyTaps.h"
#include "ui/TextPlate.h"
#include "app/Texts.h"
#include "controls/XControlLayer.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/texture.h"

using engine::Point;
using engine::Rect;

namespace {

constexpr int kLoopForever = -1;
constexpr int kOnce = 1;

// The three upgrade buttons of the shop's first-upgrade dialogue (lower-left corner and size).
const Rect kShengjiAreas[] = {Rect(150, 250, 100, 50), Rect(420, 250, 100, 50), Rect(150, 160, 100, 50)};

}  // namespace

XDialogueLayer* XDialogueLayer::CreateXDialogue(int female, int male) {
    return engine::createNodeWith<XDialogueLayer>([&](XDialogueLayer& layer) { return layer.init(female, male); });
}

bool XDialogueLayer::init(int female, int male) {
    if (!Layer::init()) return false;
    male_ = ActionManager::create("JX_nan.ani", engine::TextureCache::load("JX_nan.png"), male);
    female_ = ActionManager::create("JX_nv.ani", engine::TextureCache::load("JX_nv.png"), female);
    addChild(male_);
    addChild(female_);
    male_->setPosition(100, 0);
    female_->setPosition(700, 0);
    male_->setActionSpeed(kMaleInterval);
    female_->setActionSpeed(kFemaleInterval);

    prompt_ = engine::Label::create(Texts::get("dialogue.tap_to_continue"), "", 26);
    prompt_->setPosition(400, 100);
    TextPlate::under(prompt_);
    addChild(prompt_);
    // One cycle takes 1.4 s: 0.8 fading in and 0.6 fading out.
    prompt_->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::FadeIn::create(0.8f), engine::FadeOut::create(0.6f)})));

    // Needed for the swap of the opening pair; update unschedules itself once that is done.
    scheduleUpdate();
    setKeypadEnabled(true);
    return true;
}

bool XDialogueLayer::keyConfirmClicked() {
    KeyTaps::tapAt(keyTapPoint());
    return true;
}

Point XDialogueLayer::keyTapPoint() const {
    const int f = femaleAction();
    const int m = maleAction();
    const XControlLayer* buttons = XControlLayer::create();
    const engine::Sprite* lit = nullptr;
    // These tests follow the same order as the button branches in handleTap, so the point returned
    // is on the button that handleTap will check for this pair.
    if (m == 4) lit = buttons->canyingBtn;
    else if (f == 4) lit = buttons->hudunBtn;
    else if (m == 18) lit = buttons->yinshenBtn;
    else if (f == 5) lit = buttons->bishaBtn;
    else if (m == 15 && f == 0) lit = buttons->feibiaoBtn;
    if (lit) return lit->position();
    // The centre of the first area, (200, 275), so the confirm key chooses upgrade type 1.
    if (f == 0 && m == 17) return kShengjiAreas[0].origin + Point(kShengjiAreas[0].size.width / 2, kShengjiAreas[0].size.height / 2);
    // In a level: the pointer hand while it shows, else the ninja, so a tap-to-move stays put.
    if (const auto* game = dynamic_cast<const Game*>(parent()); game && game->mMap) {
        const engine::Node* hand = game->mMap->childByTag(Game::kTagJiaoxueArrow);
        const engine::Node* target = hand && hand->isVisible() ? hand : game->player();
        if (target) {
            // The world box is used because touches arrive in screen coordinates, while the hand
            // is a child of the map, which moves.
            const engine::Rect box = target->worldBoundingBox();
            return Point(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        }
    }
    return Point(400, 240);
}

void XDialogueLayer::onEnter() {
    Layer::onEnter();
    engine::touchDispatcher().addTargeted(this, kTouchPriority, true);
}

void XDialogueLayer::onExit() {
    // Paired with onEnter, so the dispatcher does not keep a layer that has left the scene.
    engine::touchDispatcher().remove(this);
    Layer::onExit();
}

void XDialogueLayer::update(float dt) {
    (void)dt;
    const int f = femaleAction();
    const int m = maleAction();
    // The swap waits until the female figure's action is 0; until then this check repeats on each
    // update.
    if (f != 0) return;
    switch (m) {
        // Leads to the pair whose tap must hit yinshenBtn; handleTap has no branch for male action
        // 5 with female action 0.
        case 5: male_->playActionIndex(18, kOnce); break;
        case 7:
            male_->setActionSpeed(0.2f);
            // Male openings 7 to 12 each start one of the female actions 6 to 11, which share a
            // single branch in handleTap: a tap at any place reports dialogueJiguanOver and
            // closes.
            female_->playActionIndex(6, kOnce);
            break;
        case 8: female_->playActionIndex(11, kOnce); break;
        case 9: female_->playActionIndex(7, kOnce); break;
        case 10: female_->playActionIndex(8, kOnce); break;
        case 11: female_->playActionIndex(9, kOnce); break;
        case 12: female_->playActionIndex(10, kOnce); break;
        // Other openings need no swap and leave update scheduled.
        default: return;
    }
    opening_ = false;
    unscheduleUpdate();
}

bool XDialogueLayer::onTouchBegan(engine::Touch& touch) {
    handleTap(touch.location);
    // Returned even when handleTap ignored the tap, so the result does not tell whether the
    // dialogue moved on.
    return true;
}

XControlLayerDelegate& XDialogueLayer::receiver() {
    if (delegate_) return *delegate_;
    engine::log("XDialogueLayer: no delegate set; the dialogue reports to nobody");
    // The layer is itself a delegate, so handleTap can call the result without a null check.
    return *this;
}

// The parent lets go of the layer here, so the branches of handleTap make this their last call,
// after the delegate has been told.
void XDialogueLayer::close() { removeFromParent(); }

void XDialogueLayer::handleTap(const Point& location) {
    // Where the buttons stand for the current control mode, read from a control layer of its own
    // that never goes on screen (it dies with this frame).
    const XControlLayer* buttons = XControlLayer::create();
    // A button that is null counts as missed.
    auto on = [&](const engine::Sprite* button) { return button && button->boundingBox().containsPoint(location); };

    const int f = femaleAction();
    const int m = maleAction();
    XControlLayerDelegate& to = receiver();

    // The order of the tests matters, and one tap takes one branch. Starting from male action 1,
    // the first tap sets the pair to male 0, female 1 and reports 2; the second sets male 2,
    // female 0 and reports 3 and 19; the third passes on the tapped position and closes.
    if (m == 1) {
        male_->playActionIndex(0, kLoopForever);
        female_->playActionIndex(1, kLoopForever);
        to.dialogueOver(2);
    } else if (f == 1) {
        male_->playActionIndex(2, kLoopForever);
        female_->playActionIndex(0, kLoopForever);
        to.dialogueOver(3);
        to.dialogueOver(19);
    } else if (m == 2 || (m == 0 && f == 2)) {
        to.zhishiPosition(location);
        close();
    } else if (m == 3) {
        to.dialogueOver(6);
        to.dialogueOver(3);
        to.zhishiPosition(location);
        close();
    } else if (m == 0 && f == 3) {
        close();
    } else if (m == 4) {
        // A tap off the button returns before anything is reported, so the dialogue stays open
        // until the right button is hit. The other button branches work the same way.
        if (!on(buttons->canyingBtn)) return;
        to.dialogueOver(17);
        to.playCanying();
        close();
    } else if (f == 4) {
        if (!on(buttons->hudunBtn)) return;
        to.dialogueOver(17);
        to.playHudun();
        close();
    } else if (m == 18) {
        if (!on(buttons->yinshenBtn)) return;
        to.dialogueOver(17);
        to.dialogueOver(20);
        to.playYinshen();
        close();
    } else if (f == 5) {
        if (!on(buttons->bishaBtn)) return;
        to.dialogueOver(17);
        to.playBisha();
        close();
    } else if (m == 6) {
        to.zhishiPosition(location);
        close();
    } else if (f >= 6 && f <= 11) {
        to.dialogueJiguanOver();
        close();
    } else if (m == 13) {
        // Takes two taps: this one sets female action 12 and male action 0, and the next reaches
        // the branch below, which opens and closes.
        female_->playActionIndex(12, kOnce);
        male_->playActionIndex(0, kOnce);
    } else if (f == 12) {
        to.openCszCallback();
        close();
    } else if (m == 15 && f == 0) {
        if (!on(buttons->feibiaoBtn)) return;
        to.dialogueOver(17);
        to.prePlayFeibiao();
        close();
    } else if (m == 14) {
        // Also a two-tap exchange: female action 13 set here is what the next tap finds.
        male_->playActionIndex(0, kOnce);
        female_->playActionIndex(13, kOnce);
    } else if (f == 13) {
        to.dialogueOver(8);
        to.zhishiPosition(location);
        close();
    } else if (f == 0 && m == 17) {
        // A tap beside the three upgrade buttons chooses nothing; the shop's tutorial waits for a choice.
        for (int type = 1; type <= 3; ++type) {
            // Types count from 1 and the areas from 0: a tap at (450, 270) lies in the second
            // area, x 420 to 520 and y 250 to 300, and reports type 2.
            if (kShengjiAreas[type - 1].containsPoint(location)) {
                to.gotoshengji(type);
                close();
                // Leaves at once, as the layer has been removed and must not be used further.
                return;
            }
        }
    }
    // Any other pair ignores the tap.
}
