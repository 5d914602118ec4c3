// The petal effect as a node: pausing freezes it, removal ends it, and its randomness is its own
// and repeatable.
#include "core_support.h"
#include "engine/files.h"
#include "engine/particle_node.h"
#include "engine/random.h"

namespace {

using engine::ParticleNode;
using engine::Point;

// Runs the petal effect inside a scene and compares particle positions taken at different moments.
// The fixture provides the running scene and a helper that adds the effect to it, after which
// stepping the runtime moves the simulation. The particles draw their random values from a shared
// visual stream, so a repeatable run must seed that stream before the node is created.
class ParticleNodeTest : public coretest::CoreTest {
protected:
    void SetUp() override {
        coretest::CoreTest::SetUp();
        engine::Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        scene = runScene();
    }
    ParticleNode* petals() {
        ParticleNode* node = ParticleNode::create("petals.plist");
        node->setPosition(267, 480);
        scene->addChild(node, 2, 5010);
        return node;
    }
    // Copies the positions out, so a later comparison is made with a snapshot and not with the
    // live particles.
    static std::vector<Point> positions(const ParticleNode& node) {
        std::vector<Point> out;
        for (const engine::Particle& p : node.simulation().particles()) out.push_back(p.position);
        return out;
    }
    engine::Scene* scene = nullptr;
};

TEST_F(ParticleNodeTest, PausingFreezesTheParticlesAndResumingContinuesThem) {
    ParticleNode* node = petals();
    rt().stepSeconds(2);
    // Without this check, two empty lists would count as a successful freeze.
    ASSERT_GT(node->particleCount(), 5u);
    const std::vector<Point> before = positions(*node);

    node->pause();
    rt().stepSeconds(1);
    EXPECT_EQ(positions(*node), before) << "nothing moves or is born while paused";

    node->resume();
    rt().stepFrame();
    const std::vector<Point> after = positions(*node);
    ASSERT_GE(after.size(), before.size());
    // Comparing by index works only while no particle dies. The shortest life in this description
    // is 7 - 1.5 = 5.5 seconds, and only about two have been simulated.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NE(after[i], before[i]) << "particle " << i;
}

TEST_F(ParticleNodeTest, SameSeedSameParticlesFromTheEffectsOwnStream) {
    const std::uint64_t gameDraws = engine::Random::game().drawCount();
    std::vector<std::vector<Point>> runs;
    for (int run = 0; run < 2; ++run) {
        // The stream is seeded again for each run, so both start from the same point in it.
        engine::Random::visual().setSeed(20240601);
        ParticleNode* node = petals();
        rt().stepSeconds(1.5);
        runs.push_back(positions(*node));
        // A node left in the scene would keep drawing from the same stream and disturb the second
        // run.
        node->removeFromParent();
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(engine::Random::game().drawCount(), gameDraws) << "the game's stream is untouched";
}

TEST_F(ParticleNodeTest, RemovalEndsTheEffectAndDrawingFollowsTheParticles) {
    // The reference keeps the node alive after its removal, so its particles and timer can still
    // be inspected.
    engine::RefPtr<ParticleNode> node = petals();
    rt().stepSeconds(1);
    const std::size_t alive = node->particleCount();
    ASSERT_GT(alive, 0u);

    coretest::RecordingRenderer recorder;
    node->visit(recorder, engine::Affine());
    // No petal picture among the fixtures: each particle is a square of its colour.
    EXPECT_EQ(recorder.calls.size(), alive);

    node->removeFromParent();
    const std::vector<Point> frozen = positions(*node);
    // The runtime keeps running for a second, so an update still scheduled would move the
    // particles.
    rt().stepSeconds(1);
    EXPECT_FALSE(node->isScheduled(engine::Scheduler::kUpdateName));
    EXPECT_EQ(positions(*node), frozen);
}

TEST_F(ParticleNodeTest, AMissingDescriptionGivesAnEffectWithoutParticles) {
    ParticleNode* node = ParticleNode::create("no_such_effect.plist");
    // A missing description is only logged and a usable node still comes back, so a caller can
    // position and add it as usual.
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    rt().stepSeconds(1);
    EXPECT_EQ(node->particleCount(), 0u);
    EXPECT_TRUE(engine::logContains("no_such_effect.plist"));
}

}  // namespace
