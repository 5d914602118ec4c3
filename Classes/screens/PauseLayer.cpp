/*
 * Dims a stopped level, plays an opening animation and then offers four buttons that act on
 * release. update polls the animation and builds the buttons once it has stopped; until then
 * hasButtons is false, which makes touches and the continue key do nothing. Continue goes back
 * through the delegate and removes the layer, while quit replaces the scene. The music and control
 * mode buttons change stored or shared settings and then refresh their own picture. While on
 * screen the layer holds extra references to its nodes.
 */
#include "screens/PauseLayer.h"
#include "app/Navigator.h"
#include "state/ControlMode.h"

#include "state/Data.h"
#include "controls/KeyTaps.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "engine/transition.h"

using engine::Point;
using engine::Sprite;

namespace {

constexpr float kButtonY = 227;
constexpr float kJixuX = 280;
constexpr float kYinyueX = 361;
constexpr float kCaozuoX = 441;
constexpr float kTuichuX = 519;

// Read from the store at each call rather than cached, so the button picture and the toggle follow
// the saved setting. A missing value counts as on.
bool musicOn() { return engine::KeyValueStore::shared().getBool(PauseLayer::kMusicKey, true); }

// A mode other than kTapMode, even an unknown one, gets the second picture.
const char* caozuoImage() { return Data::shareData()->controlModel == kTapMode ? "caozuo_1.png" : "caozuo_2.png"; }

bool hits(const engine::Node* node, const Point& p) { return node && node->boundingBox().containsPoint(p); }

}  // namespace

// Prepares the animation without setting its speed or restarting it; onEnterTransitionFinished
// does that once the layer is fully on screen.
bool PauseLayer::init() {
    const engine::Size win = engine::Director::instance().visibleSize();
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, win.width, win.height)) return false;
    engine::RefVector<engine::Texture> textures;
    textures.pushBack(engine::TextureCache::load("zanting.png"));
    zantingAni = ActionManager::create("zanting.ani", textures, 0);
    addChild(zantingAni);
    zantingAni->setPosition(400, 240);
    scheduleUpdate();
    setKeypadEnabled(true);
    return true;
}

bool PauseLayer::tapContinue() {
    if (hasButtons()) KeyTaps::tapOn(jixuBtn);  // still opening: the key is taken and does nothing
    return true;
}

// Keeps the nodes behind the raw member pointers alive while the layer is on screen, even if one
// is removed from its parent. The list is emptied first, so calling this again does not hold a
// node twice.
void PauseLayer::hold() {
    held_.clear();
    for (engine::Node* node : {static_cast<engine::Node*>(zantingAni), static_cast<engine::Node*>(tuichuBtn),
                               static_cast<engine::Node*>(jixuBtn), static_cast<engine::Node*>(yinyueBtn),
                               static_cast<engine::Node*>(caozuoBtn)})
        held_.pushBack(node);  // null ones are skipped
}

void PauseLayer::onEnter() {
    LayerColor::onEnter();
    hold();
}

void PauseLayer::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    engine::touchDispatcher().addTargeted(this, kTouchPriority, true);
    // Back on screen with the buttons up (a scene covered this one): nothing to replay.
    if (hasButtons() || !zantingAni) return;
    zantingAni->setActionSpeed(kAnimationInterval);
    zantingAni->playActionIndex(0, 1, 1);
}

// Gives back the references taken in onEnter; entering again takes them anew.
void PauseLayer::onExit() {
    LayerColor::onExit();
    engine::touchDispatcher().remove(this);
    held_.clear();
}

void PauseLayer::update(float dt) {
    (void)dt;
    if (!zantingAni || zantingAni->getActionIndex() != 0 || zantingAni->getIsPlay()) return;
    // Stops the polling before the buttons are built, so a second set is never added by a later
    // frame.
    unscheduleUpdate();
    addButtons();
}

void PauseLayer::addButtons() {
    tuichuBtn = Sprite::createWithFile("tuichu_1.png");
    tuichuBtn->setPosition(kTuichuX, kButtonY);
    jixuBtn = Sprite::createWithFile("jixu.png");
    jixuBtn->setPosition(kJixuX, kButtonY);
    yinyueBtn = Sprite::createWithFile(musicOn() ? "yinyue_on.png" : "yinyue_off.png");
    yinyueBtn->setPosition(kYinyueX, kButtonY);
    caozuoBtn = Sprite::createWithFile(caozuoImage());
    caozuoBtn->setPosition(kCaozuoX, kButtonY);
    for (Sprite* button : {caozuoBtn, tuichuBtn, jixuBtn, yinyueBtn}) addChild(button);
    // The buttons did not exist when onEnter called hold, so the list is rebuilt with them. Off
    // screen this is left to the next onEnter, since onExit is what empties the list.
    if (isRunning()) hold();
}

bool PauseLayer::onTouchBegan(engine::Touch& touch) {
    if (!hasButtons()) return true;
    const Point p = touch.location;
    for (Sprite* button : {tuichuBtn, jixuBtn, yinyueBtn, caozuoBtn}) {
        if (!hits(button, p)) continue;
        engine::Audio::instance().playEffect("btn.mp3");
        button->setScale(kPressedScale);
        // One button at most is enlarged per touch.
        break;
    }
    return true;
}

void PauseLayer::onTouchEnded(engine::Touch& touch) {
    if (!hasButtons()) return;
    // The finger may have slid off the button it pressed, so all four return to normal size before
    // the release point picks the action.
    for (Sprite* button : {tuichuBtn, jixuBtn, yinyueBtn, caozuoBtn}) button->setScale(1.0f);
    const Point p = touch.location;
    if (hits(tuichuBtn, p)) {
        quit();
    } else if (hits(jixuBtn, p)) {
        resume();
    } else if (hits(yinyueBtn, p)) {
        toggleMusic();
    } else if (hits(caozuoBtn, p)) {
        toggleControlMode();
    }
}

void PauseLayer::quit() {
    // The latch stays set, so a second release during the one-second fade cannot queue another
    // scene.
    if (leaving_) return;
    leaving_ = true;
    // The level is left as it stands; leaving its scene stores the record.
    engine::Scene* next = Data::shareData()->isJiaoxue ? Navigator::menu() : Navigator::levelSelect();
    engine::Director::instance().replaceScene(engine::FadeTransition::create(kQuitFade, next));
}

void PauseLayer::resume() {
    // resumeGame may rebuild the controls and so remove the control layer that holds this one.
    engine::RefPtr<PauseLayer> keepAlive(this);
    if (delegate_) {
        delegate_->resumeGame();
    } else {
        engine::log("PauseLayer: no delegate to resume");
    }
    // The delegate's call may already have detached this layer; keepAlive makes the test valid
    // even then.
    if (parent()) removeFromParent(true);
}

// Switching off both pauses and mutes: pausing stops what is playing now, and zero volume silences
// what is started later. Switching on undoes both.
void PauseLayer::toggleMusic() {
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    engine::AudioBackend& audio = engine::Audio::instance();
    if (musicOn()) {
        yinyueBtn->setTextureFile("yinyue_off.png");
        store.setBool(kMusicKey, false);
        audio.pauseMusic();
        audio.pauseAllEffects();
        audio.setMusicVolume(0.0f);
        audio.setEffectsVolume(0.0f);
    } else {
        yinyueBtn->setTextureFile("yinyue_on.png");
        store.setBool(kMusicKey, true);
        audio.resumeAllEffects();
        audio.resumeMusic();
        audio.setMusicVolume(kMusicVolume);
        audio.setEffectsVolume(kEffectsVolume);
    }
}

void PauseLayer::toggleControlMode() {
    Data& data = *Data::shareData();
    if (data.controlModel == kTapMode) {
        data.controlModel = kJoystickMode;
    } else if (data.controlModel == kJoystickMode) {
        data.controlModel = kTapMode;
    } else {
        engine::log("PauseLayer: control mode %d is neither 1 nor 2; left alone", data.controlModel);
        return;
    }
    // Must follow the mode change, because caozuoImage reads the shared mode.
    caozuoBtn->setTextureFile(caozuoImage());
}
