// The laser gate: an emitter that rests, charges and then fires a beam straight down for one
// 1.5 s tick. The beam is a separate sprite on the map (a sibling of the gate) showing the top
// rows of "jiguangx.png"; it hangs from 10 points above the gate and grows 5 points per update
// until its lower end is over a cover tile, where it hovers, or leaves the map, where it goes out
// until the next firing.
//
// Timers of its own, both started by playJiguang: the beam update every 0.01 s and the firing
// cycle every 1.5 s. Pausing the gate (Node::pause) freezes both together with its animation.
#pragma once

#include <string>

#include "animation/ActionManager.h"
#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/sprite.h"
#include "engine/tmx_node.h"

class Jiguang : public ActionManager {
public:
    // Emitter actions of "jiguang.ani".
    enum Action { kRest = 0, kCharge = 1 };
    static constexpr float kBeamWidth = 19;
    static constexpr int kBeamStep = 5;
    // The beam hangs from this far above the gate's point.
    static constexpr float kNozzleHeight = 10;
    // The head: this far above the ninja's point.
    static constexpr float kHeadHeight = 30;
    static constexpr float kUpdateInterval = 0.01f;
    static constexpr float kCycleInterval = 1.5f;

    // Null when initialisation fails.
    static Jiguang* create(const char* aniFile, const engine::RefVector<engine::Texture>& textures, int firstAction);
    using ActionManager::init;
    std::string className() const override { return "Jiguang"; }

    // The hidden beam on the gate's parent (z 2, anchor (0.5, 0)). Once, after the gate is on the
    // map; without a parent there is nothing to hang it on (logged).
    void addJiguangX();
    // Binds the gate to the map and its "luoji" layer and starts the two timers.
    void playJiguang(engine::TmxMapNode* map);
    // The firing cycle, every 1.5 s: rest -> charge x4 -> beam on for one tick -> rest.
    void changeXian(float dt = 0);
    // The beam's length and placement, every 0.01 s.
    void updateJiguangX(float dt = 0);
    // False only on a "luoji" tile whose "isZhedang" is "true": only cover stops the beam.
    bool ispeng(engine::Point tile) const;
    // Map point -> tile (column, row), truncating; (0, 0) before the map is known.
    engine::Point changePointToMap(engine::Point point) const;
    // Whether the visible beam holds the ninja's point or the point 30 above it.
    bool ischufa(const engine::Node* ninja) const;

    // --- Fields, in this order -------------------------------------------------------------------
    int beamLen = 0;
    engine::TmxMapNode* tileMap = nullptr;       // the level map; not retained
    engine::TmxLayerNode* luojiLayer = nullptr;  // its "luoji" layer
    engine::RefPtr<engine::Sprite> beamSprite;   // retained; released with the gate
};
