/*
 * Drives the main menu through one animated cover whose current action number doubles as the
 * screen's state. init builds the cover, exit button and gleam but holds the cover still;
 * onEnterTransitionFinished starts action 0, and update polls for its end and then starts action
 * 2. onTouchBegan shows the pressed looks, while onTouchEnded acts on the release point alone. A
 * release in the start zone leads through goToGame to the loading scene.
 */
#include "Menu.h"

#include "Data.h"
#include "Loading.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/kvstore.h"
#include "engine/texture.h"
#include "engine/transition.h"

namespace {
constexpr int kGleamTag = 115;
}

engine::Scene* Menu::scene() {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(Menu::create());
    return scene;
}

bool Menu::init() {
    if (!Layer::init()) return false;
    win_ = engine::Director::instance().visibleSize();
    setKeypadEnabled(true);

    const bool musicOn = engine::KeyValueStore::shared().getBool("musicOnFlag", true);
    engine::AudioBackend& audio = engine::Audio::instance();
    // Muting sets the volumes to 0 and nothing else: the music below is started either way, so
    // raising the volume later makes it audible without a new playMusic.
    audio.setMusicVolume(musicOn ? 0.7f : 0.0f);
    audio.setEffectsVolume(musicOn ? 1.0f : 0.0f);
    audio.preloadMusic("menuSceneM.mp3");
    audio.playMusic("menuSceneM.mp3", true);

    engine::RefVector<engine::Texture> coverTextures;
    // The order matters, because pieces in the .ani file pick their texture by its position in
    // this list.
    coverTextures.pushBack(engine::TextureCache::load("fm_2.png"));
    coverTextures.pushBack(engine::TextureCache::load("fm_1.png"));
    cover_ = ActionManager::create("fm.ani", coverTextures, 0);
    cover_->setActionSpeed(0.1f);
    cover_->setPosition(win_.width / 2, win_.height / 2);
    cover_->setIsPlay(false);  // the intro plays once the entry transition has finished
    addChild(cover_, -1);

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
    schedule(ENGINE_METHOD(Menu, daoguangLight), 3.5f);

    scheduleUpdate();
    return true;
}

void Menu::onEnter() {
    Layer::onEnter();
    engine::touchDispatcher().addTargeted(this, 0, true);
}

void Menu::onEnterTransitionFinished() {
    Layer::onEnterTransitionFinished();
    // The index is already 0 here; playActionIndex still restarts it because setIsPlay(false)
    // cleared the running flag.
    cover_->playActionIndex(0, 1, 1);
}

void Menu::onExit() {
    engine::touchDispatcher().remove(this);
    Layer::onExit();
    engine::Director::instance().purgeCachedData();
}

void Menu::update(float) {
    // Before the transition ends the cover is also at action 0 and not playing, so without the
    // last test the intro would count as finished too early.
    if (cover_->getActionIndex() == 0 && !cover_->getIsPlay() && hasFinishedEnterTransition()) {
        unscheduleUpdate();
        cover_->playActionIndex(2, 1, 1);
        cover_->setActionSpeed(0.03f);
    }
}

void Menu::daoguangLight(float) {
    // The gleam's single run leaves isPlay false, so asking for the same action 0 starts it again
    // instead of being ignored.
    if (auto* gleam = static_cast<ActionManager*>(childByTag(kGleamTag))) gleam->playActionIndex(0, 1, 1);
}

// The action index stays at 2 after that action has run out, so the bar still counts as open while
// the cover rests on its last frame.
bool Menu::barOpen() const { return cover_->getActionIndex() == 2 || cover_->getActionIndex() == 3; }

bool Menu::onTouchBegan(engine::Touch& touch) {
    if (exitButton_->boundingBox().containsPoint(touch.location)) {
        exitButton_->setTextureFile("tc_1.png");
        engine::Audio::instance().playEffect("btn.mp3");
    } else if (startZone_.containsPoint(touch.location)) {
        cover_->playActionIndex(5, 1, 1);
        engine::Audio::instance().playEffect("btn.mp3");
    }
    // The touch is claimed even outside the two zones tested above, since onTouchEnded also
    // handles the bar zones.
    return true;
}

void Menu::onTouchEnded(engine::Touch& touch) {
    const engine::Point p = touch.location;
    if (startZone_.containsPoint(p)) {
        goToGame();
    } else if (openBarZone_.containsPoint(p) && !barOpen()) {
        cover_->setActionSpeed(0.03f);
        cover_->playActionIndex(2, 1, 1);
        engine::Audio::instance().playEffect("btn.mp3");
    } else if (closeBarZone_.containsPoint(p) && barOpen()) {
        cover_->setActionSpeed(0.03f);
        cover_->playActionIndex(4, 1, 1);
    } else {
        // A press on the start zone left the cover at action 5; releasing elsewhere returns it to
        // action 1.
        if (cover_->getActionIndex() == 5) cover_->playActionIndex(1, 1, 1);
        exitButton_->setTextureFile("tc.png");
    }
}

void Menu::keyBackClicked() {}

void Menu::goToGame() {
    Data* data = Data::shareData();
    data->readData();
    // The intro comic and the level select are not in the game yet: every start goes through the
    // loading scene, into the tutorial stage in progress or the newest opened level.
    if (!data->isJiaoxue) data->curGuan = data->passGuan;
    engine::Director::instance().replaceScene(engine::TileFadeTransition::create(1.0f, Loading::scene()));
}
