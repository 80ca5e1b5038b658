#include "engine/particles/ParticleMeteor.h"

namespace mb {

ParticleSettings ParticleMeteor::meteorSettings() {
  ParticleSettings s;
  s.maxParticles = 120;
  s.emissionRate = 80;
  s.duration = -1;
  s.life = 1.2f;
  s.lifeVar = 0.4f;
  // Slow particles in every direction make the glowing head; the pull up and to the left
  // drags the older ones into the tail.
  s.speed = 18;
  s.speedVar = 6;
  s.angle = 90;
  s.angleVar = 180;
  s.gravity = {-160, 160};
  s.positionVar = {3, 3};
  s.startSize = 52;
  s.startSizeVar = 10;
  s.endSize = 10;
  s.endSizeVar = 4;
  s.startColor = {1.0f, 0.45f, 0.15f, 1.0f};
  s.startColorVar = {0.0f, 0.1f, 0.1f, 0.1f};
  s.endColor = {0.7f, 0.12f, 0.05f, 0.0f};
  s.endColorVar = {0.1f, 0.05f, 0.0f, 0.0f};
  s.additive = true;
  s.seed = 0x6D657465;
  return s;
}

}  // namespace mb
