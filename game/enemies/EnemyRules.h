#pragma once
// The shapes of the tables every enemy kind fills in: its distance bands, its box sizes, its
// hit reactions and the draw tables of its conducts. The kinds keep their own rows as data;
// Enemy runs them.
#include <array>
#include <span>

class Enemy;

// Bands by the distance to the hero, in multiples of aw x 0.7 (aw the armature's unscaled
// width); each threshold is exclusive, so a distance on it falls into the nearer band.
struct DistanceBands {
  bool leavesStage;   // farther than two screen widths: DIST_TOO_LONG
  double longAbove;   // farther than this: DIST_LONG
  double shortAbove;  // farther than this: DIST_SHORT, else DIST_NEAR
};

// A box as factors of the enemy's content size (w, h).
struct BoxFactors {
  double width;
  double height;
};

// The attack box by atkKind 0..6.
using AttackBoxes = std::array<BoxFactors, 7>;

// The reaction movement of a surviving enemy for hurtType 1, 2 and 3.
using Reactions = std::array<void (Enemy::*)(), 3>;

// One row of a conduct's draw: a draw up to `upTo` (inclusive, rows in increasing order)
// stops the enemy first when `stopFirst`, then runs `act` (nothing when null), then lunges
// `lunge` points the way the enemy faces over 0.5 s (none when 0).
struct ConductRow {
  int upTo;
  bool stopFirst;
  void (Enemy::*act)();
  float lunge;
};
using ConductTable = std::span<const ConductRow>;
