// Map conventions: map points <-> tiles (truncating), the player's walkability rule, the camera
// that follows her, the scripted pans and the depth order against cover.
#include <algorithm>
#include <cmath>

#include "level/Game.h"
#include "engine/actions.h"
#include "engine/director.h"

namespace {

using engine::Point;

constexpr float kPanSpeed = 250;  // points per second of every scripted pan

bool isTrue(const engine::TmxProperties* properties, const char* key) {
    return engine::tmxValue(properties, key) == "true";
}

}  // namespace

Point Game::changePointToMap(Point point) const {
    if (!mMap) return Point();
    const engine::Size tile = mMap->tileSize();
    const float mapHeight = mMap->mapSize().height * tile.height;
    return Point(std::trunc(point.x / tile.width), std::trunc((mapHeight - point.y) / tile.height));
}

Point Game::positonForTileCoord(Point tile) const {
    if (!mMap) return Point();
    const engine::Size cell = mMap->tileSize();
    const float mapHeight = mMap->mapSize().height * cell.height;
    return Point(std::trunc(tile.x * cell.width + cell.width * 0.5f),
                 std::trunc(mapHeight - tile.y * cell.height - cell.height * 0.5f));
}

// Cover lets her through even where it is also a wall; outside the map is never walkable.
bool Game::isCanMove(Point tile) const {
    if (!mMap || !mLuoji) return false;
    const int column = static_cast<int>(tile.x);
    const int row = static_cast<int>(tile.y);
    const engine::Size tiles = mMap->mapSize();
    if (tile.x < 0 || tile.y < 0 || column >= static_cast<int>(tiles.width) || row >= static_cast<int>(tiles.height))
        return false;
    const std::uint32_t gid = mLuoji->tileGidAt(column, row);
    if (gid == 0) return true;
    const engine::TmxProperties* properties = mMap->propertiesForGid(gid);
    if (!properties) return true;
    if (isTrue(properties, "isZhedang")) return true;
    if (isTrue(properties, "isPeng")) return false;
    return true;
}

// Jumps the camera so the point is centred, clamped so the map always fills the screen.
void Game::setViewPointCenter(Point point) {
    if (!mMap) return;
    const engine::Size map = mMap->map().contentSize();
    const float w = size.width;
    const float h = size.height;
    float x = std::trunc(std::max(point.x, w / 2));
    if (x > map.width - w / 2) x = map.width - w / 2;
    float y = std::trunc(std::max(point.y, h / 2));
    if (y > map.height - h / 2) y = map.height - h / 2;
    viewPoint = Point(w / 2 - std::trunc(x), h / 2 - std::trunc(y));
    mMap->setPosition(viewPoint);
}

// The scripted pans: a hazard introduction (out to the top of the map and back) or the level intro
// (out to the boss's half of the map and back). The way out stores its duration for the way back.
void Game::moveMapview(Point point) {
    if (!mMap) return;
    const Point from = mMap->position();
    const float h = size.height;
    const float mapHeight = mMap->map().contentSize().height;
    if (isjiguanMove && moveMapTo) {
        moveMapTo = false;
        const Point target(0, h - mapHeight);
        mapMoveTime = std::fabs(from.y - target.y) / kPanSpeed;
        mapPoint = from;
        mMap->runAction(engine::MoveTo::create(mapMoveTime, target));
    } else if (isjiguanMove) {
        moveMapTo = true;
        isjiguanMove = false;
        mMap->runAction(engine::Sequence::create({
            engine::MoveTo::create(mapMoveTime, point),
            engine::CallFunc::create(this, &Game::dialogueJiguanOver, "Game::dialogueJiguanOver"),
        }));
    } else if (moveMapTo) {
        const Point target(0, point.y < 480 ? 0 : h - mapHeight);
        mapMoveTime = std::fabs(from.y - target.y) / kPanSpeed;
        mapPoint = from;
        mMap->runAction(engine::Sequence::create({
            engine::DelayTime::create(1.0f),
            engine::MoveTo::create(mapMoveTime, target),
            engine::CallFunc::create(this, &Game::callback1, "Game::callback1"),
            engine::CallFunc::create(this, &Game::startgame, "Game::startgame"),
        }));
    } else {
        mMap->runAction(engine::Sequence::create({
            engine::MoveTo::create(mapMoveTime, point),
            engine::CallFunc::create(this, &Game::startgame, "Game::startgame"),
        }));
    }
}

// Once per tick: the dart's depth, the player's depth against cover, then the camera.
void Game::updateZ() {
    if (!mMap) return;
    if (ActionManager* dart = feibiao()) {
        const float scaleFactor = engine::Director::instance().contentScaleFactor();
        const int z = static_cast<int>(static_cast<float>(mFeibz) - (dart->position().y / scaleFactor - 10) / 81);
        mMap->reorderChild(dart, z);
    }
    ActionManager* hero = player();
    if (!hero) return;
    const Point tile = changePointToMap(hero->position());
    const std::uint32_t gid = mLuoji ? mLuoji->tileGidAt(static_cast<int>(tile.x), static_cast<int>(tile.y)) : 0;
    if (gid != 0) {
        if (isTrue(mMap->propertiesForGid(gid), "isZhedang") && hero->zOrder() > 0) mMap->reorderChild(hero, 0);
    } else if (hero->zOrder() <= 49) {
        mMap->reorderChild(hero, 50);
    }
    if (!playerLive) mMap->reorderChild(hero, 50);
    setViewPointCenter(hero->position());
}
