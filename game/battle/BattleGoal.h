#pragma once
// What a battle asks of the player, in words drawn from the tollgate's own spawn table: how
// many of which foes ("Defeat 2 ninjas", "Defeat 9 ninjas and spiders"), or on a boss
// tollgate the boss by the name its bar shows ("Defeat the Crimson Ronin"). Only shown; no
// rule reads it.
#include <string>

struct BattleGoal {
  std::string text;
  // Enemies the tollgate sends before it can be won; 0 on a boss tollgate, where the boss's
  // fall alone wins.
  int quota = 0;
};

BattleGoal battleGoalFor(int tollgate);

// How many of the quota are still to be beaten, from the battle's counters: an enemy that
// wandered off gave its place back to the spawner, so only those that fell are counted.
int enemiesLeft(int quota, int spawnedEnemyNum, int aliveEnemyNum);
