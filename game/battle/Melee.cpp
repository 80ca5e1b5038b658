// Melee by rectangles, ten times a second: the hero's strokes against the enemies' hurt
// boxes and the enemies' blows against the hero's. Each stroke hurts an enemy once and each
// blow hurts the hero once, by the enemy's two latches, which are set here and cleared by the
// enemy's own frame step and by landing.
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "game/app/Global.h"
#include "game/battle/GameScene.h"
#include "game/battle/HitFeel.h"
#include "game/battle/MeleeTables.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyKind.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/HitBox.h"
#include "game/hero/Joystick.h"

namespace {

// Knock-back speeds: strokes push harder while the joystick is held.
constexpr float kPushStanding = 2.5f;
constexpr float kPushMoving = 3.0f;
// The dart ninja's air slash is only a leap: its blow is ignored.
constexpr int kShootNinjaId = kindNumber(EnemyKind::ShootNinja);
constexpr int kAirSlash = 6;
constexpr int kThrow = 5;

}  // namespace

void GameScene::CollisionDetection(float) {
  if (!hero || hero->state == HERO_FALLEN) return;
  const mb::Rect heroHurt = hero->hurtBox();
  const mb::Rect heroAttack = hero->attackBox();

  // The enemies' own reactions never touch the list, but a copy keeps the walk safe anyway.
  const std::vector<Enemy*> enemies = enemyList;
  for (Enemy* enemy : enemies) {
    if (enemy->state == ENEMY_DEAD) continue;
    const mb::Vec2 at = enemy->getPosition();
    const mb::Rect enemyHurt = hurtBoxAt(at, enemy->getHurtContentSize());
    const mb::Rect enemyAttack =
        attackBoxAt(at, enemy->getHurtContentSize(), enemy->getAtkContentSize(), enemy->faceRight);
    if (heroAttack.intersectsRect(enemyHurt)) heroStrikes(*enemy);
    if (enemyAttack.intersectsRect(heroHurt)) enemyStrikes(*enemy);
  }
}

void GameScene::heroStrikes(Enemy& enemy) {
  mb::logDebug("enemy alreadyBeHurt: %d", enemy.getAlreadyBeHurt() ? 1 : 0);
  mb::logDebug("herpAtkState: %d", hero->atkType);
  if (enemy.getAlreadyBeHurt() || hero->atkType == 0) return;
  mb::logDebug("Hero Atk!");
  enemy.setAlreadyBeHurt(true);
  const mb::Vec2 at = enemy.getPosition();
  const StrokeRow& row = strokeRowFor(hero->atkType);
  const int damage = strokeDamage(row, hero->atk, *Global::init());
  hitEnemySwordLightEffects(at, HitFeel::sparkScale(damage, hero->atk));
  // Decided before the damage: an enemy already off its feet is not lifted again.
  const bool airborne = enemy.state == ENEMY_JUMP || enemy.state == ENEMY_HURT ||
                        enemy.state == ENEMY_AIR_READY || enemy.atkKind == kAirSlash;

  enemy.getHurt(damage, row.reaction);
  feelEnemyStruck(&enemy, isHeavyStroke(row));
  showStrokeEffects(row, enemy, at);
  pushStruckEnemy(row, enemy, airborne);
  ++comboNum;
}

void GameScene::showStrokeEffects(const StrokeRow& row, Enemy& enemy, mb::Vec2 at) {
  for (const StrokeEffectStep& step : row.effects) {
    switch (step.effect) {
      case StrokeEffect::None:
        break;
      case StrokeEffect::Explosion:
        hitEnemyExplosionEffects(at);
        break;
      case StrokeEffect::ExplosionOnOddDraw:
        if (lrand48() % 2 == 1) hitEnemyExplosionEffects(at);
        break;
      case StrokeEffect::EnemyBlood:
        enemy.hitEnemyBloodEffects(1);
        break;
      case StrokeEffect::Splash:
        hitBloodEffect(at, step.splash);
        break;
    }
  }
}

void GameScene::pushStruckEnemy(const StrokeRow& row, Enemy& enemy, bool airborne) {
  const int horizontal = joystick ? joystick->horizontalDirection : 0;
  const float speed = horizontal == 0 ? kPushStanding : kPushMoving;
  const float side = hero->faceRight ? 1.0f : -1.0f;
  const float lift = airborne ? 0.0f : 1.0f;
  if (mb::PhysicsBody* body = enemy.getBody()) {
    const mb::Vec2 v = body->getVelocity();
    body->setVelocity({v.x + row.pushX * side * speed, v.y + row.pushY * lift});
  }
}

void GameScene::enemyStrikes(Enemy& enemy) {
  if (enemy.getAlreadyHit() || enemy.atkKind == 0 || enemy.atkKind == kThrow) return;
  if (enemy.getId() == kShootNinjaId && enemy.atkKind == kAirSlash) return;
  mb::logDebug("enemy Atk!");
  enemy.setAlreadyHit(true);
  hitHeroSpecialEffects();
  if (controller) controller->comboSlash = 1;
  mb::logDebug("%d", enemy.getAtk());
  const BlowRow& blow = blowRowFor(enemy.atkKind);
  hero->getHurt(blowDamage(blow, enemy.getAtk()));
  if (blow.explosion) hitHeroExplosionEffects(hero->getPosition());
  comboNum = 0;
}
