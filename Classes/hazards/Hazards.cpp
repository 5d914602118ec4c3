/*
 * Builds the level's traps from the counts in Data and the objects of the map, runs them and
 * reports when one catches the ninja. trapClockTick starts the trigger animations; the check
 * functions, called again and again, notice when an animation has ended, move the trap to its next
 * action, drop its projectile and test for a hit. They return a HazardEvent and leave the killing
 * to the caller, for which playTrapDeath shuts the level down. Emitters and bolts, like launchers
 * and arrows, are parallel lists that must keep equal indexes.
 */
#include "hazards/Hazards.h"
#include "level/NinjaActions.h"

#include <cstdio>
#include <string>

#include "level/LevelTags.h"
#include "opponents/Biao.h"
#include "opponents/BossDart.h"
#include "state/Data.h"
#include "state/GameState.h"
#include "opponents/GuardSquad.h"
#include "hazards/HazardDoors.h"
#include "hazards/Jiguang.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/particle_node.h"
#include "engine/texture.h"

namespace {

using engine::Point;

using enum LevelTags::Tag;
constexpr float kFrameInterval = 0.05f;

// The "x" and "y" of an object of the group "player"; false (and (0, 0)) when it is missing.
bool objectPoint(const engine::TmxMapNode& map, const char* name, Point& out) {
    const engine::TmxProperties object = map.objectNamed("player", name);
    out = Point(static_cast<float>(engine::tmxReal(engine::tmxValue(object, "x"))),
                static_cast<float>(engine::tmxReal(engine::tmxValue(object, "y"))));
    if (object.empty()) engine::log("Hazards: the map has no object \"%s\"; placed at (0, 0)", name);
    return !object.empty();
}

// The count of a family, or 0 without a map; capped against a damaged table.
int familyCount(const engine::TmxMapNode* map, int count, const char* family) {
    // The builders dereference the map inside their loops without a test of their own. They are
    // covered because a missing or empty map gives 0 here and the loop does not run; a negative
    // count ends the same way.
    if (!map || map->isEmpty()) {
        if (count > 0) engine::log("Hazards: no map, no %s", family);
        return 0;
    }
    if (count > kMaxHazardsPerKind) {
        engine::log("Hazards: %d %s asked for; only %d are made", count, family, kMaxHazardsPerKind);
        return kMaxHazardsPerKind;
    }
    return count < 0 ? 0 : count;
}

std::string objectName(const char* prefix, int i) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%d", prefix, i);
    return name;
}

// A trap body on the map at its object, idle on action 0 with 0.05 s frames. Null (logged) when
// the animation cannot be made.
ActionManager* makeBody(engine::TmxMapNode* map, const char* aniFile, const char* textureFile, int z,
                        const std::string& name, engine::RefVector<ActionManager>& list) {
    // The name is used for the log alone. The body is listed and put on the map without a
    // position, so the caller must follow with place(). On failure the list stays as it was.
    ActionManager* body = ActionManager::create(aniFile, engine::TextureCache::load(textureFile), 0);
    if (!body) {
        engine::log("Hazards: %s could not be made; %s is left out", aniFile, name.c_str());
        return nullptr;
    }
    body->setActionSpeed(kFrameInterval);
    list.pushBack(body);
    map->addChild(body, z);
    return body;
}

void place(engine::TmxMapNode* map, ActionManager* body, const std::string& name) {
    Point at;
    objectPoint(*map, name.c_str(), at);
    body->setPosition(at);
}

// True from the moment the action stops playing until another one is started. The checks answer it
// by playing the next action, which changes the index, so one trigger is acted on once.
bool finishedAction(const ActionManager* figure, int action) {
    return figure && figure->getActionIndex() == action && !figure->getIsPlay();
}

engine::Rect bodyBox(const ActionManager* figure) { return figure->getBodyRect(figure->scale()); }

// Starts a trap projectile falling from `from`.
void dropProjectile(ActionManager* figure, Point from, bool loopFlight) {
    // A figure that is null or no Biao is passed over, so a missing partner means no drop.
    auto* projectile = dynamic_cast<Biao*>(figure);
    if (!projectile) return;
    if (loopFlight) projectile->playActionIndex(0, -1);
    // Moved before it is shown, so a reused projectile does not appear where its last fall ended.
    projectile->setPosition(from);
    projectile->setVisible(true);
    projectile->fasheBiao();
    projectile->moveToDown();
}

// Does not ask what a body is doing: a spike that is still deadly when the clock ticks is sent
// back to its trigger. The loop count sets how long the trigger lasts before finishedAction sees
// it end.
void playAll(const engine::RefVector<ActionManager>& bodies, int loops) {
    for (ActionManager* body : bodies) body->playActionIndex(kTrapTrigger, loops);
}

}  // namespace

// --- Construction ------------------------------------------------------------------------------------

int addLevelJiguang(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& gates) {
    const int count = familyCount(map, data.jiguangNum, "laser gates");
    // Made once outside the loop, so the gates are created from one shared list of textures.
    engine::RefVector<engine::Texture> textures;
    textures.pushBack(engine::TextureCache::load("jiguang.png"));
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string name = objectName("jiguang", i);
        Jiguang* gate = Jiguang::create("jiguang.ani", textures, Jiguang::kRest);
        if (!gate) {
            engine::log("Hazards: jiguang.ani could not be made; %s is left out", name.c_str());
            continue;
        }
        gate->setActionSpeed(kFrameInterval);
        map->addChild(gate, 10);
        gates.pushBack(gate);
        engine::log("创建第%d个激光：%s", i, name.c_str());
        place(map, gate, name);
        gate->addJiguangX();
        ++made;
    }
    return made;
}

int addLevelDianliu(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& emitters,
                    engine::RefVector<ActionManager>& bolts) {
    const int count = familyCount(map, data.dianliuNum, "electric currents");
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string name = objectName("dianliu", i);
        ActionManager* emitter = makeBody(map, "dianjiu.ani", "dianliujg.png", 49, name, emitters);
        if (!emitter) continue;
        engine::log("创建第%d个dianliu：%s", i, name.c_str());
        place(map, emitter, name);
        // Index i of the bolts belongs to emitter i: a bolt that cannot be made takes its emitter out.
        Biao* bolt = addTrapBiao(map, "dianliu.ani", "dianliu.png", 49, engine::kNoTag, 1.0f);
        if (!bolt) {
            // The list lets go first while the map still holds the emitter, so the pointer is good
            // for removeFromParent. If bolt 2 of 3 fails, both lists keep numbers 1 and 3, and
            // index 1 means number 3 in each.
            emitters.eraseObject(emitter);
            emitter->removeFromParent();
            continue;
        }
        bolts.pushBack(bolt);
        ++made;
    }
    return made;
}

int addLevelJian(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& launchers,
                 engine::RefVector<ActionManager>& arrows) {
    const int count = familyCount(map, data.mujianNum, "arrow launchers");
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string name = objectName("jian", i);
        ActionManager* launcher = makeBody(map, "jiang.ani", "qiangbiao.png", 20, name, launchers);
        if (!launcher) continue;
        engine::log("创建第%d个箭：%s", i, name.c_str());
        place(map, launcher, name);
        Biao* arrow = addTrapBiao(map, "qiang1.ani", "qiangbiao.png", 1, kTagTrapArrow, 0.8f);
        if (!arrow) {
            // The same pairing as for the currents: checkLevelJian takes arrows.at(i) for launcher
            // i, so a launcher without its arrow would shift the later pairs.
            launchers.eraseObject(launcher);
            launcher->removeFromParent();
            continue;
        }
        arrows.pushBack(arrow);
        ++made;
    }
    return made;
}

// A spike has no projectile and so no second list: the body itself goes through trigger, deadly
// and rest in checkLevelZhuzi.
int addLevelZhuzi(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& spikes) {
    const int count = familyCount(map, data.zhuziNum, "bamboo spikes");
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string name = objectName("zhuqian", i);
        ActionManager* spike = makeBody(map, "zhuzi.ani", "zhuzi.png", 49, name, spikes);
        if (!spike) continue;
        engine::log("创建第%d个竹签：%s", i, name.c_str());
        place(map, spike, name);
        ++made;
    }
    return made;
}

// The clock does not drive eggs. They stay on their first action until checkLevelChongluan finds
// her box touching theirs.
int addLevelChongluan(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& eggs) {
    const int count = familyCount(map, data.chongluanNum, "insect eggs");
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string name = objectName("chongluan", i);
        ActionManager* egg = makeBody(map, "chongluan.ani", "chongluan.png", 1, name, eggs);
        if (!egg) continue;
        engine::log("创建第%d个虫卵：%s", i, name.c_str());
        place(map, egg, name);
        ++made;
    }
    return made;
}

// --- Laser gates ---------------------------------------------------------------------------------------

void startLevelJiguang(const engine::RefVector<ActionManager>& gates, engine::TmxMapNode* map) {
    // The list is typed for plain figures, so the cast picks out the gates and passes over
    // whatever else is in it.
    for (ActionManager* figure : gates)
        if (auto* gate = dynamic_cast<Jiguang*>(figure)) gate->playJiguang(map);
}

void pauseLevelJiguang(const engine::RefVector<ActionManager>& gates) {
    for (ActionManager* gate : gates) gate->pause();
}

void resumeLevelJiguang(const engine::RefVector<ActionManager>& gates) {
    for (ActionManager* gate : gates) gate->resume();
}

// While isWudi holds, the gates are not asked at all; otherwise the first gate that reports her
// ends the search.
HazardEvent checkLevelJiguang(const engine::RefVector<ActionManager>& gates, const engine::Node* ninja, bool isWudi) {
    if (isWudi || !ninja) return HazardEvent::kNothing;
    for (ActionManager* figure : gates) {
        const auto* gate = dynamic_cast<const Jiguang*>(figure);
        if (gate && gate->ischufa(ninja)) return HazardEvent::kTrapKill;
    }
    return HazardEvent::kNothing;
}

// --- Trap clock ---------------------------------------------------------------------------------------------

void playLevelDianliu(const engine::RefVector<ActionManager>& emitters) { playAll(emitters, 3); }
void playLevelJian(const engine::RefVector<ActionManager>& launchers) { playAll(launchers, 1); }
void playLevelZhuzi(const engine::RefVector<ActionManager>& spikes) { playAll(spikes, 3); }

// One tick triggers all currents, launchers and spikes together but turns a single camera. A kind
// is left alone when its count is 0 or its list is null; laser gates and eggs have no part in the
// tick.
void trapClockTick(const Data& data, const TrapClockLists& lists) {
    if (data.dianliuNum > 0 && lists.dianliu) playLevelDianliu(*lists.dianliu);
    if (data.jiankongNum > 0 && lists.jiankong) turnNextCamera(*lists.jiankong);
    if (data.mujianNum > 0 && lists.jian) playLevelJian(*lists.jian);
    if (data.zhuziNum > 0 && lists.zhuzi) playLevelZhuzi(*lists.zhuzi);
}

// --- Floor traps ----------------------------------------------------------------------------------------------

HazardEvent checkLevelDianliu(const engine::RefVector<ActionManager>& emitters,
                              const engine::RefVector<ActionManager>& bolts, ActionManager* ninja, bool isWudi) {
    // With isWudi on, the emitters are not stepped either. One whose trigger has ended keeps
    // waiting and drops its bolt at the first check afterwards, unless the clock restarts it
    // before that.
    if (isWudi) return HazardEvent::kNothing;
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        ActionManager* emitter = emitters[i];
        if (!finishedAction(emitter, kTrapTrigger)) continue;
        // Going to rest uses the trigger up; without it a new drop would start at each check.
        emitter->playActionIndex(kTrapRest, 1);
        // An emitter at (200, 600) lets its bolt go from (200, 550). The flight animation is
        // looped because the length of the fall is not tied to it.
        dropProjectile(bolts.at(i), emitter->position() + Point(0, -50), true);
    }
    // Tested after the emitters have stepped, so the currents go on working when there is no
    // ninja.
    if (!ninja) return HazardEvent::kNothing;
    const engine::Rect her = bodyBox(ninja);
    HazardEvent result = HazardEvent::kNothing;
    // Every bolt is tested, also after a hit.
    for (ActionManager* bolt : bolts)
        if (bodyBox(bolt).intersectsRect(her)) result = HazardEvent::kTrapKill;
    return result;
}

HazardEvent checkLevelJian(const engine::RefVector<ActionManager>& launchers,
                           const engine::RefVector<ActionManager>& arrows, ActionManager* ninja, bool isWudi) {
    if (isWudi) return HazardEvent::kNothing;
    // Hits are tested before the launchers step. An arrow dropped in this call can therefore hit
    // at the next one at the earliest, and a hit leaves finished launchers waiting.
    if (ninja) {
        const engine::Rect her = bodyBox(ninja);
        for (ActionManager* arrow : arrows)
            if (arrow->isVisible() && bodyBox(arrow).intersectsRect(her)) return HazardEvent::kTrapKill;
    }
    for (std::size_t i = 0; i < launchers.size(); ++i) {
        ActionManager* launcher = launchers[i];
        if (!finishedAction(launcher, kTrapTrigger)) continue;
        launcher->playActionIndex(kTrapRest, 1);
        // A launcher at (100, 400) sends its arrow from (107, 355). The flight animation is not
        // started here, unlike that of the bolts.
        dropProjectile(arrows.at(i), launcher->position() + Point(7, -45), false);
    }
    return HazardEvent::kNothing;
}

HazardEvent checkLevelZhuzi(const engine::RefVector<ActionManager>& spikes, const engine::Node* ninja, bool isWudi) {
    if (isWudi) return HazardEvent::kNothing;
    HazardEvent result = HazardEvent::kNothing;
    for (ActionManager* spike : spikes) {
        // The steps are trigger, deadly, rest. The else keeps a spike that has just turned deadly
        // from being put to rest in the same step, and a deadly action that has already ended goes
        // to rest before the hit test, so it no longer kills.
        if (finishedAction(spike, kTrapTrigger))
            spike->playActionIndex(kTrapDeadly, 1);
        else if (finishedAction(spike, kTrapDeadly))
            spike->playActionIndex(kTrapRest, 1);
        // The test uses a point 20 below her position, not her box: at (300, 200) the spike must
        // cover (300, 180).
        if (ninja && spike->getActionIndex() == kTrapDeadly &&
            bodyBox(spike).containsPoint(ninja->position() + Point(0, -20)))
            result = HazardEvent::kTrapKill;  // the later spikes still take their steps
        if (finishedAction(spike, kTrapDeadly)) spike->playActionIndex(kTrapRest, 1);
    }
    return result;
}

// Unlike the cameras, this does not look at isFind first, so an egg can raise a new alarm and
// overwrite alarmAt while one is running. isWudi does not stop it either; it is only handed on to
// the guards.
HazardEvent checkLevelChongluan(engine::RefVector<ActionManager>& eggs, ActionManager* ninja,
                                const engine::RefVector<ActionManager>& guards, bool& isFind, bool isWudi,
                                Point* alarmAt) {
    if (!ninja) return HazardEvent::kNothing;
    const engine::Rect her = bodyBox(ninja);
    for (std::size_t i = 0; i < eggs.size(); ++i) {
        ActionManager* egg = eggs[i];
        if (!bodyBox(egg).intersectsRect(her)) continue;
        egg->playActionIndex(kTrapTrigger, 1);
        // Erasing inside the loop is fine because the function returns before i is used again. A
        // second egg she touches at the same time waits for the next call.
        eggs.erase(i);  // it stays on the map, burst, and never triggers again
        const Point at = ninja->position();
        if (alarmAt) *alarmAt = at;
        isFind = true;
        GuardSquad::baobiaoxunluo(guards, at, isWudi);
        return HazardEvent::kAlarm;
    }
    return HazardEvent::kNothing;
}

// --- Trap death ---------------------------------------------------------------------------------------------------

void playTrapDeath(const TrapDeathScene& scene) {
    // Several checks may report a kill for the same moment. The first call clears playerLive, and
    // later ones leave here, so sound, overlay and timers are not started twice.
    if (!playerLive) return;
    playerLive = false;
    // Has to run before the schedule calls at the end, or it would remove the death animation and
    // the failure screen as well.
    if (scene.layer) scene.layer->unscheduleAllCallbacks();

    engine::AudioBackend& audio = engine::Audio::instance();
    audio.playEffect("fail2.mp3");
    // Without a map or a player on it this is null, and the steps below allow for that, so the
    // rest of the shutdown still happens.
    auto* ninja = scene.map ? dynamic_cast<ActionManager*>(scene.map->childByTag(kTagPlayer)) : nullptr;
    if (ninja) {
        ninja->playActionIndex(NinjaActions::kDeath, 1);
        ninja->stopAllActions();  // a teleport's pending arrival goes with them
        // One above the overlay added at 49 further down, so she is drawn over it.
        scene.map->reorderChild(ninja, 50);
    }
    // cancelTeleport writes through its reference, so a scene without a door number needs a
    // variable to receive the 0, which is then thrown away.
    int noDoor = 0;
    cancelTeleport(ninja, scene.chuansongDoor ? *scene.chuansongDoor : noDoor);

    isCanying = false;
    isHudun = false;
    // The stealth figures and bar are touched only when stealth was running, while the afterimage
    // and shield flags are simply cleared. The bar's actions are stopped first so that none goes
    // on after it is hidden.
    if (isYinshen) {
        isYinshen = false;
        if (ninja) ninja->setOpcity(255);
        if (scene.yinshenAni) scene.yinshenAni->setVisible(false);
        if (scene.yinBar) {
            scene.yinBar->stopAllActions();
            scene.yinBar->setVisible(false);
        }
        if (scene.yinBarBg) scene.yinBarBg->setVisible(false);
    }
    audio.pauseMusic();
    if (scene.hudunAni && scene.hudunAni->isVisible()) scene.hudunAni->setVisible(false);

    if (scene.guards) GuardSquad::stopBaobiao(*scene.guards);
    if (scene.gates && !scene.gates->empty()) pauseLevelJiguang(*scene.gates);
    if (scene.layer) {
        // The clock is a child node with a life of its own, so it is paused separately from the
        // callbacks removed above.
        if (engine::Node* clock = scene.layer->childByTag(kTagClock)) clock->pause();
    }

    if (scene.map) {
        // Alpha 0 makes it fully transparent, so adding it changes nothing on screen yet; the tag
        // is what later code can find it by.
        engine::LayerColor* overlay = engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}, 800, 960);
        if (overlay) scene.map->addChild(overlay, 49, kTagDeathOverlay);
    }
    if (scene.layer) {
        const engine::Size screen = engine::Director::instance().visibleSize();
        if (engine::ParticleNode* petals = engine::ParticleNode::create("yinghuaParticle.plist")) {
            // A third of the way across at the top edge: (320, 640) on a 960 x 640 screen.
            petals->setPosition(screen.width / 3, screen.height);
            scene.layer->addChild(petals, 2, kTagDeathParticles);
        }
    }

    // Repeats every 0.1 s, while the failure screen comes once after 2 s, which leaves room for
    // about 20 calls before it. playerdieindex is set below but still before the first of them.
    if (scene.layer && scene.playerDieAction) scene.layer->schedule("Game::playerDieAction", scene.playerDieAction, 0.1f);
    engine::log("忍者死亡了，游戏失败。");
    playerdieindex = 1;
    if (scene.layer && scene.popFailLayer) scene.layer->scheduleOnce("Game::popFailLayer", scene.popFailLayer, 2.0f);
    else engine::log("trap death: no failure screen to open");
    engine::log("!!!!!test");
}
