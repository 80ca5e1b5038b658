#pragma once
// The tollgates' data: how many enemies each one sends and of which kinds, which map set it
// is drawn with, which music plays, and which boss joins the boss tollgates. Rows are indexed
// by tollgate - 1.
#include <array>
#include <string>

#include "game/app/Global.h"

inline constexpr int kEnemyKindColumns = 10;
// Ends a row of enemyKindTable; the cells after it are never read.
inline constexpr int kEndOfKinds = -1;

using EnemyKindRow = std::array<int, kEnemyKindColumns>;

// Enemies addEnemy spawns in each tollgate.
extern const std::array<int, Global::kTollgateCount> enemyTotalNum;
// The kinds addEnemy draws from in each tollgate; a kind listed twice is drawn twice as often.
extern const std::array<EnemyKindRow, Global::kTollgateCount> enemyKindTable;

// The row index of a tollgate. Tollgates outside 1..44 never reach the battle; they are held
// to the nearest row so that a bad number cannot read outside the tables.
int tollgateRow(int tollgate);
// How many kinds a row lists before its end marker (at most the row's width).
int kindCountOf(const EnemyKindRow& row);

// The map set (1..5) a tollgate is drawn with.
int mapIndexFor(int tollgate);
// The five frame names of map set `mapIndex`, backdrop first ("map3_5.png" .. "map3_1.png").
std::array<std::string, 5> mapFrameNames(int mapIndex);
// The looping battle music: the boss track on a boss tollgate, else the map set's own.
const char* battleMusicFor(int mapIndex, bool bossTollgate);
// The kind number of the boss that addBoss brings on a tollgate.
int bossKindFor(int tollgate);
