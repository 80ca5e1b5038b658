// The three missile passes, each every 0.2 s: darts and silk against the hero (parried from
// the front during a ground attack), the hero's flying swords against enemies, darts and
// silk. Only the battle removes a missile, and only through removeMissile, which erases it
// from its list and takes its node off the layer in the same step.
#include <algorithm>
#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/sprite/Sprite.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"

namespace {

constexpr int kDartDamage = 10;
constexpr int kSilkDamage = 20;
// A sword farther than this many screen widths from the hero is dropped.
constexpr float kSwordRange = 1.5f;

// Erases `missile` from `list` and removes it from its parent. Returns false (and leaves the
// node alone) when it is not in the list, so a node can never be removed twice.
template <class T>
bool removeMissile(std::vector<T*>& list, T* missile) {
  auto it = std::find(list.begin(), list.end(), missile);
  if (it == list.end()) return false;
  list.erase(it);
  missile->removeFromParent(true);
  return true;
}

// The missile is in front of a hero facing `faceRight`.
bool inFront(const Hero& hero, const mb::Node& missile) {
  const int t = static_cast<int>(missile.getPositionX() - hero.getPositionX());
  return hero.faceRight ? t > 0 : t < 0;
}

}  // namespace

void GameScene::removeDart(mb::Sprite* dart) { removeMissile(dartList, dart); }
void GameScene::removeSilk(mb::Armature* silk) { removeMissile(silkList, silk); }
void GameScene::removeSwordFly(mb::Sprite* sword) { removeMissile(swordFlyList, sword); }

void GameScene::addSwordFly(mb::Sprite* sword) {
  if (!sword) return;
  addChild(sword);
  swordFlyList.push_back(sword);
}

void GameScene::DartsCollision(float) {
  if (!hero || hero->state == HERO_FALLEN) return;
  const mb::Rect heroHurt = hero->hurtBox();
  // Walk a copy: removal edits the list itself.
  const std::vector<mb::Sprite*> darts = dartList;
  for (mb::Sprite* dart : darts) {
    if (std::fabs(hero->getPositionX() - dart->getPositionX()) > visibleSize.width ||
        std::fabs(hero->getPositionY() - dart->getPositionY()) > visibleSize.height) {
      removeDart(dart);
      continue;
    }
    if (!dart->getBoundingBox().intersectsRect(heroHurt)) continue;
    if (hero->state == HERO_ATTACK && inFront(*hero, *dart)) {
      removeDart(dart);  // parried by the blade
      continue;
    }
    hitHeroSpecialEffects();
    hitHeroExplosionEffects(hero->getPosition());
    hero->getHurt(kDartDamage);
    removeDart(dart);
    comboNum = 0;
  }
}

void GameScene::SilkCollision(float) {
  if (!hero || hero->state == HERO_FALLEN) return;
  const mb::Rect heroHurt = hero->hurtBox();
  // Silk that misses flies on: only a hit, a parry or a sword takes it away.
  const std::vector<mb::Armature*> shots = silkList;
  for (mb::Armature* silk : shots) {
    if (!silk->getBoundingBox().intersectsRect(heroHurt)) continue;
    if (hero->state == HERO_ATTACK && inFront(*hero, *silk)) {
      removeSilk(silk);
      continue;
    }
    hitHeroSpecialEffects();
    hero->getHurt(kSilkDamage);
    removeSilk(silk);
    comboNum = 0;
  }
}

void GameScene::SwordFlyCollision(float) {
  if (!hero) return;
  const int heroAtk = hero->atk;
  // A sword passes through enemies, hurting each one it overlaps at every pass.
  const std::vector<mb::Sprite*> swords = swordFlyList;
  for (mb::Sprite* sword : swords) {
    const int d = static_cast<int>(std::fabs(sword->getPositionX() - hero->getPositionX()));
    if (kSwordRange * visibleSize.width < static_cast<float>(d)) {
      removeSwordFly(sword);
      continue;
    }
    const mb::Rect blade = sword->getBoundingBox();
    const std::vector<Enemy*> enemies = enemyList;
    for (Enemy* enemy : enemies) {
      if (!enemy->getBoundingBox().intersectsRect(blade)) continue;
      enemy->getHurt(heroAtk, 1);
      feelEnemyStruck(enemy, false);
      enemy->hitEnemyBloodEffects(1);
    }
  }
  // Swords cut darts and silk out of the air.
  for (mb::Sprite* sword : swordFlyList) {
    const mb::Rect blade = sword->getBoundingBox();
    const std::vector<mb::Sprite*> darts = dartList;
    for (mb::Sprite* dart : darts)
      if (dart->getBoundingBox().intersectsRect(blade)) removeDart(dart);
  }
  for (mb::Sprite* sword : swordFlyList) {
    const mb::Rect blade = sword->getBoundingBox();
    const std::vector<mb::Armature*> shots = silkList;
    for (mb::Armature* silk : shots)
      if (silk->getBoundingBox().intersectsRect(blade)) removeSilk(silk);
  }
}
