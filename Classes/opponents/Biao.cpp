/*
 * Carries a projectile across the tile map in fixed steps and decides from the tile under it
 * whether it flies on, changes drawing depth or disappears. biaoStartMove supplies the map, depth
 * pointer and kind, and fasheBiao then starts the timer that drives updateFeibiao. Each step first
 * tests the current tile through checkBiao, then moves along the shared direction flags. Without a
 * map every position converts to tile (0, 0), which counts as outside, so the projectile stays
 * hidden.
 */
#include "opponents/Biao.h"

#include <cmath>

#include "engine/log.h"

bool mUp = false;
bool mDown = false;
bool mLeft = false;
bool mRight = false;

namespace {

const char* const kFlightTimer = "Biao::updateFeibiao";
constexpr float kFlightInterval = 0.005f;
constexpr float kStep = 13;           // dart, every direction
constexpr float kTrapFallStep = 4;    // trap bolts and arrows falling

bool isTrue(const engine::TmxProperties* properties, const char* key) {
    return engine::tmxValue(properties, key) == "true";
}

}  // namespace

Biao* Biao::create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction) {
    return engine::createNode<Biao>(aniFile, textures, firstAction);
}

void Biao::biaoStartMove(engine::TmxMapNode* map, int* zRef, int kind) {
    tileMap = map;
    zOrderRef = zRef;
    biaoKind = kind;
    luojiLayer = map ? map->layerNamed("luoji") : nullptr;
    if (!map) engine::log("Biao: no map given; the projectile stays parked");
    else if (!luojiLayer) engine::log("Biao: the map has no layer \"luoji\"; nothing stops the projectile");
}

void Biao::fasheBiao() { schedule(ENGINE_METHOD(Biao, updateFeibiao), kFlightInterval); }

void Biao::moveToUp() {
    mUp = true;
    mDown = mLeft = mRight = false;
}

void Biao::moveToDown() {
    mDown = true;
    mUp = mLeft = mRight = false;
}

void Biao::moveToLeft() {
    mLeft = true;
    mUp = mDown = mRight = false;
}

void Biao::moveToRight() {
    mRight = true;
    mUp = mDown = mLeft = false;
}

// Rows count from the top while y grows upward, hence the flip: with 32-point tiles and 10 rows,
// (70, 100) gives column 2 and row trunc(220 / 32) = 6.
engine::Point Biao::changePointToMap(engine::Point point) const {
    if (!tileMap) return engine::Point();
    const engine::Size tile = tileMap->tileSize();
    if (tile.width <= 0 || tile.height <= 0) return engine::Point();
    const float mapHeight = tileMap->mapSize().height * tile.height;
    return engine::Point(std::trunc(point.x / tile.width), std::trunc((mapHeight - point.y) / tile.height));
}

void Biao::setDepthBase(int value) {
    if (zOrderRef) *zOrderRef = value;
}

void Biao::vanish() {
    setVisible(false);
    // The spot must lie outside the map: updateFeibiao carries on after checkBiao, and from a
    // position inside it would move the projectile and show it again.
    setPosition(-200, 0);
    unschedule(kFlightTimer);
}

void Biao::checkBiao() {
    const engine::Point t = changePointToMap(position());
    if (isVisible()) engine::log("*****飞镖位置:(%g,%g)******", static_cast<double>(t.x), static_cast<double>(t.y));
    if (!tileMap) return;
    const engine::Size tiles = tileMap->mapSize();
    // Only the far edges end the test: off the left or bottom edge the layer simply has no tile.
    if (!(t.x < tiles.width && t.y < tiles.height)) return;
    const std::uint32_t gid = luojiLayer ? luojiLayer->tileGidAt(t) : 0;
    if (gid == 0) {
        setDepthBase(50);
        return;
    }
    const engine::TmxProperties* properties = tileMap->propertiesForGid(gid);
    if (!properties) return;
    // Cover is tested before walls, so a dart passes through a tile marked as both. A tile with
    // neither property leaves the depth base as it was.
    if (isTrue(properties, "isZhedang")) {
        engine::log("飞镖被遮挡");
        if (biaoKind == 2) vanish();
        setDepthBase(0);
    } else if (isTrue(properties, "isPeng")) {
        engine::log("碰撞块，飞镖消失！");
        vanish();
    }
}

void Biao::updateFeibiao(float dt) {
    (void)dt;
    checkBiao();
    const engine::Point t = changePointToMap(position());
    const engine::Size tiles = tileMap ? tileMap->mapSize() : engine::Size();
    // The first row and column count as outside: the projectile is parked there.
    if (0 < t.x && t.x < tiles.width && 0 < t.y && t.y < tiles.height) {
        engine::Point p = position();
        if (mUp) {
            p.y += kStep;
        } else if (mDown) {
            p.y -= biaoKind == 2 ? kTrapFallStep : kStep;
        } else if (mLeft) {
            p.x -= kStep;
        } else if (mRight) {
            p.x += kStep;
        }
        setPosition(p);
        setVisible(true);
    } else {
        // Unlike vanish, this leaves the timer running, so a projectile placed back inside the map
        // flies on at the next step.
        setPosition(-50, -50);
        setVisible(false);
    }
}
