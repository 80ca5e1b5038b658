// The base behaviour every kind shares, through real enemies (mostly black ninjas) in a real
// battle layer: set-up, bands, the state guards, hits and the soul reward, death and removal,
// wandering off, vanishing and the boxes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "engine/armature/Armature.h"
#include "engine/particles/ParticleMeteor.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/sprite/Sprite.h"
#include "game/app/PlayerChoices.h"
#include "game/effects/Effects.h"
#include "game/enemies/BlackNinja.h"
#include "game/enemies/Boss1.h"
#include "game/enemies/Boss2.h"
#include "game/enemies/Boss3.h"
#include "game/enemies/EnemyField.h"
#include "game/enemies/GirlNinja.h"
#include "game/enemies/LandingSpots.h"
#include "game/enemies/ShootNinja.h"
#include "game/enemies/Spider.h"
#include "game/enemies/WhiteNinja.h"
#include "tests/game/enemies/EnemyBattle.h"

namespace enemytest {
namespace {

using Factory = std::function<Enemy*(int, Hero*)>;

// One expected row per enemy kind. The two member pointers name the Global fields that hold that
// kind's strength, so the check compares with the values in force during the run, not with copied
// numbers.
struct KindCase {
  int id;
  Factory make;
  int Global::*hp;
  int Global::*atk;
  mb::Size size;  // the fixture armature's content size
  mb::Vec2 armatureScale;
  mb::Vec2 armatureAt;  // where the set-up places the armature
};

class EnemyBaseTest : public EnemyBattle {
 protected:
  // The offset dx is signed from the hero's x, so ninja(-400) stands to the hero's left and
  // ninja(400) to the right. Tests that want a ninja at a known height pass y themselves.
  BlackNinja* ninja(float dx, float y = -1) { return spawn<BlackNinja>(1, kHeroX + dx, y); }
  int count(const std::function<bool(mb::Node*)>& is) const {
    int n = 0;
    for (mb::Node* child : battle->getChildren()) n += is(child) ? 1 : 0;
    return n;
  }
};

TEST_F(EnemyBaseTest, EveryKindIsSetUpWithItsArmatureStrengthBodyAndPlacement) {
  const KindCase cases[] = {
      {1,
       BlackNinja::create,
       &Global::blackNinjaHp,
       &Global::blackNinjaAtk,
       {100, 140},
       {-1, 1},
       {50, 35}},
      {2,
       ShootNinja::create,
       &Global::shootNinjaHp,
       &Global::shootNinjaAtk,
       {100, 140},
       {-1, 1},
       {50, 35}},
      {3, Spider::create, &Global::spiderHp, &Global::spiderAtk, {120, 80}, {-1, 1}, {48, 20}},
      {4, Boss1::create, &Global::boss1Hp, &Global::boss1Atk, {200, 240}, {-1, 1}, {40, 60}},
      {5,
       Boss2::create,
       &Global::boss2Hp,
       &Global::boss2Atk,
       {160, 200},
       {1.8f, 1.8f},
       {115.2f, 90}},
      {6, Boss3::create, &Global::boss3Hp, &Global::boss3Atk, {220, 260}, {-1, 0.8f}, {70.4f, 52}},
      {7,
       WhiteNinja::create,
       &Global::whiteNinjaHp,
       &Global::whiteNinjaAtk,
       {100, 140},
       {-1, 1},
       {50, 35}},
      {8,
       GirlNinja::create,
       &Global::girlNinjaHp,
       &Global::girlNinjaAtk,
       {90, 150},
       {1.7f, 1.7f},
       {32.4f, 67.5f}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.id));
    // The enemy is never added to the battle here, so everything below is checked exactly as
    // create leaves it, before a frame step can change it.
    Enemy* enemy = c.make(c.id, hero);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getId(), c.id);
    EXPECT_EQ(enemy->hero, hero);
    EXPECT_EQ(enemy->state, ENEMY_READY);
    EXPECT_EQ(enemy->movement(), "zhunbei");
    // The member pointer picks this kind's field out of the global state. A new enemy must start
    // with full life, so hp is then compared with maxHp.
    EXPECT_EQ(enemy->maxHp, global->*c.hp);
    EXPECT_EQ(enemy->hp, enemy->maxHp);
    EXPECT_EQ(enemy->atk, global->*c.atk);
    EXPECT_EQ(enemy->atkKind, 0);
    EXPECT_TRUE(enemy->faceRight);
    EXPECT_FALSE(enemy->alreadyBeHurt);
    EXPECT_FALSE(enemy->alreadyHit);
    EXPECT_EQ(enemy->stopCount, 0);
    EXPECT_EQ(enemy->getContentSize(), c.size);
    EXPECT_FLOAT_EQ(enemy->armature->getScaleX(), c.armatureScale.x);
    EXPECT_FLOAT_EQ(enemy->armature->getScaleY(), c.armatureScale.y);
    EXPECT_NEAR(enemy->armature->getPositionX(), c.armatureAt.x, 1e-3);
    EXPECT_NEAR(enemy->armature->getPositionY(), c.armatureAt.y, 1e-3);
    // A square body with the armature's height as its side, answering contacts as an enemy.
    ASSERT_NE(enemy->getBody(), nullptr);
    // Only the height counts: the spider's 120 by 80 armature gets an 80 by 80 body, and BOSS1's
    // 200 by 240 gets 240 by 240.
    EXPECT_EQ(enemy->getBody()->getFirstShape()->getSize(), mb::Size(c.size.height, c.size.height));
    EXPECT_EQ(enemy->getBody()->getFirstShape()->getRestitution(), 0.0f);
    EXPECT_EQ(enemy->getBody()->getContactTestBitmask(), 16u);
  }
}

TEST_F(EnemyBaseTest, AKindWithoutItsArmatureIsNotMade) {
  // With the shared armature data gone, create has nothing to build from and must return null, not
  // a partly set-up enemy. Callers therefore have to check the result.
  mb::ArmatureDataManager::shared().removeAll();
  EXPECT_EQ(BlackNinja::create(1, hero), nullptr);
}

// Each threshold is tried on both sides, and a distance exactly on it still counts as the nearer
// band: 105 is near, 106 is short. Kinds 1, 2 and 3 leave the long band at 1601, while the three
// bosses are still in it at 100000.
TEST_F(EnemyBaseTest, BandThresholdsFallIntoTheNearerBand) {
  struct BandCase {
    int id;
    Factory make;
    int distance;
    int band;
  };
  // Thresholds of the fixture sizes: the base 105 / 210 (width 100), the spider 84 / 336
  // (120), BOSS1 84.0000033 / 195.9999967 (200, single-precision factors), BOSS2 179.2 / 448
  // (160), BOSS3 246.4 / 539 (220); two screen widths are 1600.
  const BandCase cases[] = {
      {1, BlackNinja::create, 0, DIST_NEAR},        {1, BlackNinja::create, 105, DIST_NEAR},
      {1, BlackNinja::create, 106, DIST_SHORT},     {1, BlackNinja::create, 210, DIST_SHORT},
      {1, BlackNinja::create, 211, DIST_LONG},      {1, BlackNinja::create, 1600, DIST_LONG},
      {1, BlackNinja::create, 1601, DIST_TOO_LONG}, {3, Spider::create, 84, DIST_NEAR},
      {3, Spider::create, 85, DIST_SHORT},          {3, Spider::create, 336, DIST_SHORT},
      {3, Spider::create, 337, DIST_LONG},          {3, Spider::create, 1600, DIST_LONG},
      {3, Spider::create, 1601, DIST_TOO_LONG},     {4, Boss1::create, 84, DIST_NEAR},
      {4, Boss1::create, 85, DIST_SHORT},           {4, Boss1::create, 195, DIST_SHORT},
      {4, Boss1::create, 196, DIST_LONG},           {4, Boss1::create, 100000, DIST_LONG},
      {5, Boss2::create, 179, DIST_NEAR},           {5, Boss2::create, 180, DIST_SHORT},
      {5, Boss2::create, 448, DIST_SHORT},          {5, Boss2::create, 449, DIST_LONG},
      {5, Boss2::create, 100000, DIST_LONG},        {6, Boss3::create, 246, DIST_NEAR},
      {6, Boss3::create, 247, DIST_SHORT},          {6, Boss3::create, 539, DIST_SHORT},
      {6, Boss3::create, 540, DIST_LONG},           {6, Boss3::create, 100000, DIST_LONG},
      {7, WhiteNinja::create, 210, DIST_SHORT},     {7, WhiteNinja::create, 211, DIST_LONG},
      {8, GirlNinja::create, 94, DIST_NEAR},        {8, GirlNinja::create, 95, DIST_SHORT},
      {2, ShootNinja::create, 1601, DIST_TOO_LONG},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.id) + " at " + std::to_string(c.distance));
    Enemy* enemy = c.make(c.id, hero);
    ASSERT_NE(enemy, nullptr);
    // Through the frame step, which measures the distance from the positions.
    battle->addChild(enemy);
    // The extra half unit keeps float rounding from slipping under the whole number. For 105 the
    // enemy stands 105.5 to the left of the hero, and the measured distance must come out as 105.
    enemy->setPosition(kHeroX - static_cast<float>(c.distance) - 0.5f, 300);
    // The step must run before calculateDistance, which goes by the distance stored here. A time
    // of zero lets it measure without the enemy moving first.
    enemy->update(0);
    EXPECT_EQ(enemy->distance, static_cast<float>(c.distance));
    EXPECT_EQ(enemy->calculateDistance(), c.band);
    // Taking the enemy out keeps the cases apart, so the battle does not fill up with enemies from
    // earlier rows.
    enemy->removeFromParent();
  }
}

TEST_F(EnemyBaseTest, TheLongBandRunsTowardTheHero) {
  BlackNinja* left = ninja(-400);
  BlackNinja* right = ninja(400);
  // Set down on the floor, each first sits out the landing's pause of five steps.
  EXPECT_EQ(framesUntil([&] { return left->state == ENEMY_MOVE; }, 20), 6);
  EXPECT_EQ(left->state, ENEMY_MOVE);
  EXPECT_EQ(left->movement(), "run");
  EXPECT_FLOAT_EQ(left->getBody()->getVelocity().x, 250);
  EXPECT_EQ(right->state, ENEMY_MOVE);
  EXPECT_FLOAT_EQ(right->getBody()->getVelocity().x, -250);
  const float before = left->getPositionX();
  // At 250 units a second, ten frames of a sixtieth cover about 41.7 units, so asking for more
  // than 30 leaves room for the physics step.
  frames(10);
  EXPECT_GT(left->getPositionX(), before + 30);
}

TEST_F(EnemyBaseTest, WanderingOffRemovesTheEnemyAtOnceWithoutSoul) {
  // 1700 lies beyond the two screen widths of 1600, so this ninja is in the too-long band from its
  // first step, while the one at 400 stays in the long band.
  BlackNinja* far = ninja(1700);
  BlackNinja* near = ninja(400);
  ASSERT_EQ(battle->spawnedEnemyNum, 2);
  ASSERT_EQ(battle->aliveEnemyNum, 2);
  // Removal from the parent can drop the last reference, so this one keeps the enemy alive for the
  // checks after it has left.
  mb::RefPtr<Enemy> keep(far);
  frames(1);
  EXPECT_FALSE(inBattle(far));
  EXPECT_EQ(far->getParent(), nullptr);
  EXPECT_TRUE(inBattle(near));
  // Wandering off takes back both counts, unlike a death, which lowers only the alive count.
  EXPECT_EQ(battle->spawnedEnemyNum, 1);
  EXPECT_EQ(battle->aliveEnemyNum, 1);
  EXPECT_EQ(battle->soulNum, 0);
  // The movement is still the ready one, which shows that no fall was played on the way out.
  EXPECT_EQ(far->movement(), "zhunbei");
}

// A field that is not the battle: only what the enemies may reach of theirs, with a note of
// each call.
class BareField : public mb::Layer, public EnemyField {
 public:
  mb::PhysicsWorld* enemyWorld() override { return world; }
  int getSoulNum() override { return soul; }
  void setSoulNum(int n) override { soul = n; }
  // The two counter methods only note that they were called. The test reads their order from the
  // log, as this field keeps no counts of its own.
  void lowerAliveCount() override { calls.emplace_back("alive-1"); }
  void lowerSpawnedCount() override { calls.emplace_back("spawned-1"); }
  // Returns false and changes nothing for an enemy that is not listed. Otherwise the entry is
  // erased first, because removeFromParent may destroy the enemy and the list holds plain
  // pointers. The caller needs its own reference to use the enemy afterwards.
  bool releaseEnemy(Enemy* enemy) override {
    auto it = std::find(enemies.begin(), enemies.end(), enemy);
    if (it == enemies.end()) return false;
    enemies.erase(it);
    calls.emplace_back("released");
    enemy->removeFromParent();
    return true;
  }
  void addDart(mb::Sprite* dart) override { addChild(dart); }
  void addSilk(mb::Armature* silk) override { addChild(silk); }
  LandingSpots& landingSpots() override { return spots; }

  // Plain pointers that own nothing: the enemies live through being children of the field, so an
  // entry must go no later than its enemy does.
  std::vector<Enemy*> enemies;
  std::vector<std::string> calls;
  int soul = 0;
  LandingSpots spots;
  // Stays null until the test sets it, and enemyWorld() hands it out as it is.
  mb::PhysicsWorld* world = nullptr;
};

// The enemies need nothing of the battle layer but its EnemyField: in a bare field a ninja
// joins the world, pays its kill's soul, and one that wanders off leaves the field uncounted.
TEST_F(EnemyBaseTest, AnEnemyFightsInAnyFieldThatImplementsTheInterface) {
  global->currentTollgate = 12;
  auto* field = mb::makeAutoreleased<BareField>();
  ASSERT_NE(field, nullptr);
  // The world has to be in place before the first enemy is added, since the enemies get it through
  // enemyWorld().
  field->world = world;
  battle->getParent()->addChild(field);
  // Does by hand what is needed to enter a field: add the child, play ready, scale, stand it on
  // the floor by its own height, and list it. Without the last step releaseEnemy would not find
  // it.
  auto place = [&](float dx) {
    BlackNinja* enemy = BlackNinja::create(1, hero);
    field->addChild(enemy, 0);
    enemy->playReady();
    enemy->setScale(Enemy::kDrawScale);
    enemy->setPosition(kHeroX + dx, standingY(enemy->getContentSize().height));
    field->enemies.push_back(enemy);
    return enemy;
  };
  BlackNinja* near = place(60);
  BlackNinja* far = place(1700);
  EXPECT_EQ(world->bodyOf(near), near->getBody());
  mb::RefPtr<Enemy> keep(far);
  frames(1);
  EXPECT_EQ(far->getParent(), nullptr);
  EXPECT_EQ(field->enemies, std::vector<Enemy*>{near});
  // The order matters: both counts are lowered before the release, after which the enemy may no
  // longer exist.
  EXPECT_EQ(field->calls, (std::vector<std::string>{"spawned-1", "alive-1", "released"}));

  field->soul = 3;
  near->getHurt(near->hp, 1);
  EXPECT_EQ(near->state, ENEMY_DEAD);
  // A black ninja pays the stage number plus 2, so stage 12 gives 14, and 3 + 14 = 17.
  EXPECT_EQ(field->soul, 3 + 14);
  // The battle layer's own total stays at 0, so the soul went to the field the enemy stands in.
  EXPECT_EQ(battle->soulNum, 0);
}

TEST_F(EnemyBaseTest, OffsetZeroKeepsTheFacingAndEitherSideTurnsTowardTheHero) {
  BlackNinja* enemy = ninja(0, 300);
  enemy->stopCount = 1000;  // stand still: only the facing is watched
  frames(3);
  EXPECT_EQ(enemy->offsetX, 0.0f);
  EXPECT_TRUE(enemy->faceRight);
  EXPECT_FLOAT_EQ(enemy->getScaleX(), 0.7f);

  // To the right of the hero the enemy must look left, which is done by a negative x scale. The y
  // scale keeps its sign.
  enemy->setPositionX(kHeroX + 50);
  frames(1);
  EXPECT_FALSE(enemy->faceRight);
  EXPECT_FLOAT_EQ(enemy->getScaleX(), -0.7f);
  EXPECT_FLOAT_EQ(enemy->getScaleY(), 0.7f);

  // The first zero offset was met facing right and this one facing left. Keeping the facing both
  // times shows that zero has no default side.
  enemy->setPositionX(kHeroX);
  frames(1);
  EXPECT_FALSE(enemy->faceRight);

  enemy->setPositionX(kHeroX - 50);
  frames(1);
  EXPECT_TRUE(enemy->faceRight);
  EXPECT_FLOAT_EQ(enemy->getScaleX(), 0.7f);
}

// Each play method returns early if the enemy is already in the state it would set. Callers may
// therefore repeat a play every frame without freezing the movement on its first frame.
TEST_F(EnemyBaseTest, APlayInTheStateItSetsDoesNothing) {
  struct GuardCase {
    const char* name;
    // A pointer to a member function, so one loop can call every play method on a fresh enemy.
    void (Enemy::*op)();
    int state;
    int atkKind;  // -1: unchanged from the 0 of a fresh enemy
    const char* movement;
  };
  const GuardCase cases[] = {
      {"playKan1", &Enemy::playSlash1, ENEMY_ATTACK, 1, "kan1"},
      {"playKan2", &Enemy::playSlash2, ENEMY_ATTACK, 2, "kan2"},
      {"playKan3", &Enemy::playSlash3, ENEMY_ATTACK, 3, "kan3"},
      {"playKan4", &Enemy::playSlash4, ENEMY_ATTACK, 4, "kan4"},
      {"playShoot", &Enemy::playShoot, ENEMY_ATTACK, 5, "shoot"},
      {"playTiaoAtk", &Enemy::playJumpAttack, ENEMY_ATTACK, 6, "kongzhongkan"},
      {"playTiao", &Enemy::playJump, ENEMY_JUMP, -1, "tiao"},
      {"playJiZhong", &Enemy::playHurt, ENEMY_HURT, -1, "jizhong"},
      {"playJiZhong2", &Enemy::playHurt2, ENEMY_HURT, -1, "jidao"},
      {"playJiZhong3", &Enemy::playHurt3, ENEMY_HURT, -1, "xuanzhuan"},
      {"playDao", &Enemy::playFall, ENEMY_DEAD, -1, "dao"},
      {"playYinShen", &Enemy::playVanish, ENEMY_VANISH, -1, "yinshen"},
      {"playKongZhongZhunBei", &Enemy::playAirReady, ENEMY_AIR_READY, 0, "kongzhongzhunbei"},
      {"playMove", &Enemy::playMove, ENEMY_MOVE, -1, "run"},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    mb::RefPtr<Enemy> enemy(BlackNinja::create(1, hero));
    (enemy.get()->*c.op)();
    EXPECT_EQ(enemy->state, c.state);
    EXPECT_EQ(enemy->atkKind, c.atkKind < 0 ? 0 : c.atkKind);
    EXPECT_EQ(enemy->movement(), c.movement);
    // Moving to frame 5 leaves a mark: a restarted movement would put the current frame back to
    // the start.
    enemy->armature->getAnimation()->advance(5);
    // The same operation again: the movement is not restarted. Another one of the same state
    // does nothing either.
    (enemy.get()->*c.op)();
    EXPECT_EQ(enemy->armature->getAnimation()->getCurrentFrame(), 5);
    // The guard looks at the state and not at the attack kind, so a running slash cannot be
    // swapped for another slash or a shot. The enemy must leave the attack state first.
    if (c.state == ENEMY_ATTACK) {
      enemy->playSlash2();
      enemy->playShoot();
      EXPECT_EQ(enemy->atkKind, c.atkKind);
      EXPECT_EQ(enemy->movement(), c.movement);
    }
  }
  // The ready state guards itself too: a fresh enemy is ready already.
  mb::RefPtr<Enemy> fresh(BlackNinja::create(1, hero));
  fresh->armature->getAnimation()->advance(7);
  fresh->playReady();
  EXPECT_EQ(fresh->armature->getAnimation()->getCurrentFrame(), 7);
}

// The variant is chosen when a movement starts, not when the life changes. At 30 of 100 the limit
// is included, so "run2" and "zhunbei2" play; at 31 the normal ones return.
TEST_F(EnemyBaseTest, LowLifeVariantsAppearOnTheNextReady) {
  mb::RefPtr<Enemy> enemy(BlackNinja::create(1, hero));
  enemy->maxHp = 100;
  enemy->hp = 30;  // exactly 30 %: low life
  EXPECT_EQ(enemy->movement(), "zhunbei");
  enemy->playReady();
  EXPECT_EQ(enemy->movement(), "zhunbei");  // already ready: nothing changes
  // Leaving the ready state is what lets the next playReady get past its guard and pick the
  // low-life variant.
  enemy->playMove();
  EXPECT_EQ(enemy->movement(), "run2");
  enemy->playReady();
  EXPECT_EQ(enemy->movement(), "zhunbei2");
  // Raising the life alone changes nothing on screen; the running movement stays until the next
  // play call.
  enemy->hp = 31;
  enemy->playMove();
  EXPECT_EQ(enemy->movement(), "run");
  enemy->playReady();
  EXPECT_EQ(enemy->movement(), "zhunbei");
}

TEST_F(EnemyBaseTest, ASurvivedHitReactsByHurtTypeAndPaysTheHeroFourBlood) {
  // Types 1 to 3 each have their own movement. The types on either side, 0 and 4, leave the enemy
  // ready, but they still take life and still pay the hero.
  struct HitCase {
    int hurtType;
    const char* movement;
    int state;
  };
  const HitCase cases[] = {
      {1, "jizhong", ENEMY_HURT},  {2, "jidao", ENEMY_HURT},    {3, "xuanzhuan", ENEMY_HURT},
      {0, "zhunbei", ENEMY_READY}, {4, "zhunbei", ENEMY_READY},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE("hurtType " + std::to_string(c.hurtType));
    BlackNinja* enemy = ninja(50, 300);
    // Set again for each case, so every hit is measured from 50 and must end at 54.
    hero->blood = 50;
    const int hp = enemy->hp;
    enemy->getHurt(7, c.hurtType);
    EXPECT_EQ(enemy->hp, hp - 7);
    EXPECT_EQ(enemy->state, c.state);
    EXPECT_EQ(enemy->movement(), c.movement);
    EXPECT_EQ(hero->blood, 54);
    EXPECT_EQ(battle->soulNum, 0);
    // Takes the enemy out of the battle before the next case places another at the same spot.
    enemy->recycling2();
  }
  // The bonus stops at the game state's heroBlood.
  BlackNinja* enemy = ninja(50, 300);
  // Two below the limit, the bonus of 4 would overshoot by 2, so the result must be cut to
  // heroBlood.
  hero->blood = global->heroBlood - 2;
  enemy->getHurt(1, 1);
  EXPECT_EQ(hero->blood, global->heroBlood);
}

TEST_F(EnemyBaseTest, AHitInTheAirAlwaysSpins) {
  BlackNinja* jumping = ninja(50);
  // The jump state is the first of two ways to be in the air. Type 1 would give "jizhong" on the
  // ground, so "xuanzhuan" proves that the type was overruled.
  jumping->moveJump();
  ASSERT_EQ(jumping->state, ENEMY_JUMP);
  jumping->getHurt(1, 1);
  EXPECT_EQ(jumping->movement(), "xuanzhuan");

  BlackNinja* slashing = ninja(-50, 300);
  // The second way is the jump slash, whose state is ENEMY_ATTACK. A check for the jump state
  // alone would miss it, and type 2 would play "jidao".
  slashing->playJumpAttack();
  slashing->getHurt(1, 2);
  EXPECT_EQ(slashing->movement(), "xuanzhuan");
  EXPECT_EQ(slashing->state, ENEMY_HURT);
}

TEST_F(EnemyBaseTest, AFatalHitPaysTheKillSoulAndSendsTheSoulToTheHero) {
  global->currentTollgate = 12;
  BlackNinja* enemy = ninja(60, 300);
  hero->blood = 50;
  battle->soulNum = 3;
  forgetSounds();
  // Damage equal to the remaining life leaves 0, which already counts as dead.
  enemy->getHurt(enemy->hp, 1);  // exactly 0 dies
  EXPECT_EQ(enemy->hp, 0);
  EXPECT_EQ(enemy->state, ENEMY_DEAD);
  EXPECT_EQ(enemy->movement(), "dao");
  // The stage number 12 plus the black ninja's 2 makes 14, added to the 3 already there.
  EXPECT_EQ(battle->soulNum, 3 + 14);
  EXPECT_EQ(hero->blood, 50);  // no bonus for the kill
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"music/enemyKill.mp3"});
  mb::ParticleMeteor* soul = nullptr;
  for (mb::Node* child : battle->getChildren())
    if (auto* m = dynamic_cast<mb::ParticleMeteor*>(child)) soul = m;
  ASSERT_NE(soul, nullptr);
  EXPECT_EQ(soul->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(soul->getScale(), 0.4f);
  EXPECT_EQ(soul->getPosition(), enemy->getPosition());

  // Up by a third of the screen and 40 in 0.5 s, a 0.4 s wait, then to the hero in 0.5 s.
  const mb::Vec2 start = soul->getPosition();
  // Thirty frames are the first 0.5 s, in which the soul climbs 480 / 3 + 40 = 200 units.
  frames(30);
  EXPECT_NEAR(soul->getPositionY(), start.y + 480.0f / 3 + 40, 0.5);
  hero->setPosition(kHeroX + 100, kHeroY);  // the soul flies where the hero stood at the kill
  // The wait of 0.4 s takes 24 frames and the flight of 0.5 s takes 30. The soul must arrive at
  // the old hero position, although the hero has since moved 100 to the right.
  frames(24 + 30);
  EXPECT_NEAR(soul->getPositionX(), kHeroX, 0.5);
  EXPECT_NEAR(soul->getPositionY(), kHeroY, 0.5);
  // Holds the soul past its own removal, so that its missing parent can be checked.
  mb::RefPtr<mb::Node> keep(soul);
  frames(13);
  EXPECT_EQ(soul->getParent(), nullptr);
}

// The options screen's soul gain: Classic pays the kind's own souls, Relaxed three times them.
TEST_F(EnemyBaseTest, TheSoulGainChoiceScalesWhatAKillPays) {
  // The choices are shared settings, so a copy is kept and put back at the end; otherwise later
  // kills would pay by whatever gain was tried last.
  const PlayerChoices saved = playerChoices();
  struct Case {
    SoulGain gain;
    int paid;
  };
  for (Case c : {Case{SoulGain::Classic, 14}, Case{SoulGain::Relaxed, 42}}) {
    playerChoices().soulGain = c.gain;
    global->currentTollgate = 12;
    BlackNinja* enemy = ninja(60, 300);
    // Resetting the total makes each round stand alone: 5 + 14 = 19 for Classic and 5 + 42 = 47
    // for Relaxed.
    battle->soulNum = 5;
    enemy->getHurt(enemy->hp, 1);
    EXPECT_EQ(battle->soulNum, 5 + c.paid) << "gain " << static_cast<int>(c.gain);
  }
  playerChoices() = saved;
}

TEST_F(EnemyBaseTest, AHitOnADeadEnemyChangesOnlyItsLife) {
  BlackNinja* enemy = ninja(60, 300);
  // Five more than the remaining life leaves hp at -5. The three later hits of 10 take it to -35,
  // so life is not held at zero.
  enemy->getHurt(enemy->hp + 5, 1);
  ASSERT_EQ(enemy->state, ENEMY_DEAD);
  const int soul = battle->soulNum;
  hero->blood = 10;
  // Puts the fall at frame 4, so a restart caused by the later hits would show.
  enemy->armature->getAnimation()->advance(4);
  forgetSounds();
  for (int hurtType : {1, 2, 3}) enemy->getHurt(10, hurtType);
  EXPECT_EQ(enemy->hp, -35);
  EXPECT_EQ(enemy->state, ENEMY_DEAD);
  EXPECT_EQ(enemy->armature->getAnimation()->getCurrentFrame(), 4);  // "dao" not restarted
  EXPECT_EQ(battle->soulNum, soul);
  EXPECT_EQ(hero->blood, 10);
  EXPECT_TRUE(effectsPlayed().empty());
}

TEST_F(EnemyBaseTest, TheDeadLowerTheAliveCountWhenTheFallEndsAndLeaveFourSecondsLater) {
  BlackNinja* enemy = ninja(60);
  // A second ninja stays alive, so the alive count goes from 2 to 1 and not to zero.
  ninja(-60);
  mb::RefPtr<Enemy> keep(enemy);
  enemy->getHurt(enemy->hp, 1);
  ASSERT_EQ(battle->aliveEnemyNum, 2);
  // "dao" lasts 30 frames; the frame step sees it over in the frame after.
  const int until = framesUntil([&] { return battle->aliveEnemyNum == 1; }, 100);
  EXPECT_EQ(until, 31);
  // The spawned count is not lowered by a death, so it still includes the enemy that has fallen.
  EXPECT_EQ(battle->spawnedEnemyNum, 2);
  EXPECT_TRUE(inBattle(enemy));
  // Once the fall is counted, both steps are unscheduled. A finished body therefore cannot lower
  // the alive count again while it lies there.
  EXPECT_FALSE(enemy->isScheduled("update"));
  EXPECT_FALSE(enemy->isScheduled("AIConduct"));
  // Four seconds are 240 frames: after 239 the body is still listed, and one more removes it.
  frames(239);
  EXPECT_TRUE(inBattle(enemy));
  frames(1);
  EXPECT_FALSE(inBattle(enemy));
  EXPECT_EQ(enemy->getParent(), nullptr);
  EXPECT_EQ(battle->aliveEnemyNum, 1);
  EXPECT_EQ(battle->enemyList.size(), 1u);
}

TEST_F(EnemyBaseTest, LeavingWhenNotInTheListDoesNothing) {
  BlackNinja* enemy = ninja(60);
  // Emptying the list while the ninja is still a child of the battle separates the two. recycling2
  // goes by the list, so an enemy not found there keeps its parent.
  battle->enemyList.clear();
  enemy->recycling2();
  EXPECT_EQ(enemy->getParent(), battle);
}

TEST_F(EnemyBaseTest, AnEndedActionNearTheHeroPausesFortyEightyOrOneHundredTwentySteps) {
  BlackNinja* enemy = ninja(60, 300);
  enemy->stopCount = 1000;
  // One frame under a long pause lets the step measure the distance to the hero, without the AI
  // starting anything.
  frames(1);
  enemy->playSlash1();
  enemy->alreadyHit = enemy->alreadyBeHurt = true;
  // Seeding twice with the same number lets the test foretell the draw: lrand48() % 3 + 1 gives 1,
  // 2 or 3, so the pause is 40, 80 or 120. This holds only while the pause is the first number the
  // step draws.
  srand48(77);
  const long expected = (lrand48() % 3 + 1) * 40;
  srand48(77);
  enemy->stopCount = 0;
  enemy->armature->getAnimation()->advance(20);  // "kan1" is over
  // Calling update directly leaves out the AI step, which would already have counted the pause
  // down by one.
  enemy->update(0);
  EXPECT_EQ(enemy->state, ENEMY_READY);
  EXPECT_EQ(enemy->movement(), "zhunbei");
  EXPECT_EQ(enemy->stopCount, expected);
  EXPECT_EQ(enemy->atkKind, 0);
  EXPECT_FALSE(enemy->alreadyHit);
  EXPECT_FALSE(enemy->alreadyBeHurt);

  // Farther than half a screen: ready without a pause.
  BlackNinja* far = ninja(401, 300);
  far->playSlash1();
  far->armature->getAnimation()->advance(20);
  far->update(0);
  EXPECT_EQ(far->state, ENEMY_READY);
  EXPECT_EQ(far->stopCount, 0);

  // While the pause lasts the AI step only holds the enemy still.
  enemy->getBody()->setVelocity({100, 0});
  enemy->AIConduct(0);
  EXPECT_EQ(enemy->stopCount, expected - 1);
  EXPECT_EQ(enemy->getBody()->getVelocity().x, 0.0f);
  EXPECT_EQ(enemy->state, ENEMY_READY);
}

TEST_F(EnemyBaseTest, TheAiStepLeavesBusyEnemiesAlone) {
  // These four put the enemy into the attack, hurt, vanish and dead states, in which the AI step
  // must return before it does anything.
  for (void (Enemy::*busy)() :
       {&Enemy::playSlash1, &Enemy::playHurt, &Enemy::playVanish, &Enemy::playFall}) {
    BlackNinja* enemy = ninja(400, 300);  // the long band would make it run
    (enemy->*busy)();
    const int state = enemy->state;
    // If the AI step did not return early, it would count this down to 2, so an unchanged 3 shows
    // that even the pause is left alone.
    enemy->stopCount = 3;
    enemy->AIConduct(0);
    EXPECT_EQ(enemy->state, state);
    EXPECT_EQ(enemy->stopCount, 3);
    enemy->recycling2();
  }
}

TEST_F(EnemyBaseTest, AVanishedNinjaComesBackReadyAtARandomXWithTheLandingCloud) {
  BlackNinja* enemy = ninja(500, 300);
  enemy->stopCount = 1000;
  enemy->playVanish();
  enemy->alreadyHit = true;
  // The same double seeding as for the pause: lrand48() % 800 + 1 foretells an x from 1 to 800,
  // provided the return draws its position first.
  srand48(99);
  const float x = static_cast<float>(lrand48() % 800 + 1);
  srand48(99);
  // Runs the vanishing movement to its end by hand, so the next update sees it finished and brings
  // the ninja back.
  enemy->armature->getAnimation()->advance(20);
  enemy->update(0);
  EXPECT_EQ(enemy->state, ENEMY_READY);
  EXPECT_FALSE(enemy->alreadyHit);
  EXPECT_EQ(enemy->getPositionX(), x);
  EnemyShowLand* land = nullptr;
  for (mb::Node* child : battle->getChildren())
    if (auto* l = dynamic_cast<EnemyShowLand*>(child)) land = l;
  ASSERT_NE(land, nullptr);
  EXPECT_EQ(land->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(land->getScale(), 0.6f);
  // The cloud appears at the new x and 20 below the ninja's y, so the position has to be changed
  // before the cloud is placed.
  EXPECT_EQ(land->getPosition(), mb::Vec2(x, 300 - 20));
  EXPECT_TRUE(land->getAnimation()->isPlaying());
}

TEST_F(EnemyBaseTest, AnAirSlashEndsInTheJumpAndTheLandingMakesItReady) {
  BlackNinja* enemy = ninja(-150);
  frames(1);
  // The long pause keeps the AI from choosing an action of its own while the test drives the jump.
  enemy->stopCount = 1000;
  enemy->moveJump();
  EXPECT_FLOAT_EQ(enemy->getBody()->getVelocity().y, 800);
  // The ninja stands to the left of the hero, so the jump's sideways speed is positive, toward
  // him.
  EXPECT_FLOAT_EQ(enemy->getBody()->getVelocity().x, 125);
  EXPECT_EQ(effectsPlayed().back(), "music/tiao.mp3");
  enemy->playJumpAttack();
  enemy->alreadyHit = true;
  framesUntil([&] { return enemy->state != ENEMY_ATTACK; }, 30);
  // The slash is over but the ninja is still in the air, so it goes back to the jump and not to
  // ready. Only the landing makes it ready.
  EXPECT_EQ(enemy->state, ENEMY_JUMP);
  EXPECT_EQ(enemy->movement(), "tiao");
  EXPECT_EQ(enemy->atkKind, 0);
  EXPECT_FALSE(enemy->alreadyHit);
  // The battle's contact handler settles the landing: ready, and five more steps of pause
  // (the AI step of the same frame counts one of them down).
  int before = enemy->stopCount;
  for (int i = 0; i < 120 && enemy->state != ENEMY_READY; ++i) {
    before = enemy->stopCount;
    frames(1);
  }
  EXPECT_EQ(enemy->state, ENEMY_READY);
  EXPECT_EQ(enemy->stopCount, before + 5 - 1);
  frames(60);
  EXPECT_NEAR(enemy->getPositionY(), standingY(140), 1);
}

TEST_F(EnemyBaseTest, SoundsFollowTheStateAndTheKindOnlyWhileSoundIsOn) {
  struct SoundCase {
    int id;
    Factory make;
    const char* attack;
    const char* death;
  };
  const SoundCase cases[] = {
      {1, BlackNinja::create, "music/enemyKan.mp3", "music/enemyKill.mp3"},
      {3, Spider::create, "music/enemy3Kan.mp3", "music/enemyKill.mp3"},
      {4, Boss1::create, "music/enemy4Kan.mp3", "music/BossKill.mp3"},
      {5, Boss2::create, "music/enemy5Kan.mp3", "music/BossKill.mp3"},
      {6, Boss3::create, "music/enemy6Kan.mp3", "music/BossKill.mp3"},
      {8, GirlNinja::create, "music/enemyKan.mp3", "music/enemyKill.mp3"},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.id));
    mb::RefPtr<Enemy> enemy(c.make(c.id, hero));
    forgetSounds();
    // Every call in this run changes the state, so no guard swallows it and the sounds come out in
    // call order: attack, hurt, death. The ready state adds none.
    enemy->playSlash1();
    enemy->playHurt();
    enemy->playVanish();  // no sound of its own
    enemy->playReady();
    enemy->playFall();
    EXPECT_EQ(effectsPlayed(),
              (std::vector<std::string>{c.attack, "music/enemyHurt.mp3", c.death}));
  }
  global->soundOn = false;
  mb::RefPtr<Enemy> quiet(BlackNinja::create(1, hero));
  forgetSounds();
  quiet->playSlash4();
  quiet->moveJump();
  quiet->playFall();
  EXPECT_TRUE(effectsPlayed().empty());
  // Turning the sound off silences only the effects; the movements still run through to the fall.
  EXPECT_EQ(quiet->movement(), "dao");
}

TEST_F(EnemyBaseTest, BaseBoxesByAttackKind) {
  mb::RefPtr<Enemy> enemy(BlackNinja::create(1, hero));
  // Indexed by atkKind. Kinds 0 and 5, no attack and the shot, have no box at all. Kind 4 reaches
  // 30 wider than the body, and the others match the armature's size.
  const mb::Size expected[] = {{0, 0},     {100, 140}, {100, 140}, {100, 140},
                               {130, 140}, {0, 0},     {100, 140}};
  for (int kind = 0; kind <= 6; ++kind) {
    enemy->atkKind = kind;
    EXPECT_EQ(enemy->getAtkContentSize(), expected[kind]) << "atkKind " << kind;
  }
  EXPECT_EQ(enemy->getHurtContentSize(), mb::Size(100, 140));
}

TEST_F(EnemyBaseTest, KillSoulsByKind) {
  // Each kill pays the stage number plus the kind's own share, so in stage 7 a black ninja gives 9
  // and BOSS3 gives 37.
  global->currentTollgate = 7;
  const std::pair<Factory, int> kinds[] = {{BlackNinja::create, 2}, {ShootNinja::create, 1},
                                           {Spider::create, 3},     {Boss1::create, 10},
                                           {Boss2::create, 20},     {Boss3::create, 30},
                                           {WhiteNinja::create, 5}, {GirlNinja::create, 6}};
  // The ids are counted along with the rows, so the table must stay in id order from 1 to 8.
  int id = 1;
  for (const auto& kind : kinds) {
    mb::RefPtr<Enemy> enemy(kind.first(id, hero));
    EXPECT_EQ(enemy->getKillSoul(), 7 + kind.second) << "kind " << id;
    ++id;
  }
  mb::RefPtr<Enemy> stray(BlackNinja::create(1, hero));
  // The reward goes by the id and not by the class. An id outside the known kinds pays nothing,
  // not even the stage number.
  stray->setId(9);
  EXPECT_EQ(stray->getKillSoul(), 0);
}

TEST_F(EnemyBaseTest, TheHitBloodSitsOnTheEnemy) {
  BlackNinja* enemy = ninja(60);
  enemy->hitEnemyBloodEffects(1);
  EnemyBeenHitBlood* blood = nullptr;
  for (mb::Node* child : enemy->getChildren())
    if (auto* b = dynamic_cast<EnemyBeenHitBlood*>(child)) blood = b;
  ASSERT_NE(blood, nullptr);
  EXPECT_EQ(blood->getLocalZOrder(), 100);
  EXPECT_FLOAT_EQ(blood->getScale(), 0.5f);
  EXPECT_NEAR(blood->getPositionX(), 70, 1e-3);
  // The height is 70 % of the armature's 140 minus 20, which is 78. As a child of the enemy, the
  // blood is placed in the enemy's own coordinates and moves with it.
  EXPECT_NEAR(blood->getPositionY(), 140 * 0.7 - 20, 1e-3);
  EXPECT_TRUE(blood->getAnimation()->isPlaying());
}

TEST_F(EnemyBaseTest, TheDumpShowsTheEnemysState) {
  BlackNinja* enemy = ninja(60, 300);
  enemy->playSlash2();
  // No frame runs between this and the dump, so neither gravity nor the AI can change the values
  // that are compared exactly below.
  enemy->getBody()->setVelocity({12, -3});
  const nlohmann::json dump = enemy->toJson();
  EXPECT_EQ(dump["id"], 1);
  EXPECT_EQ(dump["state"], ENEMY_ATTACK);
  EXPECT_EQ(dump["hp"], enemy->hp);
  EXPECT_EQ(dump["maxHp"], enemy->maxHp);
  EXPECT_EQ(dump["atk"], enemy->atk);
  EXPECT_EQ(dump["atkKind"], 2);
  EXPECT_EQ(dump["faceRight"], true);
  EXPECT_EQ(dump["alreadyBeHurt"], false);
  EXPECT_EQ(dump["alreadyHit"], false);
  EXPECT_EQ(dump["stopCount"], 0);
  EXPECT_EQ(dump["x"], kHeroX + 60);
  EXPECT_EQ(dump["y"], 300);
  EXPECT_EQ(dump["vx"], 12);
  EXPECT_EQ(dump["vy"], -3);
  EXPECT_EQ(dump["movement"], "kan2");
}

TEST_F(EnemyBaseTest, EveryKindFightsOnItsOwnForTwentySeconds) {
  // All eight kinds on one stage, hit now and then, until most have died and left: every
  // state they pass through is one of the known ones and the counters stay consistent.
  const Factory kinds[] = {BlackNinja::create, ShootNinja::create, Spider::create,
                           Boss1::create,      Boss2::create,      Boss3::create,
                           WhiteNinja::create, GirlNinja::create};
  int id = 1;
  for (const Factory& make : kinds) {
    Enemy* enemy = make(id, hero);
    ASSERT_NE(enemy, nullptr);
    battle->addChild(enemy, 0);
    enemy->playReady();
    enemy->setScale(Enemy::kDrawScale);
    battle->enemyList.push_back(enemy);
    // Spreads the kinds from x = 80 to x = 640, so they meet the hero from different distances.
    enemy->setPosition(static_cast<float>(80 * id), 170);
    // Entering the list by hand means raising both counters by hand too, or the final comparison
    // with the alive count would not add up.
    ++battle->spawnedEnemyNum;
    ++battle->aliveEnemyNum;
    ++id;
  }
  const std::set<int> known = {ENEMY_READY, ENEMY_ATTACK, ENEMY_MOVE,   ENEMY_JUMP,
                               ENEMY_HURT,  ENEMY_DEAD,   ENEMY_VANISH, ENEMY_AIR_READY};
  std::set<int> seen;
  for (int frame = 0; frame < 1200; ++frame) {
    frames(1);
    // Four times a second one enemy is hit, taking turns through the list. The check for an empty
    // list must come first, because its size is the divisor below.
    if (frame % 15 == 0 && !battle->enemyList.empty()) {
      Enemy* target = battle->enemyList[static_cast<size_t>(frame / 15) % battle->enemyList.size()];
      // About a sixth of the full life per hit, but at least 1 so that a weak kind still loses
      // some. The hurt type cycles: frame 0 gives 1, frame 15 gives 2, frame 30 gives 3, frame 45
      // gives 1 again.
      target->getHurt(std::max(1, target->maxHp / 6), 1 + frame / 15 % 3);
    }
    for (Enemy* enemy : battle->enemyList) {
      ASSERT_TRUE(known.count(enemy->state)) << enemy->state;
      seen.insert(enemy->state);
      // An enemy that leaves must vanish from the list and from the battle together, so a listed
      // one without its parent would be a stale entry.
      ASSERT_EQ(enemy->getParent(), battle);
    }
  }
  EXPECT_GE(seen.size(), 5u);
  EXPECT_LT(battle->enemyList.size(), 8u);
  // Every enemy that has finished dying (or wandered off) lowered the alive count once; the
  // ones still fighting or falling are counted until "dao" ends.
  int fighting = 0;
  // Enemies whose fall has ended stay listed for four more seconds with their frame step
  // unscheduled. Counting the scheduled ones leaves them out, just as the alive count does.
  for (Enemy* enemy : battle->enemyList) fighting += enemy->isScheduled("update") ? 1 : 0;
  EXPECT_EQ(battle->aliveEnemyNum, fighting);
}

// Enemy bodies pass through each other without Chipmunk ever pairing them, while the hero's
// and the ground's contacts with them still reach the battle's handler: three ninjas dropped
// on one spot onto the hero's spot.
TEST_F(EnemyBaseTest, EnemyBodiesMakeNoContactsAmongThemselvesButMeetTheHeroAndTheGround) {
  int enemyPairs = 0, heroPairs = 0, groundPairs = 0;
  // The counting callback stands in front of the battle's handler and passes each contact on, so
  // landings and hits work as usual while the pairs are counted.
  world->setContactBeginCallback([&](mb::PhysicsContact& c) {
    // Joining both masks tells the pairs apart in either order: two enemies give the enemy mask
    // alone, while the hero adds bit 1 and the ground adds 4096.
    const mb::PhysicsBitmask pair =
        c.getShapeA()->getContactTestBitmask() | c.getShapeB()->getContactTestBitmask();
    if (pair == Enemy::kContactMask) ++enemyPairs;
    if (pair == (Enemy::kContactMask | 1)) ++heroPairs;
    if (pair == (Enemy::kContactMask | 4096)) ++groundPairs;
    return battle->contactBegin(c);
  });
  world->attach(hero->getPhysicsBody(), hero);  // as the battle's own set-up does
  // All three start at the same x and y, so their bodies overlap from the beginning and would pair
  // at once if the filter let them.
  for (int i = 0; i < 3; ++i) ninja(0, kHeroY + 40);
  frames(60);
  EXPECT_EQ(enemyPairs, 0);
  EXPECT_GT(heroPairs, 0);
  EXPECT_GT(groundPairs, 0);
  for (mb::Node* child : battle->getChildren())
    if (auto* enemy = dynamic_cast<Enemy*>(child)) {
      // The category and collision masks are what the engine filters by, so they are checked on
      // each ninja as well as through the zero pair count.
      EXPECT_EQ(enemy->getBody()->getCategoryBitmask(), Enemy::kContactMask);
      EXPECT_EQ(enemy->getBody()->getCollisionBitmask(), Enemy::kCollidesWith);
    }
}

}  // namespace
}  // namespace enemytest
