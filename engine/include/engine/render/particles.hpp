#pragma once
// Particle systems: soft sprites emitted at a rate from a disc around the object, flying up its +y
// within a spread angle, slowing or falling with gravity, and fading from the start colour to the
// end colour over their life. play() starts emitting, stop() stops emitting and lets the living
// particles finish. Simulated in world space on the game clock with a fixed seed, so runs repeat.

#include "engine/component.hpp"
#include "engine/reflection.hpp"
#include "engine/render/texture.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ParticleSystem : public Component {
public:
    float rate = 10;      // particles per second
    float lifetime = 3;   // seconds
    float speed = 1;      // world units per second
    float size = 0.3f;    // world units, at birth
    float endSize = 0.3f; // at death
    float spread = 30;    // degrees around +y
    float radius = 0.2f;  // emission disc
    float gravity = 0;    // world units per second squared, downwards
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    int maxParticles = 200;
    bool playOnAwake = true;
    bool prewarm = false; // start as if it had been running a whole lifetime
    std::uint32_t seed = 1;
    AssetRef texture{"builtin/soft"};
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    int layer = 0;

    void Play();
    void Stop();
    void Clear();
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(alive_); }

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float life = 1;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    TexturePtr sprite();

    void update() override;
    static const std::vector<ParticleSystem*>& all();

    static void reflect(TypeBuilder<ParticleSystem>& t) {
        t.field("rate", &ParticleSystem::rate)
            .field("lifetime", &ParticleSystem::lifetime)
            .field("speed", &ParticleSystem::speed)
            .field("size", &ParticleSystem::size)
            .field("endSize", &ParticleSystem::endSize)
            .field("spread", &ParticleSystem::spread)
            .field("radius", &ParticleSystem::radius)
            .field("gravity", &ParticleSystem::gravity)
            .field("startColor", &ParticleSystem::startColor)
            .field("endColor", &ParticleSystem::endColor)
            .field("maxParticles", &ParticleSystem::maxParticles)
            .field("playOnAwake", &ParticleSystem::playOnAwake)
            .field("prewarm", &ParticleSystem::prewarm)
            .field("seed", &ParticleSystem::seed)
            .field("texture", &ParticleSystem::texture)
            .field("sortingLayer", &ParticleSystem::sortingLayer)
            .field("sortingOrder", &ParticleSystem::sortingOrder)
            .field("layer", &ParticleSystem::layer)
            .operation("Play", &ParticleSystem::Play)
            .operation("Stop", &ParticleSystem::Stop);
    }

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void step(float dt);
    void emit();
    float random01();

    std::vector<Particle> particles_; // the first alive_ are alive
    std::size_t alive_ = 0;
    float pending_ = 0;
    bool playing_ = false;
    std::uint32_t state_ = 1;
    TexturePtr sprite_;
};

} // namespace engine
