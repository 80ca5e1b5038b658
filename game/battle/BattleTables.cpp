/*
 * Turns a tollgate number into what its battle needs: the number and kinds of enemies, the map
 * art, the music and the boss. The large tables hold one row per tollgate, and tollgateRow gives
 * the index into them. Map sets and bosses are short lists searched from the top, with a fallback
 * when nothing matches. The map set number from mapIndexFor is what mapFrameNames and
 * battleMusicFor take. The functions keep no state, so they can be called in any order.
 */
#include "game/battle/BattleTables.h"

#include <algorithm>
#include <string>

#include "game/enemies/EnemyKind.h"

namespace {

// lastTollgate is inclusive and a range starts where the row before it ends, so rows must stay in
// rising order.
struct MapSetRange {
  int lastTollgate;
  int mapIndex;
};
// First match wins; past the last row the map set is 1.
constexpr std::array<MapSetRange, 6> kMapSets = {{
    {4, 3},
    {11, 1},
    {16, 3},
    {25, 4},
    {33, 2},
    {44, 5},
}};
constexpr int kFallbackMapIndex = 1;

// Ordered by map set: the first entry belongs to set 1.
constexpr std::array<const char*, 5> kMapMusic = {
    "music/GameBg1.mp3", "music/GameBg2.mp3", "music/GameBg3.mp3",
    "music/GameBg4.mp3", "music/GameBg5.mp3",
};
constexpr const char* kBossMusic = "music/BossBg.MP3";

struct BossOfTollgate {
  int tollgate;
  int kind;
};
// Any boss tollgate not listed gets the last boss.
constexpr std::array<BossOfTollgate, 2> kBosses = {
    {{9, kindNumber(EnemyKind::Boss1)}, {29, kindNumber(EnemyKind::Boss2)}}};
constexpr int kLastBossKind = kindNumber(EnemyKind::Boss3);

constexpr std::array<const char*, 5> kMapSuffixes = {"_5.png", "_4.png", "_3.png", "_2.png",
                                                     "_1.png"};

}  // namespace

// clang-format off
const std::array<int, Global::kTollgateCount> enemyTotalNum = {
     2,  5,  6,  8,  8,  7,  8,  9, 10,  9,
     8,  9, 10, 11, 10, 11, 12, 13, 14, 12,
    14, 15, 16, 17, 15, 16, 17, 18, 19, 20,
    20, 21, 22, 22, 21, 22, 23, 24, 25, 23,
    24, 25, 26, 30,
};

// Each row needs its -1: unwritten cells are filled with 0, which kindCountOf would count as
// kinds.
const std::array<EnemyKindRow, Global::kTollgateCount> enemyKindTable = {{
    {1, -1},             {1, -1},             {1, 2, -1},          {1, 2, -1},
    {1, 1, 2, 3, -1},    {1, 1, 2, 3, -1},    {1, 1, 2, 3, -1},    {1, 1, 2, 3, -1},
    {1, 2, 3, -1},       {3, -1},             {7, 2, 3, -1},       {1, 2, 3, 7, -1},
    {7, 2, 3, -1},       {7, 2, 3, -1},       {7, 3, -1},          {1, 2, 3, 7, -1},
    {1, 8, 3, -1},       {1, 8, 3, -1},       {1, 8, 3, -1},       {7, 8, -1},
    {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1},
    {7, 8, 3, -1},       {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1},
    {3, -1},             {7, 8, 3, -1},       {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1},
    {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1},
    {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1},
    {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {1, 2, 3, 7, 8, -1}, {7, -1},
}};
// clang-format on

int tollgateRow(int tollgate) { return std::clamp(tollgate, 1, Global::kTollgateCount) - 1; }

// Repeated kinds count separately, so {1, 1, 2, 3, -1} gives 4. A row without a marker gives its
// full width.
int kindCountOf(const EnemyKindRow& row) {
  auto end = std::find(row.begin(), row.end(), kEndOfKinds);
  return static_cast<int>(end - row.begin());
}

// Tollgate 12 is past the rows ending at 4 and 11 and stops at 16, giving set 3.
int mapIndexFor(int tollgate) {
  for (const MapSetRange& range : kMapSets)
    if (tollgate <= range.lastTollgate) return range.mapIndex;
  return kFallbackMapIndex;
}

std::array<std::string, 5> mapFrameNames(int mapIndex) {
  std::array<std::string, 5> names;
  for (size_t i = 0; i < names.size(); ++i)
    names[i] = "map" + std::to_string(mapIndex) + kMapSuffixes[i];
  return names;
}

const char* battleMusicFor(int mapIndex, bool bossTollgate) {
  if (bossTollgate) return kBossMusic;
  // Holds a set number outside 1..5 to the nearest track.
  int index = std::clamp(mapIndex, 1, static_cast<int>(kMapMusic.size()));
  return kMapMusic[index - 1];
}

// Matches exact tollgates only. A plain tollgate such as 5 also gets the last boss, so callers
// must first know that it is a boss tollgate.
int bossKindFor(int tollgate) {
  for (const BossOfTollgate& boss : kBosses)
    if (boss.tollgate == tollgate) return boss.kind;
  return kLastBossKind;
}
