// Particle emitters: the description file (an XML property list, keys in
// tools/assets/audio/PARTICLES.md) and a plain simulation that a particle node draws.
//
// Conventions: positions in points relative to the emitter's origin, y up; angles in degrees,
// 0 = right, 90 = up, counter-clockwise; colours 0..1; a duration of -1 emits for ever.
// The simulation draws from Random::visual() (or a stream it is given), never from the game's
// streams, so effects cannot change the game's outcomes; the same stream state and the same
// update steps give the same particles.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class UniformRandom;

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

struct ParticleDesc {
    int maxParticles = 0;  // 0: the emitter shows nothing (also what a broken file gives)
    float emissionRate = 0;  // per second; 0: maxParticles / lifespan
    float duration = -1;
    float lifespan = 0, lifespanVariance = 0;
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float startSize = 0, startSizeVariance = 0;
    float endSize = 0, endSizeVariance = 0;
    float spinStart = 0, spinStartVariance = 0;
    float spinPerSecond = 0, spinPerSecondVariance = 0;
    Color4F startColor;
    Color4F endColor;
    std::string textureFileName;
    bool blendAdditive = false;
};

namespace Particles {

// Largest maxParticles accepted; larger values are clamped with a log line.
inline constexpr int kParticleLimit = 5000;

// Parses a property list. Unknown keys are ignored; a bad value logs and keeps that key's default;
// a file that is not a property list logs and gives the defaults. Returns false when anything was
// wrong. `source` names the file in log lines.
bool parseDescription(std::string_view xml, ParticleDesc& out, std::string_view source = "particle description");
// Reads and parses a resource; a missing file logs and gives the defaults.
ParticleDesc loadDescription(const std::string& name, bool* ok = nullptr);

}  // namespace Particles

struct Particle {
    Point position;  // relative to the emitter's origin
    Point velocity;  // points per second
    float size = 0;
    float sizePerSecond = 0;
    float rotation = 0;  // degrees
    float rotationPerSecond = 0;
    Color4F color;
    Color4F colorPerSecond;
    float timeToLive = 0;
};

class ParticleSimulation {
public:
    // `random` null: Random::visual().
    explicit ParticleSimulation(ParticleDesc description, UniformRandom* random = nullptr);

    // Emits for this step (while emitting and below maxParticles), then ages and moves every
    // particle by dt; particles whose time runs out are removed, the others keep their order.
    void update(float dt);

    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t count() const { return particles_.size(); }
    const ParticleDesc& description() const { return description_; }
    float elapsed() const { return elapsed_; }

    bool isEmitting() const { return emitting_; }
    // Not emitting and nothing left alive.
    bool isDone() const { return !emitting_ && particles_.empty(); }
    void stopEmitting() { emitting_ = false; }
    // Back to the start: no particles, emitting again, elapsed time 0.
    void reset();

    // Where new particles start, relative to the emitter's origin (default (0, 0)).
    void setSourcePosition(Point position) { source_ = position; }
    Point sourcePosition() const { return source_; }

private:
    float spread();  // uniform in [-1, 1]
    void emitOne();

    ParticleDesc description_;
    UniformRandom* random_;
    std::vector<Particle> particles_;
    Point source_;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool emitting_ = true;
};

}  // namespace engine
