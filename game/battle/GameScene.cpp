// The battle layer's set-up, its landing rules and its accessors.
#include "game/battle/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/ClickSound.h"
#include "game/app/Global.h"
#include "game/app/HostEvents.h"
#include "game/battle/BattleContent.h"
#include "game/battle/BattleDebugShapes.h"
#include "game/battle/BattleDump.h"
#include "game/battle/BattleLayers.h"
#include "game/battle/BattleOverlay.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleTables.h"
#include "game/battle/EnemyFactories.h"
#include "game/battle/HitFeel.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/hero/CompactControls.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/HitBox.h"
#include "game/hero/Joystick.h"

namespace {

constexpr const char* kHudLayout = BattleContent::kHudLayout;

// Contact-test masks of the three kinds of body, and their pairs.
constexpr mb::PhysicsBitmask kHeroMask = 1;
constexpr mb::PhysicsBitmask kEnemyMask = 16;
constexpr mb::PhysicsBitmask kGroundMask = 4096;
constexpr mb::PhysicsBitmask kHeroWithEnemy = kHeroMask | kEnemyMask;
constexpr mb::PhysicsBitmask kHeroWithGround = kHeroMask | kGroundMask;
constexpr mb::PhysicsBitmask kEnemyWithGround = kEnemyMask | kGroundMask;

constexpr float kHeroStartY = 170;
constexpr float kLandingEffectY = 130;
// How long after landing the hero may climb again.
constexpr float kJumpRelockSeconds = 0.3f;
constexpr int kLandingPause = 5;

// A map layer sprite; a frame that is missing (already logged by the cache) gives an empty
// sprite, so the pair still scrolls and nothing downstream needs to ask.
mb::Sprite* mapSprite(const std::string& frame) {
  mb::Sprite* sprite = mb::Sprite::createWithSpriteFrameName(frame);
  return sprite ? sprite : mb::Sprite::create();
}

std::string digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

}  // namespace

GameScene::GameScene() = default;
GameScene::~GameScene() = default;

mb::Scene* GameScene::createScene() {
  BattleScene* scene = BattleScene::create();
  GameScene* layer = create(scene->getPhysicsWorld());
  if (!layer) return nullptr;
  scene->addChild(layer);
  return scene;
}

GameScene* GameScene::running() {
  mb::Scene* scene = mb::Director::shared().getRunningScene();
  if (auto* transition = dynamic_cast<mb::TransitionScene*>(scene)) scene = transition->inScene();
  if (!scene) return nullptr;
  return dynamic_cast<GameScene*>(scene->layer());
}

bool GameScene::init(mb::PhysicsWorld* world) {
  if (!Layer::init()) return false;
  registerBattleDump();
  registerBattleDebugShapes();
  physicsWorld = world;
  Global* global = Global::init();
  const int tollgate = global->currentTollgate;
  makeEnemy = [](int kind, Hero* target) -> Enemy* {
    EnemyFactory factory = enemyFactoryFor(kind);
    return factory ? factory(kind, target) : nullptr;
  };

  visibleSize = mb::Director::shared().getVisibleSize();
  spawnedEnemyNum = aliveEnemyNum = enemyKindNum = 0;
  isGameEnd = false;
  maxComboNum = comboNum = soulNum = 0;

  addEdge();
  buildMap(tollgate);
  addFighters();
  addHud();
  enemyKindNum = kindCountOf(enemyKindTable[static_cast<size_t>(tollgateRow(tollgate))]);

  if (physicsWorld)
    physicsWorld->setContactBeginCallback(
        [this](mb::PhysicsContact& c) { return contactBegin(c); });
  scheduleRules(global->isBossTollgate());
  addHitFeel(tollgate);

  if (global->musicOn)
    mb::AudioEngine::shared().playBackgroundMusic(
        battleMusicFor(mapIndex, global->isBossTollgate()), true);

  sendHostEvent(HostEvent::EnterGame);
  return true;
}

void GameScene::buildMap(int tollgate) {
  // A still backdrop and four pairs that scroll at their own fractions of the run.
  mapIndex = mapIndexFor(tollgate);
  const std::array<std::string, 5> frames = mapFrameNames(mapIndex);
  mb::Sprite* backdrop = mapSprite(frames[0]);
  addChild(backdrop, 0);
  backdrop->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  mb::Sprite** pairs[4][2] = {{&mapLayer4A, &mapLayer4B},
                              {&mapLayer3A, &mapLayer3B},
                              {&mapLayer2A, &mapLayer2B},
                              {&mapLayer1A, &mapLayer1B}};
  for (int i = 0; i < 4; ++i) {
    const int z = i == 3 ? 100 : 0;  // the foreground pair is drawn in front of the hero
    for (mb::Sprite** slot : pairs[i]) {
      *slot = mapSprite(frames[static_cast<size_t>(i) + 1]);
      addChild(*slot, z);
      (*slot)->setPosition(200, visibleSize.height / 2);
    }
  }
}

void GameScene::addFighters() {
  // The hero, then its controls and its joystick: each schedules its own timers as it is made.
  hero = Hero::create();
  if (hero) {
    addChild(hero, 99);
    hero->setPosition(visibleSize.width / 3, kHeroStartY);
    hero->setScale(kFighterScale);
    if (physicsWorld && hero->getPhysicsBody()) physicsWorld->attach(hero->getPhysicsBody(), hero);
  } else {
    mb::log("-----GameScene::init(): the hero could not be made-----");
    // Every enemy measures itself against the hero: without one there is no battle to play.
    // The spawner makes nobody, and the host ends the run after this frame.
    mb::Director::shared().stopRun(
        "the hero could not be made (its animation \"hero\" is not loaded)");
  }

  controller = ControllerScene::create();
  if (controller) {
    addChild(controller, BattleLayers::kControls);
    controller->setHero(hero);
  }

  mb::Sprite* knob = mapSprite("control_joystick.png");
  mb::Sprite* base = mapSprite("control_baseboard.png");
  joystick = Joystick::withCenter({100, 100}, 60, knob, base, false);
  if (joystick) {
    addChild(joystick, BattleLayers::kJoystick);
    if (controller) controller->setJoystick(joystick);
  }
}

void GameScene::addHud() {
  if (mb::Widget* hud = mb::LayoutReader::widgetFromFile(kHudLayout)) {
    addChild(hud, BattleLayers::kHud);
    hpBar = mb::findWidgetAs<mb::LoadingBar>(hud, "hpBar");
    bloodBar = mb::findWidgetAs<mb::LoadingBar>(hud, "bloodBar");
    soulLabel = mb::findWidgetAs<mb::LabelAtlas>(hud, "soul");
    comboPic = mb::findWidgetAs<mb::ImageView>(hud, "comboPic");
    if (comboPic) comboPicHome = comboPic->getPosition();
    comboNumLabel = mb::findWidgetAs<mb::LabelAtlas>(hud, "comboNum");
    heroPortrait = mb::findWidgetAs<mb::ImageView>(hud, "heroPortrait");
    if (auto* pause = mb::findWidgetAs<mb::Button>(hud, "pauseButton"))
      pause->addClickEventListener([this](mb::Widget* sender) {
        playClickSound();
        PauseClickCallBack(sender);
      });
  } else {
    // Without its layout the battle has no bars and no pause button: a player could not see
    // the fight or leave it. The reader has logged why the file was refused.
    mb::Director::shared().stopRun(
        mb::format("the battle's layout \"%s\" could not be read", kHudLayout));
  }
  if (soulLabel) soulLabel->setStringValue(digits(soulNum));
  if (comboNumLabel) comboNumLabel->setStringValue(digits(comboNum));
}

void GameScene::scheduleRules(bool bossTollgate) {
  scheduleEveryFrame("battle.update", [this](float dt) { update(dt); });
  schedule("battle.CollisionDetection", 0.1f, [this](float dt) { CollisionDetection(dt); });
  schedule("battle.DartsCollision", 0.2f, [this](float dt) { DartsCollision(dt); });
  schedule("battle.SwordFlyCollision", 0.2f, [this](float dt) { SwordFlyCollision(dt); });
  schedule("battle.SilkCollision", 0.2f, [this](float dt) { SilkCollision(dt); });
  schedule("battle.HeroStateShow", 0.2f, [this](float dt) { HeroStateShow(dt); });
  schedule("battle.addEnemy", 2.0f, [this](float dt) { addEnemy(dt); });
  schedule("battle.HeroPortraitShow", 1.0f, [this](float dt) { HeroPortraitShow(dt); });
  if (bossTollgate) scheduleOnce("battle.addBoss", 1.0f, [this](float dt) { addBoss(dt); });
}

void GameScene::addHitFeel(int tollgate) {
  // What only shows: scheduled after every rule, so it sees each frame's outcome and can
  // change none of them. Its generator is its own, seeded by the tollgate and the frame.
  feel = std::make_unique<HitFeel>(static_cast<unsigned>(tollgate) * 7919u +
                                   static_cast<unsigned>(mb::Director::shared().frameCount()));
  overlay = BattleOverlay::create(tollgate);
  if (overlay) addChild(overlay, BattleLayers::kOverlay);
  compactControls = CompactControls::create(controller, joystick, hero);
  if (compactControls) addChild(compactControls, BattleLayers::kCompactControls);
  scheduleEveryFrame("battle.feel", [this](float dt) {
    feel->step(dt);
    if (overlay) overlay->refresh(dt, *this);
    if (compactControls) compactControls->refresh();
  });
  // The first frame drawn, while the scene still fades in, already shows what they decide.
  if (overlay) overlay->refresh(0, *this);
  if (compactControls) compactControls->refresh();
}

void GameScene::addEdge() {
  const mb::Size box(visibleSize.width * 2, visibleSize.height * 2);
  mb::PhysicsBody* body =
      mb::PhysicsBody::createEdgeBox(box, mb::PhysicsMaterial(0.1f, 0.5f, 0.5f), 1);
  body->getFirstShape()->setFriction(0.4f);
  mb::Node* edge = mb::Node::create();
  body->setContactTestBitmask(kGroundMask);
  edge->setPosition(visibleSize.width / 2, visibleSize.height + kFloorY);
  addChild(edge);
  if (physicsWorld) physicsWorld->attach(body, edge);
}

bool GameScene::contactBegin(mb::PhysicsContact& contact) {
  const mb::PhysicsBitmask maskA = contact.getShapeA()->getContactTestBitmask();
  const mb::PhysicsBitmask maskB = contact.getShapeB()->getContactTestBitmask();
  const mb::PhysicsBitmask pair = maskA | maskB;

  // Fighters pass through each other: melee is decided by rectangles.
  if (pair == kHeroWithEnemy || pair == kEnemyMask) return false;

  if (pair == kHeroWithGround) return heroLands();
  if (pair == kEnemyWithGround)
    return enemyLands(
        dynamic_cast<Enemy*>(maskA == kEnemyMask ? contact.getNodeA() : contact.getNodeB()));
  return true;
}

bool GameScene::heroLands() {
  if (!hero || hero->state == HERO_FALLEN) return true;
  const bool jumpDownSlash = hero->atkType == HeroAtk::kJumpDownSlash;
  if (hero->state != HERO_JUMP && hero->state != HERO_AIR_ATTACK && !jumpDownSlash) return true;
  mb::Armature* landing = jumpDownSlash ? static_cast<mb::Armature*>(JumpDownSlashEffect::create())
                                        : static_cast<mb::Armature*>(JumpDownEffect::create());
  if (landing) {
    addChild(landing, 0);
    landing->setScale(kFighterScale);
    landing->setPosition(hero->getPositionX(), kLandingEffectY);
    landing->getAnimation()->playWithIndex(0);
  }
  if (controller) controller->comboJump = 1;
  hero->playReady();
  // A plain pause: the hero keeps moving under physics while it runs.
  Hero* landed = hero;
  hero->runAction(
      mb::Sequence::create({mb::DelayTime::create(kJumpRelockSeconds),
                            mb::CallFunc::create([landed] { landed->jumpLocked = false; })}));
  return true;
}

bool GameScene::enemyLands(Enemy* enemy) {
  if (!enemy || enemy->state == ENEMY_DEAD) return true;
  if (enemy->state == ENEMY_HURT) {
    if (enemy->armature) enemy->armature->getAnimation()->play("jidao");
  } else {
    enemy->playReady();
  }
  enemy->atkKind = 0;
  enemy->setAlreadyBeHurt(false);
  enemy->setAlreadyHit(false);
  enemy->stopCount += kLandingPause;
  return true;
}

void GameScene::visit(mb::Renderer& renderer, const mb::Transform& parentWorld,
                      float parentOpacity) {
  const mb::Vec2 shake = feel ? feel->viewOffset() : mb::Vec2{};
  if ((shake.x == 0 && shake.y == 0) || !isVisible()) {
    Layer::visit(renderer, parentWorld, parentOpacity);
    return;
  }
  // As Node::visit, with the world's children drawn from a shaken place. The layer itself
  // draws nothing of its own.
  const mb::Transform world = parentWorld * nodeToParentTransform();
  // The world grows a little about the screen's centre while it shakes, so its edges never
  // uncover the black beyond the backdrop.
  const float zoom = 1.0f + 2.0f * (std::abs(shake.x) + std::abs(shake.y)) / visibleSize.height;
  const float cx = visibleSize.width / 2, cy = visibleSize.height / 2;
  const mb::Transform shaken =
      mb::Transform{zoom, 0, 0, zoom, cx * (1 - zoom) + shake.x, cy * (1 - zoom) + shake.y} * world;
  const float opacity = parentOpacity * (getOpacity() / 255.0f);
  const std::vector<mb::Node*> children = getChildren();
  for (mb::Node* child : children)
    child->visit(renderer, child->getLocalZOrder() <= BattleLayers::kWorldTop ? shaken : world,
                 opacity);
}

int GameScene::getComboNum() { return comboNum; }
void GameScene::setComboNum(int n) { comboNum = n; }
int GameScene::getSoulNum() { return soulNum; }
void GameScene::setSoulNum(int n) { soulNum = n; }

bool GameScene::releaseEnemy(Enemy* enemy) {
  auto it = std::find(enemyList.begin(), enemyList.end(), enemy);
  if (it == enemyList.end()) return false;
  enemyList.erase(it);
  enemy->removeFromParent();
  return true;
}

void GameScene::addDart(mb::Sprite* dart) {
  if (!dart) return;
  addChild(dart);
  dartList.push_back(dart);
}

void GameScene::addSilk(mb::Armature* silk) {
  if (!silk) return;
  addChild(silk);
  silkList.push_back(silk);
}
