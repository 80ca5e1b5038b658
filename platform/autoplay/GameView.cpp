/*
 * Copies the running game's state into plain values, so that decisions can be made without holding
 * live objects. readGameView() takes the frame and scene from the director, the battle from
 * GameScene and the progress from Global, unless the caller hands in progress it already has. A
 * battle or hero that does not exist leaves its optional empty.
 */
#include "platform/autoplay/GameView.h"

#include <string>

#include "engine/core/Geometry.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "game/app/Global.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"

namespace mb::autoplay {

namespace {

// Each value as the dump takes it from the same member, converted as reading the dump back
// converted it, so the bot sees the very numbers a dump of this frame shows.
HeroView readHero(const Hero& hero) {
  HeroView h;
  // The velocity is read through the physics body, so the hero must already have one.
  const mb::Vec2 v = hero.getPhysicsBody()->getVelocity();
  h.x = hero.getPositionX();
  h.y = hero.getPositionY();
  h.vx = v.x;
  h.vy = v.y;
  h.state = static_cast<int>(hero.state);
  h.faceRight = hero.faceRight;
  h.jumpLocked = hero.jumpLocked;
  h.hp = hero.hp;
  h.maxHp = hero.maxHp;
  h.blood = hero.blood;
  h.maxBlood = hero.maxBlood;
  h.skillCooling = {hero.skill1Cooling, hero.skill2Cooling, hero.skill3Cooling, hero.skill4Cooling};
  return h;
}

EnemyView readEnemy(const Enemy& enemy) {
  EnemyView e;
  e.id = enemy.id;
  e.state = enemy.state;
  e.hp = enemy.hp;
  e.maxHp = enemy.maxHp;
  e.x = enemy.getPositionX();
  e.y = enemy.getPositionY();
  e.faceRight = enemy.faceRight;
  return e;
}

BattleView readBattle(const GameScene& battle) {
  BattleView b;
  // The tollgate number is kept in Global, not in the battle scene.
  b.tollgate = Global::init()->currentTollgate;
  b.spawnedEnemyNum = battle.spawnedEnemyNum;
  b.aliveEnemyNum = battle.aliveEnemyNum;
  b.soulNum = battle.soulNum;
  b.comboNum = battle.comboNum;
  b.maxComboNum = battle.maxComboNum;
  b.isGameEnd = battle.isGameEnd;
  b.paused = battle.pauseLayer != nullptr;
  b.darts = static_cast<int>(battle.dartList.size());
  b.silks = static_cast<int>(battle.silkList.size());
  if (battle.hero) b.hero = readHero(*battle.hero);
  b.enemies.reserve(battle.enemyList.size());
  // Enemies are copied whatever their state, the dying ones too, so whoever picks a target has to
  // ask alive().
  for (const Enemy* enemy : battle.enemyList) b.enemies.push_back(readEnemy(*enemy));
  return b;
}

}  // namespace

ProgressView::ProgressView() {
  // Both arrays are indexed by the step or tollgate number itself, so the slots below 6 here and
  // below 2 in the next loop just stay false.
  for (int n = 6; n <= 12; ++n) comboLocked[n] = true;
  for (int n = 2; n <= kTollgates; ++n) tollgateLocked[n] = true;
}

// Scans from the top, so a gap does not stop it: with 2 and 5 open and the rest locked the answer
// is 5.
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

ProgressView readProgress() {
  Global* global = Global::init();
  ProgressView p;
  p.currentTollgate = global->currentTollgate;
  p.heroHp = global->heroHp;
  p.heroBlood = global->heroBlood;
  p.heroAtk = global->heroAtk;
  p.heroSoul = global->heroSoul;
  // The skill screen's rows in order: the skill levels of rows 1..6 and the cooling times of 1..4.
  for (const SkillRow& row : kSkillRows) {
    // Rows count from 1, indexes from 0. Rows 5 and 6 give 4 and 5, past the four cooling times,
    // so only their level is read.
    const auto i = static_cast<size_t>(row.row - 1);
    p.skillLevel[i] = global->*row.level;
    if (row.coolingTime && i < p.coolingTime.size()) p.coolingTime[i] = global->*row.coolingTime;
  }
  for (int n = kFirstLockedComboStep; n <= kLastComboStep; ++n)
    p.comboLocked[static_cast<size_t>(n)] = *global->comboLockFor(n);
  // The lock flags live in the settings store, read afresh as the map reads them.
  for (int n = 2; n <= ProgressView::kTollgates; ++n)
    p.tollgateLocked[static_cast<size_t>(n)] = global->isTollgateUnLock(n);
  return p;
}

GameView readGameView(const std::optional<ProgressView>& known) {
  mb::Director& director = mb::Director::shared();
  GameView view;
  view.frame = director.frameCount();
  mb::Scene* running = director.getRunningScene();
  view.scene = running ? running->layerClassName() : std::string();
  view.sceneDepth = director.sceneStack().size();
  if (const GameScene* battle = GameScene::running()) view.battle = readBattle(*battle);
  // Progress passed in saves 43 lock lookups, one for each tollgate from 2 to 44.
  view.progress = known ? *known : readProgress();
  return view;
}

}  // namespace mb::autoplay
