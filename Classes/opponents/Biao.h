// The straight-flying projectile: the ninja's dart (kind 1) and the bolts and arrows of the
// electric and arrow traps (kind 2). It flies in fixed steps once per frame, vanishes on walls,
// is drawn behind cover (a trap projectile vanishes there too) and parks off the map when it
// reaches the map's first row or column or leaves the map.
//
// The flight direction is shared by every projectile (mUp, mDown, mLeft, mRight below): the last
// direction set by any of them steers all that are flying, so a trap firing turns a flying dart
// downward.
#pragma once

#include <string>

#include "animation/ActionManager.h"
#include "engine/geometry.h"
#include "engine/tmx_node.h"

// The shared flight direction; normally exactly one is set.
extern bool mUp;
extern bool mDown;
extern bool mLeft;
extern bool mRight;

class Biao : public ActionManager {
public:
    enum Kind { kDart = 1, kTrap = 2 };

    // Null when initialisation fails.
    static Biao* create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction);
    using ActionManager::init;
    std::string className() const override { return "Biao"; }

    // Binds the projectile to its map and to the depth base it writes (everyone passes &mFeibz).
    // Starts nothing.
    void biaoStartMove(engine::TmxMapNode* map, int* zOrderRef, int kind);
    // Starts the flight steps; launching again while flying keeps the one timer and its time.
    void fasheBiao();
    void moveToUp();
    void moveToDown();
    void moveToLeft();
    void moveToRight();
    engine::Point changePointToMap(engine::Point point) const;
    // The hit test against the map at the start of every flight step.
    void checkBiao();
    // One flight step (every 0.005 s, so once per frame).
    void updateFeibiao(float dt);

    // --- Fields, in this order -------------------------------------------------------------------
    int* zOrderRef = nullptr;                     // the shared depth base (mFeibz)
    int biaoKind = kDart;
    engine::TmxMapNode* tileMap = nullptr;        // the level map; not retained
    engine::TmxLayerNode* luojiLayer = nullptr;   // its "luoji" layer

private:
    void setDepthBase(int value);
    // Hidden at (-200, 0) with the flight stopped, until the next launch.
    void vanish();
};
