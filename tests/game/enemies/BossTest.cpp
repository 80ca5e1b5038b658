// The three bosses in a real battle layer: they never leave, teleport from afar, draw their
// slashes and lunges from their tables, pause a fixed 20 steps, shrug off half of the hits
// while paying 8 blood, and the first boss turns about its middle every 0.4 s with a dead
// zone.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "game/effects/Effects.h"
#include "game/enemies/Boss1.h"
#include "game/enemies/Boss2.h"
#include "game/enemies/Boss3.h"
#include "tests/game/enemies/EnemyBattle.h"

namespace enemytest {
namespace {

class BossTest : public EnemyBattle {
 protected:
  Enemy* boss(int id, float dx, float y = -1) {
    Enemy* b = nullptr;
    switch (id) {
      case 4:
        b = spawn<Boss1>(id, kHeroX + dx, y);
        break;
      case 5:
        b = spawn<Boss2>(id, kHeroX + dx, y);
        break;
      default:
        b = spawn<Boss3>(id, kHeroX + dx, y);
        break;
    }
    b->stopCount = 1000;
    return b;
  }
  // A boss settled on the floor, facing the hero, free to decide. The first boss looks only
  // every 0.4 s, and its turn shifts it by half its width (100) toward the hero.
  Enemy* settled(int id, float dx) {
    Enemy* b = boss(id, dx);
    frames(3);
    if (auto* first = dynamic_cast<Boss1*>(b)) {
      first->faceTurn(0);
      first->update(0);
    }
    b->stopCount = 0;
    return b;
  }
  static int draw(long seed, int n) {
    srand48(seed);
    return static_cast<int>(lrand48() % n + 1);
  }
};

TEST_F(BossTest, NoBossEverLeavesTheStageItTeleportsInstead) {
  for (int id : {4, 5, 6}) {
    SCOPED_TRACE("boss " + std::to_string(id));
    Enemy* b = boss(id, 1700, 300);
    b->stopCount = 0;
    b->update(0);
    srand48(8);
    const float x = static_cast<float>(lrand48() % 800 + 1);
    srand48(8);
    b->AIConduct(0);
    EXPECT_TRUE(inBattle(b));
    // Height 170, or standing on the floor for a boss taller than that (the first and third).
    EXPECT_EQ(b->getPosition(),
              mb::Vec2(x, std::max(170.0f, standingY(b->getContentSize().height))));
    EXPECT_EQ(b->state, ENEMY_READY);
    bool landed = false;
    for (mb::Node* child : battle->getChildren())
      if (auto* land = dynamic_cast<EnemyShowLand*>(child))
        landed |= land->getPosition() == mb::Vec2(x, 150);
    EXPECT_TRUE(landed);
    EXPECT_EQ(battle->spawnedEnemyNum, id - 3);
  }
}

// A boss lands from its teleport standing on the floor, not sunk into it: it stays at its
// standing height (within Chipmunk's collision slop) once the physics has run.
TEST_F(BossTest, AfterATeleportABossStandsOnTheFloor) {
  struct Case {
    int id;
    float teleportY;  // where it lands: 170, or its standing height when that is higher
  };
  for (Case c : {Case{4, standingY(240)}, Case{5, 170}, Case{6, standingY(260)}}) {
    SCOPED_TRACE("boss " + std::to_string(c.id));
    Enemy* b = boss(c.id, 1700, 300);
    b->stopCount = 0;
    b->update(0);
    b->AIConduct(0);
    ASSERT_EQ(b->state, ENEMY_READY);
    EXPECT_FLOAT_EQ(b->getPositionY(), c.teleportY);
    b->stopCount = 1000;  // it stands still while the physics runs
    for (int frame = 0; frame < 120; ++frame) {
      frames(1);
      if (frame >= 30) {
        EXPECT_NEAR(b->getPositionY(), standingY(b->getContentSize().height), 0.2f) << frame;
      }
    }
    b->removeFromParent();
    battle->enemyList.clear();
  }
}

TEST_F(BossTest, TheSecondBossDoesNotTeleportWhileJumping) {
  Enemy* b = boss(5, 700, 300);
  b->moveJump();
  b->stopCount = 0;
  b->update(0);
  const float x = b->getPositionX();
  b->AIConduct(0);
  EXPECT_EQ(b->state, ENEMY_JUMP);
  EXPECT_EQ(b->getPositionX(), x);
  b->ShortDistanceConduct();
  b->NearDistanceConduct();
  EXPECT_EQ(b->state, ENEMY_JUMP);
}

TEST_F(BossTest, AHitWhileAttackingKeepsTheAttackAndPaysEightBlood) {
  for (int id : {4, 5, 6}) {
    SCOPED_TRACE("boss " + std::to_string(id));
    Enemy* b = boss(id, 100, 300);
    b->playSlash2();
    hero->blood = 20;
    const int hp = b->hp;
    for (long seed : {1L, 2L, 3L, 4L}) {
      srand48(seed);
      b->getHurt(10, static_cast<int>(1 + seed % 3));
    }
    EXPECT_EQ(b->state, ENEMY_ATTACK);
    EXPECT_EQ(b->movement(), "kan2");
    EXPECT_EQ(b->hp, hp - 40);
    EXPECT_EQ(hero->blood, 20 + 4 * 8);
    b->recycling2();
  }
}

TEST_F(BossTest, ReactionsToEachHurtTypeAfterTheCoinFlip) {
  // Expected movement for hurtType 1, 2, 3 when the coin lets the boss react.
  const std::map<int, std::array<const char*, 3>> reactions = {
      {4, {"jizhong", "jidao", "jidao"}},
      {5, {"jizhong", "jizhong", "jizhong"}},
      {6, {"jizhong", "jidao", "jizhong"}},
  };
  long reacting = 1, shrugging = 1;
  while (draw(reacting, 2) - 1 != 0) ++reacting;
  while (draw(shrugging, 2) - 1 != 1) ++shrugging;
  for (const auto& [id, movements] : reactions) {
    for (int hurtType = 1; hurtType <= 4; ++hurtType) {
      SCOPED_TRACE("boss " + std::to_string(id) + " hurtType " + std::to_string(hurtType));
      Enemy* b = boss(id, 100, 300);
      srand48(shrugging);
      b->getHurt(1, hurtType);
      EXPECT_EQ(b->movement(), "zhunbei");  // the coin said no
      srand48(reacting);
      b->getHurt(1, hurtType);
      EXPECT_EQ(b->movement(),
                hurtType <= 3 ? movements[static_cast<size_t>(hurtType - 1)] : "zhunbei");
      b->recycling2();
    }
  }
  // Not even a boss in the air spins.
  Enemy* jumper = boss(5, 100, 300);
  jumper->moveJump();
  srand48(reacting);
  jumper->getHurt(1, 3);
  EXPECT_EQ(jumper->movement(), "jizhong");
}

TEST_F(BossTest, AFatalHitPaysTheBossSoulsWithTheBossDeathSound) {
  global->currentTollgate = 29;
  Enemy* b = boss(5, 100, 300);
  EXPECT_EQ(b->maxHp, 2500);  // default tuning
  forgetSounds();
  hero->blood = 20;
  b->getHurt(2500, 1);
  EXPECT_EQ(b->state, ENEMY_DEAD);
  EXPECT_EQ(battle->soulNum, 29 + 20);
  EXPECT_EQ(hero->blood, 20);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"music/BossKill.mp3"});
}

TEST_F(BossTest, AfterAnActionNearTheHeroABossPausesTwentyStepsWithoutADraw) {
  for (int id : {4, 5, 6}) {
    SCOPED_TRACE("boss " + std::to_string(id));
    Enemy* b = boss(id, 100, 300);
    b->update(0);
    b->playSlash1();
    b->armature->getAnimation()->advance(20);
    srand48(3);
    b->update(0);
    EXPECT_EQ(b->state, ENEMY_READY);
    EXPECT_EQ(b->stopCount, 20);
    const long next = lrand48();
    srand48(3);
    EXPECT_EQ(next, lrand48());  // the generator was not touched
    b->recycling2();
  }
  // No low-life looks either.
  Enemy* weak = boss(6, 100, 300);
  weak->hp = 1;
  weak->playMove();
  EXPECT_EQ(weak->movement(), "run");
  weak->playReady();
  EXPECT_EQ(weak->movement(), "zhunbei");
}

TEST_F(BossTest, DrawTablesOfTheThreeBosses) {
  // What a draw starts: the movement and the slide over 0.5 s (facing the hero on its left:
  // negative); "run" is the approach, "" standing.
  struct Row {
    int r;
    const char* movement;
    float lunge;
  };
  struct Table {
    int id;
    float dx;  // into the band
    bool reseeds;
    int n;
    std::vector<Row> rows;
  };
  // Short bands: BOSS1 85..195 (placed 100 farther, as its turn brings it closer), BOSS2
  // 180..448, BOSS3 247..539.
  const Table tables[] = {
      {4,
       250,
       true,
       10,
       {{1, "kan3", -400},
        {4, "kan3", -400},
        {5, "kan4", -400},
        {6, "kan4", -400},
        {7, "run", 0},
        {10, "run", 0}}},
      {4, 160, false, 5, {{1, "kan1", 0}, {2, "kan2", 0}, {3, "kan3", -400}, {5, "kan3", -400}}},
      {5,
       300,
       true,
       10,
       {{1, "kan4", -400},
        {4, "kan4", -400},
        {5, "kan2", -400},
        {8, "kan2", -400},
        {9, "tiao", 0},
        {10, "tiao", 0}}},
      {5,
       100,
       false,
       5,
       {{1, "kan3", 0}, {2, "kan3", 0}, {3, "kan4", -400}, {4, "kan4", -400}, {5, "tiao", 0}}},
      {6,
       400,
       true,
       10,
       {{1, "kan1", -400},
        {4, "kan1", -400},
        {5, "run", 0},
        {8, "run", 0},
        {9, "zhunbei", 0},
        {10, "zhunbei", 0}}},
      {6,
       100,
       false,
       5,
       {{1, "kan4", -150}, {2, "kan4", -150}, {3, "kan1", -300}, {5, "kan1", -300}}},
  };
  for (const Table& t : tables) {
    for (const Row& row : t.rows) {
      SCOPED_TRACE("boss " + std::to_string(t.id) + " dx " + std::to_string(t.dx) + " r " +
                   std::to_string(row.r));
      long seed = 1;
      while (draw(seed, t.n) != row.r) ++seed;
      Enemy* b = settled(t.id, t.dx);
      if (t.reseeds) {
        mb::GameClock::shared().pin(seed);
        srand48(777);
      } else {
        srand48(seed);
      }
      b->AIConduct(0);
      EXPECT_EQ(b->movement(), row.movement);
      if (row.lunge != 0) {
        const float x = b->getPositionX();
        b->stopCount = 1000;
        frames(31);
        EXPECT_NEAR(b->getPositionX() - x, row.lunge, 8);
      }
      b->recycling2();
    }
  }
}

TEST_F(BossTest, TheFirstBossLooksEveryFourTenthsWithADeadZoneAndTurnsAboutItsMiddle) {
  auto* b = static_cast<Boss1*>(boss(4, 50, 300));  // inside w/3 = 66.7 of the hero
  b->getBody()->setGravityEnable(false);
  b->getBody()->setVelocity({0, 0});
  ASSERT_TRUE(b->faceRight);
  frames(30);
  EXPECT_TRUE(b->faceRight);  // the hero is on its left, but within the dead zone
  EXPECT_NEAR(b->getPositionX(), kHeroX + 50, 0.01);

  // The hero steps beyond the zone: the next look (within 0.4 s) turns it toward -x and
  // shifts it left by half its armature width.
  hero->setPositionX(kHeroX - 100);
  const int waited = framesUntil([&] { return !b->faceRight; }, 30);
  EXPECT_LE(waited, 24);
  EXPECT_FALSE(b->faceRight);
  EXPECT_FLOAT_EQ(b->getScaleX(), -0.7f);
  EXPECT_NEAR(b->getPositionX(), kHeroX + 50 - 100, 0.01);
  // The frame step never turns it, whatever the offset.
  hero->setPositionX(kHeroX + 400);
  b->update(0);
  EXPECT_FALSE(b->faceRight);
  // Turning back to +x shifts it right again.
  b->turnAround();
  EXPECT_TRUE(b->faceRight);
  EXPECT_NEAR(b->getPositionX(), kHeroX + 50, 0.01);
}

TEST_F(BossTest, BossBoxes) {
  auto* b1 = static_cast<Boss1*>(boss(4, 100, 300));
  const mb::Size attack[] = {{0, 0}, {120, 240}, {120, 240}, {200, 240}, {240, 240}};
  for (int kind = 0; kind <= 4; ++kind) {
    b1->atkKind = kind;
    EXPECT_EQ(b1->getAtkContentSize(), attack[kind]) << "atkKind " << kind;
  }
  EXPECT_EQ(b1->getHurtContentSize(), mb::Size(100, 120));
  Enemy* b2 = boss(5, 100, 300);
  b2->atkKind = 4;
  EXPECT_EQ(b2->getAtkContentSize(), mb::Size(208, 200));
  EXPECT_EQ(b2->getHurtContentSize(), mb::Size(160, 200));
  Enemy* b3 = boss(6, 100, 300);
  b3->atkKind = 1;
  EXPECT_EQ(b3->getAtkContentSize(), mb::Size(220, 260));
  EXPECT_EQ(b3->getHurtContentSize(), mb::Size(132, 156));
}

}  // namespace
}  // namespace enemytest
