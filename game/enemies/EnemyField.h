#pragma once
// What an enemy needs of the battle it fights in: the physics world its body joins, the
// battle's counters and soul, its own place in the list of enemies, the missiles it launches
// and where spiders have landed. The battle layer implements it; an enemy finds it as its
// parent. Kept this small so the enemies depend on no part of the battle but this.
namespace mb {
class Armature;
class PhysicsWorld;
class Sprite;
}  // namespace mb

class Enemy;
class LandingSpots;

class EnemyField {
 public:
  // The height of the floor's top.
  static constexpr float kFloorY = 90.0f;

  virtual ~EnemyField() = default;

  // The world the enemy's body joins when it enters; null when the battle has none.
  virtual mb::PhysicsWorld* enemyWorld() = 0;
  // The souls gathered in this battle so far.
  virtual int getSoulNum() = 0;
  virtual void setSoulNum(int n) = 0;
  // One enemy fewer alive: its death movement has ended.
  virtual void lowerAliveCount() = 0;
  // One enemy fewer spawned: it went without being beaten and does not count to the quota.
  virtual void lowerSpawnedCount() = 0;
  // Erases `enemy` from the list of enemies and takes it off the battle; false, doing nothing,
  // when it is not in the list.
  virtual bool releaseEnemy(Enemy* enemy) = 0;
  // Takes a dart or a silk shot in flight: a child of the battle, appended to the list of
  // missiles whose hits and removal the battle handles.
  virtual void addDart(mb::Sprite* dart) = 0;
  virtual void addSilk(mb::Armature* silk) = 0;
  // Where spiders teleported to in the current second.
  virtual LandingSpots& landingSpots() = 0;
};
