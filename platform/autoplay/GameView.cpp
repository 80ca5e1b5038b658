#include "platform/autoplay/GameView.h"

#include <string>

namespace mb::autoplay {

namespace {

using nlohmann::json;

// The member `key` of `object` as T, or `fallback` when it is missing or of another type.
template <class T>
T get(const json& object, const char* key, T fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->template get<bool>() : fallback;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return it->is_number() ? it->template get<T>() : fallback;
  } else {
    return it->is_string() ? it->template get<T>() : fallback;
  }
}

const json& member(const json& object, const char* key) {
  static const json none;
  if (!object.is_object()) return none;
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

HeroView readHero(const json& j) {
  HeroView h;
  h.x = get(j, "x", 0.0f);
  h.y = get(j, "y", 0.0f);
  h.vx = get(j, "vx", 0.0f);
  h.vy = get(j, "vy", 0.0f);
  h.state = get(j, "state", HeroState::kReady);
  h.faceRight = get(j, "faceRight", true);
  h.jumpLocked = get(j, "jumpLocked", false);
  h.hp = get(j, "hp", 0);
  h.maxHp = get(j, "maxHp", 0);
  h.blood = get(j, "blood", 0);
  h.maxBlood = get(j, "maxBlood", 0);
  static const char* const kCooling[] = {"skill1Cooling", "skill2Cooling", "skill3Cooling",
                                         "skill4Cooling"};
  for (size_t i = 0; i < h.skillCooling.size(); ++i) h.skillCooling[i] = get(j, kCooling[i], 0.0f);
  return h;
}

EnemyView readEnemy(const json& j) {
  EnemyView e;
  e.id = get(j, "id", 0);
  e.state = get(j, "state", 0);
  e.hp = get(j, "hp", 0);
  e.maxHp = get(j, "maxHp", 0);
  e.x = get(j, "x", 0.0f);
  e.y = get(j, "y", 0.0f);
  e.faceRight = get(j, "faceRight", true);
  return e;
}

BattleView readBattle(const json& j) {
  BattleView b;
  b.tollgate = get(j, "currentTollgate", 0);
  b.spawnedEnemyNum = get(j, "spawnedEnemyNum", 0);
  b.aliveEnemyNum = get(j, "aliveEnemyNum", 0);
  b.soulNum = get(j, "soulNum", 0);
  b.comboNum = get(j, "comboNum", 0);
  b.maxComboNum = get(j, "maxComboNum", 0);
  b.isGameEnd = get(j, "isGameEnd", false);
  b.paused = get(j, "paused", false);
  b.darts = get(j, "dartList", 0);
  b.silks = get(j, "silkList", 0);
  const json& hero = member(j, "hero");
  if (hero.is_object()) b.hero = readHero(hero);
  const json& enemies = member(j, "enemyList");
  if (enemies.is_array())
    for (const json& e : enemies) b.enemies.push_back(readEnemy(e));
  return b;
}

ProgressView readProgress(const json& j) {
  ProgressView p;
  p.currentTollgate = get(j, "currentTollgate", p.currentTollgate);
  p.heroHp = get(j, "heroHp", p.heroHp);
  p.heroBlood = get(j, "heroBlood", p.heroBlood);
  p.heroAtk = get(j, "heroAtk", p.heroAtk);
  p.heroSoul = get(j, "heroSoul", p.heroSoul);
  static const char* const kLevels[] = {"skill1SkillLevel", "skill2SkillLevel",
                                        "skill3SkillLevel", "skill4SkillLevel",
                                        "xiaKanSkillLevel", "tiaoXiaKanSkillLevel"};
  for (size_t i = 0; i < p.skillLevel.size(); ++i)
    p.skillLevel[i] = get(j, kLevels[i], p.skillLevel[i]);
  static const char* const kCooling[] = {"skill1CoolingTime", "skill2CoolingTime",
                                         "skill3CoolingTime", "skill4CoolingTime"};
  for (size_t i = 0; i < p.coolingTime.size(); ++i)
    p.coolingTime[i] = get(j, kCooling[i], p.coolingTime[i]);
  for (int n = 6; n <= 12; ++n) {
    std::string key = "comboLock" + std::to_string(n);
    p.comboLocked[n] = get(j, key.c_str(), p.comboLocked[n]);
  }
  const json& locks = member(j, "isTollgateLock");
  for (int n = 2; n <= ProgressView::kTollgates; ++n) {
    std::string key = std::to_string(n);
    p.tollgateLocked[n] = get(locks, key.c_str(), p.tollgateLocked[n]);
  }
  return p;
}

}  // namespace

ProgressView::ProgressView() {
  for (int n = 6; n <= 12; ++n) comboLocked[n] = true;
  for (int n = 2; n <= kTollgates; ++n) tollgateLocked[n] = true;
}

int ProgressView::highestOpenTollgate() const {
  for (int n = kTollgates; n >= 2; --n)
    if (!tollgateLocked[n]) return n;
  return 1;
}

int ProgressView::lowestLockedCombo() const {
  for (int n = 6; n <= 12; ++n)
    if (comboLocked[n]) return n;
  return 0;
}

GameView readGameView(const nlohmann::json& dump) {
  GameView view;
  view.frame = get<std::uint64_t>(dump, "frame", 0);
  view.scene = get<std::string>(dump, "scene", "");
  const json& stack = member(dump, "sceneStack");
  view.sceneDepth = stack.is_array() ? stack.size() : 0;
  const json& battle = member(dump, "battle");
  if (battle.is_object()) view.battle = readBattle(battle);
  view.progress = readProgress(member(dump, "global"));
  return view;
}

}  // namespace mb::autoplay
