// The ninja's movement: the joystick (eight sectors, tile probes 15 points ahead), tap-to-move
// (a found path walked one tile per step) and the taps that end the intro and start play.
#include <cmath>

#include "state/Data.h"
#include "state/ControlMode.h"
#include "level/Game.h"
#include "level/GameQueries.h"
#include "controls/HRocker.h"
#include "controls/XControlLayer.h"
#include "engine/actions.h"
#include "engine/log.h"

namespace {

using engine::Point;
using game_queries::figure;

// How far ahead of her the straight moves test the ground, and how far she keeps from the edges.
constexpr float kProbe = 15;

// Tap-to-move ignores taps on the HUD strip at the top and the buttons at the bottom.
constexpr float kBottomBand = 75;
constexpr float kTopBandFrom = 420;
constexpr float kTopBandHeight = 70;

bool isWalking(int action) { return NinjaActions::is(action, NinjaActions::Pose::Walk); }

// The joystick's eight sectors (left is split across +-pi). The comparisons are strict, so an angle
// exactly on a boundary, like the "no direction" value 100, selects nothing. Floats on purpose:
// the joystick's angle is one, and a boundary given as a double would never equal it.
struct Sector {
    float from, to;
    void (Game::*move)();
    int canying;       // afterimage action
    int canyingLoops;  // the diagonals to the right keep it running
};
const Sector kSectors[] = {
    {-0.3925f, 0.3925f, &Game::youInside, 0, 1},
    {0.3925f, 1.1775f, &Game::youshang, 0, -1},
    {1.1775f, 1.9635f, &Game::shangInside, 4, 1},
    {1.9635f, 2.7485f, &Game::zuoshang, 6, 1},
    {2.7485f, 3.1416f, &Game::zuoInside, 6, 1},
    {-3.1416f, -2.7485f, &Game::zuoInside, 6, 1},
    {-2.7485f, -1.9635f, &Game::zuoxia, 6, 1},
    {-1.9635f, -1.1775f, &Game::xiaIndise, 2, 1},
    {-1.1775f, -0.3925f, &Game::youxia, 0, -1},
};

}  // namespace

// --- The joystick ---------------------------------------------------------------------------------

void Game::addYaogan() {
    mRocker = HRocker::createHRocker("rocker.png", "10.png", Point(110, 100));
    addChild(mRocker, 50, kTagRocker);
    mRocker->startRocker(false);  // buttons under it must still get their touches
}

void Game::stopYaogan() {
    if (mRocker) mRocker->stoptouch();
}

void Game::allMove() {
    if (isJisha || !beginMove) return;
    if (mControlModel == kJoystickMode && playerLive && playerMoveFlag) playerMove();
    const Data& data = *Data::shareData();
    const bool stageOne = data.isJiaoxue && data.jiaoxueStep == 1;
    if (!isLeijie && !jiaoxueER3 && !stageOne) moveBosses();
}

void Game::playerMove() {
    if (mRocker) playerMoveAt(mRocker->getR());
}

void Game::playerMoveAt(float angle) {
    ActionManager* hero = player();
    if (!hero) return;
    for (const Sector& sector : kSectors) {
        if (!(sector.from < angle && angle < sector.to)) continue;
        (this->*sector.move)();
        showCanying(sector.canying, sector.canyingLoops);
        return;
    }
    // The joystick idles: a walk in progress ends standing the same way.
    if (isWalking(hero->getActionIndex()) && hero->getIsPlay()) huifu();
}

void Game::showCanying(int action, int loops) {
    if (!canyingAni) return;
    if (isCanying) {
        canyingAni->setVisible(true);
        canyingAni->playActionIndex(action, loops);
    } else {
        canyingAni->setVisible(false);
    }
}

void Game::endYinshen() {
    isYinshen = false;
    if (mYinBar) mYinBar->setVisible(false);
    if (mYinBarBg) mYinBarBg->setVisible(false);
    if (ActionManager* hero = player()) hero->setOpcity(255);
}

// The walking action starts before the bounds and probes are tested, so she walks on the spot
// against a wall.
bool Game::startStep(NinjaActions::Facing facing) {
    if (ischuansong) return false;
    ActionManager* hero = player();
    if (!hero) return false;
    if (isYinshen) endYinshen();
    if (isJisha)
        hero->playActionIndex(NinjaActions::action(facing, NinjaActions::Pose::Strike), 1);
    else
        hero->playActionIndex(NinjaActions::action(facing, NinjaActions::Pose::Walk), -1);
    return true;
}

void Game::placePlayer(Point point) {
    if (ActionManager* hero = player()) hero->setPosition(point);
    setViewPointCenter(point);
}

void Game::shangInside() {
    if (!startStep(NinjaActions::Facing::Up)) return;
    const engine::Size map = mMap->map().contentSize();
    const Point p = player()->position();
    const Point n(p.x, p.y + mSpeed);
    if (n.x > 0 && n.y > 0 && n.x < map.width && n.y < map.height - kProbe &&
        isCanMove(changePointToMap(Point(n.x, n.y + kProbe))))
        placePlayer(n);
}

void Game::xiaIndise() {
    if (!startStep(NinjaActions::Facing::Down)) return;
    const engine::Size map = mMap->map().contentSize();
    const Point p = player()->position();
    const Point n(p.x, p.y - mSpeed);
    if (n.x > 0 && n.y > kProbe && n.x < map.width && n.y < map.height &&
        isCanMove(changePointToMap(Point(n.x, n.y - kProbe))))
        placePlayer(n);
}

void Game::youInside() {
    if (!startStep(NinjaActions::Facing::Right)) return;
    const engine::Size map = mMap->map().contentSize();
    const Point p = player()->position();
    const Point n(p.x + mSpeed, p.y);
    if (n.x > 0 && n.y > 0 && n.x < map.width - kProbe && n.y < map.height &&
        isCanMove(changePointToMap(Point(n.x + kProbe, n.y))) && isCanMove(changePointToMap(n)))
        placePlayer(n);
}

void Game::zuoInside() {
    if (!startStep(NinjaActions::Facing::Left)) return;
    const engine::Size map = mMap->map().contentSize();
    const Point p = player()->position();
    const Point n(p.x - mSpeed, p.y);
    if (n.x > kProbe && n.y > 0 && n.x < map.width && n.y < map.height &&
        isCanMove(changePointToMap(Point(n.x - kProbe, n.y))) && isCanMove(changePointToMap(n)))
        placePlayer(n);
}

void Game::youshang() { diagonalMove(1, 1, NinjaActions::Facing::Right); }
void Game::youxia() { diagonalMove(1, -1, NinjaActions::Facing::Right); }
void Game::zuoshang() { diagonalMove(-1, 1, NinjaActions::Facing::Left); }
void Game::zuoxia() { diagonalMove(-1, -1, NinjaActions::Facing::Left); }

// A diagonal step of 0.7 of the speed; its one probe lies half a speed ahead on both axes. Against
// a wall she slides along it vertically.
void Game::diagonalMove(float sx, float sy, NinjaActions::Facing facing) {
    if (!startStep(facing)) return;
    const engine::Size map = mMap->map().contentSize();
    const float s = mSpeed;
    const float d = static_cast<float>(0.7 * static_cast<double>(s));
    const Point p = player()->position();
    const Point n(p.x + sx * d, p.y + sy * d);
    if (!(n.x > 0 && n.y > 0 && n.x < map.width && n.y < map.height)) return;
    if (isCanMove(changePointToMap(Point(n.x + sx * s / 2, n.y + sy * s / 2))))
        placePlayer(n);
    else if (sy > 0)
        shangInside();
    else
        xiaIndise();
}

// --- Tap-to-move ----------------------------------------------------------------------------------

void Game::tapMap(Point location) {
    const engine::Rect bottom(0, 0, size.width, kBottomBand);
    const engine::Rect top(0, kTopBandFrom, size.width, kTopBandHeight);
    if (bottom.containsPoint(location) || top.containsPoint(location) || !playerLive) return;
    const Data& data = *Data::shareData();
    if (data.isJiaoxue && data.jiaoxueStep != 4) dialogueOver(14);
    walkToScreenPoint(location);
}

void Game::walkToScreenPoint(Point location) {
    ActionManager* hero = player();
    if (!hero || !mAstar) return;
    const Point target = location - viewPoint;
    if (ActionManager* marker = figure(mMap->childByTag(kTagZhishi))) {
        marker->setPosition(target);
        marker->setVisible(true);
        marker->playActionIndex(0, -1);
    }
    mPath = mAstar->startFindWay(hero->position(), target, mMap->map());
    // A new tap replaces the walk in progress from wherever she stands.
    hero->stopAllActions();
    playerMoveForPoints();
}

void Game::playerMoveForPoints() {
    ActionManager* hero = player();
    if (!hero) return;
    ActionManager* marker = figure(mMap->childByTag(kTagZhishi));
    if (!mPath) {
        engine::log("没有路可到达");
        if (marker) marker->setVisible(false);
        return;
    }
    if (mPath->empty()) {
        if (canyingAni) canyingAni->setVisible(false);
        if (marker) marker->setVisible(false);
        using NinjaActions::Pose;
        const int stand = NinjaActions::turnTo(hero->getActionIndex(), Pose::Stand, {Pose::Walk});
        if (stand >= 0) hero->playActionIndex(stand, -1);
        engine::log("到达目的地！");
        return;
    }

    if (isYinshen) endYinshen();
    const Point centre = positonForTileCoord(mPath->front()->position);
    mPath->erase(0);
    const float dx = centre.x - hero->position().x;
    const float dy = centre.y - hero->position().y;
    using NinjaActions::Facing;
    Facing facing = Facing::Right;
    int afterimage = 0;
    if (static_cast<int>(std::fabs(dy)) < static_cast<int>(std::fabs(dx))) {
        facing = dx > 0 ? Facing::Right : Facing::Left;
        afterimage = dx > 0 ? 0 : 6;
    } else {
        facing = dy > 0 ? Facing::Up : Facing::Down;
        afterimage = dy > 0 ? 4 : 2;
    }
    hero->playActionIndex(NinjaActions::action(facing, NinjaActions::Pose::Walk), -1);
    showCanying(afterimage, 1);
    if (!playerLive) return;
    hero->runAction(engine::Sequence::create({
        engine::MoveTo::create(mSpeed, centre),
        engine::CallFunc::create(this, &Game::playerMoveForPoints, "Game::playerMoveForPoints"),
    }));
}

// --- Taps on the level ----------------------------------------------------------------------------

// The intro's taps: the first after the pan to the boss pans back, the next one starts play (and in
// tap mode also sends her where it landed).
void Game::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (isJisha || mIsPause || !mMap) return;
    if (moveMapTo && begingame) {
        moveMapTo = false;
        begingame = false;
        moveMapview(mapPoint);
        if (mTipLabel) mTipLabel->setVisible(false);
    }
    if (begintouch && begingame) {
        begingame = false;
        if (engine::Layer* controls = controlLayer()) controls->setTouchEnabled(true);
        if (mTipLabel) mTipLabel->removeFromParent();
    }
    if (!begintouch) return;
    if (mControlModel == kTapMode) {
        for (engine::Touch* touch : touches) {
            if (ischuansong) return;
            tapMap(touch->location);
        }
    }
    if (!beginMove && playerLive) startPlay();
    beginMove = true;
}

