// The level's side of guard vision: the detection pass over every guard's cones (sighting,
// star condition, automatic skills, shots, alarm) and the alarm raised by a camera or an insect
// egg. The level layer builds a GuardLevel from its own state for each call.
#pragma once

#include <functional>

#include "level/LevelTags.h"
#include "animation/ActionManager.h"
#include "controls/XControlLayerDelegate.h"
#include "engine/node.h"
#include "engine/progress.h"
#include "engine/ref.h"
#include "engine/tmx_node.h"

// What the vision needs of the level. Pointers are the level's own (not owned); the callbacks are
// the level's operations and may be empty.
struct GuardLevel {
    engine::Node* layer = nullptr;                              // alert bar, warning layer
    engine::TmxMapNode* map = nullptr;                          // holds the ninja
    const engine::RefVector<ActionManager>* guards = nullptr;   // in creation order
    const engine::RefVector<ActionManager>* bosses = nullptr;
    XControlLayerDelegate* delegate = nullptr;                  // playCanying, playHudun, paseGame
    bool* isFind = nullptr;                                     // camera / egg alarm raised
    bool isWudi = false;                                        // invincible after a revive
    std::function<void()> restoreMusic;                         // the level music again
    std::function<void(int, int)> openDialogue;                 // a tutorial dialogue over the level
    std::function<void()> quxiaoXunluo;                         // the end of a camera / egg alarm
};

class GuardVision : public LevelTags {
public:

    // The tutorial explains being spotted once per program run.
    static bool tutorialSightingPending;

    // The detection pass, every main tick.
    static void checkBaobShiYe(const GuardLevel& level);
    // The camera / insect-egg alarm, every main tick while isFind is set.
    static void playerisfind(const GuardLevel& level);
    // Ends that alarm: isFind and baobiaoXun cleared.
    static void quxiaoXunluo(bool* isFind);

    // The alert bar on the level layer, or null.
    static engine::ProgressNode* alertBar(const engine::Node* layer);
    // An absent bar counts as empty.
    static bool alertBarEmpty(const engine::Node* layer);
    // Runs the bar from 100 to 0 over jingTimer seconds.
    static void runAlertBar(const engine::Node* layer);
    // "jinzBackMusic.mp3" looping, unless it already plays (zhuimusic).
    static void startAlarmMusic();
};
