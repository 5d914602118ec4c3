#include "app/AppDelegate.h"
#include "app/Navigator.h"
#include "level/Game.h"
#include "level/LevelTags.h"

#include "state/Data.h"
#include "state/GameDumpHooks.h"
#include "engine/steering.h"
#include "app/SkillKeys.h"
#include "opponents/GuardVision.h"
#include "hazards/HazardDoors.h"
#include "state/GameState.h"
#include "app/Language.h"
#include "app/Texts.h"
#include "controls/XControlLayer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/scene.h"

namespace {
LaunchRequest& pendingRequest() {
    static LaunchRequest request;
    return request;
}

std::string& preferredTag() {
    static std::string* tag = new std::string;
    return *tag;
}

// The logo, or the loading scene of the level or tutorial stage the host asked for, entered with
// the record the main menu would have loaded.
engine::Scene* firstScene() {
    const LaunchRequest& request = pendingRequest();
    if (request.level == 0 && request.tutorialStage == 0) return Navigator::logo();
    Data* data = Data::shareData();
    data->readData();
    if (request.tutorialStage != 0) {
        data->isJiaoxue = true;
        data->jiaoxueStep = request.tutorialStage;
        data->curGuan = 1;
    } else {
        data->isJiaoxue = false;
        data->curGuan = request.level;
    }
    return Navigator::loading();
}
// Every module's process-wide values back to their start: the level-wide ones, the cameras' turn
// counter, the tutorial's first sighting, and no key held or skill press queued from before.
void resetForLaunch() {
    resetProgramState();
    jiankongTurn = 0;
    GuardVision::tutorialSightingPending = true;
    engine::setSteeringKeys({});
    SkillKeys::clear();
}

}  // namespace

engine::Application* createGameApplication() { return new AppDelegate(); }

void AppDelegate::setLaunchRequest(const LaunchRequest& request) { pendingRequest() = request; }
const LaunchRequest& AppDelegate::launchRequest() { return pendingRequest(); }
void AppDelegate::setPreferredLanguage(std::string tag) { preferredTag() = std::move(tag); }
const std::string& AppDelegate::preferredLanguage() { return preferredTag(); }

bool AppDelegate::launch() {
    resetForLaunch();
    registerGameDumpHooks();
    Texts::reload();
    Languages::showAtLaunch(preferredLanguage());
    engine::Director& director = engine::Director::instance();
    const engine::Size frame = director.frameSize();
    const float ratio = frame.height > 0 ? frame.width / frame.height : 0.0f;
    // Letter-box exactly for the two ratios the artwork was laid out for; stretch otherwise.
    const bool letterBox = ratio == 1.0f || ratio == 1.5f;
    director.setDesignResolution(800, 480, letterBox ? engine::ResolutionPolicy::LetterBox
                                                     : engine::ResolutionPolicy::Stretch);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    director.runWithScene(firstScene());
    return true;
}

void AppDelegate::didEnterBackground() {
    engine::Director& director = engine::Director::instance();
    director.stopAnimation();
    engine::Audio::instance().pauseMusic();
    engine::Audio::instance().pauseAllEffects();
    engine::Scene* running = director.runningScene();
    if (running && running->tag() == LevelTags::kTagLevelScene) {
        // The level pauses itself through its control layer (which opens the pause layer), unless
        // it is paused already.
        auto* game = dynamic_cast<Game*>(running->childByTag(LevelTags::kTagGame));
        if (game && !game->mIsPause) {
            if (auto* controls = dynamic_cast<XControlLayer*>(game->childByTag(LevelTags::kTagControlLayer))) controls->pauseGame();
        }
    }
}

void AppDelegate::willEnterForeground() {
    engine::Director& director = engine::Director::instance();
    director.startAnimation();
    engine::Scene* running = director.runningScene();
    if (running && running->tag() == LevelTags::kTagLevelScene) return;  // stays paused until the player resumes
    engine::Audio::instance().resumeMusic();
    engine::Audio::instance().resumeAllEffects();
}
