#pragma once
// The enemy kinds the battle can build, by kind number (1..8): each entry calls the kind's
// create(kind, hero).
class Enemy;
class Hero;

using EnemyFactory = Enemy* (*)(int kind, Hero* hero);

// The factory of `kind`, or null for a number that is no kind.
EnemyFactory enemyFactoryFor(int kind);
