// The guard: a patrolling opponent that walks tile by tile along paths of its own path-finder,
// between random patrol points, to a point it is summoned to, or after the ninja once it has seen
// her; at the end of a patrol walk it looks around in all four directions.
//
// It sees through one of four rectangular cones (siblings on the map) that grow by 5 points per
// update and shrink again at wall tiles; the level tests the ninja against them (GuardVision.h).
//
// Timers of its own: planning every 1.0 s and the update (drawing order, cones, "!" mark) every
// 0.01 s, both started by preToWalk; the look-around's one-shots and the chase end. Freezing the
// guard pauses all of them together with the running step.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "animation/ActionManager.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/tmx_node.h"
#include "pathfinding/xAstar.h"

class Baobiao : public ActionManager {
public:
    // Walking actions of "baobiao.ani", all looping and unmirrored.
    enum Action {
        kWalkDown = 0,
        kAlertDown = 2,
        kWalkLeft = 4,
        kAlertLeft = 6,
        kWalkUp = 7,
        kAlertUp = 9,
        kWalkRight = 10,
        kAlertRight = 12,
    };
    // Which cone saw the ninja (isInShiye).
    enum Cone { kNone = 0, kLeft = 1, kRight = 2, kUp = 3, kDown = 4 };

    // Cone pictures: 130 deep, 100 across, the line of sight in the middle.
    static constexpr int kConeDepth = 130;
    static constexpr int kConeHalfWidth = 50;
    // The "!" mark floats this far above the guard.
    static constexpr float kWarningHeight = 60;

    // Null when initialisation fails.
    static Baobiao* create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction);
    using ActionManager::init;
    bool init(const char* aniFile, const engine::RefVector<engine::Texture>& figureTextures, int firstAction);
    ~Baobiao() override;
    std::string className() const override { return "Baobiao"; }
    // Leaving the scene releases the path-finder (planning makes a new one should it come back).
    void onExit() override;

    // --- Movement and state machine ------------------------------------------------------------
    // Copies the patrol points, binds the guard to the map and its "luoji" layer and starts the
    // planning (1.0 s) and update (0.01 s) timers. Called once per guard when play starts.
    void preToWalk(const std::vector<engine::Point>& points, engine::TmxMapNode* map);
    // The planning step: picks the target, applies the two-half rule of the two-boss levels, plans
    // and starts walking. Nothing while frozen, walking or in tutorial stage 3.
    void getPath();
    // Takes the next step of pathArray; re-called at the end of each step.
    void moveForPoints();
    // Sends the guard to `point` (on level 3 outside the tutorial a random patrol point instead).
    // Callers set isCalled first.
    void movetopoint(engine::Point point);
    // Starts or renews a chase towards targetPoint.
    void zhuishaPlayer();
    // Ends a chase; the vision scheduling it once after the ninja is lost.
    void stopZhui();
    // Ends the look-around.
    void resumeMove();
    // Faces up, left, down and right in place, 0.4 s apart, then resumeMove.
    void saoMiao();
    void moveToUp();
    void moveToDwon();
    void moveToLeft();
    void moveToRight();

    // The level's freeze (pause, skills, death): chase and alert cleared, planning off, every
    // timer and the running step paused where they are.
    void stopBaobiao();
    // Unfreezes: chase and alert cleared, timers and the step go on from where they stopped.
    void resumeBaobiao();

    // --- Map conventions -------------------------------------------------------------------------
    // Map point -> tile (column, row), truncating; (-1, -1) before the map is known.
    engine::Point changePointToMap(engine::Point point) const;
    // Tile -> its centre in map points, each coordinate truncated.
    engine::Point positonForTileCoord(engine::Point tile) const;
    // Whether the "luoji" tile under a map point is a wall ("isPeng" "true"); cover does not count.
    bool isZhangai(engine::Point point) const;

    // Drawing order against cover: 0 on a cover tile, 49 off any tile.
    void updateZorder();
    // updateZorder, updateShiye, updateWarning; every 0.01 s.
    void allupdate();

    // --- Vision ------------------------------------------------------------------------------------
    // The four cones on the guard's parent, hidden, around the guard. Once, after the guard is on
    // the map.
    void addShiye();
    // The hidden "!" mark on the guard's parent (z 10, scale 0.3).
    void addwarning();
    // Grows, shrinks or resets each cone by its probes, then shows the one the walk faces.
    void updateShiye();
    void updateWarning();
    // The cone that sees `ninja` (Cone), 0 for none; a sighting starts or renews the chase and a
    // loss schedules its end. targetPoint always becomes her position.
    int isInShiye(engine::Node* ninja);

    // The sprite of a cone (kLeft ... kDown), or null.
    engine::Sprite* coneSprite(int cone) const;
    // A cone's depth ahead of the guard (0 ... 130).
    int coneDepth(int cone) const;

    // Whether an action is one of the four alert walks.
    static bool isAlertWalk(int action);

    // --- Fields, in this order ---------------------------------------------------------------------
    engine::RefPtr<xAstar> astar;
    int leftCut = 0;
    float leftUp = 0, leftDown = 0;
    int rightLen = 0;
    float rightUp = 0, rightDown = 0;
    int upCut = 0;
    float upLeft = 0, upRight = 0;
    int downLen = 0;
    float downLeft = 0, downRight = 0;
    engine::Point targetPoint;
    engine::TmxMapNode* tileMap = nullptr;       // the level map (the guard's parent); not retained
    engine::TmxLayerNode* luojiLayer = nullptr;  // its "luoji" layer
    bool isMoving = false;
    bool isAlert = false;
    bool isZhuisha = false;
    bool isStop = false;
    bool isShowWarning = false;
    bool isCalled = false;
    bool canStopZhui = false;
    engine::Point lastPosition;
    engine::RefPtr<engine::Sprite> shiyeLeft, shiyeDown, shiyeUp, shiyeRight;
    engine::RefPtr<engine::Sprite> warningSprite;
    float moveTime = 0.2f;
    std::vector<engine::Point> xunluoPoints;
    // None before the first plan and after a plan that found no path; empty at the destination.
    std::optional<xAstar::Path> pathArray;

private:
    // Patrol point `index`, wrapped into the list (callers check it is not empty).
    engine::Point patrolPoint(unsigned long index) const;
    bool applyTwoHalfRule();
    void faceTowards(engine::Point step);
    void walkAction(int normal, int alert);
    void resetCone(int cone);
    void growCone(int cone);
    bool coneActive(const engine::Sprite* cone) const;
    bool warnedNoPatrol_ = false;
};
