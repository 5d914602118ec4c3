/*
 * Places a ParticleSimulation in the node tree: the node's scheduled update steps it, and draw()
 * renders each visible particle as a textured quad, or as a plain square without a usable texture.
 * Particles live in the parent's space, so those already emitted stay behind when the node moves.
 * For that reason visit() stores the parent's transform, which draw() uses in place of the node's
 * own.
 */
#include "engine/particle_node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/random.h"

namespace engine {
namespace {

std::uint8_t channel(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

ParticleNode* ParticleNode::create(const std::string& descriptionName, UniformRandom* random) {
    return createNode<ParticleNode>(descriptionName, random);
}

ParticleNode* ParticleNode::createWithDescription(const ParticleDesc& description, UniformRandom* random) {
    return createNodeWith<ParticleNode>([&](ParticleNode& n) { return n.initWithDescription(description, random); });
}

// The parse result is not asked for, so an unreadable description still yields a node, with a
// default description.
bool ParticleNode::init(const std::string& descriptionName, UniformRandom* random) {
    return initWithDescription(Particles::loadDescription(descriptionName), random);
}

bool ParticleNode::initWithDescription(const ParticleDesc& description, UniformRandom* random) {
    simulation_ = std::make_unique<ParticleSimulation>(description, random);
    texture_ = description.textureFileName.empty() ? nullptr : TextureCache::load(description.textureFileName);
    // A timer of the node itself, so pausing the node freezes the effect.
    scheduleUpdate();
    return true;
}

void ParticleNode::update(float dt) {
    // New particles start at the node's place in the parent's space.
    simulation_->setSourcePosition(position());
    simulation_->update(dt);
}

void ParticleNode::visit(Renderer& renderer, const Affine& parentToDesign) {
    // Must be stored before Node::visit(), or draw() would work with the previous transform.
    parentToDesign_ = parentToDesign;
    Node::visit(renderer, parentToDesign);
}

void ParticleNode::draw(Renderer& renderer, const Affine& toDesign) {
    (void)toDesign;
    const auto& particles = simulation_->particles();
    if (particles.empty() || opacity() == 0) return;
    const Texture* texture = texture_.get();
    const bool textured = texture && texture->width() > 0 && texture->height() > 0;
    const Size image = textured ? texture->size() : Size(1, 1);
    // The particle's size is the length of the longer side: a 64x32 image at size 16 is scaled by
    // 0.25 to 16x8.
    const float larger = std::max(image.width, image.height);
    const Rect source(Point(), image);
    const float nodeAlpha = static_cast<float>(opacity()) / 255.0f;

    for (const Particle& p : particles) {
        if (!(p.size > 0)) continue;
        // Both opacities multiply: 0.5 on a node at 128 gives 64.
        const std::uint8_t alpha = channel(p.color.a * nodeAlpha);
        if (alpha == 0) continue;
        const float scale = p.size / larger;
        // Counter-clockwise rotation about the particle's centre, in y-up space.
        const float radians = p.rotation * std::numbers::pi_v<float> / 180.0f;
        const float cosR = std::cos(radians) * scale, sinR = std::sin(radians) * scale;
        Affine local{cosR, sinR, -sinR, cosR, 0, 0};
        const Point half(image.width / 2, image.height / 2);
        // Chosen so that the image's centre, `half`, lands exactly on the particle's position
        // after rotation and scaling.
        local.tx = p.position.x - (local.a * half.x + local.c * half.y);
        local.ty = p.position.y - (local.b * half.x + local.d * half.y);
        const Affine at = parentToDesign_ * local;
        const Color3B tint{channel(p.color.r), channel(p.color.g), channel(p.color.b)};
        if (textured)
            renderer.drawTexture(*texture, source, image, at, alpha, tint, false, false);
        else
            renderer.fillRect(image, at, Color4B{tint.r, tint.g, tint.b, alpha});
    }
}

}  // namespace engine
