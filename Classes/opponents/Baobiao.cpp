/*
 * Moves one guard and lets it see. A one-second timer picks a target, asks the path finder for
 * tiles and walks them one action at a time. A much faster timer keeps the depth on the map, the
 * four sight cones and the warning mark in step with the guard. The vision test turns a sighting
 * into a chase, and losing sight starts a countdown that ends it. The flags isMoving, isZhuisha,
 * isCalled and isAlert and the shared targetPoint tie these parts together, so their order of
 * change matters. The guard must be on the map before its cones and mark are added, and preToWalk
 * must supply the map before it can plan a path.
 */
#include "opponents/Baobiao.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "state/Data.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

namespace {

using engine::Point;
using engine::Rect;

// Map halves of the two-boss levels: the lower half ends at this height.
constexpr float kHalfLine = 480;

const char* const kPlanTimer = "Baobiao::getPath";
const char* const kUpdateTimer = "Baobiao::allupdate";
const char* const kStopZhuiTimer = "Baobiao::stopZhui";

// Truncation toward zero that stays defined for points far off the map.
int truncated(float value) {
    // Converting NaN, an infinity or a float beyond the int range to int is undefined, hence this
    // test and the two clamps. One billion still fits in a 32-bit int.
    if (!std::isfinite(value)) return 0;
    if (value > 1e9f) return 1000000000;
    if (value < -1e9f) return -1000000000;
    return static_cast<int>(value);
}

// A side extent grows while both its probes pass, shrinks (not below 5) when one fails.
void adjustSide(float& side, bool firstPasses, bool secondPasses) {
    if (firstPasses && secondPasses) {
        // Sides start at 0 and move in fives, so the last growth is 45 to 50. A side still at 0
        // stays there when a probe fails.
        if (side <= 45) side += 5;
    } else if (side > 5) {
        side -= 5;
    }
}

// Depth kept as the image part cut off at the far end.
void adjustCut(int& cut, bool tipPasses) {
    if (tipPasses) {
        // Less cut means more depth. The cut runs from 0 (whole image) to 130: 5 becomes 0 and
        // stops, 125 becomes 130 and stops.
        if (cut > 4) cut -= 5;
    } else if (cut <= 125) {
        cut += 5;
    }
}

// Depth kept as the length shown.
void adjustLength(int& length, bool tipPasses) {
    if (tipPasses) {
        // The mirror of adjustCut, with the same bounds of 0 and 130, but a free tip raises the
        // value here.
        if (length <= 125) length += 5;
    } else if (length > 4) {
        length -= 5;
    }
}

// Where the line of sight sits across the shown part; a cone without sides has no area, so any
// finite value serves.
float fraction(float part, float whole) { return whole > 0 ? part / whole : 0.5f; }

}  // namespace

Baobiao* Baobiao::create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction) {
    return engine::createNode<Baobiao>(aniFile, textures, firstAction);
}

bool Baobiao::init(const char* aniFile, const engine::RefVector<engine::Texture>& figureTextures, int firstAction) {
    if (!ActionManager::init(aniFile, figureTextures, firstAction)) return false;
    // A guard without a path finder counts as a failed init.
    astar = xAstar::create();
    return astar != nullptr;
}

Baobiao::~Baobiao() = default;

void Baobiao::onExit() {
    ActionManager::onExit();
    // The path finder is dropped with the scene; getPath makes a new one if the guard plans again.
    astar.reset();
}

// --- Movement ------------------------------------------------------------------------------------------

void Baobiao::preToWalk(const std::vector<Point>& points, engine::TmxMapNode* map) {
    xunluoPoints = points;
    tileMap = map;
    // Obstacles and depth are both read from this layer. Without it the timers still run, but
    // getPath and updateZorder return early.
    luojiLayer = map ? map->layerNamed("luoji") : nullptr;
    if (!luojiLayer) engine::log("Baobiao: the map has no \"luoji\" layer; the guard stands still");
    pathArray = xAstar::Path();
    // The first plan comes a second after this call. Later ticks do nothing while isMoving is set,
    // so a walk under way is not planned anew by the timer.
    schedule(kPlanTimer, [this](float) { getPath(); }, 1.0f);
    schedule(kUpdateTimer, [this](float) { allupdate(); }, 0.01f);
}

// Wraps any index into the list, so 10 with 4 points gives point 2. The list must not be empty,
// since the remainder by zero is undefined; callers check first.
Point Baobiao::patrolPoint(unsigned long index) const { return xunluoPoints[index % xunluoPoints.size()]; }

// Runs from the timer, and directly from movetopoint and zhuishaPlayer, which clear isMoving first
// because a set flag makes it return.
void Baobiao::getPath() {
    const Data& data = *Data::shareData();
    if (data.isJiaoxue && data.jiaoxueStep == 3) return;  // stage 3 guards keep to the script
    if (isStop || isMoving) return;
    if (!tileMap || !luojiLayer) return;

    // Only a guard that is neither chasing nor summoned draws a random patrol point. Otherwise
    // targetPoint keeps what isInShiye or movetopoint stored.
    if (!isZhuisha && !isCalled) {
        if (xunluoPoints.empty()) {
            // Nowhere to patrol to: the guard stands until it is summoned or sees the ninja.
            if (!warnedNoPatrol_) engine::log("Baobiao: no patrol points on this level; the guard stands");
            warnedNoPatrol_ = true;
            return;
        }
        targetPoint = patrolPoint(engine::Random::game().next());
    }

    // A false result means the chase has just been dropped; the next tick then plans an ordinary
    // patrol.
    if (data.bossNum != 1 && !applyTwoHalfRule()) return;

    stopAllActions();  // cuts a running step short
    if (!astar) astar = xAstar::create();
    pathArray = astar->startFindWay(position(), targetPoint, tileMap->map());
    moveForPoints();
}

// Two-boss levels keep each guard in its half of the map (split at y = 480). False when a chase
// into the other half ended instead.
bool Baobiao::applyTwoHalfRule() {
    lastPosition = position();
    // A guard or target at exactly 480 belongs to the lower half.
    const bool guardLow = position().y <= kHalfLine;
    const bool targetLow = targetPoint.y <= kHalfLine;
    if (isZhuisha) {
        if (guardLow == targetLow) return true;
        isZhuisha = false;
        isMoving = false;
        isAlert = false;
        return false;
    }
    // Without patrol points only a summoned guard gets this far, and it keeps its target even
    // across the line.
    if (xunluoPoints.empty()) return true;
    const int level = Data::shareData()->curGuan;
    if (level != 6 && level != 7) return true;
    engine::UniformRandom& random = engine::Random::game();
    // The index ranges rely on the list naming the lower half's points first: on level 6 indices 0
    // to 3 are low and 4 to 9 high, on level 7 they are 0 to 1 and 2 to 3. A random 13 on level 6
    // gives 13 & 3 = 1 for a low guard and 4 + 13 % 6 = 5 for a high one. A low guard draws again
    // even if its target was already low; a high one only when the target is low.
    if (guardLow) {
        targetPoint = patrolPoint(level == 6 ? (random.next() & 3u) : (random.next() & 1u));
    } else if (targetLow) {
        targetPoint = patrolPoint(level == 6 ? 4u + random.next() % 6u : 2u + (random.next() & 1u));
    }
    return true;
}

// Takes one tile off the path per call and runs again through the callback at the end of each
// step, so the walk goes on until the path is empty. A null path also ends a chase and leaves the
// guard free to plan on the next tick.
void Baobiao::moveForPoints() {
    if (!pathArray) {
        isZhuisha = false;
        isMoving = false;
        return;
    }
    if (pathArray->empty()) {
        engine::log("到达目的地！");
        if (!isZhuisha) {
            saoMiao();  // isMoving stays set until the look-around ends
        } else {
            isMoving = false;  // the next tick plans towards where she is now
        }
        return;
    }
    isMoving = true;
    // Copied before the erase, because the front element leaves the path there.
    const Point tile = pathArray->front()->position;
    pathArray->erase(0);
    const Point step = positonForTileCoord(tile);
    faceTowards(step);
    // Each step lasts moveTime whatever its length, so that value alone sets the walking pace
    // between tiles.
    runAction(engine::Sequence::create(
        {engine::MoveTo::create(moveTime, step),
         engine::CallFunc::create(this, &Baobiao::moveForPoints, "Baobiao::moveForPoints")}));
}

// The longer axis decides, after dropping fractions of a pixel. Equal parts fall through to the
// vertical test: 32 and 32 faces up, 32 and -32 faces down.
void Baobiao::faceTowards(Point step) {
    const int dx = truncated(step.x - position().x);
    const int dy = truncated(step.y - position().y);
    if (std::abs(dx) > std::abs(dy)) {
        if (dx > 0)
            moveToRight();
        else
            moveToLeft();
    } else if (dy > 0) {
        moveToUp();
    } else {
        moveToDwon();  // ties and a zero step face down
    }
}

// Sets the target but not isCalled. Unless isCalled or isZhuisha is already set, getPath replaces
// this target with a random patrol point.
void Baobiao::movetopoint(Point point) {
    const Data& data = *Data::shareData();
    // On level 3 a summoned guard only searches: it walks to a patrol point of its own.
    if (data.curGuan == 3 && !data.isJiaoxue && !xunluoPoints.empty())
        targetPoint = patrolPoint(engine::Random::game().next());
    else
        targetPoint = point;
    isMoving = false;
    getPath();
}

// Runs on each sighting, not just the first, so the path is laid afresh from where the guard
// stands to the target isInShiye has just stored.
void Baobiao::zhuishaPlayer() {
    // Tested before isZhuisha is set below, so the sound marks only the start of a chase.
    if (!isZhuisha) engine::Audio::instance().playEffect("shangdan.mp3");
    // A new sighting cancels the countdown that would have ended the chase.
    unschedule(kStopZhuiTimer);
    stopAllActions();
    isMoving = false;
    // Must be set before getPath, whose first step already picks between the normal and the alert
    // figures.
    isAlert = true;
    isZhuisha = true;
    isCalled = false;
    getPath();
}

// Ends the chase but not the walk: the guard finishes its current path, looks around, and then
// patrols again.
void Baobiao::stopZhui() {
    canStopZhui = true;
    isZhuisha = false;
}

// Last act of the look-around. Clearing isCalled sends a summoned guard back to its patrol.
void Baobiao::resumeMove() {
    isMoving = false;
    isCalled = false;
}

// Turns up, left, down and right, 0.4 s apart, then frees the guard 0.1 s after the last turn.
// Outside an alert these are normal walk figures, so the cones swing round with them.
void Baobiao::saoMiao() {
    engine::log("扫描。。。");
    scheduleOnce("Baobiao::saoMiaoUp", [this](float) { moveToUp(); }, 0.1f);
    scheduleOnce("Baobiao::saoMiaoLeft", [this](float) { moveToLeft(); }, 0.5f);
    scheduleOnce("Baobiao::saoMiaoDown", [this](float) { moveToDwon(); }, 0.9f);
    scheduleOnce("Baobiao::saoMiaoRight", [this](float) { moveToRight(); }, 1.3f);
    scheduleOnce("Baobiao::resumeMove", [this](float) { resumeMove(); }, 1.4f);
}

void Baobiao::walkAction(int normal, int alert) { playActionIndex(isAlert ? alert : normal, -1, 1); }
void Baobiao::moveToUp() { walkAction(kWalkUp, kAlertUp); }
void Baobiao::moveToDwon() { walkAction(kWalkDown, kAlertDown); }
void Baobiao::moveToLeft() { walkAction(kWalkLeft, kAlertLeft); }
void Baobiao::moveToRight() { walkAction(kWalkRight, kAlertRight); }

void Baobiao::stopBaobiao() {
    isZhuisha = false;
    isAlert = false;
    // isStop also blocks the direct calls of getPath, which do not depend on the timers. isMoving
    // is left alone, so an interrupted walk still counts as under way after resumeBaobiao.
    isStop = true;
    pause();
}

void Baobiao::resumeBaobiao() {
    isZhuisha = false;
    isAlert = false;
    isStop = false;
    resume();
}

// --- Map conventions ----------------------------------------------------------------------------------------

Point Baobiao::changePointToMap(Point point) const {
    if (!tileMap) return Point(-1, -1);
    const engine::Size tile = tileMap->tileSize();
    if (tile.width <= 0 || tile.height <= 0) return Point(-1, -1);
    // Map points count upwards from the bottom, tile rows downwards from the top. With 32-pixel
    // tiles and 20 rows the height is 640, so point (100, 600) lies in tile (3, 1). Truncation
    // goes toward zero, so a point less than one tile beyond the left or top edge still lands in
    // column or row 0.
    const float mapHeight = tileMap->mapSize().height * tile.height;
    return Point(static_cast<float>(truncated(point.x / tile.width)),
                 static_cast<float>(truncated((mapHeight - point.y) / tile.height)));
}

Point Baobiao::positonForTileCoord(Point tile) const {
    if (!tileMap) return Point();
    const engine::Size size = tileMap->tileSize();
    const float mapHeight = tileMap->mapSize().height * size.height;
    // Gives the tile's centre, not the point that was converted: tile (3, 1) of the same map
    // becomes (112, 592).
    return Point(static_cast<float>(truncated(tile.x * size.width + size.width * 0.5f)),
                 static_cast<float>(truncated(mapHeight - tile.y * size.height - size.height * 0.5f)));
}

bool Baobiao::isZhangai(Point point) const {
    if (!tileMap || !luojiLayer) return false;
    const Point tile = changePointToMap(point);
    const std::uint32_t gid = luojiLayer->tileGidAt(static_cast<int>(tile.x), static_cast<int>(tile.y));
    // Gid 0 means an empty cell, which never blocks. A filled cell blocks only if its isPeng
    // property is exactly "true".
    if (gid == 0) return false;
    const engine::TmxProperties* properties = tileMap->propertiesForGid(gid);
    return properties && engine::tmxValue(properties, "isPeng") == "true";
}

void Baobiao::updateZorder() {
    engine::Node* map = parent();
    if (!map || !tileMap || !luojiLayer) return;
    const Point tile = changePointToMap(position());
    const std::uint32_t gid = luojiLayer->tileGidAt(static_cast<int>(tile.x), static_cast<int>(tile.y));
    // A covering tile puts the guard at depth 0 and an empty cell brings it back to 49. Any other
    // tile leaves the depth unchanged.
    if (gid != 0) {
        const engine::TmxProperties* properties = tileMap->propertiesForGid(gid);
        if (properties && engine::tmxValue(properties, "isZhedang") == "true" && zOrder() > 0)
            map->reorderChild(this, 0);
    } else if (zOrder() < 49) {
        // Already at 49 it stays put, so the guard keeps its place among its equals.
        map->reorderChild(this, 49);
    }
}

void Baobiao::allupdate() {
    updateZorder();
    updateShiye();
    updateWarning();
}

// --- Vision ------------------------------------------------------------------------------------------

void Baobiao::addShiye() {
    engine::Node* map = parent();
    if (!map) {
        engine::log("Baobiao: cones need the guard on the map first");
        return;
    }
    // The cones are children of the map, not of the guard, so they do not move with it and must be
    // placed by hand. This first layout lasts only until the first updateShiye, which resets them
    // because they are hidden.
    const Point at = position();
    auto cone = [&](const char* file, Point anchor, Point offsetSign) {
        engine::Sprite* sprite = engine::Sprite::createWithFile(file);
        const engine::Size size = sprite->contentSize();
        sprite->setAnchor(anchor);
        sprite->setPosition(at.x + offsetSign.x * size.width, at.y + offsetSign.y * size.height);
        sprite->setVisible(false);
        map->addChild(sprite);
        return sprite;
    };
    shiyeLeft = cone("shiyel.png", Point(0, 0.5f), Point(-1, 0));
    shiyeRight = cone("shiyer.png", Point(1, 0.5f), Point(1, 0));
    shiyeUp = cone("shiyeu.png", Point(0.5f, 1), Point(0, 1));
    shiyeDown = cone("shiyed.png", Point(0.5f, 0), Point(0, -1));
}

void Baobiao::addwarning() {
    engine::Node* map = parent();
    if (!map) return;
    warningSprite = engine::Sprite::createWithFile("!hao.png");
    warningSprite->setScale(0.3f);
    warningSprite->setVisible(false);
    warningSprite->setPosition(position().x, position().y + kWarningHeight);
    map->addChild(warningSprite, 10);
}

engine::Sprite* Baobiao::coneSprite(int cone) const {
    switch (cone) {
        case kLeft: return shiyeLeft;
        case kRight: return shiyeRight;
        case kUp: return shiyeUp;
        case kDown: return shiyeDown;
        default: return nullptr;
    }
}

// Left and up store what is cut off, right and down what is shown; this turns both into the
// visible depth.
int Baobiao::coneDepth(int cone) const {
    switch (cone) {
        case kLeft: return kConeDepth - leftCut;
        case kRight: return rightLen;
        case kUp: return kConeDepth - upCut;
        case kDown: return downLen;
        default: return 0;
    }
}

bool Baobiao::coneActive(const engine::Sprite* cone) const {
    if (!cone || !cone->isVisible() || !tileMap) return false;
    const engine::Size size = tileMap->contentSize();
    // The cone is anchored at its far end, so its position is the tip. Once the tip touches the
    // map's edge the cone collapses and starts over.
    const Point at = cone->position();
    return at.x > 0 && at.x < size.width && at.y > 0 && at.y < size.height;
}

// Back to a sliver at the guard, hidden; it regrows from there once it is shown again.
void Baobiao::resetCone(int cone) {
    engine::Sprite* sprite = coneSprite(cone);
    if (!sprite) return;
    switch (cone) {
        case kLeft:
            sprite->setAnchor(Point(1, 0.5f));
            leftCut = 125;
            leftUp = leftDown = 0;
            sprite->setTextureRect(Rect(125, 50, 5, 0));
            break;
        case kRight:
            sprite->setAnchor(Point(0, 0.5f));
            rightLen = 0;
            rightUp = rightDown = 0;
            sprite->setTextureRect(Rect(0, 0, 0, 0));
            break;
        case kUp:
            sprite->setAnchor(Point(0.5f, 0));
            upCut = 120;
            upLeft = upRight = 0;
            sprite->setTextureRect(Rect(50, 120, 0, 10));
            break;
        case kDown:
            sprite->setAnchor(Point(0.5f, 0));
            downLen = 5;
            downLeft = downRight = 0;
            sprite->setTextureRect(Rect(0, 0, 0, 5));
            break;
        default: return;
    }
    // growCone probes from the sprite's position, so the first step after a reset starts at the
    // guard and not at an old tip.
    sprite->setPosition(position());
    sprite->setVisible(false);
}

// One growth step of an active cone from where the last update left its tip (cx, cy).
void Baobiao::growCone(int cone) {
    engine::Sprite* sprite = coneSprite(cone);
    if (!sprite) return;
    const Point g = position();
    const Point c = sprite->position();
    auto passes = [this](float x, float y) { return !isZhangai(Point(x, y)); };
    // The integer division drops the half: a depth of 125 gives 62. Each side is probed 10 pixels
    // behind the tip and half the depth behind it, so a wall beside the cone narrows it.
    const float half = static_cast<float>(coneDepth(cone) / 2);

    switch (cone) {
        case kLeft: {
            adjustSide(leftUp, passes(c.x + 10, c.y + leftUp), passes(c.x + half, c.y + leftUp));
            adjustSide(leftDown, passes(c.x + 10, c.y - leftDown), passes(c.x + half, c.y - leftDown));
            adjustCut(leftCut, passes(c.x, c.y));
            const float depth = static_cast<float>(kConeDepth - leftCut);
            // The guard stands at the right end of this image, so the far part is cut by moving
            // the rectangle's left edge. Texture rows count from the top, which is why leftUp sets
            // the first row.
            sprite->setTextureRect(Rect(static_cast<float>(leftCut), kConeHalfWidth - leftUp, depth, leftUp + leftDown));
            sprite->setAnchor(Point(0, fraction(leftDown, leftUp + leftDown)));
            sprite->setPosition(g.x - depth, g.y);
            break;
        }
        case kRight: {
            adjustSide(rightUp, passes(c.x - 10, c.y + rightUp), passes(c.x - half, c.y + rightUp));
            adjustSide(rightDown, passes(c.x - 10, c.y - rightDown), passes(c.x - half, c.y - rightDown));
            // Guard at x 300 with length 50: the tip is at 350 and the sides are probed at 340 and
            // 325. If the tip is free, the length becomes 55 and the new tip lies at 355.
            adjustLength(rightLen, passes(c.x, c.y));
            const float depth = static_cast<float>(rightLen);
            sprite->setTextureRect(Rect(0, kConeHalfWidth - rightUp, depth, rightUp + rightDown));
            // The anchor counts from the bottom, so the part below the line of sight sets it: 25
            // up and 15 down give 15 / 40 = 0.375, which keeps that line level with the guard.
            sprite->setAnchor(Point(1, fraction(rightDown, rightUp + rightDown)));
            sprite->setPosition(g.x + depth, g.y);
            break;
        }
        case kUp: {
            adjustSide(upLeft, passes(c.x - upLeft, c.y - 10), passes(c.x - upLeft, c.y - half));
            adjustSide(upRight, passes(c.x + upRight, c.y - 10), passes(c.x + upRight, c.y - half));
            adjustCut(upCut, passes(c.x, c.y));
            const float depth = static_cast<float>(kConeDepth - upCut);
            sprite->setTextureRect(Rect(kConeHalfWidth - upLeft, static_cast<float>(upCut), upLeft + upRight, depth));
            sprite->setAnchor(Point(fraction(upLeft, upLeft + upRight), 1));
            sprite->setPosition(g.x, g.y + depth);
            break;
        }
        case kDown: {
            adjustSide(downLeft, passes(c.x - downLeft, c.y + 10), passes(c.x - downLeft, c.y + half));
            adjustSide(downRight, passes(c.x + downRight, c.y + 10), passes(c.x + downRight, c.y + half));
            adjustLength(downLen, passes(c.x, c.y));
            const float depth = static_cast<float>(downLen);
            sprite->setTextureRect(Rect(kConeHalfWidth - downLeft, 0, downLeft + downRight, depth));
            sprite->setAnchor(Point(fraction(downLeft, downLeft + downRight), 0));
            sprite->setPosition(g.x, g.y - depth);
            break;
        }
        default: break;
    }
}

// Sizes are updated before visibility, so a cone shown in this pass is still a sliver and starts
// growing in the next. The right cone needs 26 free steps to go from 0 to 130.
void Baobiao::updateShiye() {
    for (int cone : {kLeft, kRight, kUp, kDown}) {
        if (coneActive(coneSprite(cone)))
            growCone(cone);
        else
            resetCone(cone);
    }
    // Only a normal walk turns the cones; during an alert walk the guard keeps looking the way it
    // last walked normally.
    int shown = kNone;
    switch (getActionIndex()) {
        case kWalkDown: shown = kDown; break;
        case kWalkLeft: shown = kLeft; break;
        case kWalkUp: shown = kUp; break;
        case kWalkRight: shown = kRight; break;
        // Leaving here also skips setVisible, so a cone that was reset during an alert walk stays
        // hidden until a normal walk shows it again.
        default: return;
    }
    for (int cone : {kLeft, kRight, kUp, kDown}) {
        if (engine::Sprite* sprite = coneSprite(cone)) sprite->setVisible(cone == shown);
    }
}

void Baobiao::updateWarning() {
    if (!warningSprite) return;
    if (isShowWarning && isZhuisha) warningSprite->setVisible(true);
    if (!isZhuisha) {
        isShowWarning = false;
        warningSprite->setVisible(false);
    }
    // The mark is a child of the map, so it has to be moved after the guard on each update.
    warningSprite->setPosition(position().x, position().y + kWarningHeight);
}

int Baobiao::isInShiye(engine::Node* ninja) {
    if (!ninja) return kNone;
    // Stored whether or not she is seen, so a chase that has lost sight of her still plans towards
    // her latest position.
    targetPoint = ninja->position();
    int seen = kNone;
    for (int cone : {kLeft, kRight, kUp, kDown}) {
        const engine::Sprite* sprite = coneSprite(cone);
        // Tests the sprite's rectangle, not the drawn shape, so the corners of the visible cone
        // count as seen.
        if (sprite && sprite->isVisible() && sprite->boundingBox().containsPoint(targetPoint)) {
            seen = cone;
            break;
        }
    }
    const Data& data = *Data::shareData();
    if (seen != kNone) {
        if (data.jiaoxueStep == 3) return seen;  // the stage 3 script reacts on its own
        zhuishaPlayer();
        isShowWarning = true;
        if (seen != kLeft) canStopZhui = true;
        return seen;
    }
    // The chase may go on, but from the next step the guard uses normal walk figures, and the
    // cones turn with it again.
    isAlert = false;
    if (isZhuisha && canStopZhui) {
        // Cleared so that repeated calls without a sighting schedule the countdown once and do not
        // keep restarting it. stopZhui sets the flag again when the time is up.
        canStopZhui = false;
        scheduleOnce(kStopZhuiTimer, [this](float) { stopZhui(); }, data.baoZhuiTime);
    }
    return kNone;
}

bool Baobiao::isAlertWalk(int action) {
    return action == kAlertDown || action == kAlertLeft || action == kAlertUp || action == kAlertRight;
}
