#include "game/enemies/EnemyKinds.h"

#include <array>

namespace {

constexpr const char* kKan = "music/enemyKan.mp3";
constexpr const char* kKill = "music/enemyKill.mp3";
constexpr const char* kBossKill = "music/BossKill.mp3";

constexpr std::array<EnemyKindInfo, 8> kKinds = {{
    {1, 2, kKan, kKill},
    {2, 1, kKan, kKill},
    {3, 3, "music/enemy3Kan.mp3", kKill},
    {4, 10, "music/enemy4Kan.mp3", kBossKill, "Crimson Ronin"},
    {5, 20, "music/enemy5Kan.mp3", kBossKill, "Iron Abbot"},
    {6, 30, "music/enemy6Kan.mp3", kBossKill, "Moon Shogun"},
    {7, 5, kKan, kKill},
    {8, 6, kKan, kKill},
}};

}  // namespace

std::span<const EnemyKindInfo> enemyKinds() { return kKinds; }

const EnemyKindInfo* enemyKindInfo(int id) {
  for (const EnemyKindInfo& kind : kKinds)
    if (kind.id == id) return &kind;
  return nullptr;
}
