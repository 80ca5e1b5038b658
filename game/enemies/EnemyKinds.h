#pragma once
// What tells the enemy kinds apart besides their behaviour and their armature: the souls a
// kill pays on top of the tollgate number and the sounds of their slashes and death. Life and
// attack come from the game state (enemyStrengthFor in Global.h).
#include <span>

#include "game/enemies/EnemyKind.h"

struct EnemyKindInfo {
  int id;
  int soulBase;                    // getKillSoul() = currentTollgate + soulBase
  const char* attackSound;         // played when an attack starts
  const char* deathSound;          // played when "dao" starts
  const char* bossName = nullptr;  // the name on the boss bar; null for the ninjas and the spider
};

// Kind numbers 1..8.
std::span<const EnemyKindInfo> enemyKinds();
// The row of `id`, or null for an id outside 1..8.
const EnemyKindInfo* enemyKindInfo(int id);
