/*
 * Decides on each main tick whether the guards see the ninja and what follows from it. The alert
 * bar doubles as the alarm's clock: a sighting or a camera alarm starts it at 100, and once it is
 * back at 0 guards out of contact may calm down. A guard's moveTime tells its state, baobiaoSpeed
 * for patrol and baoZhuiSpeed for the chase. The globals zhuimusic and baobiaoXun keep these
 * repeated passes from starting the music or the alarm's end timer twice.
 */
#include "opponents/GuardVision.h"

#include "opponents/Baobiao.h"
#include "state/Data.h"
#include "state/GameState.h"
#include "opponents/GuardSquad.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/progress.h"

namespace {

using engine::Point;

constexpr int kShotDamage = 20;
constexpr int kShieldedShotDamage = 10;
// The alert walk's slot that fires.
constexpr int kShotFrame = 2;

}  // namespace

bool GuardVision::tutorialSightingPending = true;

engine::ProgressNode* GuardVision::alertBar(const engine::Node* layer) {
    return layer ? dynamic_cast<engine::ProgressNode*>(layer->childByTag(kTagAlertBar)) : nullptr;
}

// With no bar on the layer, sightings still set the chase speed and start the music, but nothing
// delays the calming down.
bool GuardVision::alertBarEmpty(const engine::Node* layer) {
    const engine::ProgressNode* bar = alertBar(layer);
    return !bar || bar->percentage() == 0;
}

void GuardVision::runAlertBar(const engine::Node* layer) {
    // Each call adds a new action to the bar, so callers first check that the bar is empty.
    if (engine::ProgressNode* bar = alertBar(layer)) bar->runAction(engine::ProgressFromTo::create(jingTimer, 100, 0));
}

void GuardVision::startAlarmMusic() {
    if (zhuimusic) return;
    engine::Audio::instance().playMusic("jinzBackMusic.mp3", true);
    zhuimusic = true;
}

void GuardVision::checkBaobShiYe(const GuardLevel& level) {
    // Nobody sees her while she is protected, hidden, striking, dead or in transit.
    if (level.isWudi || isYinshen || isLeijie || !playerLive || ischuansong) return;
    if (!level.map || !level.guards) return;
    auto* ninja = dynamic_cast<ActionManager*>(level.map->childByTag(kTagPlayer));
    if (!ninja) return;
    Data& data = *Data::shareData();

    // Tutorial stage 3: the second guard steps aside once it has seen her.
    if (data.isJiaoxue && data.jiaoxueStep == 3 && !point2) {
        if (Baobiao* second = GuardSquad::guard(level.guards->at(1))) {
            // baobiaoMove lets this happen once; otherwise each tick in view would add another
            // move. The guard covers 50 points in 5 s, which is 10 points a second.
            if (second->isInShiye(ninja) != Baobiao::kNone && baobiaoMove) {
                baobiaoMove = false;
                second->playActionIndex(Baobiao::kWalkDown, -1, 1);
                second->runAction(engine::MoveBy::create(5.0f, Point(0, -50)));
            }
        }
    }

    for (ActionManager* figure : *level.guards) {
        Baobiao* guard = GuardSquad::guard(figure);
        if (!guard) continue;
        if (guard->isInShiye(ninja) != Baobiao::kNone) {
            data.starUnseen = false;
            if (data.jiaoxueStep != 3) {
                // The flag stops the skill from being triggered again on the next tick, and a
                // count of 0 means it is not triggered at all.
                if (!isCanying && data.jiasuNum > 0) {
                    if (level.delegate) level.delegate->playCanying();
                    isCanying = true;
                }
                if (!isHudun && data.huNum > 0) {
                    if (level.delegate) level.delegate->playHudun();
                    isHudun = true;
                }
            }
            // The pass goes on after the pause and the dialogue, so this same sighting still
            // raises the alarm below.
            if (data.isJiaoxue && tutorialSightingPending) {
                tutorialSightingPending = false;
                ninja->stopAllActions();
                if (level.delegate) level.delegate->paseGame();
                if (level.openDialogue) level.openDialogue(0, 14);
            }
            // An alerted guard fires on its shot slot, on every pass that finds it there.
            if (data.jiaoxueStep != 3 && Baobiao::isAlertWalk(guard->getActionIndex()) &&
                guard->getCurrentFrame() == kShotFrame) {
                engine::Audio::instance().playEffect("gun.mp3");
                // A shield raised earlier in this pass already counts: from 100 blood a shot
                // leaves 90 with it and 80 without.
                ninja->blood -= isHudun ? kShieldedShotDamage : kShotDamage;
                engine::log("~~~~~blood:%d~~", ninja->blood);
            }
            // While the bar is still running, a sighting changes neither the guard's speed nor the
            // bar. If she is still in view when it reaches 0, the alarm starts over at 100.
            if (alertBarEmpty(level.layer)) {
                guard->moveTime = data.baoZhuiSpeed;
                runAlertBar(level.layer);
                startAlarmMusic();
            }
        } else if (level.bosses && !level.bosses->empty()) {
            // The alarm is over (and no boss died): guards out of contact calm down after their step.
            if (alertBarEmpty(level.layer) && killBossNum == 0) {
                // Waiting for isMoving to clear keeps the speed from changing in the middle of a
                // step; the guard is tried again on the next tick.
                if (guard->moveTime != data.baobiaoSpeed && !guard->isMoving) {
                    guard->moveTime = data.baobiaoSpeed;
                    guard->isZhuisha = false;
                }
                // Separate from the speed test, so the music can return while some guards are
                // still finishing a step. Clearing the flag first makes restoreMusic run once per
                // alarm.
                if (zhuimusic) {
                    zhuimusic = false;
                    if (level.restoreMusic) level.restoreMusic();
                }
            }
        }
    }
}

void GuardVision::playerisfind(const GuardLevel& level) {
    if (!level.isFind || !*level.isFind) return;
    const Data& data = *Data::shareData();
    // This runs on every tick of the alarm, so the flag makes sure its end is queued only once.
    if (!baobiaoXun) {
        baobiaoXun = true;
        if (level.layer) {
            // The callback is copied because it runs 3 s later, when the GuardLevel built for this
            // call may be gone.
            std::function<void()> end = level.quxiaoXunluo;
            if (!end) {
                bool* isFind = level.isFind;  // the level's own flag; the action dies with the level
                end = [isFind] { quxiaoXunluo(isFind); };
            }
            level.layer->runAction(engine::Sequence::create(
                {engine::DelayTime::create(3.0f), engine::CallFunc::create(end, "Game::quxiaoXunluo")}));
        }
    }
    if (level.guards) {
        for (ActionManager* figure : *level.guards) {
            Baobiao* guard = GuardSquad::guard(figure);
            // Guards already at another speed are left alone, so the bar is not started again on
            // their account.
            if (!guard || guard->moveTime != data.baobiaoSpeed) continue;
            guard->moveTime = data.baoZhuiSpeed;
            if (alertBarEmpty(level.layer)) {
                runAlertBar(level.layer);
                startAlarmMusic();
            }
        }
    }
    if (level.layer) {
        if (engine::Node* warning = level.layer->childByTag(kTagWarningLayer)) {
            if (!warning->isVisible()) warning->setVisible(true);
        }
    }
}

void GuardVision::quxiaoXunluo(bool* isFind) {
    if (isFind) *isFind = false;
    // Lets the next alarm queue its own end. The guards keep their chase speed here;
    // checkBaobShiYe resets it once the bar is empty.
    baobiaoXun = false;
}
