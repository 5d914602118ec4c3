// Particle descriptions (property lists) and the deterministic emitter simulation.
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/particle_desc.h"
#include "engine/random.h"

namespace engine {
namespace {

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        setLogToStderr(false);
        clearCapturedLog();
    }
    void TearDown() override { setLogToStderr(true); }

    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
               "</dict>\n</plist>\n";
    }
    // A simple emitter: one kind of particle, no randomness unless a variance is set.
    static ParticleDesc steady() {
        ParticleDesc d;
        d.maxParticles = 100;
        d.emissionRate = 10;
        d.lifespan = 2;
        d.angle = 90;
        d.speed = 10;
        d.startSize = 8;
        d.endSize = 4;
        d.startColor = Color4F{1, 1, 1, 1};
        d.endColor = Color4F{1, 1, 1, 0};
        return d;
    }
    static void run(ParticleSimulation& simulation, int frames) {
        for (int i = 0; i < frames; ++i) simulation.update(1.0f / 60);
    }
};

TEST_F(ParticleTest, ParsesThePetalDescription) {
    bool ok = false;
    const ParticleDesc d = Particles::loadDescription("petals.plist", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(capturedLog().empty());
    EXPECT_EQ(d.maxParticles, 70);
    EXPECT_FLOAT_EQ(d.emissionRate, 9);
    EXPECT_FLOAT_EQ(d.duration, -1);
    EXPECT_FLOAT_EQ(d.lifespan, 7);
    EXPECT_FLOAT_EQ(d.lifespanVariance, 1.5f);
    EXPECT_FLOAT_EQ(d.sourceVarianceX, 420);
    EXPECT_FLOAT_EQ(d.angle, 280);
    EXPECT_FLOAT_EQ(d.gravityY, -6);
    EXPECT_FLOAT_EQ(d.spinPerSecondVariance, 70);
    EXPECT_EQ(d.startColor, (Color4F{1.0f, 0.93f, 0.96f, 0.95f}));
    EXPECT_EQ(d.endColor, (Color4F{1.0f, 0.86f, 0.92f, 0.0f}));
    EXPECT_EQ(d.textureFileName, "yinghua.png");
    EXPECT_FALSE(d.blendAdditive);
}

TEST_F(ParticleTest, ValueFormsAndUnknownKeys) {
    ParticleDesc d;
    EXPECT_TRUE(Particles::parseDescription(plist("<key>blendAdditive</key><true/>"
                                                  "<key>speed</key><integer> 12 </integer>"
                                                  "<key>angle</key><real>-4.5e1</real>"
                                                  "<key>somethingNew</key><real>3</real>"
                                                  "<key>startColorR</key><real>1.7</real>"),
                                            d));
    EXPECT_TRUE(d.blendAdditive);
    EXPECT_FLOAT_EQ(d.speed, 12);
    EXPECT_FLOAT_EQ(d.angle, -45);
    EXPECT_FLOAT_EQ(d.startColor.r, 1);  // colours are clamped to 0..1
}

TEST_F(ParticleTest, BrokenDescriptionsLogAndFallBack) {
    struct Case {
        const char* what;
        std::string xml;
        const char* logged;
        int maxParticles;  // what survives
    };
    const Case cases[] = {
        {"not XML", "this is not a property list", "not well-formed XML", 0},
        {"truncated", plist("<key>maxParticles</key><integer>5</integer>").substr(0, 60), "not well-formed XML", 0},
        {"wrong root", "<dict><key>maxParticles</key><integer>5</integer></dict>", "no <plist> element", 0},
        {"no dict", "<plist version=\"1.0\"><array/></plist>", "no <dict>", 0},
        {"bad number", plist("<key>maxParticles</key><integer>5</integer><key>speed</key><real>fast</real>"),
         "not a number for \"speed\"", 5},
        {"number as text", plist("<key>maxParticles</key><string>5</string>"), "expected a number for \"maxParticles\"", 0},
        {"value missing", plist("<key>speed</key><key>maxParticles</key><integer>5</integer>"),
         "key \"speed\" has no value", 5},
        {"too many", plist("<key>maxParticles</key><integer>999999</integer>"), "clamped", Particles::kParticleLimit},
    };
    for (const Case& c : cases) {
        clearCapturedLog();
        ParticleDesc d;
        d.maxParticles = 123;
        EXPECT_FALSE(Particles::parseDescription(c.xml, d, c.what)) << c.what;
        EXPECT_TRUE(logContains(c.logged)) << c.what << ": " << (capturedLog().empty() ? "" : capturedLog().back());
        EXPECT_EQ(d.maxParticles, c.maxParticles) << c.what;
    }
    bool ok = true;
    EXPECT_EQ(Particles::loadDescription("missing.plist", &ok).maxParticles, 0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(logContains("particles \"missing.plist\": cannot read the file"));
}

TEST_F(ParticleTest, EmitsAtItsRateUpToTheLimit) {
    struct Case {
        const char* what;
        float rate;
        int limit;
        float lifespan;
        int frames;
        std::size_t alive;
    };
    const Case cases[] = {
        {"10 per second for 1 s", 10, 100, 5, 60, 10},
        {"capped by maxParticles", 1000, 7, 5, 60, 7},
        {"rate 0 means limit / lifespan", 0, 20, 2, 60, 10},
        {"lifespan ends particles", 10, 100, 0.5f, 120, 5},
        {"nothing without particles", 10, 0, 5, 60, 0},
    };
    for (const Case& c : cases) {
        ParticleDesc d = steady();
        d.emissionRate = c.rate;
        d.maxParticles = c.limit;
        d.lifespan = c.lifespan;
        UniformRandom random(7);
        ParticleSimulation simulation(d, &random);
        run(simulation, c.frames);
        // One emission may land on either side of the last frame's edge.
        EXPECT_NEAR(static_cast<double>(simulation.count()), static_cast<double>(c.alive), 1.0) << c.what;
        EXPECT_LE(simulation.count(), static_cast<std::size_t>(c.limit)) << c.what;
    }
}

TEST_F(ParticleTest, ParticlesMoveAgeAndFadeAsDescribed) {
    ParticleDesc d = steady();
    d.maxParticles = 1;
    d.gravityX = 6;  // 1 s: velocity x 6, position x 3
    UniformRandom random(1);
    ParticleSimulation simulation(d, &random);
    run(simulation, 60);
    ASSERT_EQ(simulation.count(), 1u);
    const Particle& p = simulation.particles()[0];
    // Emitted in the 6th frame (0.1 s), it has lived 55 frames.
    const float lived = 55.0f / 60;
    EXPECT_NEAR(p.position.y, 10 * lived, 0.05);
    EXPECT_NEAR(p.position.x, 3 * lived * lived, 0.05);
    EXPECT_NEAR(p.size, 8 - 2 * lived, 0.01);
    EXPECT_NEAR(p.color.a, 1 - lived / 2, 0.01);
    EXPECT_NEAR(p.timeToLive, 2 - lived, 0.01);
}

TEST_F(ParticleTest, FiniteDurationStopsEmittingThenEmpties) {
    ParticleDesc d = steady();
    d.duration = 0.5f;
    d.lifespan = 1;
    ParticleSimulation simulation(d);
    run(simulation, 30);
    EXPECT_FALSE(simulation.isEmitting());
    const std::size_t alive = simulation.count();
    EXPECT_GT(alive, 0u);
    run(simulation, 30);
    EXPECT_LE(simulation.count(), alive);
    run(simulation, 30);
    EXPECT_TRUE(simulation.isDone());
    simulation.reset();
    EXPECT_TRUE(simulation.isEmitting());
    EXPECT_EQ(simulation.elapsed(), 0);
}

TEST_F(ParticleTest, SameStreamSameParticlesAndOnlyTheVisualStreamIsDrawn) {
    const ParticleDesc petals = Particles::loadDescription("petals.plist");
    auto snapshot = [&](std::uint32_t seed) {
        UniformRandom random(seed);
        ParticleSimulation simulation(petals, &random);
        run(simulation, 600);
        std::vector<float> values;
        for (const Particle& p : simulation.particles())
            for (float v : {p.position.x, p.position.y, p.size, p.rotation, p.color.a, p.timeToLive}) values.push_back(v);
        return values;
    };
    const std::vector<float> first = snapshot(42);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, snapshot(42));
    EXPECT_NE(first, snapshot(43));

    Random::seedAll(5);
    const std::uint64_t gameDraws = Random::game().drawCount();
    const std::uint64_t visualDraws = Random::visual().drawCount();
    ParticleSimulation simulation(petals);
    run(simulation, 60);
    EXPECT_GT(Random::visual().drawCount(), visualDraws);
    EXPECT_EQ(Random::game().drawCount(), gameDraws);
    EXPECT_EQ(Random::gameLrand48().drawCount(), 0u);
}

}  // namespace
}  // namespace engine
