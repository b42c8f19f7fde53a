/*
 * Simulates particles on the CPU: update() passes the frame time to step(), which ages and moves
 * the living particles and then emits new ones at the owner's transform. The living occupy the
 * first alive_ slots of particles_, whose size awake() fixes. Systems add themselves to one shared
 * registry while enabled, and all() exposes it.
 */
#include "engine/render/particles.hpp"

#include "engine/render/assets.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
std::vector<ParticleSystem*>& registry() {
    static std::vector<ParticleSystem*> r;
    return r;
}
} // namespace

const std::vector<ParticleSystem*>& ParticleSystem::all() {
    return registry();
}

void ParticleSystem::onEnable() {
    registry().push_back(this);
}

void ParticleSystem::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void ParticleSystem::awake() {
    // Xorshift never leaves zero, so a zero seed is replaced by 1.
    state_ = seed ? seed : 1;
    particles_.resize(static_cast<std::size_t>(std::max(1, maxParticles)));
    if (playOnAwake) {
        Play();
        if (prewarm) {
            for (float t = 0; t < lifetime; t += 1.0f / 30.0f) {
                step(1.0f / 30.0f);
            }
        }
    }
}

TexturePtr ParticleSystem::sprite() {
    if (!sprite_) {
        sprite_ = Assets::texture(texture);
    }
    return sprite_;
}

void ParticleSystem::Play() {
    playing_ = true;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    alive_ = 0;
    pending_ = 0;
}

float ParticleSystem::random01() {
    // xorshift32: cheap and the same on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

void ParticleSystem::emit() {
    if (alive_ >= particles_.size()) {
        return;
    }
    const Mat4 m = object().worldMatrix();
    constexpr float toRad = std::numbers::pi_v<float> / 180.0f;
    const float ring = random01() * 2 * std::numbers::pi_v<float>;
    // The square root spreads births evenly over the disc's area: a draw of 0.25 gives half the
    // radius.
    const float r = radius * std::sqrt(random01());
    const float angle = (random01() * 2 - 1) * spread * 0.5f * toRad;
    const Vec3 dir{std::sin(angle), std::cos(angle), 0};
    const float s = speed * (0.75f + 0.5f * random01());
    Particle& p = particles_[alive_++];
    p.position = m.transformPoint({r * std::cos(ring), r * std::sin(ring) * 0.35f, 0});
    Vec3 v = m.transformVector(dir);
    const float len = v.length();
    // Dividing by the length keeps the object's scale out of the speed; a direction scaled to
    // nothing becomes straight up.
    p.velocity = len > 0 ? v * (s / len) : Vec3{0, s, 0};
    p.age = 0;
    p.life = std::max(0.05f, lifetime * (0.8f + 0.4f * random01()));
}

void ParticleSystem::step(float dt) {
    for (std::size_t i = 0; i < alive_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last living particle fills the gap, and i stays put so that the moved one is
            // stepped too.
            p = particles_[--alive_];
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
        ++i;
    }
    if (playing_ && rate > 0) {
        pending_ += rate * dt;
        // The fraction left over carries to later steps: 30 a second at 1/60 s gives one birth
        // every second step. Births that meet a full pool are lost, not saved up.
        while (pending_ >= 1) {
            pending_ -= 1;
            emit();
        }
    }
}

void ParticleSystem::update() {
    step(Time::deltaTime());
}

} // namespace engine
