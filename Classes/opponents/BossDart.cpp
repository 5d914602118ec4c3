/*
 * Builds a level's bosses and projectiles and passes level events on to them. addLevelBosses turns
 * the boss kind into file names, creates each boss at its map object and puts it both on the map
 * and in the level's list. The other functions get figures back as ActionManager pointers and cast
 * them, so an entry of another type never reaches Boss or Biao code. Projectiles start hidden off
 * the map and are all bound to the one global mFeibz.
 */
#include "opponents/BossDart.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "level/LevelTags.h"
#include "state/Data.h"
#include "state/GameState.h"
#include "tables/LevelTable.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace {

constexpr int kMaxBosses = 100;  // the maps name two at most; a damaged table must not flood the map

// An object missing from the group "player" is not reported here; the point is then (0, 0), as in
// GuardSquad.cpp.
engine::Point objectPoint(const engine::TmxMapNode& map, const std::string& name) {
    const engine::TmxProperties object = map.objectNamed("player", name);
    return engine::Point(static_cast<float>(engine::tmxReal(engine::tmxValue(object, "x"))),
                         static_cast<float>(engine::tmxReal(engine::tmxValue(object, "y"))));
}

// Keeps the order of the names, which decides each texture's index in the list.
engine::RefVector<engine::Texture> textureList(std::initializer_list<const char*> names) {
    engine::RefVector<engine::Texture> list;
    for (const char* name : names) list.pushBack(engine::TextureCache::load(name));
    return list;
}

// Scale, speed, "!" mark and blood splash: the same for every boss of the level.
void finishBoss(Boss* boss, const Data& data) {
    boss->setScale(0.7f);
    boss->moveStep = data.bossSpeed;
    boss->setActionSpeed(0.06f);
    boss->addwarning();
    // As a child of the boss the splash follows its position and scale. It is made now and hidden,
    // to be found later by its tag; if it cannot be made, the boss stays in play without one.
    ActionManager* blood = ActionManager::create("jianxue.ani", engine::TextureCache::load("jianxue.png"), 0);
    if (!blood) return;
    boss->addChild(blood, 1, LevelTags::kTagBossBlood);
    blood->setVisible(false);
}

}  // namespace

int bossKindForLevel(const Data& data) {
    return LevelTable().integer(LevelTable::kBossKind, data.isJiaoxue ? 1 : data.curGuan);
}

int addLevelBosses(engine::TmxMapNode* map, const Data& data, engine::RefVector<ActionManager>& bossArray) {
    if (!map) {
        engine::log("addBoss: no map, no boss");
        return 0;
    }
    const int kind = bossKindForLevel(data);
    // The kind becomes part of the file names, so a bad table cell has to stop here. Kind 3, for
    // example, gives "boss3.ani" and "boss3_1.png", while the second texture is "boss1_2.png" for
    // every kind.
    if (kind < 1 || kind > 4) {
        engine::log("addBoss: boss kind %d (row 5 of GameData.csv) is not 1-4; no boss is created", kind);
        return 0;
    }
    char aniFile[32];
    char firstTexture[32];
    std::snprintf(aniFile, sizeof aniFile, "boss%d.ani", kind);
    std::snprintf(firstTexture, sizeof firstTexture, "boss%d_1.png", kind);
    const engine::RefVector<engine::Texture> textures = textureList({firstTexture, "boss1_2.png"});

    // Holds just the bosses made by this call, so the finishing loop and the returned count leave
    // out anything bossArray already held.
    engine::RefVector<Boss> made;
    if (data.bossNum == 1) {
        Boss* boss = Boss::create(aniFile, textures, 0);
        if (boss) {
            boss->setPosition(objectPoint(*map, "boss"));
            map->addChild(boss, 2);
            map->reorderChild(boss, 50);
            bossArray.pushBack(boss);
            boss->preAiWalk(map, nullptr);
            made.pushBack(boss);
        }
    } else {
        // A bossNum of 0 or less also lands here and makes nothing, because the loop starts at 1.
        // With 2 it looks up "boss1" and "boss2".
        int count = data.bossNum;
        if (count > kMaxBosses) {
            engine::log("addBoss: %d bosses asked for; only %d are created", count, kMaxBosses);
            count = kMaxBosses;
        }
        char name[32];
        for (int i = 1; i <= count; ++i) {
            Boss* boss = Boss::create(aniFile, textures, 0);
            // A failed boss leaves no gap in the list: if the first fails, the second takes index
            // 0, and targetBoss goes by index.
            if (!boss) continue;
            std::snprintf(name, sizeof name, "boss%d", i);
            engine::log("创建第%d个boss：%s", i, name);
            boss->setPosition(objectPoint(*map, name));
            map->addChild(boss, 1);
            bossArray.pushBack(boss);
            boss->preAiWalk(map, nullptr);
            made.pushBack(boss);
        }
    }
    for (Boss* boss : made) finishBoss(boss, data);
    return static_cast<int>(made.size());
}

void moveLevelBosses(const engine::RefVector<ActionManager>& bossArray) {
    const Data& data = *Data::shareData();
    // These flags hold all the bosses at once, while isDead below takes out single ones. Only the
    // steps stop here; the bosses' own timers are not touched.
    if (isJisha || isLeijie || jiaoxueER3 || (data.isJiaoxue && data.jiaoxueStep == 1)) return;
    for (ActionManager* figure : bossArray) {
        auto* boss = dynamic_cast<Boss*>(figure);
        if (boss && !boss->isDead) boss->mubiaoMove();
    }
}

Boss* targetBoss(const engine::RefVector<ActionManager>& bossArray, int bossNum) {
    // With one boss the index is 0 whatever killBossNum says. With two, no kill gives 0 and one
    // kill gives 1, so the creation order is also the order in which they are hunted.
    const std::size_t index = bossNum == 1 || killBossNum == 0 ? 0 : 1;
    return dynamic_cast<Boss*>(bossArray.at(index));
}

Biao* addPlayerDart(engine::TmxMapNode* map) {
    if (!map) {
        engine::log("addFeibiao: no map, no dart");
        return nullptr;
    }
    Biao* dart = Biao::create("biao.ani", textureList({"biao.png"}), 0);
    if (!dart) {
        engine::log("addFeibiao: the dart could not be made");
        return nullptr;
    }
    map->addChild(dart, 49, LevelTags::kTagFeibiao);
    dart->setPosition(-50, -50);
    dart->setScale(0.7f);
    dart->setVisible(false);
    // The address of mFeibz is passed, not its value, so the dart and the trap projectiles refer
    // to the same variable.
    dart->biaoStartMove(map, &mFeibz, Biao::kDart);
    return dart;
}

Biao* addTrapBiao(engine::TmxMapNode* map, const char* aniFile, const char* textureFile, int z, int tag, float scale) {
    if (!map || !aniFile || !textureFile) {
        engine::log("addTrapBiao: no map or no animation; no projectile");
        return nullptr;
    }
    Biao* biao = Biao::create(aniFile, textureList({textureFile}), 0);
    if (!biao) {
        engine::log("addTrapBiao: %s could not be made", aniFile);
        return nullptr;
    }
    biao->setPosition(-50, -50);
    map->addChild(biao, z, tag);
    biao->setScale(scale);
    biao->setVisible(false);
    biao->biaoStartMove(map, &mFeibz, Biao::kTrap);
    return biao;
}

void launchPlayerDart(ActionManager* figure, int flightAction) {
    auto* dart = dynamic_cast<Biao*>(figure);
    if (!dart) {
        engine::log("fasheFeibiao: the dart is missing or not a projectile");
        return;
    }
    // The launch comes before the direction is chosen, so an unknown flying action still leaves a
    // launched dart.
    dart->fasheBiao();
    switch (flightAction) {
    case 0:
        dart->moveToRight();
        break;
    case 1:
        dart->moveToLeft();
        break;
    case 2:
        dart->moveToDown();
        break;
    case 3:
        dart->moveToUp();
        break;
    default:
        engine::log("fasheFeibiao: flying action %d has no direction; the dart keeps the last one", flightAction);
        break;
    }
}

bool dartHitsBoss(ActionManager* figure, ActionManager* dart) {
    auto* boss = dynamic_cast<Boss*>(figure);
    if (!boss || !dart) return false;
    // Not a plain query: when this returns true, checkDead has already killed the boss. The box is
    // taken at the dart's present scale, 0.7 as addPlayerDart sets it.
    return boss->checkDead(dart->getBodyRect(dart->scale()));
}

void setBossDead(ActionManager* figure) {
    // Sets the flag alone and plays no death action; moveLevelBosses skips the boss from its next
    // pass on.
    if (auto* boss = dynamic_cast<Boss*>(figure)) boss->isDead = true;
    else engine::log("markBossDead: not a boss");
}

void updateBossSeeFlags(ActionManager* figure, engine::Point ninja) {
    if (auto* boss = dynamic_cast<Boss*>(figure)) boss->updateSeeFlags(ninja);
}
