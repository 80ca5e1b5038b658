#pragma once
// A node that emits short-lived glowing particles. Particles live in world space: they are
// born where the emitter is at that moment and then go their own way, so a moving emitter
// leaves a trail behind it. The look is a table of settings (ParticleSettings); the stock
// effects are such tables.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/Texture.h"

namespace mb {

// Colours as 0..1 floats, so they can be interpolated over a particle's life.
struct ParticleColor {
  float r = 1, g = 1, b = 1, a = 1;
};

// Every "Var" is the half-width of a uniform spread around its base value. Distances are in
// points of the emitter's space: a scaled emitter scales its whole effect.
struct ParticleSettings {
  int maxParticles = 100;   // live particles at most
  float emissionRate = 50;  // particles per second
  float duration = -1;      // seconds of emission; negative: for ever
  float life = 1, lifeVar = 0;
  float speed = 0, speedVar = 0;
  float angle = 90, angleVar = 0;  // degrees, counter-clockwise from +x
  Vec2 gravity;                    // points per second squared
  Vec2 positionVar;                // spread of the birth place
  float startSize = 16, startSizeVar = 0;
  float endSize = 16, endSizeVar = 0;
  ParticleColor startColor, startColorVar;
  ParticleColor endColor, endColorVar;
  bool additive = true;
  std::uint64_t seed = 1;  // the emitter's own generator, apart from the game's draws
};

class ParticleEmitter : public Node {
 public:
  static ParticleEmitter* create(const ParticleSettings& settings);
  using Node::init;
  bool init(const ParticleSettings& settings);

  // Advances every particle by `dt` seconds and emits new ones at the emitter's current world
  // position. The emitter schedules this for every frame itself while it is on screen.
  void update(float dt);
  // Stops emitting; live particles play out.
  void stopSystem() { emitting_ = false; }
  bool isActive() const { return emitting_; }
  void resetSystem();

  int particleCount() const { return static_cast<int>(particles_.size()); }
  const ParticleSettings& settings() const { return settings_; }
  Texture* getTexture() const { return texture_.get(); }
  // World positions of the live particles, oldest first.
  std::vector<Vec2> particlePositions() const;

  // One additive quad per live particle.
  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  struct Particle {
    Vec2 position;  // world space
    Vec2 velocity;  // world points per second
    float size, sizeDelta;
    ParticleColor color, colorDelta;
    float timeLeft;
  };
  float random11();  // uniform in [-1, 1]
  void emitOne(Vec2 origin, float scale);
  float worldScale() const;

  ParticleSettings settings_;
  RefPtr<Texture> texture_;
  std::vector<Particle> particles_;
  std::uint64_t rng_ = 1;
  float emitCarry_ = 0;
  Vec2 lastOrigin_;
  bool hasLastOrigin_ = false;
  float elapsed_ = 0;
  bool emitting_ = true;
};

}  // namespace mb
