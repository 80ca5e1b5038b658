// The spider in a real battle layer: its heights, hanging with gravity off and the thread
// shown, climbing and hovering at 400, teleporting, the ground draws from the clock, the silk
// shot (sound, rotation, flight into silkList) and the hits that bring it down.
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/sprite/Sprite.h"
#include "game/effects/Effects.h"
#include "game/enemies/SilkShot.h"
#include "game/enemies/Spider.h"
#include "tests/game/enemies/EnemyBattle.h"

namespace enemytest {
namespace {

class SpiderTest : public EnemyBattle {
 protected:
  static int reseededDraw(std::int64_t s) {
    srand48(s);
    return static_cast<int>(lrand48() % 4);
  }
  // The first pinned second from now on whose draw satisfies `want`.
  template <class Pred>
  static std::int64_t secondWhere(Pred want) {
    std::int64_t s = kPinnedSecond;
    while (!want(reseededDraw(s))) ++s;
    return s;
  }
  Spider* spider(float dx, float y = -1) {
    Spider* s = spawn<Spider>(3, kHeroX + dx, y);
    s->stopCount = 1000;
    return s;
  }
  // A spider hanging at height y, left alone by its AI.
  Spider* hanging(float dx, float y) {
    Spider* s = spider(dx, y);
    s->moveJump();
    frames(1);
    EXPECT_EQ(s->state, ENEMY_AIR_READY);
    s->setPositionY(y);
    s->getBody()->setVelocity({0, 0});
    return s;
  }
};

TEST_F(SpiderTest, ItIsPutBackBetweenOneHundredTenAndFourHundred) {
  Spider* s = spider(200, 300);
  s->setPositionY(450);
  s->update(0);
  EXPECT_EQ(s->getPositionY(), 400.0f);
  s->setPositionY(60);
  s->update(0);
  EXPECT_EQ(s->getPositionY(), 110.0f);
  s->setPositionY(250);
  s->update(0);
  EXPECT_EQ(s->getPositionY(), 250.0f);
}

TEST_F(SpiderTest, AJumpTurnsIntoHangingWithGravityOffOnTheNextFrame) {
  Spider* s = spider(200);
  frames(2);
  EXPECT_FALSE(s->hangSilk->isVisible());
  EXPECT_EQ(s->hangSilk->getParent(), s);
  EXPECT_EQ(s->hangSilk->getPosition(), mb::Vec2(36, 120));
  s->moveJump();
  EXPECT_EQ(s->state, ENEMY_JUMP);
  EXPECT_FLOAT_EQ(s->getBody()->getVelocity().y, 800);
  mb::LogCapture log;
  frames(1);
  EXPECT_EQ(s->state, ENEMY_AIR_READY);
  EXPECT_EQ(s->movement(), "kongzhongzhunbei");
  EXPECT_FALSE(s->getBody()->isGravityEnabled());
  EXPECT_TRUE(s->hangSilk->isVisible());
  EXPECT_TRUE(log.contains("v.x:0.000000, v.y:0.000000"));
  // It hangs where one physics step carried it.
  const float y = s->getPositionY();
  frames(30);
  EXPECT_NEAR(s->getPositionY(), y, 0.01);
  EXPECT_EQ(s->state, ENEMY_AIR_READY);
}

TEST_F(SpiderTest, AHangingSpiderClimbsToFourHundredAndHoversThere) {
  Spider* s = hanging(200, 250);
  s->stopCount = 0;
  const int frames_ = framesUntil([&] { return s->getPositionY() >= 399; }, 400);
  EXPECT_LT(frames_, 400);
  float lowest = 1000, highest = 0;
  for (int i = 0; i < 240; ++i) {
    frames(1);
    if (s->state == ENEMY_AIR_READY) {
      lowest = std::min(lowest, s->getPositionY());
      highest = std::max(highest, s->getPositionY());
    }
    EXPECT_FALSE(s->getBody()->isGravityEnabled());
  }
  EXPECT_LE(highest, 400.0f);
  EXPECT_GE(lowest, 397.0f);
}

TEST_F(SpiderTest, AtExactlyFourHundredItDescendsOnceThenClimbs) {
  Spider* s = hanging(200, 400);
  mb::GameClock::shared().pin(secondWhere([](int r) { return r != 3; }));
  s->ShortDistanceConduct();
  EXPECT_FLOAT_EQ(s->getBody()->getVelocity().y, -50);
  s->setPositionY(399);
  s->ShortDistanceConduct();
  EXPECT_FLOAT_EQ(s->getBody()->getVelocity().y, 50);
  // The near band hangs the same way.
  s->setPositionY(400);
  s->NearDistanceConduct();
  EXPECT_FLOAT_EQ(s->getBody()->getVelocity().y, -50);
}

TEST_F(SpiderTest, OnTheGroundTheDrawsFromTheClockChooseJumpWalkOrBite) {
  struct Case {
    float dx;    // short band (85..336) or near band (up to 84)
    int jumpOn;  // the draw that jumps
    const char* otherwise;
  };
  for (const Case& c : {Case{200, 0, "run"}, Case{60, 3, "kan4"}}) {
    for (bool jump : {true, false}) {
      SCOPED_TRACE(std::string(c.otherwise) + (jump ? " jump" : ""));
      Spider* a = spider(c.dx);
      Spider* b = spider(-c.dx);
      frames(3);
      a->stopCount = b->stopCount = 0;
      const std::int64_t s = secondWhere([&](int r) { return (r == c.jumpOn) == jump; });
      mb::GameClock::shared().pin(s);
      srand48(5);
      a->AIConduct(0);
      b->AIConduct(0);
      for (Spider* e : {a, b}) {
        EXPECT_EQ(e->movement(), jump ? "tiao" : c.otherwise);
        e->recycling2();
      }
    }
  }
}

TEST_F(SpiderTest, FarAwayItTeleportsToTheGroundEvenWhileHanging) {
  Spider* s = hanging(400, 380);  // beyond 336
  s->stopCount = 0;
  s->atkKind = 6;
  s->alreadyHit = true;
  srand48(31);
  const float x = static_cast<float>(lrand48() % 800 + 1);
  srand48(31);
  s->AIConduct(0);
  EXPECT_EQ(s->state, ENEMY_READY);
  EXPECT_EQ(s->getPosition(), mb::Vec2(x, 170));
  EXPECT_TRUE(s->getBody()->isGravityEnabled());
  EXPECT_FALSE(s->hangSilk->isVisible());
  EXPECT_EQ(s->atkKind, 0);
  EXPECT_FALSE(s->alreadyHit);
  bool landed = false;
  for (mb::Node* child : battle->getChildren())
    if (auto* land = dynamic_cast<EnemyShowLand*>(child))
      landed = land->getPosition() == mb::Vec2(x, 150);
  EXPECT_TRUE(landed);
  EXPECT_TRUE(inBattle(s));
}

// Spiders reseed the generator from the clock, so two of them teleporting in the same second
// can draw the same x. The second one then lands a spider's width (120 x 0.7) further on,
// wrapped back into the stage; a spider alone, the same spider again, or a spider in the next
// second keeps what it drew.
TEST_F(SpiderTest, SpidersTeleportingInTheSameSecondLandApart) {
  constexpr float kStep = 120 * Enemy::kDrawScale;
  const auto drawn = [](long seed) {
    srand48(seed);
    return static_cast<float>(lrand48() % 800 + 1);
  };
  const auto teleport = [](Spider* s, long seed) {
    s->stopCount = 0;
    srand48(seed);
    s->LongDistanceConduct();
    return s->getPositionX();
  };
  long nearTheEdge = 1;
  while (drawn(nearTheEdge) + kStep <= 800) ++nearTheEdge;
  for (long seed : {31L, nearTheEdge}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const float x = drawn(seed);
    float beside = x + kStep;
    if (beside > 800) beside -= 800;
    Spider* a = spider(400);
    Spider* b = spider(420);
    Spider* c = spider(440);
    EXPECT_EQ(teleport(a, seed), x);
    EXPECT_EQ(teleport(b, seed), beside);
    EXPECT_EQ(teleport(c, seed), beside + kStep > 800 ? beside + kStep - 800 : beside + kStep);
    EXPECT_EQ(teleport(a, seed), x) << "a spider does not step aside from its own spot";
    EXPECT_EQ(teleport(b, seed), beside);
    for (Spider* s : {a, b, c}) {
      EXPECT_GE(s->getPositionX(), 1);
      EXPECT_LE(s->getPositionX(), 800);
      EXPECT_EQ(s->getPositionY(), 170);
    }
    frames(60);  // the next second
    EXPECT_EQ(teleport(b, seed), x);
    for (Spider* s : {a, b, c}) s->removeFromParent();
    battle->enemyList.clear();
  }
}

TEST_F(SpiderTest, SilkStraightAboveTheHeroIsTurnedNinetyDegrees) {
  EXPECT_FLOAT_EQ(silkRotation({100, 400}, {100, 170}), 90);
  EXPECT_NEAR(silkRotation({100, 170}, {200, 170}), 0, 1e-4);  // atan2(-100, 0) = -90
  EXPECT_FLOAT_EQ(silkRotation({300, 170}, {200, 170}), 180);
  EXPECT_NEAR(silkRotation({300, 270}, {200, 170}), 135, 1e-4);
}

TEST_F(SpiderTest, TheShotSpitsSilkOnItsFrameEventsAndReturnsToHanging) {
  Spider* s = hanging(0, 400);
  s->setPositionX(kHeroX);
  s->getHeroPosition(0);
  s->getBody()->setVelocity({0, 50});
  forgetSounds();
  s->playShoot();
  EXPECT_EQ(s->state, ENEMY_ATTACK);
  EXPECT_EQ(s->atkKind, 6);
  EXPECT_EQ(s->movement(), "shoot");
  EXPECT_EQ(s->getBody()->getVelocity().y, 0.0f);
  EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"music/spider_shoot.mp3"});
  EXPECT_EQ(s->getAtkContentSize(), mb::Size(120, 80));  // touching it now counts as a blow
  frames(6);
  ASSERT_EQ(battle->silkList.size(), 1u);
  frames(6);
  ASSERT_EQ(battle->silkList.size(), 2u);
  mb::Armature* silk = battle->silkList.front();
  EXPECT_EQ(silk->getParent(), battle);
  EXPECT_FLOAT_EQ(silk->getScale(), 0.4f);
  EXPECT_FLOAT_EQ(silk->getRotation(), 90);
  EXPECT_TRUE(silk->getAnimation()->isPlaying());
  framesUntil([&] { return s->state != ENEMY_ATTACK; }, 30);
  EXPECT_EQ(s->state, ENEMY_AIR_READY);
  EXPECT_FALSE(s->getBody()->isGravityEnabled());
  EXPECT_EQ(s->atkKind, 0);
  // Events outside the shot spit nothing.
  s->onFrameEvent(nullptr, "release", 6, 7);
  EXPECT_EQ(battle->silkList.size(), 2u);
}

TEST_F(SpiderTest, SilkFliesThroughTheSampledPointAndOnEvenFromDistanceZero) {
  struct Case {
    float dx;
    float legFrames;  // distance / 300 seconds, at least one frame
  };
  for (const Case& c : {Case{150, 30}, Case{0, 1}}) {
    SCOPED_TRACE("dx " + std::to_string(c.dx));
    Spider* s = hanging(c.dx, 380);
    s->setPositionX(kHeroX + c.dx);
    s->getHeroPosition(0);
    s->distance = std::fabs(c.dx);
    s->playShoot();
    s->armature->getAnimation()->advance(6);
    ASSERT_FALSE(battle->silkList.empty());
    mb::Armature* silk = battle->silkList.back();
    const mb::Vec2 from = silk->getPosition();
    const mb::Vec2 d = s->heroPos - from;
    ASSERT_GT(d.length(), 100);
    const int legs = 3;
    frames(static_cast<int>(c.legFrames) * legs);
    EXPECT_NEAR(silk->getPositionX(), from.x + legs * d.x, 0.5);
    EXPECT_NEAR(silk->getPositionY(), from.y + legs * d.y, 0.5);
    s->recycling2();
  }
}

TEST_F(SpiderTest, AHitBringsItDownAndSpinsItInTheAir) {
  struct Case {
    const char* name;
    bool hang;
    bool shoot;
    int hurtType;
    const char* movement;
  };
  const Case cases[] = {
      {"hanging", true, false, 1, "xuanzhuan"},
      {"shooting", true, true, 2, "xuanzhuan"},
      {"ground flinch", false, false, 1, "jizhong"},
      {"ground knock-down", false, false, 2, "jidao"},
      {"ground spin", false, false, 3, "xuanzhuan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spider* s = c.hang ? hanging(200, 350) : spider(200);
    if (c.shoot) s->playShoot();
    hero->blood = 10;
    forgetSounds();
    s->getHurt(5, c.hurtType);
    EXPECT_EQ(s->movement(), c.movement);
    EXPECT_TRUE(s->getBody()->isGravityEnabled());
    EXPECT_FALSE(s->hangSilk->isVisible());
    EXPECT_EQ(hero->blood, 14);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"music/enemyHurt.mp3"});
    s->recycling2();
  }
  // A hit spider falls and lands.
  Spider* s = hanging(200, 350);
  s->getHurt(1, 1);
  frames(40);
  EXPECT_LT(s->getPositionY(), 130);
}

TEST_F(SpiderTest, DyingRestoresGravityAndHidesTheThread) {
  Spider* s = hanging(200, 350);
  s->getBody()->setGravityEnable(false);
  s->hangSilk->setVisible(true);
  s->state = ENEMY_DEAD;  // dead while hanging: only the end of "dao" settles it
  s->armature->getAnimation()->play("dao");
  s->armature->getAnimation()->advance(30);
  s->update(0);
  EXPECT_TRUE(s->getBody()->isGravityEnabled());
  EXPECT_FALSE(s->hangSilk->isVisible());
  EXPECT_FALSE(s->isScheduled("update"));
  EXPECT_EQ(battle->aliveEnemyNum, 0);
}

TEST_F(SpiderTest, AMovementOtherThanTheShotEndingWhileHangingDropsIt) {
  Spider* s = hanging(200, 350);
  s->playSlash4();  // a bite ends: the spider lets go
  s->armature->getAnimation()->advance(20);
  s->update(0);
  EXPECT_EQ(s->state, ENEMY_READY);
  EXPECT_TRUE(s->getBody()->isGravityEnabled());
  EXPECT_FALSE(s->hangSilk->isVisible());
  // Near the hero (within a third of a screen) it then pauses 40 or 80 steps.
  EXPECT_TRUE(s->stopCount == 40 || s->stopCount == 80) << s->stopCount;
}

TEST_F(SpiderTest, HangingItOnlyChangesSpeedWhenAskedToRun) {
  Spider* s = hanging(200, 350);
  s->moveLeft();
  EXPECT_EQ(s->state, ENEMY_AIR_READY);
  EXPECT_EQ(s->movement(), "kongzhongzhunbei");
  EXPECT_FLOAT_EQ(s->getBody()->getVelocity().x, -250);
  s->hp = 1;  // no low-life run for the spider
  Spider* walker = spider(300);
  walker->hp = 1;
  walker->moveRight();
  EXPECT_EQ(walker->movement(), "run");
}

}  // namespace
}  // namespace enemytest
