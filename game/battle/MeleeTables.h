#pragma once
// What a landed sword stroke does to an enemy, by the hero's atkType, and what an enemy's
// blow does to the hero, by the enemy's atkKind.
#include <array>

#include "game/app/Global.h"

// One hit effect of a stroke, played at the enemy's position in the row's order.
enum class StrokeEffect {
  None,                // ends a row's list
  Explosion,           // the battle's enemy-hit explosion
  ExplosionOnOddDraw,  // the same, when a random draw is odd
  EnemyBlood,          // the enemy's own hit blood, type 1
  Splash,              // the battle's blood splash of the row's kind
};

struct StrokeEffectStep {
  StrokeEffect effect = StrokeEffect::None;
  int splash = 0;  // the splash kind for StrokeEffect::Splash
};

struct StrokeRow {
  int atkType;
  // The damage is atk x factor, or atk x the game state's damage factor of a skill when
  // skillFactor is set; truncated toward zero either way.
  double factor;
  float Global::*skillFactor;
  int reaction;  // the enemy's hurtType: 1 flinch, 2 knock-down, 3 spin
  std::array<StrokeEffectStep, 3> effects;
  float pushX;
  float pushY;
};

// The row of a stroke; any non-zero atkType without a row of its own is treated like the
// plain combo strokes (2, 3, 4, 7, 8). atkType 0 is not a stroke and must not be looked up.
const StrokeRow& strokeRowFor(int atkType);
int strokeDamage(const StrokeRow& row, int heroAtk, const Global& global);
// The strokes that land hard enough to shake the view: those that knock down or spin (the
// combo's last steps, the down and jump-down slashes) and every skill.
inline bool isHeavyStroke(const StrokeRow& row) {
  return row.reaction >= 2 || row.skillFactor != nullptr;
}

struct BlowRow {
  int atkKind;
  double factor;
  bool explosion;  // the hero-hit explosion at the hero's position
};

// The row of an enemy blow; kinds without a row of their own hit with the plain attack.
const BlowRow& blowRowFor(int atkKind);
int blowDamage(const BlowRow& row, int enemyAtk);
