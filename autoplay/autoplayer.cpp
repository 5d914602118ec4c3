#include "autoplayer.h"
#include "state/ControlMode.h"

#include <algorithm>
#include <cmath>

#include "app/SkillKeys.h"
#include "engine/runtime.h"
#include "engine/steering.h"

namespace autoplay {

namespace {

using engine::Point;

// Taps on screens are spaced so that each lands on a settled screen.
constexpr int kScreenTapCooldown = 20;
constexpr int kSkillCooldown = 30;
// The shop's start button once the scroll has unrolled.
constexpr Point kShopStart(690, 80);
constexpr Point kScreenMiddle(400, 300);
constexpr float kTrapClock = 4.0f;
// The thunder's stars show this soon after the press.
constexpr double kThunderStarsDelay = 0.3;
// Her step along an axis per main tick in joystick mode: closer than this to a line is on it.
constexpr float kOnLine = 6.5f;
// From this close the boss or a door is run at directly rather than tile by tile.
constexpr float kCloseRange = 60;
// Taps land inside the screen between the bands the level ignores.
constexpr float kTapBottom = 78;
constexpr float kTapTop = 417;
constexpr std::uint64_t kTapSpacing = 3;
constexpr int kStoppedFrames = 8;
constexpr std::uint64_t kKeysRelease = 3;
// How long she stands on a tile by the pointer hand before trying the next one.
constexpr double kHandDwell = 0.5;
constexpr std::size_t kHandTiles = 5;

enum Skill { kAfterimage = 1, kStealth = 2, kShield = 3, kDart = 4, kThunder = 5 };

int sign(float v, float deadZone) { return v > deadZone ? 1 : (v < -deadZone ? -1 : 0); }

}  // namespace

Autoplayer::Autoplayer(engine::Runtime& runtime, const AutoplayOptions& options) : runtime_(runtime), options_(options) {}

Autoplayer::~Autoplayer() { engine::setSteeringKeys({}); }

void Autoplayer::tapOnce(Point screenPoint, int cooldownFrames) {
    if (frame_ < nextTapFrame_) return;
    runtime_.tap(screenPoint.x, screenPoint.y);
    nextTapFrame_ = frame_ + static_cast<std::uint64_t>(cooldownFrames);
}

void Autoplayer::beforeFrame() {
    ++frame_;
    view_ = reader_.read(runtime_.runningScene());
    switch (view_.screen) {
        case Screen::ShopReady: tapOnce(kShopStart, kScreenTapCooldown); break;
        case Screen::Dialogue: answerDialogue(); break;
        case Screen::Reward:
            if (view_.collectButton)
                tapOnce(Point(view_.collectButton->midX(), view_.collectButton->midY()), kScreenTapCooldown);
            break;
        case Screen::TapToContinue: tapOnce(kScreenMiddle, kScreenTapCooldown); break;
        case Screen::TapHer: tapOnce(view_.toScreen(view_.ninja), kScreenTapCooldown); break;
        case Screen::Playing:
            if (stats_.playStartSeconds < 0) {
                stats_.playStartSeconds = runtime_.time();
                lastTrapTick_ = runtime_.time();
            }
            play();
            return;
        default: break;
    }
    setKeys(0, 0);
}

void Autoplayer::answerDialogue() {
    if (view_.litButton) {
        tapOnce(Point(view_.litButton->midX(), view_.litButton->midY()), kScreenTapCooldown);
    } else if (view_.tutorial && view_.pointerHand) {
        // The dialogue passes this tap on: she is sent where the hand points.
        tapOnce(view_.toScreen(*view_.pointerHand), kScreenTapCooldown);
    } else {
        tapOnce(kScreenMiddle, kScreenTapCooldown);
    }
}

void Autoplayer::followHand() {
    if (!view_.tutorial || !view_.grid) return;
    if (view_.pointerHand && (!hand_ || hand_->distance(*view_.pointerHand) > 1) &&
        (!handGivenUp_ || handGivenUp_->distance(*view_.pointerHand) > 1)) {
        hand_ = *view_.pointerHand;
        handGivenUp_.reset();
        handStep_ = 0;
        handArrivedAt_ = -1;
        // Its own tile first, then the walkable tiles around it by how close they lie to it.
        const Grid& g = *view_.grid;
        const Tile centre = g.tileOf(*hand_);
        handTiles_ = {centre};
        std::vector<Tile> around;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const Tile t{centre.col + dc, centre.row + dr};
                if ((dc != 0 || dr != 0) && g.inside(t) && !g.blocksSight(t) && g.at(t) != TileKind::Wall)
                    around.push_back(t);
            }
        std::stable_sort(around.begin(), around.end(), [&](Tile a, Tile b) {
            return g.centre(a).distance(*hand_) < g.centre(b).distance(*hand_);
        });
        for (const Tile& t : around)
            if (handTiles_.size() < kHandTiles) handTiles_.push_back(t);
    }
    const std::optional<Tile> target = handTarget();
    if (!target) return;
    if (view_.ninja.distance(view_.grid->centre(*target)) > 8) {
        handArrivedAt_ = -1;
        return;
    }
    if (handArrivedAt_ < 0) handArrivedAt_ = runtime_.time();
    if (runtime_.time() - handArrivedAt_ < kHandDwell) return;
    handArrivedAt_ = -1;
    if (++handStep_ >= handTiles_.size()) {
        handGivenUp_ = hand_;
        hand_.reset();
    }
}

std::optional<Tile> Autoplayer::handTarget() const {
    if (!hand_ || handStep_ >= handTiles_.size()) return std::nullopt;
    return handTiles_[handStep_];
}

void Autoplayer::rememberGuards() {
    if (lastGuardPos_.size() != view_.guards.size()) {
        lastGuardPos_.assign(view_.guards.size(), Point(-1000, -1000));
        guardMemory_.assign(view_.guards.size(), GuardMemory{});
    }
    for (std::size_t i = 0; i < view_.guards.size(); ++i) {
        const Point p = view_.guards[i].pos;
        const float moved = p.distance(lastGuardPos_[i]);
        if (moved < 0.01f) ++guardMemory_[i].stillFrames;
        else guardMemory_[i].stillFrames = 0;
        // Smoothed over a few frames; a jump (first sight) does not count.
        if (moved < 20) guardMemory_[i].speed = 0.9f * guardMemory_[i].speed + 0.1f * moved * 60;
        lastGuardPos_[i] = p;
    }
}

// Every spike rising, emitter arming and camera turning happens on the trap clock's tick; seeing
// one tells when the next comes.
void Autoplayer::noticeTrapTicks() {
    std::vector<int> now;
    for (const SpikeView& s : view_.spikes) now.push_back(s.raised);
    for (const DropperView& d : view_.droppers) now.push_back(d.armed);
    std::vector<int> directions;
    for (const CameraView& c : view_.cameras) directions.push_back(c.direction);
    bool tick = false;
    if (now.size() == lastTrapActions_.size())
        for (std::size_t i = 0; i < now.size(); ++i) tick |= now[i] && !lastTrapActions_[i];
    if (directions.size() == lastCameraDirections_.size())
        for (std::size_t i = 0; i < directions.size(); ++i) tick |= directions[i] != lastCameraDirections_[i];
    if (tick) lastTrapTick_ = runtime_.time();
    lastTrapActions_ = now;
    lastCameraDirections_ = directions;
}

// The thunder's stars float over the guards for as long as they can see nothing; the moment
// between the press and the stars counts as well.
// In the skills lesson the guards look but never react.
bool Autoplayer::guardsBlind() const {
    return view_.stunStars || runtime_.time() < thunderUntil_ || view_.skillsLesson;
}

ThreatInput Autoplayer::threatInput() const {
    ThreatInput in;
    in.view = &view_;
    in.guards = guardMemory_;
    in.guardsBlind = guardsBlind();
    const double sinceTick = runtime_.time() - lastTrapTick_;
    in.trapTickIn = kTrapClock - static_cast<float>(std::fmod(std::max(0.0, sinceTick), kTrapClock));
    in.pathFinderRules = options_.controlMode == kTapMode;
    return in;
}

bool Autoplayer::chooseGoal(const ThreatMap& threats, std::vector<Tile>& goals, std::optional<Point>& closeTarget,
                            Goal& goal) const {
    const Grid& g = *view_.grid;
    const Tile here = g.tileOf(view_.ninja);
    auto reachable = [&](Point p) { return walkDistance(threats, here, g.tileOf(p)) >= 0; };
    if (view_.exitDoor) {
        goal = Goal::Exit;
        goals = {g.tileOf(*view_.exitDoor)};
        if (view_.ninja.distance(*view_.exitDoor) < kCloseRange) closeTarget = *view_.exitDoor;
        return true;
    }
    if (const std::optional<Tile> hand = handTarget()) {
        goal = Goal::Hand;
        goals = {*hand};
        const Point spot = g.centre(*hand);
        if (view_.ninja.distance(spot) < kCloseRange) closeTarget = spot;
        return true;
    }
    for (const BossView& boss : view_.bosses) {
        if (boss.dead) continue;
        if (reachable(boss.pos)) {
            goal = Goal::Boss;
            goals = {g.tileOf(boss.pos)};
            if (view_.ninja.distance(boss.pos) < kCloseRange) closeTarget = boss.pos;
            return true;
        }
        // The boss is beyond the teleport doors: the door on her side.
        for (const Point& door : view_.teleportDoors) {
            if (!reachable(door)) continue;
            goal = Goal::Teleport;
            goals = {g.tileOf(door)};
            if (view_.ninja.distance(door) < kCloseRange) closeTarget = door;
            return true;
        }
        return false;
    }
    return false;
}

void Autoplayer::pressSkill(int number) {
    if (frame_ < nextSkillFrame_) return;
    SkillKeys::press(number);
    nextSkillFrame_ = frame_ + kSkillCooldown;
    // The button's tap also reaches the joystick, which can end the keys' steering while they
    // stay held: let go of the keys for a moment so that pressing them again counts.
    keysReleasedUntil_ = frame_ + kKeysRelease;
    if (number == kThunder) {
        thunderUntil_ = runtime_.time() + kThunderStarsDelay;
        thunderPending_ = true;
    } else if (number == kStealth) {
        ++stats_.stealths;
    } else if (number == kDart) {
        ++stats_.darts;
    }
}

void Autoplayer::considerThunder(bool waiting, bool escaping) {
    const double now = runtime_.time();
    if (!waiting) {
        waitingSince_ = -1;
        return;
    }
    if (waitingSince_ < 0) waitingSince_ = now;
    if (guardsBlind() || view_.guards.empty()) return;
    if (view_.stock[kThunder - 1] <= 0 || !view_.skillReady[kThunder - 1]) return;
    const double played = now - stats_.playStartSeconds;
    // After the kill the guards run fast and one heads for the door: no time to wait there.
    const double patience = escaping ? options_.escapePatienceSeconds : options_.patienceSeconds;
    if (now - waitingSince_ >= patience || played >= options_.hurrySeconds) pressSkill(kThunder);
}

void Autoplayer::play() {
    if (thunderPending_ && view_.stunStars) {
        thunderPending_ = false;
        ++stats_.thunderStrikes;
    }
    rememberGuards();
    noticeTrapTicks();
    if (!view_.grid || view_.grid->cols == 0) return;
    const bool moved = view_.ninja.distance(lastNinja_) >= 0.01f;
    if (!moved) ++stillFrames_;
    else stillFrames_ = 0;
    lastNinja_ = view_.ninja;
    followHand();
    // A tutorial stage has no "tap her" line: any touch on the level starts play, and the keys
    // alone do not. Keys wanted for a while without moving her get a tap on her.
    if (view_.tutorial && options_.controlMode == kJoystickMode) {
        keysIdleFrames_ = moved ? 0 : keysIdleFrames_ + 1;
        if (keysIdleFrames_ >= 30) {
            keysIdleFrames_ = 0;
            tapOnce(view_.toScreen(view_.ninja), 60);
        }
    }

    const ThreatMap threats(threatInput());
    const Grid& g = *view_.grid;
    const Tile here = g.tileOf(view_.ninja);

    // Out of a zone that turned hard first, whatever the goal.
    if (threats.hardAt(view_.ninja) || threats.hard(here)) {
        const Route away = fleeRoute(threats, here);
        if (away.tiles.size() >= 2) {
            decision_ = "flee";
            followTiles(away.tiles);
            return;
        }
    }

    std::vector<Tile> goals;
    std::optional<Point> close;
    Goal goal = Goal::Boss;
    if (!chooseGoal(threats, goals, close, goal)) {
        decision_ = "no goal";
        holdStill();
        return;
    }
    const Route route = planRoute(threats, here, goals);
    decision_ = std::string(goal == Goal::Exit       ? "exit"
                            : goal == Goal::Teleport ? "teleport"
                            : goal == Goal::Hand     ? "hand"
                                                     : "boss") +
                " route " + std::to_string(route.tiles.size()) + (route.reachesGoal ? " to goal" : " to wait");
    if (close && route.reachesGoal) {
        decision_ += " close";
        considerThunder(false, goal == Goal::Exit);
        if (options_.controlMode == kJoystickMode) steerTowards(*close);
        else tapThrough(*close, threats);
        return;
    }
    const bool waiting = !route.reachesGoal && route.tiles.size() < 2;
    considerThunder(!route.reachesGoal, goal == Goal::Exit);
    if (waiting) {
        holdStill();
        return;
    }
    followTiles(route.tiles);
}

// --- Output ------------------------------------------------------------------------------------

void Autoplayer::setKeys(int dx, int dy) {
    if (frame_ < keysReleasedUntil_) dx = dy = 0;
    // Held keys that no longer move her (the steering was ended under them): let go once.
    if ((dx != 0 || dy != 0) && dx == keysDx_ && dy == keysDy_ && stillFrames_ >= kStoppedFrames &&
        view_.screen == Screen::Playing) {
        keysReleasedUntil_ = frame_ + kKeysRelease;
        stillFrames_ = 0;
        dx = dy = 0;
    }
    if (dx == keysDx_ && dy == keysDy_) return;
    keysDx_ = dx;
    keysDy_ = dy;
    engine::setSteeringKeys({dx, dy});
}

void Autoplayer::holdStill() {
    if (options_.controlMode == kJoystickMode) {
        setKeys(0, 0);
        return;
    }
    // A tap on her own tile finds no way and stops her where she is.
    if (stillFrames_ < 2) tapWalkPoint(view_.ninja);
}

void Autoplayer::steerTowards(Point target) {
    const Point d = target - view_.ninja;
    setKeys(sign(d.x, 3), sign(d.y, 3));
}

void Autoplayer::followTiles(const std::vector<Tile>& tiles) {
    if (tiles.size() < 2) {
        holdStill();
        return;
    }
    const Grid& g = *view_.grid;
    if (options_.controlMode == kTapMode) {
        // The furthest tile of the straight run ahead: the game's path-finder walks a straight
        // free run exactly as planned.
        std::size_t last = 1;
        const int dc = tiles[1].col - tiles[0].col, dr = tiles[1].row - tiles[0].row;
        while (last + 1 < tiles.size() && last < 3 && tiles[last + 1].col - tiles[last].col == dc &&
               tiles[last + 1].row - tiles[last].row == dr)
            ++last;
        tapWalk(tiles[last]);
        return;
    }
    const Point here = g.centre(tiles[0]);
    const Point next = g.centre(tiles[1]);
    const Point me = view_.ninja;
    if (tiles[1].row == tiles[0].row) {
        // Along a row: onto its centre line first, then across.
        if (std::fabs(me.y - here.y) > kOnLine) setKeys(0, sign(here.y - me.y, 0));
        else setKeys(sign(next.x - me.x, 0), 0);
    } else {
        if (std::fabs(me.x - here.x) > kOnLine) setKeys(sign(here.x - me.x, 0), 0);
        else setKeys(0, sign(next.y - me.y, 0));
    }
}

void Autoplayer::tapWalkPoint(Point mapPoint) {
    if (options_.controlMode == kJoystickMode) {
        steerTowards(mapPoint);
        return;
    }
    const std::optional<Point> spot = tapSpot(mapPoint);
    if (!spot) return;
    const Point screen = *spot;
    // A tap restarts her walk from where she stands, so taps are spaced: a new target after a
    // few frames, the same one again only when she has stopped short of it.
    const std::uint64_t since = frame_ - lastTapFrame_;
    if (since < kTapSpacing) return;
    if (lastTapTarget_ && lastTapTarget_->distance(mapPoint) < 1 && (stillFrames_ < kStoppedFrames || since < 2 * kStoppedFrames))
        return;
    runtime_.tap(screen.x, screen.y);
    lastTapTarget_ = mapPoint;
    lastTapFrame_ = frame_;
}

std::optional<Point> Autoplayer::tapSpot(Point mapPoint) const {
    // Somewhere in the same tile, out of the bands the level ignores and off the buttons (a tap
    // on the pause button would pause the level).
    const Grid& g = *view_.grid;
    const Point centre = view_.toScreen(g.centre(g.tileOf(mapPoint)));
    const Point wanted = view_.toScreen(mapPoint);
    const float reach = g.tile / 2 - 2;
    std::optional<Point> best;
    for (float dy = -reach; dy <= reach; dy += reach / 3) {
        for (float dx = -reach; dx <= reach; dx += reach / 3) {
            const Point p(centre.x + dx, centre.y + dy);
            if (p.y < kTapBottom || p.y > kTapTop || p.x < 1 || p.x > 799) continue;
            bool onButton = false;
            for (const engine::Rect& b : view_.buttons)
                onButton |= p.x >= b.minX() - 4 && p.x <= b.maxX() + 4 && p.y >= b.minY() - 4 && p.y <= b.maxY() + 4;
            if (onButton) continue;
            if (!best || p.distance(wanted) < best->distance(wanted)) best = p;
        }
    }
    return best;
}

void Autoplayer::tapThrough(Point target, const ThreatMap& threats) {
    // The path-finder walks from tile centre to tile centre: a target on her own tile is reached
    // by walking on to the next tile beyond it.
    const Grid& g = *view_.grid;
    const Tile here = g.tileOf(view_.ninja);
    Tile aim = g.tileOf(target);
    if (aim == here) {
        const Point d = target - view_.ninja;
        Tile beyond = here;
        if (std::fabs(d.x) >= std::fabs(d.y)) beyond.col += d.x > 0 ? 1 : -1;
        else beyond.row += d.y > 0 ? -1 : 1;
        if (!threats.walkable(beyond) || threats.hard(beyond)) return;
        aim = beyond;
    }
    tapWalk(aim);
}

void Autoplayer::tapWalk(Tile target) { tapWalkPoint(view_.grid->centre(target)); }

}  // namespace autoplay
