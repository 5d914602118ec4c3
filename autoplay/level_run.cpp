/*
 * Plays one level headless from a fixed save to its outcome. runLevel fills the shared store,
 * fixes the random seed and the date, and starts the game on the requested level. Its loop lets
 * the autoplayer queue input for the coming frame and then steps that frame, until a loss, a rated
 * success screen, the end of the runtime or the end of the frame budget. The store, date, launch
 * request and steering keys are reached through statics and free functions, so they are reset once
 * the runtime is gone.
 */
#include "level_run.h"
#include "level/LevelTags.h"

#include <string>

#include "app/AppDelegate.h"
#include "state/Data.h"
#include "engine/audio.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/steering.h"
#include "engine/texture.h"

namespace autoplay {

namespace {

// The stock the tutorial's end hands a new player (two revives, thunder strikes and darts, one
// of each upgradable skill), every level open, the tutorial and the intro comic done.
void writeProfile(engine::KeyValueStore& store, int controlMode, bool tutorial, int tutorialStage) {
    store.setBool("isFirstGame", false);
    store.setBool("ISJIAOXUE", tutorial);
    // Tutorial stage 2 is stored as true and 2, an ordinary level as false and 1.
    store.setInteger("JIAOXUE", tutorial ? tutorialStage : 1);
    store.setBool("ISFIRSTSHENGJIJX", false);
    store.setInteger("PassGuan", 30);
    store.setBool("ISFIRST", false);
    store.setInteger("NEILI", 0);
    store.setInteger("RELIVE", 2);
    store.setInteger("BISHANUM", 2);
    store.setInteger("FEIBNUM", 2);
    store.setInteger("JIASUNUM", 1);
    store.setInteger("YINNUM", 1);
    store.setInteger("HUNUM", 1);
    store.setInteger("PCONTROLMODEL", controlMode);
}

// The star marks the success screen shows: how many there are and how many carry the met picture.
void starsOnScreen(const engine::Node* node, int& marks, int& met) {
    // Adds to both counts without clearing them, so the caller starts them at zero; a null node,
    // as when no success screen is up, leaves them unchanged.
    if (!node) return;
    for (const engine::Node* child : node->children()) {
        if (child->className() == "Star") {
            ++marks;
            const auto* star = dynamic_cast<const engine::Sprite*>(child);
            if (star && star->texture() && star->texture()->name() == "wancheng.png") ++met;
        }
        starsOnScreen(child, marks, met);
    }
}

const engine::Node* successLayer(const engine::Scene* scene) {
    if (!scene) return nullptr;
    const engine::Node* game = scene->childByTag(LevelTags::kTagGame);
    if (!game) return nullptr;
    for (const engine::Node* child : game->children())
        if (child->className() == "SuccessLayer") return child;
    return nullptr;
}

}  // namespace

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Won: return "won";
        case Outcome::Lost: return "lost";
        case Outcome::TimedOut: return "timed out";
    }
    return "?";
}

LevelRunResult runLevel(const LevelRunSetup& setup) {
    LevelRunResult result;
    engine::KeyValueStore& store = engine::KeyValueStore::shared();
    store.close();
    const bool tutorial = setup.tutorialStage > 0;
    writeProfile(store, setup.controlMode, tutorial, setup.tutorialStage);
    store.setText("LANGUAGE", setup.language);
    // Runs after the profile and language are written, so whatever it takes from the store belongs
    // to this run.
    Data::shareData()->init();
    engine::Random::seedAll(setup.seed);
    engine::Calendar::setFixedDate(engine::Date{2024, 3, 1});

    AutoplayOptions options = setup.options;
    // The same mode went into the profile, so the player steers the way the game is set up; a
    // different mode in setup.options is overwritten.
    options.controlMode = setup.controlMode;
    {
        engine::Runtime runtime;
        if (setup.prepare) setup.prepare(runtime);
        AppDelegate::setLaunchRequest(LaunchRequest{setup.level, setup.tutorialStage});
        runtime.startRenderer(800, 480, createGameApplication);
        // Declared after the runtime it refers to, so it is destroyed first.
        Autoplayer player(runtime, options);
        // The default 150 simulated seconds give 9000 frames.
        const long maxFrames = static_cast<long>(setup.maxSeconds * 60);
        for (long frame = 0; frame < maxFrames && !runtime.ended(); ++frame) {
            player.beforeFrame();
            runtime.stepFrame();
            if (setup.afterFrame) setup.afterFrame(player);
            // The view was read before this step, so an end screen that the step brings up is
            // noticed on the next pass.
            const Screen screen = player.view().screen;
            if (screen == Screen::Lost) {
                result.outcome = Outcome::Lost;
                break;
            }
            if (screen != Screen::Won) continue;
            // Only the first frame seen as won stamps the time; the frames spent waiting for the
            // stars do not lengthen it. If the budget ends during that wait, the outcome stays Won
            // with 0 stars.
            if (result.outcome != Outcome::Won) {
                result.outcome = Outcome::Won;
                result.playSeconds = runtime.time() - player.stats().playStartSeconds;
            }
            // The screen rates the run once its scroll has unrolled and the star rows are built
            // (a level's rating is saved at that moment; the tutorial saves none).
            int marks = 0, met = 0;
            starsOnScreen(successLayer(runtime.runningScene()), marks, met);
            if (marks == 3) {
                result.stars = tutorial ? met : store.getInteger("GUAN" + std::to_string(setup.level), 0);
                break;
            }
        }
        result.simulatedSeconds = runtime.time();
        result.stats = player.stats();
        runtime.shutdown();
    }
    AppDelegate::setLaunchRequest(LaunchRequest{});
    engine::Calendar::clearFixedDate();
    engine::setSteeringKeys({});
    store.close();
    return result;
}

}  // namespace autoplay
