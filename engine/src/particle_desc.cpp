/*
 * Turns the XML of a property list into a ParticleDesc, then runs particles from such a
 * description. Reading is driven by a table that ties each key name to a kind, a target field and
 * its limits: the parser walks the key and value pairs, looks each key up and hands the value to a
 * reader that stores, clamps or refuses it. Problems in single keys are logged and make the result
 * false, yet the rest is still applied. The simulation takes its own description and, on each
 * update, first emits what the rate owes, then moves, ages and compacts the live particles in one
 * pass.
 */
#include "engine/particle_desc.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <optional>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/random.h"

namespace engine {
namespace Particles {
namespace {

// Real values are stored through the member pointers of their Key. The other three kinds are
// written to one fixed field each inside Reader::apply, so a second Text, Count or Flag key would
// need more than a new table row.
enum class Kind { Real, Count, Text, Flag };

// One key of the format: where it goes, its lowest allowed value (NaN: none), and for colour
// channels, that out-of-range values are clamped instead of refused.
struct Key {
    const char* name;
    Kind kind;
    // Null for colour channels and for the kinds that are not Real. Reader::apply dereferences it
    // for a Real key without `color`, so such a row must set it.
    float ParticleDesc::*real = nullptr;
    float minimum = std::numeric_limits<float>::quiet_NaN();
    // Set together with `channel`: a non-null `color` selects the clamping branch, which then uses
    // both pointers to reach one float.
    Color4F ParticleDesc::*color = nullptr;
    float Color4F::*channel = nullptr;
};

constexpr float kNoMinimum = std::numeric_limits<float>::quiet_NaN();

Key real(const char* name, float ParticleDesc::*field, float minimum = kNoMinimum) {
    return Key{name, Kind::Real, field, minimum};
}
// The minimum of 0 passed here is not consulted, because apply returns from the colour branch
// before it compares minimums.
Key channel(const char* name, Color4F ParticleDesc::*color, float Color4F::*part) {
    return Key{name, Kind::Real, nullptr, 0, color, part};
}

// Built once, on the first call. A row's position also serves as its index in the `seen` list of
// parseDescription, so the order is free but must stay fixed while the program runs.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        Key{"maxParticles", Kind::Count},
        real("emissionRate", &ParticleDesc::emissionRate, 0),
        real("duration", &ParticleDesc::duration),
        real("lifespan", &ParticleDesc::lifespan, 0),
        real("lifespanVariance", &ParticleDesc::lifespanVariance, 0),
        real("sourceVarianceX", &ParticleDesc::sourceVarianceX, 0),
        real("sourceVarianceY", &ParticleDesc::sourceVarianceY, 0),
        real("angle", &ParticleDesc::angle),
        real("angleVariance", &ParticleDesc::angleVariance, 0),
        real("speed", &ParticleDesc::speed),
        real("speedVariance", &ParticleDesc::speedVariance, 0),
        real("gravityX", &ParticleDesc::gravityX),
        real("gravityY", &ParticleDesc::gravityY),
        real("startSize", &ParticleDesc::startSize, 0),
        real("startSizeVariance", &ParticleDesc::startSizeVariance, 0),
        real("endSize", &ParticleDesc::endSize, 0),
        real("endSizeVariance", &ParticleDesc::endSizeVariance, 0),
        real("spinStart", &ParticleDesc::spinStart),
        real("spinStartVariance", &ParticleDesc::spinStartVariance),
        real("spinPerSecond", &ParticleDesc::spinPerSecond),
        real("spinPerSecondVariance", &ParticleDesc::spinPerSecondVariance),
        channel("startColorR", &ParticleDesc::startColor, &Color4F::r),
        channel("startColorG", &ParticleDesc::startColor, &Color4F::g),
        channel("startColorB", &ParticleDesc::startColor, &Color4F::b),
        channel("startColorA", &ParticleDesc::startColor, &Color4F::a),
        channel("endColorR", &ParticleDesc::endColor, &Color4F::r),
        channel("endColorG", &ParticleDesc::endColor, &Color4F::g),
        channel("endColorB", &ParticleDesc::endColor, &Color4F::b),
        channel("endColorA", &ParticleDesc::endColor, &Color4F::a),
        Key{"textureFileName", Kind::Text},
        Key{"blendAdditive", Kind::Flag},
    };
    return table;
}

// Index of the exact, case-sensitive match, or the table's size when there is none; callers must
// test for that before indexing.
std::size_t findKey(std::string_view name) {
    const std::vector<Key>& table = keys();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (name == table[i].name) return i;
    return table.size();
}

// The result is a view into TEXT, not a copy, so it lives no longer than the XML document that
// holds the text. A null pointer, as from an element without text, gives an empty view.
std::string_view trimmed(const char* text) {
    std::string_view view = text ? text : "";
    while (!view.empty() && std::strchr(" \t\r\n", view.front())) view.remove_prefix(1);
    while (!view.empty() && std::strchr(" \t\r\n", view.back())) view.remove_suffix(1);
    return view;
}

// Locale-independent parsing; the whole text must be the number.
bool parseReal(std::string_view text, double& out) {
    // Neither readReal nor from_chars accepts a leading plus, so it is removed first; a lone "+"
    // then counts as empty.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const RealRead result = readReal(text, out);
    // readReal stops at the first character that does not fit and also accepts "inf" and "nan".
    // Comparing the end refuses "1.5x", and isfinite refuses the special words.
    return result.error == std::errc() && result.end == text.data() + text.size() && std::isfinite(out);
}

// Optional sign and decimal digits only.
bool parseInteger(std::string_view text, long long& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out, 10);
    // A number too large for long long fails here too, since from_chars then reports an error.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Writes values into a description owned by the caller and remembers whether anything was
// complained about. It keeps only a reference and a view, so both the description and the source
// name must outlive it.
class Reader {
public:
    Reader(ParticleDesc& out, std::string_view source) : out_(out), source_(source) {}

    // Applies one value element to its key; logs and leaves the fallback when it does not fit.
    void apply(const Key& key, const tinyxml2::XMLElement& value) {
        const std::string_view tag = value.Name();
        const std::string_view text = trimmed(value.GetText());
        switch (key.kind) {
            case Kind::Text:
                if (tag != "string") return bad(key, "expected a <string>");
                out_.textureFileName = std::string(text);
                return;
            case Kind::Count: {
                long long count = 0;
                if (tag != "integer" || !parseInteger(text, count)) return bad(key, "expected an <integer>");
                // Too small is refused and keeps the fallback, while too large is clamped and
                // stored. Both go through complain, so both make the parse result false.
                if (count < 1) return bad(key, "below 1");
                if (count > Particles::kParticleLimit) {
                    complain(key, "above the limit; clamped");
                    count = Particles::kParticleLimit;
                }
                out_.maxParticles = static_cast<int>(count);
                return;
            }
            case Kind::Flag: {
                long long flag = 0;
                if (tag != "integer" || !parseInteger(text, flag)) return bad(key, "expected an <integer>");
                if (flag != 0 && flag != 1) return bad(key, "must be 0 or 1");
                out_.blendAdditive = flag == 1;
                return;
            }
            case Kind::Real: break;
        }
        double number = 0;
        bool parsed = false;
        if (tag == "real") {
            parsed = parseReal(text, number);
        } else if (tag == "integer") {
            // Whole numbers are welcome in real fields, so <integer>5</integer> gives 5.0. With
            // any other tag `parsed` stays false and the value is refused.
            long long whole = 0;
            parsed = parseInteger(text, whole);
            number = static_cast<double>(whole);
        }
        if (!parsed) return bad(key, "expected a number");
        // This must come before the general store below, as `real` is null for channels. A channel
        // of 1.5 is stored as 1 and reported.
        if (key.color) {
            if (number < 0 || number > 1) {
                complain(key, "outside 0..1; clamped");
                number = std::clamp(number, 0.0, 1.0);
            }
            (out_.*(key.color)).*(key.channel) = static_cast<float>(number);
            return;
        }
        // The limit itself is allowed: with a minimum of 0, 0 passes and -0.1 is refused. A NaN
        // minimum means that there is no limit.
        if (!std::isnan(key.minimum) && number < key.minimum) return bad(key, "below its lowest allowed value");
        out_.*(key.real) = static_cast<float>(number);
    }

    void complain(const Key& key, const char* why) { complain(key.name, why); }
    void complain(std::string_view key, const char* why) {
        // The views need not end in a zero byte, so their lengths are passed along with the
        // pointers.
        log("particles %.*s: \"%.*s\": %s", static_cast<int>(source_.size()), source_.data(),
            static_cast<int>(key.size()), key.data(), why);
        clean_ = false;
    }
    bool clean() const { return clean_; }

private:
    // The joined message is a temporary that lives until complain returns, which is long enough
    // for its c_str().
    void bad(const Key& key, const char* why) { complain(key, (std::string(why) + "; using the fallback").c_str()); }

    ParticleDesc& out_;
    std::string_view source_;
    bool clean_ = true;
};

}  // namespace

// True only when every key of the table was present and nothing had to be refused, clamped or
// skipped. After false, OUT may still hold a usable description: only the structural failures
// below reset it to the defaults. Unknown keys are logged but do not affect the result.
bool parseDescription(std::string_view xml, ParticleDesc& out, std::string_view source) {
    out = ParticleDesc();
    auto fail = [&](const char* why) {
        log("particles %.*s: %s; the effect stays empty", static_cast<int>(source.size()), source.data(), why);
        out = ParticleDesc();
        return false;
    };
    // Owns the text behind the names and values viewed in the loop, so it has to stay alive until
    // the loop is done.
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return fail("not well-formed XML");
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string_view(root->Name()) != "plist") return fail("no <plist> element");
    const tinyxml2::XMLElement* dict = root->FirstChildElement();
    if (!dict || std::string_view(dict->Name()) != "dict") return fail("the property list holds no <dict>");

    // Set only after the structure has been accepted, so a failed parse returns with the plain
    // default of ParticleDesc instead of this fallback.
    out.maxParticles = kFallbackMaxParticles;
    Reader reader(out, source);
    std::vector<bool> seen(keys().size(), false);
    std::set<std::string, std::less<>> unknown;
    for (const tinyxml2::XMLElement* element = dict->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        if (std::string_view(element->Name()) != "key") {
            reader.complain(element->Name(), "an element where a <key> belongs; skipped");
            continue;
        }
        const std::string_view name = trimmed(element->GetText());
        const tinyxml2::XMLElement* value = element->NextSiblingElement();
        // The next element is not consumed here. For key a, key b, real 1, a is reported and the
        // following round pairs b with the 1.
        if (!value || std::string_view(value->Name()) == "key") {
            reader.complain(name, "key without a value");
            continue;
        }
        // Stepping onto the value before the lookup makes the loop's own advance land on the next
        // key, for unknown keys as well.
        element = value;
        const std::size_t index = findKey(name);
        if (index == keys().size()) {
            if (unknown.insert(std::string(name)).second) log("particles %.*s: unknown key \"%.*s\" ignored",
                                                              static_cast<int>(source.size()), source.data(),
                                                              static_cast<int>(name.size()), name.data());
            continue;
        }
        // Marked even if apply refuses the value, so that a bad value is not reported a second
        // time as missing. A repeated key is not reported; a later valid value replaces the
        // earlier one.
        seen[index] = true;
        reader.apply(keys()[index], *value);
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (!seen[i]) reader.complain(keys()[i].name, "missing; using the fallback");
    return reader.clean();
}

// OK may be null. It receives parseDescription's strict result, so false can come with a partly
// filled description; an unreadable file gives the defaults.
ParticleDesc loadDescription(const std::string& name, bool* ok) {
    ParticleDesc description;
    std::optional<Bytes> bytes = Files::read(name);
    bool parsed = false;
    if (!bytes)
        log("particles \"%s\": cannot read the file; the effect stays empty", name.c_str());
    else
        parsed = parseDescription(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                  description, "\"" + name + "\"");
    if (ok) *ok = parsed;
    return description;
}

}  // namespace Particles

// ---- simulation --------------------------------------------------------------------------------

namespace {
// Sums of 1/60 drift; like timers, a particle is due a microsecond early rather than a frame late.
constexpr float kTimeTolerance = 1e-6f;
}  // namespace

// RANDOM is kept as a plain pointer and must outlive the simulation; null selects the shared
// visual stream. The count is clamped here too, since a description need not come from the parser
// and a negative count would become a huge size once cast.
ParticleSimulation::ParticleSimulation(ParticleDesc description, UniformRandom* random)
    : description_(std::move(description)), random_(random ? random : &Random::visual()) {
    description_.maxParticles = std::clamp(description_.maxParticles, 0, Particles::kParticleLimit);
    particles_.reserve(static_cast<std::size_t>(description_.maxParticles));
}

// Restarts emission from an empty state, but does not rewind the random stream, so a second run
// draws different numbers.
void ParticleSimulation::reset() {
    particles_.clear();
    accumulator_ = 0;
    elapsed_ = 0;
    emitting_ = true;
}

// Maps a draw linearly onto -1..1: 0 gives -1 and 4294967295 gives 1. The division is done in
// double because a float cannot hold every 32-bit integer.
float ParticleSimulation::spread() {
    return static_cast<float>(static_cast<double>(random_->next()) / 4294967295.0 * 2.0 - 1.0);
}

void ParticleSimulation::emitOne() {
    const ParticleDesc& d = description_;
    // Always all nine draws, in this order, so the stream advances the same way every time.
    const float life = d.lifespan + d.lifespanVariance * spread();
    const float offsetX = d.sourceVarianceX * spread();
    const float offsetY = d.sourceVarianceY * spread();
    const float angle = (d.angle + d.angleVariance * spread()) * 3.14159265358979f / 180.0f;
    const float speed = d.speed + d.speedVariance * spread();
    const float startSize = std::max(0.0f, d.startSize + d.startSizeVariance * spread());
    const float endSize = std::max(0.0f, d.endSize + d.endSizeVariance * spread());
    const float spin = d.spinStart + d.spinStartVariance * spread();
    const float spinRate = d.spinPerSecond + d.spinPerSecondVariance * spread();
    // Tested only after the draws, so a dropped particle uses up as much of the stream as a kept
    // one. A lifespan of 0.5 with variance 1 and a spread of -0.8 gives -0.3 and is dropped; the
    // negated test also catches NaN.
    if (!(life > 0)) return;

    Particle p;
    p.life = life;
    // The source is read only at birth; update moves the particle from there without looking at
    // the source again.
    p.position = source_ + Point(offsetX, offsetY);
    p.velocity = Point(std::cos(angle) * speed, std::sin(angle) * speed);
    p.rotation = spin;
    p.rotationPerSecond = spinRate;
    p.startSize = startSize;
    p.endSize = endSize;
    p.size = startSize;
    p.color = d.startColor;
    particles_.push_back(p);
}

void ParticleSimulation::update(float dt) {
    // Zero, negative, NaN and infinite steps change nothing, not even the elapsed time.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const ParticleDesc& d = description_;
    const std::size_t limit = static_cast<std::size_t>(d.maxParticles);

    // Emission comes before the movement pass, so new particles are moved and aged by the full
    // step at once. Particles that expire in this step still occupy their places while room is
    // counted.
    if (emitting_) {
        // The fraction carries over between updates: a rate of 10 and a step of 0.25 owe 2.5, so
        // two tries are made and 0.5 remains.
        accumulator_ += d.emissionRate * dt;
        // At most one try per free place: a try whose life comes out <= 0 adds nothing, and with a
        // huge rate the count owed never drops (1e30 - 1 == 1e30), so counting only the particles
        // made would never end.
        std::size_t room = limit - std::min(limit, particles_.size());
        while (accumulator_ >= 1 && room > 0) {
            emitOne();
            accumulator_ -= 1;
            --room;
        }
        // A full emitter does not save up emissions for a burst when room frees up.
        accumulator_ = std::min(accumulator_, 1.0f);
        elapsed_ += dt;
        // A negative duration never stops the emitter, and a duration of 0 stops it after this
        // first update's emissions. Live particles go on until they expire.
        if (d.duration >= 0 && elapsed_ >= d.duration) emitting_ = false;
    }

    auto mix = [](float from, float to, float t) { return std::clamp(from + (to - from) * t, 0.0f, 1.0f); };
    // Survivors are moved to the front in their order. `kept` never exceeds `i`, so no unread
    // particle is overwritten.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        // Velocity changes before position, so gravity acts within the same step: from rest, -100
        // over 0.1 gives a velocity of -10 and a move of -1.
        p.velocity += Point(d.gravityX, d.gravityY) * dt;
        p.position += p.velocity * dt;
        p.rotation += p.rotationPerSecond * dt;
        p.age += dt;
        // Past this test the age is below the life, so the division is by a positive number and t
        // stays under 1.
        if (p.age >= p.life - kTimeTolerance) continue;
        const float t = p.age / p.life;
        p.size = p.startSize + (p.endSize - p.startSize) * t;
        p.color = Color4F{mix(d.startColor.r, d.endColor.r, t), mix(d.startColor.g, d.endColor.g, t),
                          mix(d.startColor.b, d.endColor.b, t), mix(d.startColor.a, d.endColor.a, t)};
        particles_[kept++] = p;
    }
    particles_.resize(kept);
}

}  // namespace engine
