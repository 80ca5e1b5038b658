/*
 * Keeps one constant row per enemy kind and finds a row by comparing its stored id, so the order
 * of the rows does not matter to a lookup.
 */
#include "game/enemies/EnemyKinds.h"

#include <array>

#include "game/enemies/EnemyKind.h"

namespace {

constexpr const char* kSlashSound = "music/enemyKan.mp3";
constexpr const char* kKill = "music/enemyKill.mp3";
constexpr const char* kBossKill = "music/BossKill.mp3";

constexpr int n(EnemyKind kind) { return kindNumber(kind); }

// The array size rejects a surplus row but not a lacking one: that would leave a zeroed last row,
// which enemyKindInfo(0) would then return.
constexpr std::array<EnemyKindInfo, kEnemyKindCount> kKinds = {{
    {n(EnemyKind::BlackNinja), 2, kSlashSound, kKill},
    {n(EnemyKind::ShootNinja), 1, kSlashSound, kKill},
    {n(EnemyKind::Spider), 3, "music/enemy3Kan.mp3", kKill},
    {n(EnemyKind::Boss1), 10, "music/enemy4Kan.mp3", kBossKill, "Crimson Ronin"},
    {n(EnemyKind::Boss2), 20, "music/enemy5Kan.mp3", kBossKill, "Iron Abbot"},
    {n(EnemyKind::Boss3), 30, "music/enemy6Kan.mp3", kBossKill, "Moon Shogun"},
    {n(EnemyKind::WhiteNinja), 5, kSlashSound, kKill},
    {n(EnemyKind::GirlNinja), 6, kSlashSound, kKill},
}};

}  // namespace

std::span<const EnemyKindInfo> enemyKinds() { return kKinds; }

const EnemyKindInfo* enemyKindInfo(int id) {
  for (const EnemyKindInfo& kind : kKinds)
    if (kind.id == id) return &kind;
  return nullptr;
}
