// Particle descriptions (property lists) and the deterministic emitter simulation.
#include <gtest/gtest.h>

#include <optional>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/particle_desc.h"
#include "engine/random.h"

namespace engine {
namespace {

// Tests the property list parser and the emitter simulation without a scene or a renderer. Parser
// tests take the petal file, change a single entry in its text and check the resulting field
// together with the captured log. Simulation tests start from a plain emitter whose results can be
// worked out by hand and advance it in fixed steps. The captured log and the random streams are
// shared by the whole process, so tests clear, seed or measure them before relying on them.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::setResourceRoot(SP_TEST_FIXTURES "/media");
        // Many cases provoke log lines on purpose, so they are kept off the error output. TearDown
        // switches the output back on because the setting outlives the test.
        setLogToStderr(false);
        clearCapturedLog();
    }
    void TearDown() override { setLogToStderr(true); }

    static std::string petalsText() {
        std::optional<Bytes> bytes = Files::read("petals.plist");
        // An unreadable file gives an empty string, which makes the parsing checks fail instead of
        // dereferencing an empty optional.
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // The petal file with the value line after `key` replaced (or the key and its value removed
    // when `value` is empty).
    static std::string petalsWith(const std::string& key, const std::string& value) {
        // The edit relies on the file's layout: the key on one line and its value on the next. A
        // key that is not found leaves the text unchanged.
        std::string text = petalsText();
        const std::size_t at = text.find("<key>" + key + "</key>");
        if (at == std::string::npos) return text;
        // If the key is on the first line, rfind returns npos, and adding 1 wraps it to 0, the
        // start of the text.
        const std::size_t lineStart = text.rfind('\n', at) + 1;
        const std::size_t valueStart = text.find('\n', at) + 1;
        const std::size_t valueEnd = text.find('\n', valueStart);
        // The extra 1 takes the closing line break too, so no blank line is left where the two
        // lines were.
        if (value.empty()) return text.erase(lineStart, valueEnd - lineStart + 1);
        return text.replace(valueStart, valueEnd - valueStart, value);
    }
    // A simple emitter: one kind of particle, no randomness unless a variance is set.
    static ParticleDesc steady() {
        ParticleDesc d;
        d.maxParticles = 100;
        d.emissionRate = 10;
        // With 10 births per second and 2 seconds of life, about 20 particles are alive once
        // births and deaths balance, well below the limit of 100.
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
        // The step is fixed at a sixtieth of a second, so 60 frames are one simulated second
        // whatever the speed of the machine.
        for (int i = 0; i < frames; ++i) simulation.update(1.0f / 60);
    }
};

TEST_F(ParticleTest, ParsesThePetalDescription) {
    bool ok = false;
    const ParticleDesc d = Particles::loadDescription("petals.plist", &ok);
    EXPECT_TRUE(ok);
    // An empty log proves that every key was found and accepted, and that no fallback was used.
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

TEST_F(ParticleTest, AcceptedValueForms) {
    struct Case {
        std::string key, value;
        // A lambda without captures converts to this plain function pointer. Each one returns a
        // float, so integers and flags fit the same table.
        float (*read)(const ParticleDesc&);
        float expected;
    };
    const Case cases[] = {
        {"speed", "<integer>12</integer>", [](const ParticleDesc& d) { return d.speed; }, 12},
        {"speed", "<real> -4.5e1 </real>", [](const ParticleDesc& d) { return d.speed; }, -45},
        {"gravityX", "<real>+1e-3</real>", [](const ParticleDesc& d) { return d.gravityX; }, 0.001f},
        {"maxParticles", "<integer>+7</integer>", [](const ParticleDesc& d) { return float(d.maxParticles); }, 7},
        {"blendAdditive", "<integer>1</integer>", [](const ParticleDesc& d) { return float(d.blendAdditive); }, 1},
    };
    for (const Case& c : cases) {
        // The log gathers lines until it is cleared, so without this a line from one case would
        // fail the next.
        clearCapturedLog();
        ParticleDesc d;
        EXPECT_TRUE(Particles::parseDescription(petalsWith(c.key, c.value), d)) << c.key << " " << c.value;
        EXPECT_FLOAT_EQ(c.read(d), c.expected) << c.key << " " << c.value;
        EXPECT_TRUE(capturedLog().empty()) << capturedLog().front();
    }
    // Unknown keys are ignored with one line each.
    std::string extra = petalsText();
    // "<dict>" has 6 characters, so the text goes in just behind the opening tag.
    extra.insert(extra.find("<dict>") + 6, "<key>wind</key><real>1</real><key>wind</key><real>2</real>");
    ParticleDesc d;
    clearCapturedLog();
    EXPECT_TRUE(Particles::parseDescription(extra, d));
    // The unknown key occurs twice with different values but is reported once.
    EXPECT_EQ(capturedLog().size(), 1u);
    EXPECT_TRUE(logContains("unknown key \"wind\" ignored"));
}

TEST_F(ParticleTest, BadValuesTakeTheirFallbackWithALogLine) {
    struct Case {
        std::string key, value;  // value "" removes the key
        const char* logged;
        float (*read)(const ParticleDesc&);
        // Malformed, missing or too low values take the field's default, such as 50 for the speed.
        // Values that are too high take the upper limit instead: 1.7 becomes 1.
        float expected;
    };
    auto maxParticles = [](const ParticleDesc& d) { return float(d.maxParticles); };
    auto speed = [](const ParticleDesc& d) { return d.speed; };
    const Case cases[] = {
        {"speed", "<real>fast</real>", "\"speed\": expected a number", speed, 50},
        {"speed", "<string>55</string>", "\"speed\": expected a number", speed, 50},
        {"speed", "", "\"speed\": missing", speed, 50},
        {"maxParticles", "<real>5.0</real>", "\"maxParticles\": expected an <integer>", maxParticles, 50},
        {"maxParticles", "<integer>0</integer>", "\"maxParticles\": below 1", maxParticles, 50},
        {"maxParticles", "<integer>999999</integer>", "above the limit; clamped", maxParticles,
         float(Particles::kParticleLimit)},
        {"lifespan", "<real>-1.0</real>", "\"lifespan\": below its lowest", [](const ParticleDesc& d) { return d.lifespan; }, 5},
        {"startColorA", "<real>1.7</real>", "\"startColorA\": outside 0..1; clamped",
         [](const ParticleDesc& d) { return d.startColor.a; }, 1},
        {"blendAdditive", "<integer>2</integer>", "must be 0 or 1", [](const ParticleDesc& d) { return float(d.blendAdditive); }, 0},
        {"textureFileName", "<integer>3</integer>", "expected a <string>",
         [](const ParticleDesc& d) { return float(d.textureFileName.size()); }, 0},
    };
    for (const Case& c : cases) {
        clearCapturedLog();
        ParticleDesc d;
        // False means that something had to be replaced, not that the description is unusable: the
        // remaining fields are still filled in.
        EXPECT_FALSE(Particles::parseDescription(petalsWith(c.key, c.value), d, "petals.plist")) << c.key << c.value;
        EXPECT_TRUE(logContains(c.logged)) << c.key << c.value << ": " << (capturedLog().empty() ? "" : capturedLog().back());
        EXPECT_TRUE(logContains("particles petals.plist:")) << c.key;
        EXPECT_FLOAT_EQ(c.read(d), c.expected) << c.key << c.value;
        // The cases that change maxParticles itself cannot expect the file's 70. In the others it
        // shows that one bad entry does not spoil the rest.
        if (c.key != "maxParticles") {
            EXPECT_EQ(d.maxParticles, 70) << "the other keys stay";
        }
    }
}

TEST_F(ParticleTest, UnusableFilesGiveTheEmptyEffect) {
    struct Case {
        const char* what;
        std::string xml;
        const char* logged;
    };
    const Case cases[] = {
        {"not XML", "this is not a property list", "not well-formed XML"},
        {"truncated", petalsText().substr(0, 200), "not well-formed XML"},
        {"wrong root", "<dict><key>maxParticles</key><integer>5</integer></dict>", "no <plist> element"},
        {"no dict", "<plist version=\"1.0\"><array/></plist>", "holds no <dict>"},
    };
    for (const Case& c : cases) {
        clearCapturedLog();
        ParticleDesc d;
        // The odd starting value shows that a failed parse resets the description, where leaving
        // it alone would keep 123.
        d.maxParticles = 123;
        EXPECT_FALSE(Particles::parseDescription(c.xml, d, c.what)) << c.what;
        EXPECT_TRUE(logContains(c.logged)) << c.what;
        EXPECT_EQ(d.maxParticles, 0) << c.what;
    }
    bool ok = true;
    // `ok` starts as true, so the check below proves that the call itself set it to false.
    EXPECT_EQ(Particles::loadDescription("missing.plist", &ok).maxParticles, 0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(logContains("particles \"missing.plist\": cannot read the file"));
    ParticleSimulation empty{ParticleDesc()};
    // One step of a whole second must not create particles from a default description.
    empty.update(1);
    EXPECT_EQ(empty.count(), 0u);
}

TEST_F(ParticleTest, EmitsAtItsRateUpToTheLimit) {
    struct Case {
        const char* what;
        float rate;
        int limit;
        float lifespan;
        int frames;
        // The expected number is the rate times the shorter of run time and lifespan, held to the
        // limit: 10 * 1 = 10 in the first case, and 10 * 0.5 = 5 after two seconds in the lifespan
        // case.
        std::size_t alive;
    };
    const Case cases[] = {
        {"10 per second for 1 s", 10, 100, 5, 60, 10},
        {"capped by maxParticles", 1000, 7, 5, 60, 7},
        {"rate 0 emits nothing", 0, 20, 2, 60, 0},
        {"lifespan ends particles", 10, 100, 0.5f, 120, 5},
        {"nothing without particles", 10, 0, 5, 60, 0},
    };
    for (const Case& c : cases) {
        ParticleDesc d = steady();
        d.emissionRate = c.rate;
        d.maxParticles = c.limit;
        d.lifespan = c.lifespan;
        // A generator local to each case keeps the results independent of the order of the cases
        // and of the shared streams.
        UniformRandom random(7);
        ParticleSimulation simulation(d, &random);
        run(simulation, c.frames);
        // One emission may land on either side of the last frame's edge.
        EXPECT_NEAR(static_cast<double>(simulation.count()), static_cast<double>(c.alive), 1.0) << c.what;
        // The tolerance above would let 8 pass for a limit of 7, so the limit is checked strictly
        // on its own.
        EXPECT_LE(simulation.count(), static_cast<std::size_t>(c.limit)) << c.what;
    }
}

TEST_F(ParticleTest, ParticlesMoveAgeAndFadeAsDescribed) {
    ParticleDesc d = steady();
    // With room for one particle, nothing else is born while it lives, so index 0 is the same
    // particle for the whole first second.
    d.maxParticles = 1;
    d.emissionRate = 60;  // born in the first update, then moved in every one
    d.gravityX = 6;
    UniformRandom random(1);
    ParticleSimulation simulation(d, &random);
    run(simulation, 60);
    ASSERT_EQ(simulation.count(), 1u);
    const Particle& p = simulation.particles()[0];
    EXPECT_NEAR(p.age, 1, 1e-4);
    // The angle of 90 degrees points straight up: speed 10 for one second gives y = 10, and the
    // sideways gravity does not affect it.
    EXPECT_NEAR(p.position.y, 10, 1e-3);
    // Velocity first, then position: x = 6 * dt^2 * n (n + 1) / 2 after n = 60 updates.
    EXPECT_NEAR(p.position.x, 3 * 61.0 / 60, 1e-3);
    EXPECT_NEAR(p.size, 6, 1e-3);      // halfway from 8 to 4
    EXPECT_NEAR(p.color.a, 0.5, 1e-3);  // halfway from 1 to 0
    // These steps bring the total to 122, while a life of 2 seconds is 120. The replacement is
    // therefore at most a few frames old, which the bound of 0.1 allows.
    run(simulation, 62);
    EXPECT_EQ(simulation.count(), 1u);  // the first died at age 2; a new one was born after it
    EXPECT_LT(simulation.particles()[0].age, 0.1);
}

TEST_F(ParticleTest, FiniteDurationStopsEmittingThenEmpties) {
    ParticleDesc d = steady();
    d.duration = 0.5f;
    d.lifespan = 1;
    ParticleSimulation simulation(d);
    // Thirty steps are 0.5 seconds, the whole duration. From here on the number of particles can
    // only fall.
    run(simulation, 30);
    EXPECT_FALSE(simulation.isEmitting());
    const std::size_t alive = simulation.count();
    EXPECT_GT(alive, 0u);
    run(simulation, 30);
    EXPECT_LE(simulation.count(), alive);
    // This makes 1.5 seconds in all. The last births came by 0.5 and live for 1 second, so the
    // simulation is done only when emission has stopped and the last particle has died.
    run(simulation, 30);
    EXPECT_TRUE(simulation.isDone());
    // Resetting also restarts the clock and the emission, so a finished effect can be played again
    // with the same object.
    simulation.reset();
    EXPECT_TRUE(simulation.isEmitting());
    EXPECT_EQ(simulation.elapsed(), 0);
}

TEST_F(ParticleTest, SameStreamSameParticlesAndOnlyTheVisualStreamIsDrawn) {
    const ParticleDesc petals = Particles::loadDescription("petals.plist");
    auto snapshot = [&](std::uint32_t seed) {
        UniformRandom random(seed);
        ParticleSimulation simulation(petals, &random);
        // Ten seconds exceed the longest life, 7 + 1.5 = 8.5, so the comparison also covers deaths
        // and the births that follow them.
        run(simulation, 600);
        std::vector<float> values;
        for (const Particle& p : simulation.particles())
            for (float v : {p.position.x, p.position.y, p.size, p.rotation, p.color.a, p.age}) values.push_back(v);
        return values;
    };
    const std::vector<float> first = snapshot(42);
    EXPECT_FALSE(first.empty());
    // The floats are compared exactly on purpose: the same seed and the same steps must repeat
    // every calculation.
    EXPECT_EQ(first, snapshot(42));
    EXPECT_NE(first, snapshot(43));

    Random::seedAll(5);
    const std::uint64_t gameDraws = Random::game().drawCount();
    const std::uint64_t visualDraws = Random::visual().drawCount();
    // No generator is passed, so the simulation falls back to the shared visual stream, whose draw
    // count must rise.
    ParticleSimulation simulation(petals);
    run(simulation, 60);
    EXPECT_GT(Random::visual().drawCount(), visualDraws);
    // Game logic depends on its own sequence of draws, so a decorative effect must not use up any
    // of them.
    EXPECT_EQ(Random::game().drawCount(), gameDraws);
    EXPECT_EQ(Random::gameLrand48().drawCount(), 0u);
}

}  // namespace
}  // namespace engine
