#pragma once
// What the bot knows of the game: the values the state dump shows (the same names and
// numbers --dump writes), read straight from the running game's objects into plain values,
// with no JSON built on the way. Everything the bot decides comes from here, so it plays on
// what a player could see; what it changes it changes only through touches. What the game
// does not have at the moment (no battle, no hero yet) reads as missing or as its default,
// so a half-built screen never stops the bot.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb::autoplay {

// The hero's state numbers as the dump shows them.
namespace HeroState {
constexpr int kReady = 0;
constexpr int kSlash = 1;
constexpr int kAirSlash = 2;
constexpr int kRun = 3;
constexpr int kAirborne = 4;
constexpr int kHit = 5;
constexpr int kFallen = 6;
}  // namespace HeroState

// Enemy state numbers: attacking, and dying.
constexpr int kEnemyAttack = 8;
constexpr int kEnemyDead = 12;
// Enemy kinds that attack from afar (darts, silk).
constexpr int kDartNinja = 2;
constexpr int kSpider = 3;

struct HeroView {
  float x = 0, y = 0, vx = 0, vy = 0;
  int state = HeroState::kReady;
  bool faceRight = true;
  bool jumpLocked = false;
  int hp = 0, maxHp = 0;
  int blood = 0, maxBlood = 0;
  std::array<float, 4> skillCooling{};  // climbs to the skill's cooling time, then it is ready
};

struct EnemyView {
  int id = 0;
  int state = 0;
  int hp = 0, maxHp = 0;
  float x = 0, y = 0;
  bool faceRight = true;
  bool isBoss() const { return id >= 4 && id <= 6; }
  bool alive() const { return state != kEnemyDead && hp > 0; }
};

struct BattleView {
  int tollgate = 0;
  int spawnedEnemyNum = 0, aliveEnemyNum = 0;
  int soulNum = 0, comboNum = 0, maxComboNum = 0;
  bool isGameEnd = false;
  bool paused = false;
  int darts = 0, silks = 0;  // missiles in flight
  std::optional<HeroView> hero;
  std::vector<EnemyView> enemies;
};

// The saved progress ("global"): what the menus show and sell.
struct ProgressView {
  static constexpr int kTollgates = 44;
  static constexpr int kSkillRows = 6;
  int currentTollgate = 1;
  int heroHp = 200, heroBlood = 100, heroAtk = 10, heroSoul = 0;
  // Rows 1..6 of the skill screen: skills 1..4, the down-slash, the jump-down slash.
  std::array<int, kSkillRows> skillLevel{1, 1, 1, 1, 1, 1};
  std::array<float, 4> coolingTime{140, 140, 100, 180};
  // comboLocked[n] for the combo steps 6..12 (true: still to buy).
  std::array<bool, 13> comboLocked{};
  // tollgateLocked[n] for 1..44; tollgate 1 is always open.
  std::array<bool, kTollgates + 1> tollgateLocked{};

  ProgressView();
  int highestOpenTollgate() const;
  // The lowest locked combo step, 0 when all are bought.
  int lowestLockedCombo() const;
};

struct GameView {
  std::uint64_t frame = 0;
  std::string scene;      // the running screen's class ("MainMenu", "GameScene", ...)
  size_t sceneDepth = 0;  // 2 while a dialog is pushed over the skill screen
  std::optional<BattleView> battle;
  ProgressView progress;
};

// The running game now: the director's frame and scenes, the running battle (also while a
// transition brings it in) and, unless `known` is given, the saved progress ("global"). With
// `known`, that progress is taken as it is: the bot keeps the one it read last while a battle
// is fought, as only the battle's end changes it.
GameView readGameView(const std::optional<ProgressView>& known = std::nullopt);
// The saved progress alone, as the game holds it now.
ProgressView readProgress();

}  // namespace mb::autoplay
