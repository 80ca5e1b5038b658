#pragma once
// The battle layer: one instance runs one tollgate from the first frame to the win or defeat
// panel. It owns, as children, the map layers, the hero, the controls, the joystick, every
// enemy, every missile and every effect. Its four lists hold non-owning pointers; a missile
// leaves its list and the layer in one place (removeDart, removeSilk, removeSwordFly), and so
// does an enemy (releaseEnemy). The hero's controls reach the layer as a BattleField and the
// enemies as an EnemyField, never as a GameScene.
//
// Timers while the battle runs: every frame the frame loop (update); every 0.1 s the melee
// pass; every 0.2 s the dart, silk and flying-sword passes and the bars; every 1.0 s the
// portrait; every 2.0 s the spawner; once after 1.0 s the boss on a boss tollgate; once after
// 2.0 s the end panel, scheduled by the frame loop.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Geometry.h"
#include "engine/director/Scene.h"
#include "game/enemies/EnemyField.h"
#include "game/enemies/LandingSpots.h"
#include "game/hero/BattleField.h"

namespace mb {
class Armature;
class ImageView;
class LabelAtlas;
class LoadingBar;
class PhysicsBody;
class PhysicsContact;
class PhysicsWorld;
class Sprite;
class Widget;
}  // namespace mb

class Hero;
class Joystick;
class ControllerScene;
class Enemy;
class HitFeel;
class BattleOverlay;
class CompactControls;
struct StrokeRow;

class GameScene : public mb::Layer, public BattleField, public EnemyField {
 public:
  // A new scene with its own physics world (stepped by the frame loop, gravity (0, -2000))
  // and one battle layer on Global's currentTollgate. Null when the layer's set-up fails.
  static mb::Scene* createScene();
  // The battle layer on `world`, which must outlive it (the scene's world does).
  static GameScene* create(mb::PhysicsWorld* world) {
    return mb::makeAutoreleased<GameScene>(world);
  }
  GameScene();
  ~GameScene() override;
  using mb::Layer::init;
  bool init(mb::PhysicsWorld* world);

  // The battle layer of the running scene (or of the scene a transition is bringing in), or
  // null when no battle runs. The state dump reads the battle through this.
  static GameScene* running();

  virtual int getComboNum();
  virtual void setComboNum(int n);

  // ---- what the enemies reach (EnemyField) ----------------------------------------------------
  mb::PhysicsWorld* enemyWorld() override { return physicsWorld; }
  int getSoulNum() override;
  void setSoulNum(int n) override;
  void lowerAliveCount() override { --aliveEnemyNum; }
  void lowerSpawnedCount() override { --spawnedEnemyNum; }
  bool releaseEnemy(Enemy* enemy) override;
  void addDart(mb::Sprite* dart) override;
  void addSilk(mb::Armature* silk) override;
  LandingSpots& landingSpots() override { return spiderLandings; }

  // ---- set-up ----------------------------------------------------------------------------
  // The height of the floor's top.
  static constexpr float kFloorY = EnemyField::kFloorY;
  // The ground, walls and ceiling as one edge box: floor at y kFloorY, walls off screen.
  void addEdge();
  // Whether the two shapes of a starting contact collide; settles landing heroes and enemies.
  bool contactBegin(mb::PhysicsContact& contact);

  // ---- frame loop, hero movement and scrolling ----------------------------------------------
  // The frame loop: physics step, end tests, the hero's band, joystick to run/turn/jump and
  // scrolling, enemies following the map.
  void update(float dt);
  // One step of the run speed; the direction (-1 left, 1 right) does not matter because the
  // world scrolls instead of the hero.
  void HeroMove(int direction);
  // Scrolls a layer pair `step` points left (hero walking right) and leapfrogs it.
  void MapRightMove(mb::Sprite* first, mb::Sprite* second, int step);
  // Scrolls a layer pair `step` points right (hero walking left) and leapfrogs it.
  void MapLeftMove(mb::Sprite* first, mb::Sprite* second, int step);
  bool isHeroCanRun();
  bool isHeroCanJump();
  void HeroTurnAround();

  // ---- spawning -----------------------------------------------------------------------------
  void addEnemy(float dt);
  void addBoss(float dt);
  // Builds an enemy of a kind for the spawner: the kinds' own factories (EnemyFactories.h)
  // unless a test puts its own in.
  std::function<Enemy*(int kind, Hero* hero)> makeEnemy;

  // ---- melee and missiles -------------------------------------------------------------------
  void CollisionDetection(float dt);
  void DartsCollision(float dt);
  void SilkCollision(float dt);
  void SwordFlyCollision(float dt);
  // Each erases the missile from its list and removes its node from the layer; a missile that
  // is not in its list is left alone.
  void removeDart(mb::Sprite* dart);
  void removeSilk(mb::Armature* silk);
  void removeSwordFly(mb::Sprite* sword);
  // Takes a flying sword from the controls: a child of the layer, appended to swordFlyList.
  void addSwordFly(mb::Sprite* sword) override;

  // ---- HUD and hit feedback -------------------------------------------------------------------
  void HeroStateShow(float dt);
  void HeroPortraitShow(float dt);
  // The sparks grow with the stroke's damage (HitFeel::sparkScale); 1 is their own size.
  void hitEnemySwordLightEffects(mb::Vec2 point, float sparkScale = 1.0f);
  void hitEnemyExplosionEffects(mb::Vec2 point);
  void hitHeroExplosionEffects(mb::Vec2 point);
  void hitHeroSpecialEffects();
  void hitBloodEffect(mb::Vec2 point, int kind);
  // The flash (and for heavy strokes the view shake) of a stroke that has just landed.
  void feelEnemyStruck(Enemy* enemy, bool heavy);

  // ---- end of the battle and pause ----------------------------------------------------------
  void showGameWin(float dt);
  void showGameOver(float dt);
  void loseBlood(float dt);
  void PauseClickCallBack(mb::Widget* sender);
  void showGamePause();
  void ResumeCallBack(mb::Widget* sender);
  void menuCallBack(mb::Widget* sender);
  void returnMenu(mb::Widget* sender);
  void retry(mb::Widget* sender);
  void nextMission(mb::Widget* sender);

  // Draws the battle's world displaced by the view shake; the HUD and the controls (drawn
  // above the world) stay in place.
  void visit(mb::Renderer& renderer, const mb::Transform& parentWorld,
             float parentOpacity) override;

  // The battle as the state dump shows it.
  nlohmann::json toJson() const;

  // ---- members ------------------------------------------------------------------------------
  std::vector<Enemy*> enemyList;      // live enemies in spawn order (dead ones until they leave)
  std::vector<mb::Sprite*> dartList;  // darts in flight
  std::vector<mb::Sprite*> swordFlyList;  // flying swords in flight
  std::vector<mb::Armature*> silkList;    // spider silk in flight
  int spawnedEnemyNum = 0;
  int aliveEnemyNum = 0;
  int enemyKindNum = 0;
  // Kinds the spawner could not make (their content is missing), each reported once, and the
  // failed spawns since the last that worked: enough of those in a row and the battle, which
  // could never be won, stops the run.
  std::set<int> unmadeKinds;
  int failedSpawnsInARow = 0;
  int mapIndex = 1;
  int runStep = 0;  // the hero's horizontal speed this frame, the scroll of the nearest pair
  LandingSpots spiderLandings;  // where spiders teleported to in the current second

  mb::PhysicsWorld* physicsWorld = nullptr;  // the scene's; not owned
  Hero* hero = nullptr;
  Joystick* joystick = nullptr;
  ControllerScene* controller = nullptr;
  mb::Widget* pauseLayer = nullptr;

  mb::Sprite* mapLayer4A = nullptr;
  mb::Sprite* mapLayer4B = nullptr;
  mb::Sprite* mapLayer3A = nullptr;
  mb::Sprite* mapLayer3B = nullptr;
  mb::Sprite* mapLayer2A = nullptr;
  mb::Sprite* mapLayer2B = nullptr;
  mb::Sprite* mapLayer1A = nullptr;
  mb::Sprite* mapLayer1B = nullptr;

  mb::LoadingBar* hpBar = nullptr;
  mb::LoadingBar* bloodBar = nullptr;
  mb::ImageView* heroPortrait = nullptr;
  mb::LabelAtlas* soulLabel = nullptr;
  mb::LabelAtlas* comboNumLabel = nullptr;
  mb::ImageView* comboPic = nullptr;
  mb::Vec2 comboPicHome;
  mb::LoadingBar* overBloodBar = nullptr;

  // What the player sees of the hits beyond the rules (flashes, view shake); cosmetic only.
  std::unique_ptr<HitFeel> feel;
  BattleOverlay* overlay = nullptr;            // child of the layer
  CompactControls* compactControls = nullptr;  // child of the layer

  mb::Size visibleSize;
  bool isGameEnd = false;
  int maxComboNum = 0;
  int comboNum = 0;
  int soulNum = 0;

 private:
  // The steps of init, in the order they run: the order in which they schedule their timers
  // is the order the timers run in every frame, and part of every recorded run.
  void buildMap(int tollgate);
  void addFighters();
  void addHud();
  void scheduleRules(bool bossTollgate);
  void addHitFeel(int tollgate);

  // The steps of the frame loop.
  bool isBattleWon();
  // Stops the hero's blood drain and shows the win or the defeat panel after a pause.
  void endBattle(bool won);
  void keepHeroInBand();
  void steerHorizontally(mb::PhysicsBody& body, int horizontal);
  void scrollMap(bool heroWalksRight);
  void steerVertically(mb::PhysicsBody& body, int vertical);
  void climb(mb::PhysicsBody& body);
  void scrollEnemies(int horizontal);

  // The steps of the melee pass.
  void heroStrikes(Enemy& enemy);
  void showStrokeEffects(const StrokeRow& row, Enemy& enemy, mb::Vec2 at);
  void pushStruckEnemy(const StrokeRow& row, Enemy& enemy, bool airborne);
  void enemyStrikes(Enemy& enemy);

  // The steps of a landing.
  bool heroLands();
  bool enemyLands(Enemy* enemy);
};
