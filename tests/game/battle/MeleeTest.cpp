// Melee by rectangles: the damage table with real enemies, the latches, the pushes, the
// combo count and the enemies' blows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BattleFixture.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "game/app/Global.h"
#include "game/battle/MeleeTables.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/Joystick.h"

using namespace battletest;

namespace {

// Blood splashes on the battle layer, by the armature they show.
std::vector<std::string> splashes(mb::Node* layer) {
  // Looks at direct children only, in child order. The same helper therefore tells splashes on the
  // battle from those on an enemy, depending on the node passed in.
  std::vector<std::string> out;
  for (mb::Node* child : layer->getChildren())
    if (auto* blood = dynamic_cast<EnemyBeenHitBlood*>(child))
      out.push_back(blood->getArmatureName());
  return out;
}

int childrenOf(mb::Node* node, const std::function<bool(mb::Node*)>& is) {
  int n = 0;
  // The predicate's bool adds 1 or 0, so the sum is the number of matches.
  for (mb::Node* child : node->getChildren()) n += is(child);
  return n;
}

}  // namespace

// Runs melee passes one at a time. A test sets the hero's state and atkType or an enemy's atkKind,
// calls CollisionDetection directly or through strike, and reads health, velocity, effects and log
// lines right after the call, with no frame in between.
class Melee : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    startBattle(1);
    freezeBattleTimers();
    hero = battle->hero;
    // With the hero's own update stopped as well, the state and atkType written by a test stay in
    // force until the pass reads them.
    hero->unschedule(Hero::kUpdateTimer);
    hero->unschedule(Hero::kBloodReduceTimer);
  }
  // An enemy standing right on the hero: inside the reach of every stroke.
  Enemy* enemyOnHero(int kind = 1) { return placeEnemy(kind, hero->getPosition()); }
  // One call is one collision pass. It does not clear the enemy's latch, so a second strike on the
  // same enemy has no effect until setAlreadyBeHurt(false).
  void strike(int atkType) {
    hero->setState(HERO_ATTACK);
    hero->atkType = atkType;
    battle->CollisionDetection(0.1f);
  }
  Hero* hero = nullptr;
};

TEST_F(Melee, EveryStrokeOfTheDamageTable) {
  Global* g = Global::init();
  // Skill factors apart from their defaults, to see they are read.
  g->downSlashDamage = 1.5f;
  // The factors surface in rows 14 to 19 with the hero's attack of 10: 10 * 1.5 = 15, 10 * 1.7 =
  // 17, then 20, 25, 8 and 14 for the four skills.
  g->jumpDownSlashDamage = 1.7f;
  g->skill1SkillDamage = 2.0f;
  g->skill2SkillDamage = 2.5f;
  g->skill3SkillDamage = 0.8f;
  g->skill4SkillDamage = 1.4f;
  struct Row {
    int atkType;
    int damage;  // with the hero's attack 10
    const char* reaction;
    int explosions;
    int enemyBlood;
    std::vector<std::string> splash;
    float pushX, pushY;
  };
  const auto S = [](int n) { return "enemyBeenHitBlood" + std::to_string(n); };
  // Stroke 1 is left out because its explosion depends on a random draw; it has a test of its own
  // below.
  const Row rows[] = {
      {2, 10, "jizhong", 0, 1, {}, 80, 0},          {3, 10, "jizhong", 0, 1, {}, 80, 0},
      {4, 10, "jizhong", 0, 1, {}, 80, 0},          {5, 13, "jidao", 0, 1, {S(5)}, 70, 0},
      {6, 14, "jidao", 1, 1, {S(4)}, 80, 0},        {7, 10, "jizhong", 0, 1, {}, 80, 0},
      {8, 10, "jizhong", 0, 1, {}, 80, 0},          {9, 12, "jidao", 1, 1, {S(6)}, 80, 0},
      {10, 12, "jizhong", 0, 1, {S(5)}, 90, 0},     {11, 18, "jidao", 1, 1, {S(6)}, 120, 0},
      {12, 22, "xuanzhuan", 1, 1, {S(3)}, 60, 800}, {13, 20, "jidao", 1, 1, {S(6)}, 150, 0},
      {14, 15, "xuanzhuan", 0, 1, {S(2)}, 50, 800}, {15, 17, "jidao", 1, 1, {S(3)}, 150, 0},
      {16, 20, "xuanzhuan", 0, 0, {S(2)}, 0, 800},  {17, 25, "jidao", 1, 1, {S(6)}, 200, 0},
      {18, 8, "jizhong", 0, 1, {}, 70, 0},          {19, 14, "jizhong", 1, 1, {S(4)}, 60, 0},
  };
  for (const Row& row : rows) {
    Enemy* enemy = enemyOnHero();
    ASSERT_NE(enemy, nullptr);
    const int hp = enemy->getHp();
    const int before = battle->comboNum;
    const auto isExplosion = [](mb::Node* n) { return dynamic_cast<ExplosionHit*>(n) != nullptr; };
    // Effects of earlier rows may still be on the layer, so explosions and splashes are measured
    // as a difference around the strike.
    const int explosionsBefore = childrenOf(battle, isExplosion);
    const std::vector<std::string> splashBefore = splashes(battle);
    strike(row.atkType);

    EXPECT_EQ(hp - enemy->getHp(), row.damage) << "atkType " << row.atkType;
    EXPECT_EQ(enemy->movement(), row.reaction) << "atkType " << row.atkType;
    EXPECT_EQ(childrenOf(battle, isExplosion) - explosionsBefore, row.explosions)
        << "atkType " << row.atkType;
    EXPECT_EQ(splashes(enemy),
              std::vector<std::string>(static_cast<size_t>(row.enemyBlood), "enemyBeenHitBlood1"))
        << "atkType " << row.atkType;
    const std::vector<std::string> after = splashes(battle);
    // The tail after the old count is what this strike added. This relies on the earlier splashes
    // still being there and on new ones being listed behind them.
    const std::vector<std::string> added(after.begin() + static_cast<long>(splashBefore.size()),
                                         after.end());
    EXPECT_EQ(added, row.splash) << "atkType " << row.atkType;
    const mb::Vec2 v = enemy->getBody()->getVelocity();
    // The table holds the bare push. With the joystick at rest it is multiplied by 2.5, so 80
    // becomes a speed of 200, while the upward push is applied as it stands.
    EXPECT_FLOAT_EQ(v.x, row.pushX * 2.5f) << "atkType " << row.atkType;
    EXPECT_FLOAT_EQ(v.y, row.pushY) << "atkType " << row.atkType;
    EXPECT_EQ(battle->comboNum, before + 1);
    EXPECT_TRUE(enemy->getAlreadyBeHurt());
    // The enemy is retired before the next row, which places its own at the same spot; left there,
    // it would be struck again and spoil the combo count.
    enemy->recycling2();
  }
}

TEST(MeleeTables, StrokesWithoutARowOfTheirOwnArePlainStrokes) {
  for (int atkType : {3, 4, 7, 8, 20, 99}) {
    const StrokeRow& row = strokeRowFor(atkType);
    // Compares addresses: these types must share the very row of stroke 2, not merely one with
    // equal values. 20 and 99 show that unknown types fall back to it too.
    EXPECT_EQ(&row, &strokeRowFor(2)) << atkType;
    EXPECT_EQ(row.reaction, 1);
    EXPECT_FLOAT_EQ(row.pushX, 80);
    EXPECT_EQ(strokeDamage(row, 17, *Global::init()), 17);
  }
  EXPECT_EQ(blowRowFor(2).factor, 1.0);
  EXPECT_EQ(blowRowFor(3).factor, 1.0);
  // An attack of 15 grows to 21, a factor of 1.4. In the blow test below the same row turns 8 into
  // 11, which is 11.2 without its fraction.
  EXPECT_EQ(blowDamage(blowRowFor(4), 15), 21);
}

TEST_F(Melee, TheRunningSlashExplodesOnlyOnOddDraws) {
  int with = 0, without = 0;
  for (long seed = 1; seed <= 40; ++seed) {
    Enemy* enemy = enemyOnHero();
    const int hp = enemy->getHp();
    const auto isExplosion = [](mb::Node* n) { return dynamic_cast<ExplosionHit*>(n) != nullptr; };
    const int before = childrenOf(battle, isExplosion);
    // Seeding before each strike makes the draws repeatable, so the 40 seeds give the same mix of
    // explosions in every run with the same generator.
    srand48(seed);
    strike(1);
    EXPECT_EQ(hp - enemy->getHp(), 12);
    EXPECT_EQ(enemy->movement(), "jizhong");
    EXPECT_FLOAT_EQ(enemy->getBody()->getVelocity().x, 110 * 2.5f);
    const int exploded = childrenOf(battle, isExplosion) - before;
    // Must hold before the count is used as a yes or no on the next line.
    ASSERT_LE(exploded, 1);
    (exploded ? with : without)++;
    EXPECT_EQ(splashes(battle).back(), "enemyBeenHitBlood4");
    enemy->recycling2();
  }
  EXPECT_GT(with, 0);
  EXPECT_GT(without, 0);
}

TEST_F(Melee, IdleSwordNeverDamagesButStillLogsTheTouch) {
  hero->setState(HERO_READY);
  hero->atkType = 0;
  // The reach of "no attack" is empty; an enemy stands right where it lies.
  Enemy* enemy = placeEnemy(1, hero->attackBox().origin);
  const int hp = enemy->getHp();
  mb::LogCapture log;
  // The empty box still lies inside the enemy's, so the pass reports a touch and logs it. Damage,
  // combo and the \"Hero Atk!\" line need a real stroke on top of that.
  battle->CollisionDetection(0.1f);
  EXPECT_EQ(enemy->getHp(), hp);
  EXPECT_EQ(battle->comboNum, 0);
  EXPECT_TRUE(log.contains("enemy alreadyBeHurt: 0"));
  EXPECT_TRUE(log.contains("herpAtkState: 0"));
  EXPECT_FALSE(log.contains("Hero Atk!"));
}

TEST_F(Melee, AStrokeHitsOnceUntilTheLatchIsCleared) {
  Enemy* enemy = enemyOnHero();
  const int hp = enemy->getHp();
  mb::LogCapture log;
  strike(3);
  strike(3);
  strike(3);
  EXPECT_EQ(hp - enemy->getHp(), 10);
  EXPECT_EQ(battle->comboNum, 1);
  // The touch line shows the latch as it was on entering the pass: 0 for the first strike and 1
  // for the two that are refused. That is why it is counted twice here.
  EXPECT_EQ(log.count("Hero Atk!"), 1u);
  EXPECT_EQ(log.count("enemy alreadyBeHurt: 1"), 2u);
  enemy->setAlreadyBeHurt(false);
  strike(3);
  EXPECT_EQ(hp - enemy->getHp(), 20);
  EXPECT_EQ(battle->comboNum, 2);
}

TEST_F(Melee, OneStrokeThroughTwoEnemiesCountsTwo) {
  Enemy* a = enemyOnHero();
  Enemy* b = enemyOnHero();
  strike(2);
  EXPECT_EQ(a->getHp(), a->getMaxHp() - 10);
  EXPECT_EQ(b->getHp(), b->getMaxHp() - 10);
  // The latch belongs to the enemy, not to the stroke, so one pass can land on both and raise the
  // combo for each.
  EXPECT_EQ(battle->comboNum, 2);
}

TEST_F(Melee, DeadEnemiesAreNeitherStruckNorStrike) {
  Enemy* enemy = enemyOnHero();
  enemy->playFall();
  // Gives the fallen enemy a blow that would otherwise land, so that both directions are tested in
  // one pass.
  enemy->atkKind = 1;
  const int hp = enemy->getHp();
  const int heroHp = hero->hp;
  strike(4);
  EXPECT_EQ(enemy->getHp(), hp);
  EXPECT_EQ(hero->hp, heroHp);
}

TEST_F(Melee, EnemiesOffTheirFeetAreNotLiftedAgain) {
  struct Case {
    const char* name;
    void (*prepare)(Enemy*);
  };
  const Case cases[] = {
      {"jumping", [](Enemy* e) { e->playJump(); }},
      {"reeling", [](Enemy* e) { e->playHurt(); }},
      {"hanging", [](Enemy* e) { e->playAirReady(); }},
      {"air slash", [](Enemy* e) { e->atkKind = 6; }},
  };
  for (const Case& c : cases) {
    // These are the three strokes whose table rows carry an upward push of 800; the others could
    // not show a difference.
    for (int atkType : {12, 14, 16}) {
      Enemy* enemy = enemyOnHero();
      c.prepare(enemy);
      strike(atkType);
      // Only the lift is withheld from such an enemy; the sideways push is not examined here.
      EXPECT_FLOAT_EQ(enemy->getBody()->getVelocity().y, 0) << c.name << " " << atkType;
      enemy->recycling2();
    }
  }
  // The counterpart: the same stroke on an enemy with its feet on the ground does lift it, so the
  // zeros above come from the enemy's condition.
  Enemy* standing = enemyOnHero();
  strike(12);
  EXPECT_FLOAT_EQ(standing->getBody()->getVelocity().y, 800);
  EXPECT_FLOAT_EQ(standing->getBody()->getVelocity().x, 60 * 2.5f);
}

TEST_F(Melee, HoldingTheJoystickPushesHarderAndFacingLeftPushesLeft) {
  battle->joystick->horizontalDirection = 1;
  Enemy* enemy = enemyOnHero();
  strike(2);
  // A held direction raises the factor from 2.5 to 3, so the push of 80 gives 240 instead of 200.
  EXPECT_FLOAT_EQ(enemy->getBody()->getVelocity().x, 80 * 3.0f);
  enemy->recycling2();

  battle->joystick->horizontalDirection = 0;
  hero->faceRight = false;
  enemy = enemyOnHero();
  strike(2);
  EXPECT_FLOAT_EQ(enemy->getBody()->getVelocity().x, -80 * 2.5f);
}

TEST_F(Melee, TheReachOfAHeroFacingLeftEndsAtItsRightEdge) {
  hero->setState(HERO_ATTACK);
  hero->atkType = 13;
  hero->faceRight = false;
  const mb::Rect hurt = hero->hurtBox();
  const mb::Rect reach = hero->attackBox();
  ASSERT_GT(reach.size.width, hurt.size.width);
  EXPECT_FLOAT_EQ(reach.maxX(), hurt.maxX());
  // One enemy well to the left inside the reach, one as far to the right.
  const float offset = reach.size.width - hurt.size.width / 2;
  // The offset leads from the hero's centre to the far end of the reach. With a hurt box 40 wide
  // and a reach of 100 it is 100 - 20 = 80, and the reach runs from 80 left to 20 right of the
  // hero. The mirrored enemy stays outside.
  Enemy* left = placeEnemy(1, {hero->getPositionX() - offset, hero->getPositionY()});
  Enemy* right = placeEnemy(1, {hero->getPositionX() + offset, hero->getPositionY()});
  battle->CollisionDetection(0.1f);
  EXPECT_LT(left->getHp(), left->getMaxHp());
  EXPECT_EQ(right->getHp(), right->getMaxHp());
}

TEST_F(Melee, ABlowHurtsTheHeroOnceAndBreaksTheCombo) {
  struct Blow {
    int atkKind;
    int damage;  // black ninja attack 8
    int explosions;
  };
  const Blow blows[] = {{1, 6, 0}, {2, 8, 0}, {3, 8, 0}, {4, 11, 1}, {6, 8, 0}};
  // Kind 5 is missing because it is a throw, which the next test covers.
  for (const Blow& b : blows) {
    Enemy* enemy = enemyOnHero();
    enemy->atkKind = b.atkKind;
    hero->setState(HERO_ATTACK);  // a ground attack is not interrupted, so the state stays
    // Without a stroke type the hero does not hit back, so the pass shows the enemy's blow alone.
    hero->atkType = 0;
    hero->hp = 200;
    battle->comboNum = 9;
    battle->controller->comboSlash = 5;
    const auto isExplosion = [](mb::Node* n) {
      return dynamic_cast<ExplosionHitHero*>(n) != nullptr;
    };
    const int before = childrenOf(battle, isExplosion);
    mb::LogCapture log;
    battle->CollisionDetection(0.1f);
    // The second pass finds the blow already landed: health drops once and \"enemy Atk!\" is
    // logged once, although the enemy still touches the hero.
    battle->CollisionDetection(0.1f);
    EXPECT_EQ(hero->hp, 200 - b.damage) << "atkKind " << b.atkKind;
    EXPECT_EQ(battle->comboNum, 0);
    EXPECT_EQ(battle->controller->comboSlash, 1);
    EXPECT_EQ(childrenOf(battle, isExplosion) - before, b.explosions);
    EXPECT_EQ(log.count("enemy Atk!"), 1u);
    EXPECT_TRUE(log.contains("8"));
    enemy->recycling2();
  }
}

TEST_F(Melee, NoBlowWithoutAnAttackOrFromAThrow) {
  for (int atkKind : {0, 5}) {
    Enemy* enemy = enemyOnHero();
    enemy->atkKind = atkKind;
    hero->hp = 200;
    battle->CollisionDetection(0.1f);
    EXPECT_EQ(hero->hp, 200) << atkKind;
    enemy->recycling2();
  }
}

TEST_F(Melee, TheDartNinjasAirSlashIsIgnored) {
  Enemy* thrower = enemyOnHero(2);
  thrower->atkKind = 6;
  hero->hp = 200;
  battle->CollisionDetection(0.1f);
  EXPECT_EQ(hero->hp, 200);
  // The latch stays open as well, so the pass skips the blow altogether instead of landing it for
  // no damage. The same kind 6 from enemy kind 1 costs the hero 8.
  EXPECT_FALSE(thrower->getAlreadyHit());
}

TEST_F(Melee, AFallenHeroTakesPartInNoPass) {
  Enemy* enemy = enemyOnHero();
  enemy->atkKind = 1;
  // Taking exactly the remaining health is enough to bring the hero down.
  hero->getHurt(hero->hp);
  ASSERT_EQ(hero->state, HERO_FALLEN);
  hero->atkType = 4;
  mb::LogCapture log;
  battle->CollisionDetection(0.1f);
  EXPECT_EQ(enemy->getHp(), enemy->getMaxHp());
  // Even the touch line is absent, so the check for a fallen hero comes before the logging and not
  // just before the damage.
  EXPECT_FALSE(log.contains("herpAtkState: 4"));
}

TEST_F(Melee, AKillPaysItsSoulIntoTheBattle) {
  Global::init()->currentTollgate = 12;
  Enemy* enemy = enemyOnHero();
  // 5 is less than the 10 of a plain stroke, so one strike kills. The soul is added during that
  // same pass, as no frame runs before the check.
  enemy->setHp(5);
  strike(2);
  EXPECT_EQ(enemy->state, ENEMY_DEAD);
  EXPECT_EQ(battle->soulNum, 14);
}
