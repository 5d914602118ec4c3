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

// Field defaults are the fallbacks a file gets for a missing or bad key, except maxParticles:
// a default-constructed description is the empty effect (what a broken file gives).
struct ParticleDesc {
    int maxParticles = 0;
    float emissionRate = 10;  // per second
    float duration = -1;      // seconds of emission; negative: for ever
    float lifespan = 5, lifespanVariance = 0;
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float angle = 270, angleVariance = 0;
    float speed = 50, speedVariance = 0;
    float gravityX = 0, gravityY = 0;
    float startSize = 16, startSizeVariance = 0;
    float endSize = 16, endSizeVariance = 0;
    float spinStart = 0, spinStartVariance = 0;
    float spinPerSecond = 0, spinPerSecondVariance = 0;
    Color4F startColor{1, 1, 1, 1};
    Color4F endColor{1, 1, 1, 0};
    std::string textureFileName;  // empty: particles are plain squares of their colour
    bool blendAdditive = false;
};

namespace Particles {

// The fallback for a missing or bad maxParticles key.
inline constexpr int kFallbackMaxParticles = 50;
// Largest maxParticles accepted; larger values are clamped with a log line.
inline constexpr int kParticleLimit = 5000;

// Parses a property list as PARTICLES.md describes. A missing key or a bad value (wrong type, out
// of range) logs one line naming the file and the key and takes the fallback; colours outside 0..1
// are clamped (logged too); unknown keys are ignored (logged once each). A text that is not a
// property list with a <dict> logs and gives the empty effect. Returns false when a key was
// missing or bad or the file unusable. `source` names the file in log lines.
bool parseDescription(std::string_view xml, ParticleDesc& out, std::string_view source = "particle description");
// Reads and parses a resource; a missing file logs and gives the empty effect.
ParticleDesc loadDescription(const std::string& name, bool* ok = nullptr);

}  // namespace Particles

struct Particle {
    Point position;  // where the emitter's source was at birth, plus the drawn offset
    Point velocity;  // points per second
    float rotation = 0;  // degrees, counter-clockwise positive
    float rotationPerSecond = 0;
    float age = 0;
    float life = 0;
    float startSize = 0;
    float endSize = 0;
    // Derived from age / life after every update: the look the node draws.
    float size = 0;
    Color4F color;
};

class ParticleSimulation {
public:
    // `random` null: Random::visual().
    explicit ParticleSimulation(ParticleDesc description, UniformRandom* random = nullptr);

    // Emits for this step (while emitting and below maxParticles), then moves and ages every
    // particle by dt; particles whose age reaches their life are removed, the others keep their
    // order (oldest first).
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
    float accumulator_ = 0;  // emissions owed
    float elapsed_ = 0;
    bool emitting_ = true;
};

}  // namespace engine
