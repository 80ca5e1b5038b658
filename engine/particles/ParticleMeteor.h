#pragma once
// The stock meteor: an orange-red glow with a comet's tail. Move it and its trail follows;
// remove it from its parent to end it.
#include "engine/particles/ParticleEmitter.h"

namespace mb {

class ParticleMeteor : public ParticleEmitter {
 public:
  static ParticleMeteor* create() { return makeAutoreleased<ParticleMeteor>(); }
  // The look of the meteor.
  static ParticleSettings meteorSettings();
  bool init() override { return ParticleEmitter::init(meteorSettings()); }
};

}  // namespace mb
