/*
 * Holds the constant tables that turn an attack number into damage, reaction, effects and push.
 * The melee pass looks up a row first, then passes that row to the damage function and, for
 * strokes, to the effect and push steps. Unlisted numbers get a plain row, so a lookup cannot
 * fail.
 */
#include "game/battle/MeleeTables.h"

namespace {

using E = StrokeEffect;
constexpr StrokeEffectStep kExplosion{E::Explosion, 0};
// This step and each splash use up a draw from the shared random generator, so adding, removing or
// reordering them in a row changes later draws.
constexpr StrokeEffectStep kOddExplosion{E::ExplosionOnOddDraw, 0};
constexpr StrokeEffectStep kBlood{E::EnemyBlood, 0};
constexpr StrokeEffectStep splash(int kind) { return {E::Splash, kind}; }

// The plain strokes: the first three combo or air strokes (2, 3, 4) and the combo strokes
// 7 and 8; also the row of any stroke not listed.
constexpr StrokeRow kPlainStroke{2, 1.0, nullptr, 1, {kBlood}, 80, 0};

// clang-format off
const std::array<StrokeRow, 14> kStrokes = {{
    {1,  1.2, nullptr,                         1, {kOddExplosion, kBlood, splash(4)}, 110, 0},
    {5,  1.3, nullptr,                         2, {splash(5), kBlood},                 70, 0},
    {6,  1.4, nullptr,                         2, {kExplosion, kBlood, splash(4)},     80, 0},
    {9,  1.2, nullptr,                         2, {kExplosion, kBlood, splash(6)},     80, 0},
    {10, 1.2, nullptr,                         1, {kBlood, splash(5)},                 90, 0},
    {11, 1.8, nullptr,                         2, {kExplosion, kBlood, splash(6)},    120, 0},
    {12, 2.2, nullptr,                         3, {kExplosion, kBlood, splash(3)},     60, 800},
    {13, 2.0, nullptr,                         2, {kExplosion, kBlood, splash(6)},    150, 0},
    {14, 1.0, &Global::downSlashDamage,      3, {kBlood, splash(2)},                 50, 800},
    {15, 1.0, &Global::jumpDownSlashDamage,  2, {kExplosion, kBlood, splash(3)},    150, 0},
    {16, 1.0, &Global::skill1SkillDamage,      3, {splash(2)},                          0, 800},
    {17, 1.0, &Global::skill2SkillDamage,      2, {splash(6), kExplosion, kBlood},    200, 0},
    {18, 1.0, &Global::skill3SkillDamage,      1, {kBlood},                            70, 0},
    {19, 1.0, &Global::skill4SkillDamage,      1, {splash(4), kExplosion, kBlood},     60, 0},
}};

// Kinds 0 and 5 never reach this table, because the melee pass returns before the lookup.
constexpr std::array<BlowRow, 3> kBlows = {{
    {4, 1.4, true},
    {6, 1.1, false},
    {1, 0.8, false},
}};
// clang-format on
constexpr BlowRow kPlainBlow{0, 1.0, false};

}  // namespace

// The reference points into a table that lives as long as the program, so callers may keep it.
// Stroke 3, for example, matches no row and gets the plain one.
const StrokeRow& strokeRowFor(int atkType) {
  for (const StrokeRow& row : kStrokes)
    if (row.atkType == atkType) return row;
  return kPlainStroke;
}

// The skill factor is read through the member pointer at each call, so a changed value in the game
// state counts from the next stroke, and the row's own factor is then ignored.
int strokeDamage(const StrokeRow& row, int heroAtk, const Global& global) {
  // A skill's factor is a single-precision member, so its product is single precision too.
  if (row.skillFactor)
    return static_cast<int>(static_cast<float>(heroAtk) * (global.*row.skillFactor));
  // An attack of 25 with factor 1.3 gives 32.5, which becomes 32.
  return static_cast<int>(heroAtk * row.factor);
}

const BlowRow& blowRowFor(int atkKind) {
  for (const BlowRow& row : kBlows)
    if (row.atkKind == atkKind) return row;
  return kPlainBlow;
}

// An attack of 15 with blow 6 gives 16.5, which becomes 16.
int blowDamage(const BlowRow& row, int enemyAtk) { return static_cast<int>(enemyAtk * row.factor); }
