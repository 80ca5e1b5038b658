/*
 * Simulates particles in world coordinates and draws each as one textured square, so those already
 * born stay behind when the emitter moves. Starting up resets the state and schedules a per-frame
 * update, which ages and removes particles, moves the survivors and then adds new ones. Speed and
 * position offsets are scaled to the world at birth, while sizes stay in local units until
 * drawing. The randomness comes from one seeded generator, so a reset replays the same sequence.
 */
#include "engine/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/particles/SoftDot.h"
#include "engine/sprite/Texture.h"

namespace mb {

namespace {

constexpr const char* kUpdateKey = "ParticleEmitter::update";

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Each factor in r lies from -1 up to but not including 1, one per channel. A base of 0.5 with a
// variance of 0.2 and a factor of -1 gives 0.3.
ParticleColor spread(const ParticleColor& base, const ParticleColor& var, float r[4]) {
  return {clamp01(base.r + var.r * r[0]), clamp01(base.g + var.g * r[1]),
          clamp01(base.b + var.b * r[2]), clamp01(base.a + var.a * r[3])};
}

// The mean length of the transform's axes: how large one local point is in the world.
float scaleOf(const Transform& t) { return (std::hypot(t.a, t.b) + std::hypot(t.c, t.d)) / 2; }

// Clamps again because the per-frame colour steps can overshoot the end colour; 0.5 becomes 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255)); }

}  // namespace

ParticleEmitter* ParticleEmitter::create(const ParticleSettings& settings) {
  return makeAutoreleased<ParticleEmitter>(settings);
}

bool ParticleEmitter::init(const ParticleSettings& settings) {
  if (!Node::init()) return false;
  settings_ = settings;
  // A negative limit would turn into a huge size when cast for the reserve below.
  settings_.maxParticles = std::max(settings_.maxParticles, 0);
  texture_ = softDotTexture();
  if (!texture_) return false;
  particles_.reserve(static_cast<size_t>(settings_.maxParticles));
  resetSystem();
  scheduleEveryFrame(kUpdateKey, [this](float dt) { update(dt); });
  return true;
}

void ParticleEmitter::resetSystem() {
  particles_.clear();
  rng_ = settings_.seed;
  emitCarry_ = 0;
  elapsed_ = 0;
  emitting_ = true;
  // Makes the next update start its trail at the current place rather than stretch it from where
  // the emitter was before the reset.
  hasLastOrigin_ = false;
}

float ParticleEmitter::random11() {
  // SplitMix64: small, fast and the same everywhere, so runs repeat exactly.
  rng_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = rng_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the result runs from -1 to just below 1; a value of
  // 2^23 gives 0.
  return static_cast<float>(z >> 40) / static_cast<float>(1 << 24) * 2 - 1;
}

float ParticleEmitter::worldScale() const { return scaleOf(nodeToWorldTransform()); }

void ParticleEmitter::emitOne(Vec2 origin, float scale) {
  const ParticleSettings& s = settings_;
  Particle p;
  // The floor of one sixtieth of a second keeps the divisions by life below away from zero. Adding
  // or moving a random11 call in this method changes what a given seed produces.
  float life = std::max(s.life + s.lifeVar * random11(), 1.0f / 60);
  p.timeLeft = life;
  p.position = origin + Vec2(s.positionVar.x * random11(), s.positionVar.y * random11()) * scale;
  float angle = degreesToRadians(s.angle + s.angleVar * random11());
  float speed = (s.speed + s.speedVar * random11()) * scale;
  p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
  float startSize = std::max(s.startSize + s.startSizeVar * random11(), 0.0f);
  float endSize = std::max(s.endSize + s.endSizeVar * random11(), 0.0f);
  p.size = startSize;
  // Change per second: from size 10 to 4 over 2 seconds is -3.
  p.sizeDelta = (endSize - startSize) / life;
  float r[4];
  for (float& v : r) v = random11();
  p.color = spread(s.startColor, s.startColorVar, r);
  for (float& v : r) v = random11();
  ParticleColor end = spread(s.endColor, s.endColorVar, r);
  p.colorDelta = {(end.r - p.color.r) / life, (end.g - p.color.g) / life,
                  (end.b - p.color.b) / life, (end.a - p.color.a) / life};
  particles_.push_back(p);
}

void ParticleEmitter::update(float dt) {
  // Written as a negation so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0)) return;
  for (Particle& p : particles_) p.timeLeft -= dt;
  // The dead go before the births below, so their places count as free under maxParticles.
  std::erase_if(particles_, [](const Particle& p) { return p.timeLeft <= 0; });

  float scale = worldScale();
  Vec2 pull = settings_.gravity * scale * dt;
  for (Particle& p : particles_) {
    // Velocity changes before position, so this frame's gravity already affects this frame's
    // movement.
    p.velocity += pull;
    p.position += p.velocity * dt;
    p.size = std::max(p.size + p.sizeDelta * dt, 0.0f);
    p.color.r += p.colorDelta.r * dt;
    p.color.g += p.colorDelta.g * dt;
    p.color.b += p.colorDelta.b * dt;
    p.color.a += p.colorDelta.a * dt;
  }

  // Stopping ends only the births; living particles have already been moved above and fade out on
  // their own.
  if (!emitting_) return;
  Vec2 anchor{getAnchorPoint().x * getContentSize().width,
              getAnchorPoint().y * getContentSize().height};
  Vec2 origin = convertToWorldSpace(anchor);
  if (!hasLastOrigin_) lastOrigin_ = origin;
  // Carries the fraction of a birth between frames. At 30 per second and steps of 0.05, each step
  // adds 1.5: the first gives one birth and keeps 0.5, the second gives two.
  emitCarry_ += std::max(settings_.emissionRate, 0.0f) * dt;
  int births = static_cast<int>(emitCarry_);
  emitCarry_ -= static_cast<float>(births);
  // Births of one frame are spread along the way the emitter came, so a fast emitter draws
  // a continuous trail instead of clumps.
  for (int i = 0; i < births; ++i) {
    // Births beyond the limit are lost, not postponed, since the carry has already been reduced by
    // them.
    if (particleCount() >= settings_.maxParticles) break;
    // Four births fall at 0.25, 0.5, 0.75 and 1 of the way, the last exactly at the current
    // origin.
    float t = static_cast<float>(i + 1) / static_cast<float>(births);
    emitOne(lastOrigin_ + (origin - lastOrigin_) * t, scale);
  }
  lastOrigin_ = origin;
  hasLastOrigin_ = true;
  elapsed_ += dt;
  // A negative duration emits without end. A duration of 0 still gets the births of one update,
  // because the check follows them.
  if (settings_.duration >= 0 && elapsed_ >= settings_.duration) emitting_ = false;
}

std::vector<Vec2> ParticleEmitter::particlePositions() const {
  std::vector<Vec2> out;
  out.reserve(particles_.size());
  for (const Particle& p : particles_) out.push_back(p.position);
  return out;
}

void ParticleEmitter::draw(Renderer& renderer, const Transform& world, float opacity) {
  if (particles_.empty()) return;
  // Only sizes need the transform, as positions are already in the world: size 8 at scale 2 gives
  // a half edge of 8.
  float scale = scaleOf(world);
  Quad quad;
  quad.texture = texture_.get();
  quad.source = Rect({0, 0}, texture_->size());
  quad.additive = settings_.additive;
  for (const Particle& p : particles_) {
    float h = p.size * scale / 2;
    Vec2 c = p.position;
    quad.corners[0] = {c.x - h, c.y - h};
    quad.corners[1] = {c.x + h, c.y - h};
    quad.corners[2] = {c.x + h, c.y + h};
    quad.corners[3] = {c.x - h, c.y + h};
    quad.color = {channel(p.color.r), channel(p.color.g), channel(p.color.b),
                  channel(p.color.a * opacity)};
    renderer.drawQuad(quad);
  }
}

}  // namespace mb
