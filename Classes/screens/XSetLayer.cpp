/*
 * Lets the player choose language, control mode and sound on a scroll over the dimmed menu. update
 * waits for the scroll to open, then buildOptions puts every option under one node, which a
 * language change throws away and builds again. Each option's current action doubles as its state,
 * so touches compare action indexes instead of separate flags. The control mode lives in the Data
 * record until onExit saves it, while the sound flag goes straight to the key-value store.
 */
#include "screens/XSetLayer.h"
#include "app/Navigator.h"
#include "state/ControlMode.h"

#include <string>

#include "state/Data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/menu.h"
#include "engine/texture.h"

namespace {
constexpr int kScrollAction = 8;
// Action indexes within an option's own animation. onTouchBegan reads them back to tell which
// option of a pair is chosen.
constexpr int kNotChosen = 0;
constexpr int kChosen = 1;
}  // namespace

bool XSetLayer::init() {
    if (!LayerColor::init(engine::Color4B{0, 0, 0, 128}, 800, 480)) return false;
    scroll_ = ActionManager::create("juanzhou.ani", engine::TextureCache::load("juanzhou.png"), kScrollAction);
    scroll_->setPosition(400, 240);
    addChild(scroll_);
    scheduleUpdate();
    return true;
}

void XSetLayer::onEnter() {
    LayerColor::onEnter();
    engine::touchDispatcher().addTargeted(this, 0, true);
    // Reloads every saved field, so a change to one of them that was not saved before the pop-up
    // opened is lost. Unsaved fields such as menuPopup keep their values.
    Data::shareData()->readData();
}

void XSetLayer::onEnterTransitionFinished() {
    LayerColor::onEnterTransitionFinished();
    if (scroll_) scroll_->playActionIndex(kScrollAction, 1, 1);
}

void XSetLayer::onExit() {
    // The control mode chosen here reaches the store only now.
    Data::shareData()->saveData();
    engine::touchDispatcher().remove(this);
    LayerColor::onExit();
    // All of these point into the children removed below. Once they are null, update and
    // onTouchBegan return early.
    scroll_ = dianji_ = yaogan_ = kaiyin_ = guanyin_ = nullptr;
    chinese_ = english_ = nullptr;
    options_ = nullptr;
    removeAllChildren();
    engine::Director::instance().purgeCachedData();
}

// Needs options_ to exist already, since the figure becomes its child. An option that is not
// chosen keeps its default speed and loop count.
ActionManager* XSetLayer::addOption(const char* name, float x, float y, bool chosen) {
    const std::string base(name);
    ActionManager* option = ActionManager::create((base + ".ani").c_str(),
                                                  engine::TextureCache::load(base + ".png"),
                                                  chosen ? kChosen : kNotChosen);
    if (chosen) {
        option->setLoops(-1);
        option->setActionSpeed(0.1f);
    }
    option->setPosition(x, y);
    options_->addChild(option);
    return option;
}

void XSetLayer::update(float) {
    if (!scroll_ || scroll_->getActionIndex() != kScrollAction || scroll_->getIsPlay()) return;
    unscheduleUpdate();
    // The close button hangs on the layer itself, not on options_, so it survives a language
    // change.
    engine::MenuItemImage* close =
        engine::MenuItemImage::create("tc.png", "tc_1.png", [this](engine::MenuItemImage*) { tuichu(); });
    close->setPosition(750, 430);
    engine::Menu* menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    addChild(menu);
    buildOptions();
}

void XSetLayer::addLanguageOptions() {
    const bool english = Languages::current() == Language::English;
    // A chosen plaque is the red one; each names its language in that language's own script.
    chinese_ = engine::Sprite::createWithFile(english ? "yy_zh.png" : "yy_zh_1.png");
    chinese_->setPosition(kChineseX, kLanguageRowY);
    options_->addChild(chinese_);
    english_ = engine::Sprite::createWithFile(english ? "yy_en_1.png" : "yy_en.png");
    english_->setPosition(kEnglishX, kLanguageRowY);
    options_->addChild(english_);
}

// Runs when the scroll has opened and again after each language change. It takes the choices from
// the record, the store and Languages, not from the old figures, so a control mode picked a moment
// ago is still shown as chosen after a rebuild.
void XSetLayer::buildOptions() {
    options_ = engine::Node::create();
    addChild(options_);
    addLanguageOptions();

    engine::Sprite* controlCaption = engine::Sprite::createWithFile("xuanze_1.png");
    controlCaption->setPosition(400, 330);
    options_->addChild(controlCaption);
    engine::Sprite* soundCaption = engine::Sprite::createWithFile("xuanze_2.png");
    soundCaption->setPosition(400, 185);
    options_->addChild(soundCaption);


    // Any value other than kTapMode shows the joystick as chosen, so exactly one of the pair is
    // lit.
    const bool tapMode = Data::shareData()->controlModel == kTapMode;
    dianji_ = addOption("an_dianji", 300, 260, tapMode);
    yaogan_ = addOption("an_yaogan", 500, 260, !tapMode);

    // With no stored flag the sound counts as on.
    const bool musicOn = engine::KeyValueStore::shared().getBool("musicOnFlag", true);
    kaiyin_ = addOption("an_kaiyin", 300, 120, musicOn);
    if (musicOn) {
        guanyin_ = addOption("an_guanyin", 500, 120, false);
    } else {
        // Sound off chosen at opening: its chosen look plays once at the file's own pace.
        guanyin_ = ActionManager::create("an_guanyin.ani", engine::TextureCache::load("an_guanyin.png"), kChosen);
        guanyin_->setPosition(500, 120);
        options_->addChild(guanyin_);
    }
}

bool XSetLayer::hits(const ActionManager* option, const engine::Point& p) {
    // The option must not be null; onTouchBegan checks all four before it calls this.
    return option->getBodyRect(1).containsPoint(p);
}

void XSetLayer::soundOn() {
    // Both figures change together, which keeps exactly one of them on kChosen. The chosen one
    // loops without end (-1), the other plays once.
    kaiyin_->playActionIndex(kChosen, -1, 1);
    guanyin_->playActionIndex(kNotChosen, 1, 1);
    engine::KeyValueStore::shared().setBool("musicOnFlag", true);
    engine::AudioBackend& audio = engine::Audio::instance();
    audio.resumeAllEffects();
    audio.resumeMusic();
    audio.setMusicVolume(0.7f);
    audio.setEffectsVolume(1.0f);
}

void XSetLayer::soundOff() {
    kaiyin_->playActionIndex(kNotChosen, 1, 1);
    guanyin_->playActionIndex(kChosen, -1, 1);
    engine::KeyValueStore::shared().setBool("musicOnFlag", false);
    engine::AudioBackend& audio = engine::Audio::instance();
    audio.pauseMusic();
    audio.pauseAllEffects();
    // Besides pausing, both volumes go to zero; soundOn sets them back to 0.7 for music and 1.0
    // for effects.
    audio.setMusicVolume(0.0f);
    audio.setEffectsVolume(0.0f);
}

void XSetLayer::chooseLanguage(Language language) {
    Languages::choose(language);
    // Stays set even if the player switches back, so going to English and back to Chinese still
    // rebuilds the menu on closing.
    languageChanged_ = true;
    // Everything built from pictures is built again from the new language's pictures.
    options_->removeFromParent();
    // The old figures went with options_, so no pointer to them may remain. buildOptions fills all
    // of them again, and options_ as well.
    dianji_ = yaogan_ = kaiyin_ = guanyin_ = nullptr;
    chinese_ = english_ = nullptr;
    buildOptions();
}

bool XSetLayer::onTouchBegan(engine::Touch& touch) {
    // Null until the scroll has opened. The plaques need no test of their own, because
    // buildOptions creates them before these four.
    if (!dianji_ || !yaogan_ || !kaiyin_ || !guanyin_) return true;
    const engine::Point p = touch.location;
    const Language shown = Languages::current();
    if (shown != Language::Chinese && chinese_->worldBoundingBox().containsPoint(p)) {
        chooseLanguage(Language::Chinese);
        // A language change has just replaced every option, so this touch ends here and cannot
        // also hit a new figure.
        return true;
    }
    if (shown != Language::English && english_->worldBoundingBox().containsPoint(p)) {
        chooseLanguage(Language::English);
        return true;
    }
    // One test after the other: each sees what the previous one changed.
    if (hits(kaiyin_, p) && kaiyin_->getActionIndex() != kChosen) soundOn();
    if (hits(guanyin_, p) && guanyin_->getActionIndex() != kChosen) soundOff();
    if (hits(dianji_, p) && dianji_->getActionIndex() != kChosen) {
        dianji_->playActionIndex(kChosen, -1, 1);
        yaogan_->playActionIndex(kNotChosen, 1, 1);
        Data::shareData()->controlModel = kTapMode;
    }
    if (hits(yaogan_, p) && yaogan_->getActionIndex() != kChosen) {
        yaogan_->playActionIndex(kChosen, -1, 1);
        dianji_->playActionIndex(kNotChosen, 1, 1);
        Data::shareData()->controlModel = kJoystickMode;
    }
    return true;
}

void XSetLayer::tuichu() {
    Data::shareData()->menuPopup = 0;
    // Copied first because the layer may be gone after removeFromParent, and its members must not
    // be read then.
    const bool rebuildMenu = languageChanged_;
    removeFromParent();
    // The menu under the pop-up still shows the pictures of the language it was built in.
    if (rebuildMenu) engine::Director::instance().replaceScene(Navigator::menu());
}
