/*
 * Runs the main menu around one cover animation whose current action index doubles as the state of
 * the roll-out bar. The intro plays when the entry transition ends, update then rolls the bar out,
 * and from there releases and the back key drive everything. Touches are matched against fixed
 * rectangles, and what they mean depends on whether the bar is open. The pop-up on screen is
 * recorded in the shared record's menuPopup, which the back key reads to decide what to close.
 * Starting the game replaces the whole scene stack.
 */
#include "screens/Menu.h"
#include "app/Navigator.h"

#include "screens/About.h"
#include "screens/CGLayer.h"
#include "state/Data.h"
#include "ui/TextPlate.h"
#include "app/Texts.h"
#include "screens/TuichuK.h"
#include "screens/XHelp.h"
#include "screens/XSetLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particle_node.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {
// Action indices inside "fm.ani". update, barOpen and onTouchEnded read the index back from the
// cover to learn the menu's state, so a change in the file's action order must be matched here.
constexpr int kCoverIntro = 0;
constexpr int kCoverReleased = 1;
constexpr int kCoverRollOut = 2;
constexpr int kCoverOpen = 3;
constexpr int kCoverRollIn = 4;
constexpr int kCoverPressed = 5;
}  // namespace

engine::Scene* Menu::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Menu* layer = Menu::create()) scene->addChild(layer);
    return scene;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    win_ = engine::Director::instance().visibleSize();
    // A fresh menu has no pop-up over it, whatever an earlier menu left behind.
    Data::shareData()->menuPopup = 0;
    setKeypadEnabled(true);

    // A setting that was never stored counts as on. The pause layer uses the same key and the same
    // volumes, so both screens agree.
    const bool musicOn = engine::KeyValueStore::shared().getBool("musicOnFlag", true);
    engine::AudioBackend& audio = engine::Audio::instance();
    audio.setMusicVolume(musicOn ? 0.7f : 0.0f);
    audio.setEffectsVolume(musicOn ? 1.0f : 0.0f);
    audio.preloadMusic("menuSceneM.mp3");
    audio.playMusic("menuSceneM.mp3", true);

    engine::ParticleNode* petals = engine::ParticleNode::create("yinghuaParticle.plist");
    petals->setPosition(win_.width / 3, win_.height);
    addChild(petals);

    engine::RefVector<engine::Texture> coverTextures;
    coverTextures.pushBack(engine::TextureCache::load("fm_2.png"));
    coverTextures.pushBack(engine::TextureCache::load("fm_1.png"));
    cover_ = ActionManager::create("fm.ani", coverTextures, kCoverIntro);
    cover_->setActionSpeed(0.1f);
    cover_->setPosition(win_.width / 2, win_.height / 2);
    cover_->setIsPlay(false);  // the intro plays once the entry transition has finished
    addChild(cover_, -1);

    // The zones at the left overlap on purpose: a release at (50, 30) lies in both openBarZone_
    // and settingsZone_. It opens the bar while the bar is closed and opens the settings while it
    // is open, so the barOpen tests in onTouchEnded must stay paired with them.
    startZone_ = engine::Rect(320, 66, 166, 56);
    openBarZone_ = engine::Rect(30, 15, 50, 50);
    settingsZone_ = engine::Rect(26, 15, 60, 45);
    aboutZone_ = engine::Rect(118, 15, 60, 45);
    helpZone_ = engine::Rect(211, 15, 70, 45);
    closeBarZone_ = engine::Rect(295, 15, 50, 50);

    exitButton_ = engine::Sprite::createWithFile("tc.png");
    exitButton_->setPosition(win_.width - 50, win_.height - 50);
    addChild(exitButton_);

    ActionManager* gleam = ActionManager::create("daoguang.ani", engine::TextureCache::load("daoguang.png"), 0);
    gleam->setPosition(512, 182);
    addChild(gleam, 2, kGleamTag);
    // The timer replays the gleam once every 3.5 s; daoguangLight finds it again by its tag.
    schedule(ENGINE_METHOD(Menu, daoguangLight), 3.5f);
    addSaveNote();

    scheduleUpdate();
    return true;
}

// The player keeps this session's progress but must know it will not be there next time.
void Menu::addSaveNote() {
    const std::string& problem = engine::KeyValueStore::shared().saveProblem();
    // An empty text means there is no problem to report, and no note is added.
    if (problem.empty()) return;
    engine::log("Menu: progress cannot be saved (%s)", problem.c_str());
    engine::Label* note = engine::Label::create(Texts::get("menu.save_note"), "", 22);
    note->setPosition(win_.width / 2, win_.height - 24);
    TextPlate::under(note);
    addChild(note, 3, kSaveNoteTag);
}

void Menu::onEnter() {
    Layer::onEnter();
    engine::touchDispatcher().addTargeted(this, 0, true);
}

// Starts the intro that init held back, so that it is not spent behind the entry transition.
void Menu::onEnterTransitionFinished() {
    Layer::onEnterTransitionFinished();
    cover_->playActionIndex(kCoverIntro, 1, 1);
}

void Menu::onExit() {
    engine::touchDispatcher().remove(this);
    Layer::onExit();
    engine::Director::instance().purgeCachedData();
}

// Before the entry transition ends the cover already has the intro index and is not playing, which
// looks just like a finished intro. The transition test tells the two apart; without it the bar
// would roll out with the intro skipped. The update unschedules itself, so this happens once.
void Menu::update(float) {
    // After the intro the bar rolls out by itself.
    if (cover_->getActionIndex() == kCoverIntro && !cover_->getIsPlay() && hasFinishedEnterTransition()) {
        unscheduleUpdate();
        cover_->playActionIndex(kCoverRollOut, 1, 1);
        cover_->setActionSpeed(0.03f);
    }
}

void Menu::daoguangLight(float) {
    if (auto* gleam = dynamic_cast<ActionManager*>(childByTag(kGleamTag))) gleam->playActionIndex(0, 1, 1);
}

// The index stays on an action after it has stopped playing, so the bar counts as open from the
// first frame of the roll-out, and its buttons answer while it is still moving.
bool Menu::barOpen() const {
    return cover_->getActionIndex() == kCoverRollOut || cover_->getActionIndex() == kCoverOpen;
}

bool Menu::onTouchBegan(engine::Touch& touch) {
    if (exitButton_->boundingBox().containsPoint(touch.location)) {
        exitButton_->setTextureFile("tc_1.png");
        engine::Audio::instance().playEffect("btn.mp3");
    } else if (startZone_.containsPoint(touch.location)) {
        cover_->playActionIndex(kCoverPressed, 1, 1);
        engine::Audio::instance().playEffect("btn.mp3");
    }
    // Claims a touch that hit nothing too, because the release must still arrive to restore the
    // pressed pictures and may itself land on a zone.
    return true;
}

// Acts on where the finger is lifted, not on where it went down. The first matching branch wins,
// so the order of the tests matters where zones overlap.
void Menu::onTouchEnded(engine::Touch& touch) {
    const engine::Point p = touch.location;
    Data* data = Data::shareData();
    engine::AudioBackend& audio = engine::Audio::instance();
    if (startZone_.containsPoint(p)) {
        goToGame();
    } else if (openBarZone_.containsPoint(p) && !barOpen()) {
        cover_->setActionSpeed(0.03f);
        cover_->playActionIndex(kCoverRollOut, 1, 1);
        audio.playEffect("btn.mp3");
    } else if (exitButton_->boundingBox().containsPoint(p)) {
        exitButton_->setTextureFile("tc.png");
        // menuPopup codes: 0 none, 1 help, 2 settings, 3 about, 4 exit confirmation. The code is
        // set before the pop-up is created, and keyBackClicked relies on it.
        data->menuPopup = 4;
        exitGame();
    } else if (settingsZone_.containsPoint(p) && barOpen()) {
        audio.playEffect("btn.mp3");
        data->menuPopup = 2;
        if (XSetLayer* settings = XSetLayer::create()) addChild(settings, kPopupZ, kSettingsTag);
    } else if (helpZone_.containsPoint(p) && barOpen()) {
        audio.playEffect("btn.mp3");
        data->menuPopup = 1;
        if (XHelp* help = XHelp::create()) addChild(help, kPopupZ, kHelpTag);
    } else if (aboutZone_.containsPoint(p) && barOpen()) {
        audio.playEffect("btn.mp3");
        data->menuPopup = 3;
        if (About* about = About::create()) addChild(about, kPopupZ, kAboutTag);
    } else if (closeBarZone_.containsPoint(p) && barOpen()) {
        cover_->setActionSpeed(0.03f);
        cover_->playActionIndex(kCoverRollIn, 1, 1);
    } else {
        // The finger was lifted away from the targets: a cover left in its pressed look goes back
        // to the released one, and the exit button regains its normal picture.
        if (cover_->getActionIndex() == kCoverPressed) cover_->playActionIndex(kCoverReleased, 1, 1);
        exitButton_->setTextureFile("tc.png");
    }
}

void Menu::keyBackClicked() {
    Data* data = Data::shareData();
    switch (data->menuPopup) {
        case 0:
            data->menuPopup = 4;
            exitGame();
            break;
        case 1:
            removeChildByTag(kHelpTag);
            data->menuPopup = 0;
            break;
        case 2:
            // Closed as its own close button would (a changed language rebuilds the menu).
            if (auto* settings = dynamic_cast<XSetLayer*>(childByTag(kSettingsTag))) {
                settings->tuichu();
            } else {
                // No settings layer carries the tag, so the code is stale; clearing it lets the
                // next back press open the exit confirmation.
                data->menuPopup = 0;
            }
            break;
        case 3:
            removeChildByTag(kAboutTag);
            data->menuPopup = 0;
            break;
        default:  // the exit confirmation is open: it answers only to its own buttons
            break;
    }
}

// Both callers set menuPopup to 4 first, which makes further back presses do nothing while the
// code stands.
void Menu::exitGame() {
    if (TuichuK* confirm = TuichuK::create()) addChild(confirm);
}

void Menu::goToGame() {
    if (leaving_) return;
    leaving_ = true;
    Data* data = Data::shareData();
    // The record is read before isJiaoxue is consulted below, so the choice of the next screen
    // rests on what was read.
    data->readData();
    engine::Director& director = engine::Director::instance();
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    // The menu may have been pushed over a level (its back key): that level can never be returned
    // to, so starting again must not keep it, with its whole node tree, under the new screens.
    if (store.getBool("isFirstGame", true)) {
        // Cleared before the comic is shown, so later starts skip it and go on to the loading or
        // level select scene.
        store.setBool("isFirstGame", false);
        director.replaceWholeStack(engine::FadeTransition::create(0.8f, CGLayer::createCGScene()));
        return;
    }
    director.replaceWholeStack(
        engine::TileFadeTransition::create(1.0f, data->isJiaoxue ? Navigator::loading() : Navigator::levelSelect()));
}
