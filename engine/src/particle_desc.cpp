#include "engine/particle_desc.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"

namespace engine {
namespace Particles {
namespace {

enum class Kind { Real, Integer, Text, Flag };

struct Key {
    const char* name;
    Kind kind;
    float ParticleDesc::*real = nullptr;
    int ParticleDesc::*integer = nullptr;
    float Color4F::*channel = nullptr;
    Color4F ParticleDesc::*color = nullptr;
};

Key real(const char* name, float ParticleDesc::*field) { return Key{name, Kind::Real, field}; }
Key channel(const char* name, Color4F ParticleDesc::*color, float Color4F::*part) {
    return Key{name, Kind::Real, nullptr, nullptr, part, color};
}

const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        Key{"maxParticles", Kind::Integer, nullptr, &ParticleDesc::maxParticles},
        real("emissionRate", &ParticleDesc::emissionRate),
        real("duration", &ParticleDesc::duration),
        real("lifespan", &ParticleDesc::lifespan),
        real("lifespanVariance", &ParticleDesc::lifespanVariance),
        real("sourceVarianceX", &ParticleDesc::sourceVarianceX),
        real("sourceVarianceY", &ParticleDesc::sourceVarianceY),
        real("angle", &ParticleDesc::angle),
        real("angleVariance", &ParticleDesc::angleVariance),
        real("speed", &ParticleDesc::speed),
        real("speedVariance", &ParticleDesc::speedVariance),
        real("gravityX", &ParticleDesc::gravityX),
        real("gravityY", &ParticleDesc::gravityY),
        real("startSize", &ParticleDesc::startSize),
        real("startSizeVariance", &ParticleDesc::startSizeVariance),
        real("endSize", &ParticleDesc::endSize),
        real("endSizeVariance", &ParticleDesc::endSizeVariance),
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

const Key* findKey(std::string_view name) {
    for (const Key& key : keys())
        if (name == key.name) return &key;
    return nullptr;
}

std::string_view trimmed(const char* text) {
    std::string_view view = text ? text : "";
    while (!view.empty() && std::strchr(" \t\r\n", view.front())) view.remove_prefix(1);
    while (!view.empty() && std::strchr(" \t\r\n", view.back())) view.remove_suffix(1);
    return view;
}

// Locale-independent number parsing: the whole text must be one finite number.
bool parseNumber(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(out);
}

// Applies one <key> and its value element; false (with a log line) when the value does not fit.
bool apply(const Key& key, const tinyxml2::XMLElement& value, ParticleDesc& out, std::string_view source) {
    const std::string_view tag = value.Name();
    const std::string_view text = trimmed(value.GetText());
    auto complain = [&](const char* what) {
        log("particles %.*s: %s for \"%s\" (<%.*s>%.*s); keeping the default", static_cast<int>(source.size()),
            source.data(), what, key.name, static_cast<int>(tag.size()), tag.data(), static_cast<int>(text.size()),
            text.data());
        return false;
    };
    if (key.kind == Kind::Text) {
        if (tag != "string") return complain("expected a <string>");
        out.textureFileName = std::string(text);
        return true;
    }
    if (key.kind == Kind::Flag && (tag == "true" || tag == "false")) {
        out.blendAdditive = tag == "true";
        return true;
    }
    if (tag != "real" && tag != "integer") return complain("expected a number");
    double number = 0;
    if (!parseNumber(text, number)) return complain("not a number");
    switch (key.kind) {
        case Kind::Flag:
            out.blendAdditive = number != 0;
            return true;
        case Kind::Integer: {
            if (number < 0) return complain("negative count");
            const bool tooMany = number > kParticleLimit;
            if (tooMany)
                log("particles %.*s: maxParticles %g clamped to %d", static_cast<int>(source.size()), source.data(),
                    number, kParticleLimit);
            out.*(key.integer) = static_cast<int>(std::min(number, static_cast<double>(kParticleLimit)));
            return !tooMany;
        }
        case Kind::Real:
            if (key.color)
                (out.*(key.color)).*(key.channel) = static_cast<float>(std::clamp(number, 0.0, 1.0));
            else
                out.*(key.real) = static_cast<float>(number);
            return true;
        case Kind::Text: break;
    }
    return false;
}

}  // namespace

bool parseDescription(std::string_view xml, ParticleDesc& out, std::string_view source) {
    out = ParticleDesc();
    auto fail = [&](const char* why) {
        log("particles %.*s: %s; using an empty emitter", static_cast<int>(source.size()), source.data(), why);
        out = ParticleDesc();
        return false;
    };
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return fail("not well-formed XML");
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || std::string_view(root->Name()) != "plist") return fail("no <plist> element");
    const tinyxml2::XMLElement* dict = root->FirstChildElement("dict");
    if (!dict) return fail("no <dict> in the property list");

    bool clean = true;
    for (const tinyxml2::XMLElement* element = dict->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        if (std::string_view(element->Name()) != "key") {
            log("particles %.*s: <%s> where a <key> belongs", static_cast<int>(source.size()), source.data(),
                element->Name());
            clean = false;
            continue;
        }
        const tinyxml2::XMLElement* value = element->NextSiblingElement();
        const std::string_view name = trimmed(element->GetText());
        if (!value || std::string_view(value->Name()) == "key") {
            log("particles %.*s: key \"%.*s\" has no value", static_cast<int>(source.size()), source.data(),
                static_cast<int>(name.size()), name.data());
            clean = false;
            continue;
        }
        element = value;
        if (const Key* key = findKey(name))
            clean = apply(*key, *value, out, source) && clean;
    }
    return clean;
}

ParticleDesc loadDescription(const std::string& name, bool* ok) {
    ParticleDesc description;
    std::optional<Bytes> bytes = Files::read(name);
    bool parsed = false;
    if (!bytes)
        log("particles \"%s\": cannot read the file; using an empty emitter", name.c_str());
    else
        parsed = parseDescription(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                  description, name);
    if (ok) *ok = parsed;
    return description;
}

}  // namespace Particles

// ---- simulation --------------------------------------------------------------------------------

ParticleSimulation::ParticleSimulation(ParticleDesc description, UniformRandom* random)
    : description_(std::move(description)), random_(random ? random : &Random::visual()) {
    description_.maxParticles = std::clamp(description_.maxParticles, 0, Particles::kParticleLimit);
    particles_.reserve(static_cast<std::size_t>(description_.maxParticles));
}

void ParticleSimulation::reset() {
    particles_.clear();
    emitCounter_ = 0;
    elapsed_ = 0;
    emitting_ = true;
}

float ParticleSimulation::spread() {
    return static_cast<float>(static_cast<double>(random_->next()) / 4294967295.0 * 2.0 - 1.0);
}

void ParticleSimulation::emitOne() {
    const ParticleDesc& d = description_;
    // The draws always happen in this order, so the stream advances the same way every time.
    const float life = d.lifespan + d.lifespanVariance * spread();
    const float offsetX = d.sourceVarianceX * spread();
    const float offsetY = d.sourceVarianceY * spread();
    const float angle = (d.angle + d.angleVariance * spread()) * 3.14159265358979f / 180.0f;
    const float speed = d.speed + d.speedVariance * spread();
    const float startSize = std::max(0.0f, d.startSize + d.startSizeVariance * spread());
    const float endSize = std::max(0.0f, d.endSize + d.endSizeVariance * spread());
    const float spin = d.spinStart + d.spinStartVariance * spread();
    const float spinRate = d.spinPerSecond + d.spinPerSecondVariance * spread();
    if (!(life > 0)) return;

    Particle p;
    p.timeToLive = life;
    p.position = source_ + Point(offsetX, offsetY);
    p.velocity = Point(std::cos(angle) * speed, std::sin(angle) * speed);
    p.size = startSize;
    p.sizePerSecond = (endSize - startSize) / life;
    p.rotation = spin;
    p.rotationPerSecond = spinRate;
    p.color = d.startColor;
    p.colorPerSecond = Color4F{(d.endColor.r - d.startColor.r) / life, (d.endColor.g - d.startColor.g) / life,
                               (d.endColor.b - d.startColor.b) / life, (d.endColor.a - d.startColor.a) / life};
    particles_.push_back(p);
}

void ParticleSimulation::update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    const ParticleDesc& d = description_;
    const std::size_t limit = static_cast<std::size_t>(d.maxParticles);

    if (emitting_) {
        const float rate = d.emissionRate > 0 ? d.emissionRate
                                              : (d.lifespan > 0 ? static_cast<float>(d.maxParticles) / d.lifespan : 0);
        if (rate > 0 && particles_.size() < limit) {
            // A full emitter does not save up emissions for later bursts.
            const float interval = 1.0f / rate;
            emitCounter_ += dt;
            while (particles_.size() < limit && emitCounter_ >= interval) {
                emitOne();
                emitCounter_ -= interval;
            }
        }
        elapsed_ += dt;
        if (d.duration >= 0 && elapsed_ >= d.duration) emitting_ = false;
    }

    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        p.velocity += Point(d.gravityX, d.gravityY) * dt;
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.sizePerSecond * dt);
        p.rotation += p.rotationPerSecond * dt;
        p.color = Color4F{clamp01(p.color.r + p.colorPerSecond.r * dt), clamp01(p.color.g + p.colorPerSecond.g * dt),
                          clamp01(p.color.b + p.colorPerSecond.b * dt), clamp01(p.color.a + p.colorPerSecond.a * dt)};
        particles_[kept++] = p;
    }
    particles_.resize(kept);
}

}  // namespace engine
