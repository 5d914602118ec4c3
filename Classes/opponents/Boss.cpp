#include "opponents/Boss.h"

#include <cmath>

#include "state/Data.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

constexpr float kEdgePull = 5;       // how far a step past the map's edge is pulled back, repeatedly
constexpr int kEdgePullLimit = 4096; // a position this far outside is put straight back inside

bool isTrue(const engine::TmxProperties* properties, const char* key) {
    return engine::tmxValue(properties, key) == "true";
}

// while (v >= limit) v -= 5, without looping forever on absurd values.
float pullBelow(float v, float limit) {
    for (int i = 0; v >= limit && i < kEdgePullLimit; ++i) v -= kEdgePull;
    if (v >= limit) v = limit - kEdgePull;
    return v;
}

// while (v <= limit) v += 5, likewise.
float pullAbove(float v, float limit) {
    for (int i = 0; v <= limit && i < kEdgePullLimit; ++i) v += kEdgePull;
    if (v <= limit) v = limit + kEdgePull;
    return v;
}

bool tutorialStage(int stage) {
    const Data& data = *Data::shareData();
    return data.isJiaoxue && data.jiaoxueStep == stage;
}

}  // namespace

Boss* Boss::create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction) {
    return engine::createNode<Boss>(aniFile, textures, firstAction);
}

// The mark lives on the map, so it is only let go here, not removed.
Boss::~Boss() = default;

void Boss::preAiWalk(engine::TmxMapNode* map, void* extra) {
    (void)extra;
    tileMap = map;
    luojiLayer = map ? map->layerNamed("luoji") : nullptr;
    if (!map) engine::log("Boss: no map given; the boss walks without walls");
    else if (!luojiLayer) engine::log("Boss: the map has no layer \"luoji\"; the boss walks without walls");
    schedule(ENGINE_METHOD(Boss, changeFangx), 3.0f);
    schedule(ENGINE_METHOD(Boss, checkEye), 0.01f);
}

engine::Point Boss::changePointToMap(engine::Point point) const {
    if (!tileMap) return engine::Point();
    const engine::Size tile = tileMap->tileSize();
    if (tile.width <= 0 || tile.height <= 0) return engine::Point();
    const float mapHeight = tileMap->mapSize().height * tile.height;
    return engine::Point(std::trunc(point.x / tile.width), std::trunc((mapHeight - point.y) / tile.height));
}

bool Boss::isCanMove(engine::Point tile) {
    std::uint32_t gid = 0;
    if (tileMap && luojiLayer) {
        const engine::Size tiles = tileMap->mapSize();
        if (tile.x >= 0 && tile.y >= 0 && tile.x < tiles.width && tile.y < tiles.height) gid = luojiLayer->tileGidAt(tile);
    }
    if (gid == 0) {
        zBase = 50;
        return true;
    }
    const engine::TmxProperties* properties = tileMap->propertiesForGid(gid);
    if (!properties) return true;
    // Cover first: a tile that is both cover and wall lets the boss through, drawn behind it.
    if (isTrue(properties, "isZhedang")) {
        zBase = 1;
        return true;
    }
    if (isTrue(properties, "isPeng")) return false;
    if (isTrue(properties, "isZhuan")) return engine::Random::game().next() % 5 != 0;
    return true;
}

engine::Point Boss::stepTarget(Dir dir) const {
    engine::Point p = position();
    // Without a map there is no far edge to hold the boss in.
    const float width = tileMap ? tileMap->mapSize().width * tileMap->tileSize().width : p.x + moveStep + 1;
    const float height = tileMap ? tileMap->mapSize().height * tileMap->tileSize().height : p.y + moveStep + 1;
    switch (dir) {
    case Dir::Right:
        p.x = pullBelow(p.x + moveStep, width);
        break;
    case Dir::Left:
        p.x = pullAbove(p.x - moveStep, 3);
        break;
    case Dir::Up:
        p.y = pullBelow(p.y + moveStep, height);
        break;
    case Dir::Down:
        p.y = pullAbove(p.y - moveStep, 3);
        break;
    }
    return p;
}

void Boss::setOnly(Dir dir) {
    isLeft = dir == Dir::Left;
    isRight = dir == Dir::Right;
    isDown = dir == Dir::Down;
    isUp = dir == Dir::Up;
}

void Boss::step(Dir dir) {
    const engine::Point target = stepTarget(dir);
    if (isCanMove(changePointToMap(target))) {
        setOnly(dir);
        setPosition(target);
        return;
    }
    // Refused: a new direction at random, by the blocked one (k = r mod 3).
    static constexpr Dir kTurns[4][3] = {
        {Dir::Down, Dir::Up, Dir::Right},    // left
        {Dir::Up, Dir::Left, Dir::Down},     // right
        {Dir::Right, Dir::Left, Dir::Up},    // down
        {Dir::Left, Dir::Right, Dir::Down},  // up
    };
    const std::uint32_t k = engine::Random::game().next() % 3;
    setOnly(kTurns[static_cast<int>(dir)][k]);
}

void Boss::stepKeepingFlags(Dir dir) {
    const engine::Point target = stepTarget(dir);
    if (isCanMove(changePointToMap(target))) setPosition(target);
}

void Boss::mubiaotoleft() { step(Dir::Left); }
void Boss::mubiaotoright() { step(Dir::Right); }
void Boss::mubiaotoup() { step(Dir::Up); }
void Boss::mubiaotodown() { step(Dir::Down); }

void Boss::mubiaoMove() {
    const engine::Point p = position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        engine::log("Boss: position (%g,%g) is not a number; the boss stays put", static_cast<double>(p.x),
                    static_cast<double>(p.y));
        return;
    }
    eyeLeft = engine::Rect(p.x - 70, p.y - 25, 70, 50);
    eyeRight = engine::Rect(p.x, p.y - 25, 70, 50);
    eyeUp = engine::Rect(p.x - 25, p.y, 50, 70);
    eyeDown = engine::Rect(p.x - 25, p.y - 70, 50, 70);

    if (!isDead) {
        // Each flag is looked at as it stands then, so a turn onto a later direction walks in
        // the same pass.
        if (isLeft) {
            mubiaotoleft();
            playActionIndex(kWalkLeft, -1);
        }
        if (isRight) {
            mubiaotoright();
            playActionIndex(kWalkRight, -1);
        }
        if (isDown) {
            // Tutorial stage 2 keeps the boss above y = 320.
            if (tutorialStage(2) && stepTarget(Dir::Down).y < 320) {
                playActionIndex(kWalkUp, -1);
                stepKeepingFlags(Dir::Up);
            } else {
                mubiaotodown();
                playActionIndex(kWalkDown, -1);
            }
        }
        if (isUp) {
            // Tutorial stage 3 keeps the boss at or below y = 200.
            if (tutorialStage(3) && position().y > 200) {
                playActionIndex(kWalkDown, -1);
                stepKeepingFlags(Dir::Down);
            } else {
                mubiaotoup();
                playActionIndex(kWalkUp, -1);
            }
        }
    }
    updateDepth();
}

// Lower on the map is drawn in front; cover and death push the base down to 1.
void Boss::updateDepth() {
    engine::Node* map = parent();
    if (!map) return;
    const float y = position().y / engine::Director::instance().contentScaleFactor();
    const float z = static_cast<float>(zBase) - (y - 10) / 81;
    int depth = 0;
    if (z > 0) depth = z < 1e9f ? static_cast<int>(z) : 1000000000;
    map->reorderChild(this, depth);
}

void Boss::changeFangx(float dt) {
    (void)dt;
    switch (engine::Random::gameLrand48().next() % 4) {
    case 0:
        setOnly(Dir::Left);
        break;
    case 1:
        setOnly(Dir::Right);
        break;
    case 2:
        setOnly(Dir::Up);
        break;
    default:
        setOnly(Dir::Down);
        break;
    }
}

void Boss::checkEye(float dt) {
    (void)dt;
    updatewarning();
    // Away from the ninja; the left zone wins over the others.
    if (seeLeft) {
        setOnly(Dir::Right);
    } else if (seeRight) {
        setOnly(Dir::Left);
    } else if (seeUp) {
        setOnly(Dir::Down);
    } else if (seeDown) {
        setOnly(Dir::Up);
    }
}

bool Boss::checkDead(const engine::Rect& rect) {
    if (!getBodyRect(scale()).intersectsRect(rect)) return false;
    isDead = true;
    playActionIndex(kDie, 1);
    zBase = 1;
    return true;
}

void Boss::updateSeeFlags(engine::Point ninja) {
    seeLeft = eyeLeft.containsPoint(ninja);
    seeRight = eyeRight.containsPoint(ninja);
    seeDown = eyeDown.containsPoint(ninja);
    seeUp = eyeUp.containsPoint(ninja);
}

void Boss::addwarning() {
    warningSprite = engine::Sprite::createWithFile("!hao.png");
    warningSprite->setScale(0.3f);
    warningSprite->setPosition(position().x, position().y + 60);
    warningSprite->setVisible(false);
    if (parent()) parent()->addChild(warningSprite.get(), 2);
    else engine::log("Boss: the \"!\" mark needs the boss on the map first; it stays off the map");
}

void Boss::updatewarning() {
    if (!warningSprite) return;
    const bool seen = seeLeft || seeRight || seeDown || seeUp;
    if (seen && !isShowWarning && !isDead) {
        warningSprite->setVisible(true);
        isShowWarning = true;
        scheduleOnce(ENGINE_METHOD(Boss, warningCallBack), 1.0f);
    }
    warningSprite->setPosition(position().x, position().y + 60);
}

void Boss::warningCallBack(float dt) {
    (void)dt;
    isShowWarning = false;
    if (warningSprite) warningSprite->setVisible(false);
}
