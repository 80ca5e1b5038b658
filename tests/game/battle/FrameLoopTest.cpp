// The frame loop: scrolling pairs and their wrap, the run speed, turning, the band, the
// jump, landing and the end tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "BattleFixture.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "game/app/Global.h"
#include "game/battle/BattleTables.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/Joystick.h"

using namespace battletest;

namespace {

// The end tests count panels by these two paths to tell a win from a defeat.
constexpr const char* kWinPanel = "GameWin_1/GameWin_1.ExportJson";
constexpr const char* kDefeatPanel = "GameOver_1/GameOver_1.ExportJson";

// Whether the two sprites of a pair, each `w` wide and centred on its x, cover 0..screen.
bool covers(const mb::Sprite* a, const mb::Sprite* b, float w, float screen) {
  // A sprite's position is its centre, so its edges lie half a width to either side.
  float lo[2] = {a->getPositionX() - w / 2, b->getPositionX() - w / 2};
  float hi[2] = {a->getPositionX() + w / 2, b->getPositionX() + w / 2};
  // Sorted so that index 0 is the sprite further left. Both have the same width, so the right
  // edges swap along with the left ones.
  if (lo[1] < lo[0]) {
    std::swap(lo[0], lo[1]);
    std::swap(hi[0], hi[1]);
  }
  // Edges that just touch count as joined. With w = 1600, centres at -8 and 1592 give -808..792
  // and 792..2392, which leaves no gap at 792.
  const bool joined = lo[1] <= hi[0];
  if (lo[0] <= 0 && hi[0] >= screen) return true;
  if (lo[1] <= 0 && hi[1] >= screen) return true;
  return joined && lo[0] <= 0 && hi[1] >= screen;
}

}  // namespace

// Tests that drive the battle frame by frame and read back positions, speeds and states. The
// helpers work on the current battle, so startBattle has to come before them.
class FrameLoop : public BattleTest {
 protected:
  // A pair of map sprites apart from the battle's own, both at the starting spot.
  std::pair<mb::Sprite*, mb::Sprite*> freshPair() {
    // MapRightMove and MapLeftMove take the pair as arguments, so a test can scroll these two by
    // hand while the battle's own layers stay out of it.
    mb::Sprite* a = mb::Sprite::createWithSpriteFrameName("map1_4.png");
    mb::Sprite* b = mb::Sprite::createWithSpriteFrameName("map1_4.png");
    battle->addChild(a);
    battle->addChild(b);
    // Both start on the same x, so the pair covers -600..1000 and the first wrap has to pull the
    // two apart.
    a->setPosition(200, 240);
    b->setPosition(200, 240);
    return {a, b};
  }
  // Runs 60 frames so that the hero's opening fall is over and the test starts from a hero
  // standing on the floor.
  Hero* landedHero() {
    run(60);
    return battle->hero;
  }
  mb::PhysicsBody* heroBody() { return battle->hero->getPhysicsBody(); }
  // The x of one sprite from each pair, far pair first, in the order the expected steps are
  // listed. A test compares two readings to get the scroll of the frames between them.
  std::vector<float> layerXs() {
    return {battle->mapLayer4A->getPositionX(), battle->mapLayer3A->getPositionX(),
            battle->mapLayer2A->getPositionX(), battle->mapLayer1A->getPositionX()};
  }
};

// A zero step comes up in ordinary running: at speed 1 the three far pairs get 1/4, 1/2 and 2/3,
// all cut to 0.
TEST_F(FrameLoop, StepZeroMovesNothingAndWrapsNothing) {
  startBattle(1);
  auto [a, b] = freshPair();
  battle->MapRightMove(a, b, 0);
  battle->MapLeftMove(a, b, 0);
  EXPECT_FLOAT_EQ(a->getPositionX(), 200);
  EXPECT_FLOAT_EQ(b->getPositionX(), 200);
}

// The two directions differ at the edge itself. Walking right wraps on the step that reaches x =
// 0, while walking left waits until x has gone past 800.
TEST_F(FrameLoop, TheSecondSpriteLeapfrogsOnceWhenTheFirstReachesTheEdge) {
  startBattle(1);
  auto [a, b] = freshPair();
  // Walking right: a's right edge meets the screen's right edge at x = 800 - 1600 / 2 = 0.
  for (int i = 0; i < 25; ++i) battle->MapRightMove(a, b, 8);
  // 25 steps of 8 take a from 200 to exactly 0, and the same call puts b one map width to its
  // right.
  EXPECT_FLOAT_EQ(a->getPositionX(), 0);
  EXPECT_FLOAT_EQ(b->getPositionX(), kMapWidth);
  battle->MapRightMove(a, b, 8);
  EXPECT_FLOAT_EQ(b->getPositionX(), kMapWidth - 8) << "no second leapfrog";

  auto [c, d] = freshPair();
  // Walking left: c's left edge crosses the screen's left edge once x passes 1600 / 2 = 800.
  for (int i = 0; i < 75; ++i) battle->MapLeftMove(c, d, 8);
  // 75 steps of 8 add 600 to the starting 200.
  EXPECT_FLOAT_EQ(c->getPositionX(), 800);
  EXPECT_FLOAT_EQ(d->getPositionX(), 800) << "not crossed yet";
  battle->MapLeftMove(c, d, 8);
  EXPECT_FLOAT_EQ(d->getPositionX(), 808 - kMapWidth);
  battle->MapLeftMove(c, d, 8);
  EXPECT_FLOAT_EQ(d->getPositionX(), 816 - kMapWidth) << "no second leapfrog";
}

// Checks on every frame that no gap opens on the screen, since a wrap that is off by a single step
// would show as a strip without a map.
TEST_F(FrameLoop, PairsCoverTheScreenAfterTenThousandFramesEitherWay) {
  startBattle(1);
  struct Run {
    const char* name;
    int (*direction)(int frame);  // +1 right, -1 left
  };
  const Run runs[] = {
      {"right", [](int) { return 1; }},
      {"left", [](int) { return -1; }},
      {"turning every 700 frames", [](int f) { return (f / 700) % 2 ? -1 : 1; }},
      {"turning every 37 frames", [](int f) { return (f / 37) % 2 ? 1 : -1; }},
  };
  for (const Run& r : runs) {
    auto [a, b] = freshPair();
    // Speeds repeat every 9 frames and fractions every 4, so each speed meets each fraction within
    // 36 frames. Those 36 frames scroll 79 pixels, so a run in one direction covers about 21,900,
    // over thirteen map widths.
    for (int f = 0; f < 10000; ++f) {
      // Speeds 0..8 with the parallax fractions of the four pairs.
      const int speed = f % 9;
      const int steps[4] = {speed / 4, speed / 2, (2 * speed) / 3, speed};
      const int step = steps[f % 4];
      if (r.direction(f) > 0)
        battle->MapRightMove(a, b, step);
      else
        battle->MapLeftMove(a, b, step);
      ASSERT_TRUE(covers(a, b, kMapWidth, 800))
          << r.name << " frame " << f << ": " << a->getPositionX() << ", " << b->getPositionX();
      ASSERT_FLOAT_EQ(a->getPositionY(), 240);
    }
  }
}

// The speed is cut to a whole number before the fractions are taken, and each fraction is cut
// again. 7.5 becomes 7, which gives 7/4 = 1, 7/2 = 3, 14/3 = 4 and 7.
TEST_F(FrameLoop, RunStepDrivesEachPairByItsFraction) {
  startBattle(1);
  landedHero();
  const struct {
    float speed;
    std::vector<float> steps;  // far pair first
  } cases[] = {
      {7.5f, {1, 3, 4, 7}}, {2.0f, {0, 1, 1, 2}}, {1.0f, {0, 0, 0, 1}}, {8.0f, {2, 4, 5, 8}}};
  holdStick({50, 0});
  frame();  // the joystick picks the stick up, the hero starts running
  for (const auto& c : cases) {
    // Clears the push left by the previous frame, which would otherwise change the speed given on
    // the next line before it is read.
    heroBody()->resetForces();
    heroBody()->setVelocity({c.speed, heroBody()->getVelocity().y});
    const std::vector<float> before = layerXs();
    frame();
    EXPECT_EQ(battle->runStep, static_cast<int>(c.speed));
    // Walking right moves the layers towards lower x, so before minus after is the positive step.
    const std::vector<float> after = layerXs();
    for (size_t i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(before[i] - after[i], c.steps[i]) << c.speed << " pair " << i;
  }
}

// Records the step of each of 120 frames. The order check allows repeats but no drop, so the climb
// may pause on a value and must not fall back.
TEST_F(FrameLoop, TheRunSpeedClimbsFromTwoToEightAndStays) {
  startBattle(1);
  // With no new enemies coming, nothing can hit the hero and break off the run.
  battle->unschedule("battle.addEnemy");
  landedHero();
  holdStick({50, 0});
  std::vector<int> steps;
  for (int i = 0; i < 120; ++i) {
    frame();
    steps.push_back(battle->runStep);
  }
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  EXPECT_EQ(steps.back(), 8);
  EXPECT_FLOAT_EQ(heroBody()->getVelocity().x, 8);
  EXPECT_EQ(heroBody()->getAppliedForce(), mb::Vec2(0, 0)) << "the push is reset at the top speed";
  EXPECT_EQ(battle->hero->state, HERO_RUN);
  // Letting go stands the hero still.
  releaseStick();
  run(2);
  EXPECT_EQ(battle->hero->state, HERO_READY);
  EXPECT_FLOAT_EQ(heroBody()->getVelocity().x, 0);
}

// Facing is shown by the sign of the x scale: -0.7 mirrors the picture and 0.7 is the normal one.
// The body's speed stays positive both ways, so the facing has to choose the scroll direction.
TEST_F(FrameLoop, TurningAroundZeroesTheSpeed) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  landedHero();
  holdStick({50, 0});
  run(60);
  ASSERT_FLOAT_EQ(heroBody()->getVelocity().x, 8);
  holdStick({-50, 0});
  frame();
  EXPECT_FALSE(battle->hero->faceRight);
  EXPECT_FLOAT_EQ(battle->hero->getScaleX(), -0.7f);
  // The run speed starts again from 2 and is still positive: the world scrolls instead.
  EXPECT_FLOAT_EQ(heroBody()->getVelocity().x, 2);
  holdStick({50, 0});
  frame();
  EXPECT_TRUE(battle->hero->faceRight);
  EXPECT_FLOAT_EQ(battle->hero->getScaleX(), 0.7f);
}

// During a ground stroke the step is a fixed 2, whatever speed the run had reached.
TEST_F(FrameLoop, AttackingOnTheGroundStillScrollsByTwo) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  holdStick({50, 0});
  run(3);
  hero->playSlash1();
  // One frame passes before measuring, so that the loop has already seen the attack state.
  frame();
  for (int i = 0; i < 5; ++i) {
    const std::vector<float> before = layerXs();
    frame();
    // If the stroke ended early, the steps measured after it would belong to running, so the test
    // stops here.
    ASSERT_EQ(hero->state, HERO_ATTACK);
    EXPECT_EQ(battle->runStep, 2);
    EXPECT_FLOAT_EQ(before[3] - layerXs()[3], 2);
  }
}

TEST_F(FrameLoop, EnemiesScrollWithTheNearestPair) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  Enemy* enemy = placeEnemy(1, {600, 140});
  run(30);
  // Takes the body out of the physics motion, so that a change in x comes from the scroll. The
  // step is cut as for the map: 5.5 moves the enemy by 5.
  enemy->getBody()->setDynamic(false);
  holdStick({50, 0});
  frame();
  for (float speed : {5.5f, 3.0f}) {
    heroBody()->resetForces();
    heroBody()->setVelocity({speed, 0});
    const float x = enemy->getPositionX();
    frame();
    EXPECT_FLOAT_EQ(x - enemy->getPositionX(), static_cast<int>(speed)) << "walking right";
  }
  holdStick({-50, 0});
  // The turn sets the speed back, so it has to be over before the test gives its own speed of 4.
  run(2);
  heroBody()->resetForces();
  heroBody()->setVelocity({4, 0});
  const float x = enemy->getPositionX();
  frame();
  EXPECT_FLOAT_EQ(enemy->getPositionX() - x, 4) << "walking left";
  (void)hero;
}

// The band runs from a fifth to two fifths of the 800 wide screen, 160 to 320. A hero beyond it is
// put one pixel inside the limit, at 319 or 161.
TEST_F(FrameLoop, TheHeroIsKeptInsideItsBand) {
  startBattle(1);
  Hero* hero = landedHero();
  hero->setPositionX(700);
  frame();
  EXPECT_FLOAT_EQ(hero->getPositionX(), 2 * 800 / 5.0f - 1);
  hero->setPositionX(20);
  frame();
  EXPECT_FLOAT_EQ(hero->getPositionX(), 800 / 5.0f + 1);
}

// Everything that could move the world is offered at once: a speed of 6 and a stick held right and
// up. Only the band may still act on a hero in the hit reaction.
TEST_F(FrameLoop, AHitHeroIgnoresTheJoystickButStaysInTheBand) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  Enemy* enemy = placeEnemy(1, {600, 140});
  run(30);
  enemy->getBody()->setDynamic(false);
  hero->unschedule(Hero::kUpdateTimer);  // stays in the hit reaction
  hero->playHurt();
  ASSERT_EQ(hero->state, HERO_HURT);
  heroBody()->setVelocity({6, 0});
  holdStick({50, 50});
  hero->setPositionX(600);
  // Read before the first frame, so that the frame which pulls the hero back into the band is
  // checked for scrolling too.
  const std::vector<float> layers = layerXs();
  const float enemyX = enemy->getPositionX();
  frame();
  EXPECT_FLOAT_EQ(hero->getPositionX(), 2 * 800 / 5.0f - 1);
  run(5);
  EXPECT_EQ(layerXs(), layers);
  EXPECT_FLOAT_EQ(enemy->getPositionX(), enemyX);
  EXPECT_EQ(hero->state, HERO_HURT);
  EXPECT_LE(hero->getPositionX(), 2 * 800 / 5.0f);
  EXPECT_LT(heroBody()->getVelocity().y, 1) << "no jump push";
}

// Follows one whole jump with up held throughout: take-off, climb, lock at the top, fall, landing
// and the wait before the next climb.
TEST_F(FrameLoop, TheJumpClimbsToThreeFortyAndRelocksAfterLanding) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  const float floorY = hero->getPositionY();
  // Any value but 1 would do: the take-off has to put the slash chain back to its first stroke.
  battle->controller->comboSlash = 4;
  holdStick({0, 50});
  frame();  // the joystick reads up
  frame();  // take-off
  EXPECT_EQ(hero->state, HERO_JUMP);
  EXPECT_EQ(countChildren<JumpUpEffect>(), 1);
  EXPECT_EQ(battle->controller->comboSlash, 1);
  // Zero also means that the lock has not been seen yet. The hero is always well above y = 0, so a
  // real height cannot be mistaken for it.
  float lockedAtY = 0;
  int landedAt = 0;
  // Ends on the landing frame, so the waiting time below is counted from there. The limit of 120
  // keeps a hero that never lands from hanging the test.
  for (int f = 0; f < 120 && !landedAt; ++f) {
    frame();
    EXPECT_LE(countChildren<JumpUpEffect>(), 1) << "one take-off effect";
    if (hero->jumpLocked && lockedAtY == 0) {
      lockedAtY = hero->getPositionY();
      // The climb's last push: from here gravity takes over.
      EXPECT_FLOAT_EQ(heroBody()->getVelocity().y, 400);
    }
    if (hero->state == HERO_READY) landedAt = f;
  }
  ASSERT_GT(landedAt, 0);
  EXPECT_GE(lockedAtY, 340);
  // At 400 a second a frame climbs about 6.7, so the first height at or over 340 stays below 347.
  EXPECT_LT(lockedAtY, 348) << "the climb stops once the hero reaches 340";
  EXPECT_EQ(countChildren<JumpDownEffect>(), 1);
  EXPECT_TRUE(hero->jumpLocked);
  // Up is still held: no climb until 0.3 s after the landing.
  run(16);
  // 16 frames are about 0.27 s, still short of the 0.3 s; the 4 after them make about 0.33 s.
  EXPECT_TRUE(hero->jumpLocked);
  EXPECT_NEAR(hero->getPositionY(), floorY, 2);
  run(4);
  EXPECT_FALSE(hero->jumpLocked);
  run(3);
  EXPECT_EQ(hero->state, HERO_JUMP) << "climbs again";
}

// Six frames of climbing at about 6.7 each stay far below 340, so here the lock can only come from
// letting go of the stick.
TEST_F(FrameLoop, LettingGoOfUpInTheAirEndsTheClimb) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  holdStick({0, 50});
  run(6);
  releaseStick();
  run(2);
  EXPECT_TRUE(hero->jumpLocked);
  EXPECT_LT(hero->getPositionY(), 300);
}

// The state and the stroke at touchdown decide which effect appears. Each case starts a new
// battle, so the effect counts begin from none.
TEST_F(FrameLoop, LandingRules) {
  struct Case {
    const char* name;
    HEROSTATE state;
    int atkType;
    int jumpDown, jumpDownSlash;  // effects expected
    HEROSTATE after;
  };
  const Case cases[] = {
      {"running", HERO_RUN, 0, 0, 0, HERO_RUN},
      {"idle", HERO_READY, 0, 0, 0, HERO_READY},
      {"jumping", HERO_JUMP, 0, 1, 0, HERO_READY},
      {"air slash", HERO_AIR_ATTACK, 3, 1, 0, HERO_READY},
      {"jump-down slash", HERO_ATTACK, 15, 0, 1, HERO_READY},
      {"fallen", HERO_FALLEN, 0, 0, 0, HERO_FALLEN},
  };
  for (const Case& c : cases) {
    startBattle(1);
    battle->unschedule("battle.addEnemy");
    Hero* hero = battle->hero;
    hero->unschedule(Hero::kUpdateTimer);  // keep the state the test gives
    hero->setState(c.state);
    hero->atkType = c.atkType;
    // 3 marks the air chain as used. A landing that shows an effect sets it back to 1, and the
    // other landings leave it alone.
    battle->controller->comboJump = 3;
    // A running hero has the joystick held, or the frame loop would stand it still.
    if (c.state == HERO_RUN) holdStick({50, 0});
    run(40);  // it falls from 170 onto the floor
    EXPECT_EQ(countChildren<JumpDownEffect>(), c.jumpDown) << c.name;
    EXPECT_EQ(countChildren<JumpDownSlashEffect>(), c.jumpDownSlash) << c.name;
    EXPECT_EQ(hero->state, c.after) << c.name;
    // The sum is taken before the choice, so either kind of effect expects 1.
    EXPECT_EQ(battle->controller->comboJump, c.jumpDown + c.jumpDownSlash ? 1 : 3) << c.name;
  }
}

// Three enemies land side by side, at x 300, 450 and 600, each in a different state. A dead one
// keeps all its marks; the other two are cleared and get 5 more on their stop count.
TEST_F(FrameLoop, EnemyLandingRules) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  struct Case {
    int state;
    bool flagsCleared;
    int stopAdded;
    const char* movement;
  };
  const Case cases[] = {{ENEMY_DEAD, false, 0, "dao"},
                        {ENEMY_HURT, true, 5, "jidao"},
                        {ENEMY_JUMP, true, 5, "zhunbei"}};
  std::vector<Enemy*> enemies;
  for (size_t i = 0; i < 3; ++i) {
    Enemy* e = placeEnemy(1, {300.0f + 150 * static_cast<float>(i), 260});
    const Case& c = cases[i];
    if (c.state == ENEMY_DEAD)
      e->playFall();
    else if (c.state == ENEMY_HURT)
      e->playHurt();
    else
      e->playJump();
    // Values that a landing would visibly change: the kind goes from 2 to 0, both flags go to
    // false, and the count goes from 7 to 12.
    e->atkKind = 2;
    e->setAlreadyBeHurt(true);
    e->setAlreadyHit(true);
    e->stopCount = 7;
    enemies.push_back(e);
  }
  run(60);
  for (size_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    Enemy* e = enemies[i];
    EXPECT_EQ(e->getAlreadyBeHurt(), !c.flagsCleared) << c.state;
    EXPECT_EQ(e->getAlreadyHit(), !c.flagsCleared) << c.state;
    EXPECT_EQ(e->atkKind, c.flagsCleared ? 0 : 2) << c.state;
    EXPECT_EQ(e->stopCount, 7 + c.stopAdded) << c.state;
    EXPECT_EQ(e->movement(), c.movement) << c.state;
  }
  EXPECT_EQ(enemies[0]->state, ENEMY_DEAD);
  // A hurt enemy has its flags cleared on landing but stays in its reaction; only the jumping one
  // becomes ready.
  EXPECT_EQ(enemies[1]->state, ENEMY_HURT);
  EXPECT_EQ(enemies[2]->state, ENEMY_READY);
}

// Both enemies share one x, one above the other. If fighters were solid to each other, the upper
// one would come to rest on the lower one, well above the floor height expected here.
TEST_F(FrameLoop, FightersPassThroughEachOther) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  Enemy* a = placeEnemy(1, {hero->getPositionX() + 100, 140});
  Enemy* b = placeEnemy(1, {hero->getPositionX() + 100, 300});
  run(40);
  // Both enemies stand on the floor: the upper one fell through the lower one and the hero.
  EXPECT_NEAR(a->getPositionY(), 90 + kEnemyPictureH * 0.7f / 2, 3);
  EXPECT_NEAR(b->getPositionY(), 90 + kEnemyPictureH * 0.7f / 2, 3);
}

// A win needs the whole quota to have come and nobody left alive. Once it is decided, the end is
// fixed, even if the hero falls before the panel appears.
TEST_F(FrameLoop, AWinIsScheduledOnceAndNoDefeatFollowsIt) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  // The table starts at index 0, so tollgate 1 reads entry 0 and tollgate 9 reads entry 8.
  battle->spawnedEnemyNum = enemyTotalNum[0];
  battle->aliveEnemyNum = 1;
  run(10);
  EXPECT_FALSE(battle->isGameEnd) << "one enemy still stands";
  battle->aliveEnemyNum = 0;
  frame();
  EXPECT_TRUE(battle->isGameEnd);
  EXPECT_FALSE(hero->isScheduled(Hero::kBloodReduceTimer));
  run(60);
  hero->getHurt(hero->hp + 1);  // the hero falls within the two seconds
  ASSERT_EQ(hero->state, HERO_FALLEN);
  // With the 60 frames before the fall this makes 120, the two seconds between the win and its
  // panel.
  run(60);
  EXPECT_EQ(countPanels(kWinPanel), 1);
  // Four more seconds give a second panel, or a late defeat, time to show up.
  run(240);
  EXPECT_EQ(countPanels(kWinPanel), 1);
  EXPECT_EQ(countPanels(kDefeatPanel), 0);
}

TEST_F(FrameLoop, ADefeatIsScheduledOnceAndNoWinFollowsIt) {
  startBattle(1);
  battle->unschedule("battle.addEnemy");
  Hero* hero = landedHero();
  // Damage equal to the hit points left is enough to make the hero fall.
  hero->getHurt(hero->hp);
  ASSERT_EQ(hero->state, HERO_FALLEN);
  frame();
  EXPECT_TRUE(battle->isGameEnd);
  // From here the win condition holds as well, and the defeat already scheduled has to keep it
  // out.
  battle->spawnedEnemyNum = enemyTotalNum[0];
  battle->aliveEnemyNum = 0;
  // The panel is due on the 120th frame after the end was noticed: 119 frames show nothing and the
  // next one brings it.
  run(119);
  EXPECT_EQ(countPanels(kDefeatPanel), 0) << "two seconds after the fall";
  frame();
  EXPECT_EQ(countPanels(kDefeatPanel), 1);
  run(240);
  EXPECT_EQ(countPanels(kDefeatPanel), 1);
  EXPECT_EQ(countPanels(kWinPanel), 0);
}

TEST_F(FrameLoop, OnABossTollgateOnlyTheBossDeathWins) {
  startBattle(9);
  battle->unschedule("battle.addEnemy");
  // The test puts in its own boss later, so the battle's timer must not bring one first.
  battle->unschedule("battle.addBoss");
  landedHero();
  battle->spawnedEnemyNum = enemyTotalNum[8];
  battle->aliveEnemyNum = 0;
  run(10);
  EXPECT_FALSE(battle->isGameEnd) << "the quota alone does not win a boss tollgate";
  Enemy* boss = placeEnemy(4, {600, 140});
  // No stroke is needed: the next frame finds the boss without hit points and ends the battle.
  boss->setHp(0);
  frame();
  EXPECT_TRUE(battle->isGameEnd);
  run(121);
  EXPECT_EQ(countPanels(kWinPanel), 1);
}
