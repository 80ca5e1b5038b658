#pragma once
// The enemy kind numbers: an enemy's `id`, the spawn tables' entries and the strength rows of
// the game state all use them, and they are saved and dumped as these plain numbers.
enum class EnemyKind : int {
  BlackNinja = 1,
  ShootNinja = 2,  // throws darts
  Spider = 3,      // the spider
  Boss1 = 4,
  Boss2 = 5,
  Boss3 = 6,
  WhiteNinja = 7,
  GirlNinja = 8,
};

inline constexpr int kEnemyKindCount = 8;

constexpr int kindNumber(EnemyKind kind) { return static_cast<int>(kind); }

// True for the three bosses (whose death wins the battle).
constexpr bool isBossKind(int id) {
  return id >= kindNumber(EnemyKind::Boss1) && id <= kindNumber(EnemyKind::Boss3);
}
