// Laser gates on laser.tmx: how the level builds them, the 1.5 s firing cycle, the beam growing 5
// points per update to the cover and hovering there or running off the bottom of the map and
// staying out until the next firing, the hit test with her head, the invincibility after a
// revive, and pausing with the beam on.
#include <cmath>
#include <vector>

#include "hazards/Hazards.h"
#include "hazards/Jiguang.h"
#include "engine/director.h"
#include "game/fixtures/hazards/hazard_stage.h"

namespace {

using engine::Point;

// One frame of a gate as the beam update left it.
struct Sample {
    bool visible;
    float height;
    Point end;
    int action;
};

class LaserTest : public HazardStage {
protected:
    void SetUp() override {
        HazardStage::SetUp();
        openMap("laser.tmx");
        Data::shareData()->jiguangNum = 2;
        ASSERT_EQ(addLevelJiguang(map_, *Data::shareData(), gates_), 2);
        start();
    }

    Jiguang* gate(int index) const { return static_cast<Jiguang*>(gates_[static_cast<std::size_t>(index)]); }

    Sample sample(int index) const {
        const engine::Sprite& beam = *gate(index)->beamSprite;
        return {beam.isVisible(), beam.contentSize().height, beam.position(), gate(index)->getActionIndex()};
    }

    // Starts the gates and records both every frame for `frames` frames (index 0 = the first frame
    // after the start).
    void runGates(int frames) {
        startLevelJiguang(gates_, map_);
        for (int n = 0; n < frames; ++n) {
            runtime_.stepFrame();
            for (int g = 0; g < 2; ++g) samples_[g].push_back(sample(g));
        }
    }

    // The first frame at or after `from` whose visibility is `visible`, -1 when none.
    int firstFrame(int g, int from, bool visible) const {
        for (std::size_t n = static_cast<std::size_t>(from); n < samples_[g].size(); ++n)
            if (samples_[g][n].visible == visible) return static_cast<int>(n);
        return -1;
    }

    engine::RefVector<ActionManager> gates_;
    std::vector<Sample> samples_[2];
};

TEST_F(LaserTest, BuildsGatesAtTheirObjectsWithHiddenBeams) {
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        Jiguang* jg = gate(g);
        EXPECT_EQ(jg->parent(), map_);
        EXPECT_EQ(jg->zOrder(), 10);
        EXPECT_EQ(jg->position(), object(g == 0 ? "jiguang1" : "jiguang2"));
        EXPECT_FLOAT_EQ(jg->getActionSpeed(), 0.05f);
        EXPECT_EQ(jg->getFileName(), "jiguang.ani");
        EXPECT_EQ(jg->getActionIndex(), Jiguang::kRest);
        ASSERT_NE(jg->beamSprite, nullptr);
        EXPECT_EQ(jg->beamSprite->parent(), map_);
        EXPECT_EQ(jg->beamSprite->zOrder(), 2);
        EXPECT_EQ(jg->beamSprite->anchor(), Point(0.5f, 0));
        EXPECT_FALSE(jg->beamSprite->isVisible());
        EXPECT_EQ(jg->beamSprite->texture()->name(), "jiguangx.png");
        EXPECT_FALSE(jg->isScheduled("Jiguang::changeXian"));  // idle until play starts
    }
    EXPECT_TRUE(engine::logContains("创建第1个激光：jiguang1"));
    EXPECT_TRUE(engine::logContains("创建第2个激光：jiguang2"));
    // Only cover stops a beam: a wall or a plain cell does not.
    gate(0)->playJiguang(map_);
    EXPECT_FALSE(gate(0)->ispeng(Point(2, 8)));
    EXPECT_TRUE(gate(0)->ispeng(Point(6, 5)));
    EXPECT_TRUE(gate(0)->ispeng(Point(6, 9)));
    EXPECT_TRUE(gate(0)->ispeng(Point(0, 0)));
    EXPECT_EQ(gate(0)->changePointToMap(Point(39.9f, 479.9f)), Point(0, 0));
}

TEST_F(LaserTest, FiresOnTicksGrowsFivePerUpdateAndHoversOverCoverOrRunsOff) {
    runGates(560);
    // Tick 1 (frame 89): the rest has ended, the charge starts; tick 2 (179): the beam goes on.
    EXPECT_EQ(samples_[0][88].action, Jiguang::kRest);
    EXPECT_EQ(samples_[0][89].action, Jiguang::kCharge);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(firstFrame(g, 0, true), 179);
        // From its first update on the beam hangs from 10 above the gate and grows by 5.
        for (int k = 0; k < 50; ++k) {
            const Sample& s = samples_[g][static_cast<std::size_t>(180 + k)];
            ASSERT_TRUE(s.visible);
            EXPECT_EQ(s.height, 5.0f * static_cast<float>(k + 1));
            EXPECT_EQ(s.end, gate(g)->position() + Point(0, 10 - s.height));
        }
    }

    // Over cover (top edge y 160): it hovers, 5 up and down, until tick 3 (frame 269) puts it out.
    for (int n = 240; n < 269; ++n) {
        const Sample& s = samples_[0][static_cast<std::size_t>(n)];
        ASSERT_TRUE(s.visible) << n;
        EXPECT_GE(s.height, 260.0f) << n;
        EXPECT_LE(s.height, 275.0f) << n;
        EXPECT_GE(s.end.y, 155.0f) << n;
        EXPECT_LE(s.end.y, 170.0f) << n;
        EXPECT_EQ(std::abs(s.height - samples_[0][static_cast<std::size_t>(n - 1)].height), 5.0f) << n;
    }
    EXPECT_FALSE(samples_[0][269].visible);
    EXPECT_EQ(samples_[0][269].action, Jiguang::kRest);
    // Rest, charge, and the next firing two ticks later.
    EXPECT_EQ(firstFrame(0, 269, true), 449);

    // No cover: 430 points later its end is at the bottom; the next update puts it out, back at
    // the gate with 5 points, until the next firing at tick 3 (the gate never rested).
    EXPECT_EQ(samples_[1][265].height, 430.0f);
    EXPECT_EQ(samples_[1][265].end.y, 0.0f);
    EXPECT_EQ(firstFrame(1, 180, false), 266);
    EXPECT_EQ(samples_[1][266].end, gate(1)->position());
    EXPECT_EQ(samples_[1][266].height, 5.0f);
    EXPECT_EQ(firstFrame(1, 266, true), 269);
    EXPECT_EQ(samples_[1][269].action, Jiguang::kCharge);
    EXPECT_EQ(samples_[1][272].height, 15.0f);
}

TEST_F(LaserTest, HerHeadInTheBeamKillsUnlessSheIsInvincible) {
    engine::Node* ninja = engine::Node::create();
    map_->addChild(ninja);
    EXPECT_EQ(checkLevelJiguang(gates_, ninja, false), HazardEvent::kNothing);  // not fired yet
    startLevelJiguang(gates_, map_);
    runtime_.stepFrames(250);  // gate 1 hovers with its end between 155 and 170
    ASSERT_TRUE(gate(0)->beamSprite->isVisible());
    struct Case {
        Point at;
        bool inBeam;  // her point or her head (30 above)
    };
    const Case cases[] = {
        {{100, 140}, true},   // below the end, head (170) inside
        {{100, 110}, false},  // head at 140: under the beam
        {{100, 300}, true},
        {{109, 300}, true},   // 19 wide: 90.5 ... 109.5
        {{110, 300}, false},
        {{91, 420}, true},
    };
    for (const Case& c : cases) {
        for (bool wudi : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " wudi " << wudi);
            ninja->setPosition(c.at);
            EXPECT_EQ(gate(0)->ischufa(ninja), c.inBeam);
            // Invincible after a revive: the beam does not kill.
            EXPECT_EQ(checkLevelJiguang(gates_, ninja, wudi),
                      c.inBeam && !wudi ? HazardEvent::kTrapKill : HazardEvent::kNothing);
        }
    }
    EXPECT_EQ(checkLevelJiguang(gates_, nullptr, false), HazardEvent::kNothing);
}

TEST_F(LaserTest, PausingWithTheBeamOnFreezesItOnUntilTheTickAfterResuming) {
    runGates(200);  // both beams on since frame 179
    const Sample before = sample(0);
    ASSERT_TRUE(before.visible);
    pauseLevelJiguang(gates_);
    runtime_.stepSeconds(3.0);
    EXPECT_EQ(sample(0).height, before.height);
    EXPECT_EQ(sample(0).end, before.end);
    EXPECT_TRUE(sample(0).visible);
    resumeLevelJiguang(gates_);
    // 20 frames of the tick had run: 70 more to go.
    runtime_.stepFrames(69);
    EXPECT_TRUE(sample(0).visible);
    EXPECT_NE(sample(0).height, before.height);
    runtime_.stepFrame();
    EXPECT_FALSE(sample(0).visible);
}

}  // namespace
