#pragma once
// The hit sparks, splashes, dust clouds and appearance flashes of the battle. Each removes
// itself from its parent after its life.
#include "game/effects/EffectNode.h"

// A sword spark, turned by a random whole number of degrees from 1 to 360.
class SwordLight : public OneShotEffect<SwordLight> {
 public:
  static constexpr const char* kArmature = "swordLight";
  static constexpr float kLife = 1.5f;
  bool init() override;
};

class ExplosionHit : public OneShotEffect<ExplosionHit> {
 public:
  static constexpr const char* kArmature = "explosionHit";
  static constexpr float kLife = 1.0f;
};

class ExplosionHitHero : public OneShotEffect<ExplosionHitHero> {
 public:
  static constexpr const char* kArmature = "explosionHitHero";
  static constexpr float kLife = 1.0f;
};

class HeroBeenHitEffect : public OneShotEffect<HeroBeenHitEffect> {
 public:
  static constexpr const char* kArmature = "HeroBeenHitEffect";
  static constexpr float kLife = 1.0f;
};

class JumpUpEffect : public OneShotEffect<JumpUpEffect> {
 public:
  static constexpr const char* kArmature = "JumpUp";
  static constexpr float kLife = 1.0f;
};

class JumpDownEffect : public OneShotEffect<JumpDownEffect> {
 public:
  static constexpr const char* kArmature = "JumpDown";
  static constexpr float kLife = 1.0f;
};

class JumpDownSlashEffect : public OneShotEffect<JumpDownSlashEffect> {
 public:
  static constexpr const char* kArmature = "TiaoXiaKan";
  static constexpr float kLife = 1.0f;
};

class EnemyShowAir : public OneShotEffect<EnemyShowAir> {
 public:
  static constexpr const char* kArmature = "enemyShowAir";
  static constexpr float kLife = 1.0f;
};

class EnemyShowLand : public OneShotEffect<EnemyShowLand> {
 public:
  static constexpr const char* kArmature = "enemyShowLand";
  static constexpr float kLife = 2.0f;
};

// A blood splash; the variant 1..6 picks the armature "enemyBeenHitBlood1" .. "6".
class EnemyBeenHitBlood : public mb::Armature {
 public:
  static constexpr float kLife = 1.0f;
  static EnemyBeenHitBlood* create(int variant);
  using mb::Armature::init;
  bool init(int variant);
};
