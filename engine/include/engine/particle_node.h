// A particle effect node: an emitter from a description file (particle_desc.h), such as the
// falling petals of "yinghuaParticle.plist".
//
// It advances in its per-frame update, scheduled when it is created, so pausing the node freezes
// the particles and stops emission, resuming continues them, and removal (with clean-up) ends
// them. Particles are born at the node's position and then live in the parent's space (a moving
// node leaves the petals in flight where they are); they are drawn at the node's z order, oldest
// first, each its texture centred on the particle, its larger side `size` points, tinted by its
// colour and faded by its alpha times the node's opacity. Randomness comes from
// Random::visual() unless a stream is given, so effects never change the game's outcomes.
// Additive blending is not available in the renderer; such effects draw with normal blending.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/particle_desc.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

class UniformRandom;

class ParticleNode : public Node {
public:
    ENGINE_CREATE(ParticleNode)
    // From a description resource; a missing or broken file gives an effect with no particles
    // (the loader logs why).
    static ParticleNode* create(const std::string& descriptionName, UniformRandom* random = nullptr);
    static ParticleNode* createWithDescription(const ParticleDesc& description, UniformRandom* random = nullptr);

    bool init() override { return initWithDescription(ParticleDesc{}, nullptr); }
    bool init(const std::string& descriptionName, UniformRandom* random);
    bool initWithDescription(const ParticleDesc& description, UniformRandom* random);

    std::size_t particleCount() const { return simulation_ ? simulation_->count() : 0; }
    const ParticleSimulation& simulation() const { return *simulation_; }
    const ParticleDesc& description() const { return simulation_->description(); }
    Texture* texture() const { return texture_.get(); }
    bool isEmitting() const { return simulation_->isEmitting(); }
    void stopEmitting() { simulation_->stopEmitting(); }
    // No particles, emitting from the start again.
    void resetSystem() { simulation_->reset(); }

    void update(float dt) override;
    void visit(Renderer& renderer, const Affine& parentToDesign) override;
    void draw(Renderer& renderer, const Affine& toDesign) override;

private:
    std::unique_ptr<ParticleSimulation> simulation_;
    RefPtr<Texture> texture_;
    Affine parentToDesign_;  // set by visit for draw: particles live in the parent's space
};

}  // namespace engine
