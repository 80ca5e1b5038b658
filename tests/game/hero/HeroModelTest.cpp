// The hero's set-up, hit boxes, completion polling, damage and blood drain, on a real hero
// with a real Chipmunk body stepped at 0.02 s per frame.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsBody.h"
#include "game/hero/HitBox.h"
#include "tests/game/hero/HeroTestSupport.h"

namespace {

using herotest::kAttackFrames;
using herotest::kHeroH;
using herotest::kHeroW;

// Uses the shared fixture as it stands. Tests add their own heroes because some must change the
// globals before the hero is created.
class HeroModelTest : public herotest::HeroTest {};

TEST_F(HeroModelTest, FreshHeroStandsReadyWithEverythingFull) {
  Global* global = Global::init();
  // Set before addHero because the hero takes its values from the globals when it is made.
  global->heroHp = 230;
  global->heroBlood = 120;
  global->heroAtk = 14;
  // Only the third skill's cooling time is changed, so the checks below also show that each
  // counter reads its own: 140, 140, 95 and 180. Counters start full, which means the skills are
  // ready at once.
  global->skill3CoolingTime = 95;
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->getState(), HERO_READY);
  EXPECT_EQ(hero->atkType, 0);
  EXPECT_TRUE(hero->faceRight);
  EXPECT_FALSE(hero->jumpLocked);
  EXPECT_FALSE(hero->downPressed);
  EXPECT_EQ(hero->hp, 230);
  EXPECT_EQ(hero->maxHp, 230);
  EXPECT_EQ(hero->blood, 120);
  EXPECT_EQ(hero->maxBlood, 120);
  EXPECT_EQ(hero->atk, 14);
  EXPECT_EQ(hero->skill1Cooling, 140);
  EXPECT_EQ(hero->skill2Cooling, 140);
  EXPECT_EQ(hero->skill3Cooling, 95);
  EXPECT_EQ(hero->skill4Cooling, 180);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
  // Standing ready is shown at once but makes no sound.
  EXPECT_TRUE(takeSounds().empty());
}

TEST_F(HeroModelTest, SizeArmaturePlacementAndBodyFollowTheArmature) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->getContentSize(), mb::Size(kHeroW, kHeroH));
  EXPECT_EQ(hero->getHurtContentSize(), mb::Size(kHeroW, kHeroH));
  // The armature sits at half the width but only a quarter of the height, unlike a node that is
  // simply centred.
  EXPECT_EQ(hero->armature->getPosition(), mb::Vec2(kHeroW * 0.5f, kHeroH / 4));
  ASSERT_EQ(hero->armature->getParent(), hero);

  mb::PhysicsBody* body = hero->getPhysicsBody();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->getContactTestBitmask(), 1u);
  EXPECT_TRUE(body->isDynamic());
  EXPECT_TRUE(body->isGravityEnabled());
  ASSERT_EQ(body->getShapes().size(), 1u);
  const mb::PhysicsShape* shape = body->getFirstShape();
  // The physics shape is a square with the hero's height as both sides; the width is not used for
  // it.
  EXPECT_EQ(shape->getSize(), mb::Size(kHeroH, kHeroH));
  EXPECT_EQ(shape->getOffset(), mb::Vec2());
  // Chipmunk multiplies the values of the two touching shapes, so a zero here cancels both bounce
  // and friction against anything the hero meets.
  EXPECT_EQ(shape->getRestitution(), 0.0f);
  EXPECT_EQ(shape->getFriction(), 0.0f);
  EXPECT_FLOAT_EQ(shape->getDensity(), 0.1f);
  EXPECT_EQ(world->bodyOf(hero), body);
}

// The fall is driven by the physics step alone. The node's position must drop along with the
// body's speed, which shows that the body carries the node.
TEST_F(HeroModelTest, BodyFallsUnderGravityAndCarriesTheHero) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  const float y0 = hero->getPositionY();
  run(10);
  EXPECT_LT(hero->getPhysicsBody()->getVelocity().y, 0);
  EXPECT_LT(hero->getPositionY(), y0);
}

// The reach of each attack code as factors of (W, H), multiplied in single precision.
TEST_F(HeroModelTest, AttackReachOfEveryCode) {
  // The factors are kept as floats on purpose: a double factor could round differently in the last
  // bit, and the comparison below is exact.
  struct Reach {
    int atkType;
    float w, h;
  };
  // Covers the codes 0 to 19. Code 0 means no attack and gives an empty size.
  const Reach table[] = {{0, 0, 0},        {1, 1.6f, 1},     {2, 1.4f, 1},     {3, 1.4f, 1},
                         {4, 1.4f, 1},     {5, 1.6f, 1},     {6, 1.6f, 1.2f},  {7, 1.4f, 1},
                         {8, 1.6f, 1},     {9, 1.6f, 1.2f},  {10, 1.8f, 1.2f}, {11, 2.5f, 1.2f},
                         {12, 1.6f, 2},    {13, 1.6f, 1.5f}, {14, 1.4f, 1.2f}, {15, 1.5f, 1},
                         {16, 1.5f, 1.2f}, {17, 1.5f, 1},    {18, 1.2f, 1},    {19, 1.5f, 1}};
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  const float W = kHeroW, H = kHeroH;
  for (const Reach& r : table) {
    SCOPED_TRACE(r.atkType);
    // Setting the code is enough, since the reach depends on it and not on the hero's state.
    hero->atkType = r.atkType;
    const mb::Size size = hero->getAtkContentSize();
    const float w = r.w * W;  // float times float: the single-precision product
    const float h = r.h * H;
    EXPECT_EQ(size.width, w);
    EXPECT_EQ(size.height, h);
  }
}

TEST_F(HeroModelTest, HurtBoxIsCentredAndAttackBoxGrowsFromTheBackEdge) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->setPosition(300, 170);
  // This code stretches the box in both directions, so a mix-up of width and height, or of the
  // shared edges, would show.
  hero->atkType = 11;  // slash 10: 2.5 W by 1.2 H
  // Both boxes are drawn in to 0.7 of the content size before they are placed.
  const float hw = kHeroW * 0.7f, hh = kHeroH * 0.7f;
  const float aw = (2.5f * kHeroW) * 0.7f, ah = (1.2f * kHeroH) * 0.7f;

  const mb::Rect hurt = hero->hurtBox();
  EXPECT_FLOAT_EQ(hurt.origin.x, 300 - hw / 2);
  EXPECT_FLOAT_EQ(hurt.origin.y, 170 - hh / 2);
  EXPECT_FLOAT_EQ(hurt.size.width, hw);
  EXPECT_FLOAT_EQ(hurt.size.height, hh);

  // Facing right, the attack box shares the left and lower edges of the hurt box, so extra reach
  // goes forward and upward only.
  const mb::Rect right = hero->attackBox();
  EXPECT_FLOAT_EQ(right.minX(), hurt.minX());
  EXPECT_FLOAT_EQ(right.minY(), hurt.minY());
  EXPECT_FLOAT_EQ(right.size.width, aw);
  EXPECT_FLOAT_EQ(right.size.height, ah);

  // Facing left, the right edge is the shared one and the box grows to the left, while the lower
  // edge stays.
  hero->faceRight = false;
  const mb::Rect left = hero->attackBox();
  EXPECT_FLOAT_EQ(left.maxX(), hurt.maxX());
  EXPECT_FLOAT_EQ(left.minY(), hurt.minY());
  EXPECT_FLOAT_EQ(left.size.width, aw);
  // Mirror images about the hero's x.
  EXPECT_FLOAT_EQ(300 - left.minX(), right.maxX() - 300);

  // Without an attack the box has no size at all, even though the hero still has a hurt box.
  hero->atkType = 0;
  EXPECT_EQ(hero->attackBox().size, mb::Size(0, 0));
}

TEST_F(HeroModelTest, BoxHelpersMatchForAnyFighter) {
  // 40 x 60 shrinks to 28 x 42 and is centred on (100, 50), so its lower left corner is at (86,
  // 29).
  const mb::Rect hurt = hurtBoxAt({100, 50}, {40, 60});
  EXPECT_EQ(hurt, mb::Rect(100 - 14, 50 - 21, 28, 42));
  // 80 wide shrinks to 56. Facing right it starts at the hurt box's left edge and spans 86 to 142.
  const mb::Rect right = attackBoxAt({100, 50}, {40, 60}, {80, 60}, true);
  EXPECT_EQ(right, mb::Rect(86, 29, 56, 42));
  // Facing left it ends at the hurt box's right edge, 114, and so spans 58 to 114.
  const mb::Rect left = attackBoxAt({100, 50}, {40, 60}, {80, 60}, false);
  EXPECT_EQ(left, mb::Rect(100 + 14 - 56, 29, 56, 42));
}

// --- completion polling ------------------------------------------------------------------

TEST_F(HeroModelTest, GroundAttackEndsIntoStandingReady) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->playSlash4();
  run(kAttackFrames - 1);
  EXPECT_EQ(hero->getState(), HERO_ATTACK);
  EXPECT_EQ(hero->atkType, 5);
  run(2);
  EXPECT_EQ(hero->getState(), HERO_READY);
  EXPECT_EQ(hero->atkType, 0);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
  // Standing ready loops: the hero stays there.
  run(90);
  EXPECT_EQ(hero->getState(), HERO_READY);
}

TEST_F(HeroModelTest, RunningSlashStopsTheRunWhenItEndsOtherAttacksKeepTheirSpeed) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  // The speed is given after the slash has started, so it is the end of the slash, not its start,
  // that has to remove it.
  hero->playRunSlash();
  hero->getPhysicsBody()->setVelocity({8, 0});
  run(kAttackFrames + 1);
  EXPECT_EQ(hero->getState(), HERO_READY);
  EXPECT_EQ(hero->getPhysicsBody()->getVelocity().x, 0);

  hero->playSlash2();
  // The same course with an ordinary slash: the 5 survives, as its ending does not touch the
  // speed.
  hero->getPhysicsBody()->setVelocity({5, 0});
  run(kAttackFrames + 1);
  EXPECT_EQ(hero->getState(), HERO_READY);
  EXPECT_FLOAT_EQ(hero->getPhysicsBody()->getVelocity().x, 5);
}

// The end of the hit reaction brings the hero back by itself; no call from outside is needed.
TEST_F(HeroModelTest, HitReactionEndsIntoStandingReady) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->playHurt();
  run(kAttackFrames + 1);
  EXPECT_EQ(hero->getState(), HERO_READY);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
}

TEST_F(HeroModelTest, AirAttacksEndIntoFallingNotStanding) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  for (void (Hero::*attack)() : {&Hero::playMoonSlash, &Hero::playAirSlash3}) {
    // Changes something only in the first pass. In the second the hero is already in HERO_JUMP,
    // left there by the end of the moon slash, and the call is refused.
    hero->playJump();
    (hero->*attack)();
    run(kAttackFrames + 1);
    EXPECT_EQ(hero->getState(), HERO_JUMP);
    // Going into the jump keeps the attack code, so the ending of the attack has to clear it.
    EXPECT_EQ(hero->atkType, 0);
    EXPECT_EQ(hero->currentMovement(), "tiao");
  }
  // Airborne is left only by landing, an attack or a fall: its movement ending changes nothing.
  run(30);
  EXPECT_EQ(hero->getState(), HERO_JUMP);
}

TEST_F(HeroModelTest, RunMovementRepeatsSilentlyWhileRunning) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->playRun();
  // Takes away the sound of starting to run, so that only a repeat could be heard below.
  takeSounds();
  run(25);  // the run movement is 20 frames
  EXPECT_EQ(hero->getState(), HERO_RUN);
  EXPECT_EQ(hero->currentMovement(), "run");
  EXPECT_TRUE(hero->armature->getAnimation()->isPlaying());
  EXPECT_TRUE(takeSounds().empty());
}

TEST_F(HeroModelTest, FallenHeroDoesNotSlide) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->playFall();
  run(21);  // "dao" has ended
  // The push comes after the movement has ended, so it is the fallen hero's own polling that
  // brings the speed back to zero within the next two frames.
  hero->getPhysicsBody()->setVelocity({50, 0});
  frame();
  frame();
  EXPECT_EQ(hero->getPhysicsBody()->getVelocity().x, 0);
  EXPECT_EQ(hero->getState(), HERO_FALLEN);
}

// --- damage ------------------------------------------------------------------------------

TEST_F(HeroModelTest, DamageReactionDependsOnTheState) {
  // A way into a state and the state expected after a blow that does not kill.
  struct Case {
    const char* what;
    void (Hero::*enter)();
    HEROSTATE after;
  };
  // Only standing and running give way to the hit reaction. Attacks and jumps lose life but carry
  // on undisturbed.
  const Case cases[] = {
      {"standing", &Hero::playReady, HERO_HURT},
      {"running", &Hero::playRun, HERO_HURT},
      {"ground slash", &Hero::playSlash2, HERO_ATTACK},
      {"skill 4", &Hero::playWindmill, HERO_ATTACK},
      {"jump-down slash", &Hero::playJumpDownSlash, HERO_ATTACK},
      {"airborne", &Hero::playJump, HERO_JUMP},
      {"air slash", &Hero::playAirSlash1, HERO_AIR_ATTACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new hero for each case starts with 200 life, so the blow of 30 leaves 170 each time.
    Hero* hero = addHero();
    ASSERT_NE(hero, nullptr);
    hero->setState(HERO_AIR_ATTACK);  // so that every entry below is accepted
    if (c.enter == &Hero::playReady) hero->setState(HERO_RUN);
    (hero->*c.enter)();
    const std::string movement = hero->currentMovement();
    hero->getHurt(30);
    EXPECT_EQ(hero->hp, 170);
    EXPECT_EQ(hero->getState(), c.after);
    // Where no reaction is due, the movement must go on as well; comparing the state alone would
    // miss a change of movement.
    if (c.after != HERO_HURT) {
      EXPECT_EQ(hero->currentMovement(), movement);
    }
    // Takes the hero out of the scene, so that the next one does not share the world with it.
    hero->removeFromParent();
  }
}

// The reaction does not depend on the amount: a blow of 0 leaves the life at 200 and still
// interrupts the hero.
TEST_F(HeroModelTest, ZeroDamageStillFlinches) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->getHurt(0);
  EXPECT_EQ(hero->getState(), HERO_HURT);
  EXPECT_EQ(hero->currentMovement(), "jizhong");
  EXPECT_EQ(hero->hp, 200);
}

// The jump-down slash code alone shields from the hit reaction, whatever the state says.
TEST_F(HeroModelTest, JumpDownSlashCodeTakesTheBlowWithoutReaction) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  // The state is still HERO_READY, in which a blow would normally cause the hit reaction, so only
  // the code can be what prevents it.
  hero->atkType = 15;
  hero->getHurt(10);
  EXPECT_EQ(hero->hp, 190);
  EXPECT_EQ(hero->getState(), HERO_READY);
  EXPECT_EQ(hero->currentMovement(), "zhunbei");
}

// The jump-down slash is among the entries because its code holds off the hit reaction but must
// not hold off the fall.
TEST_F(HeroModelTest, DamageToExactlyZeroFellsFromAnyState) {
  for (void (Hero::*enter)() :
       {&Hero::playRun, &Hero::playSlash1, &Hero::playJump, &Hero::playJumpDownSlash}) {
    Hero* hero = addHero();
    ASSERT_NE(hero, nullptr);
    (hero->*enter)();
    // A blow of exactly the life left: zero already counts as fallen, not just a value below it.
    hero->getHurt(hero->hp);
    EXPECT_EQ(hero->hp, 0);
    EXPECT_EQ(hero->getState(), HERO_FALLEN);
    EXPECT_EQ(hero->atkType, 0);
    EXPECT_EQ(hero->currentMovement(), "dao");
    hero->removeFromParent();
  }
}

// --- blood drain -------------------------------------------------------------------------

TEST_F(HeroModelTest, BloodDrainsToZeroInTenSecondsThenLife) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  runSeconds(5);
  EXPECT_EQ(hero->blood, 50);
  runSeconds(5);
  EXPECT_EQ(hero->blood, 0);
  EXPECT_EQ(hero->hp, 200);
  runSeconds(1);
  EXPECT_EQ(hero->blood, 0);
  EXPECT_EQ(hero->hp, 190);
}

// Half a second takes 5 from a life of 1 and leaves -4. The drain neither stops at zero nor fells
// the hero; that check is made only when a blow lands, and a blow of 0 is enough to trigger it.
TEST_F(HeroModelTest, DrainedHeroStandsUntilTheNextBlow) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->blood = 0;
  hero->hp = 1;
  runSeconds(0.5f);
  EXPECT_EQ(hero->hp, -4);
  EXPECT_EQ(hero->getState(), HERO_READY);
  hero->getHurt(0);
  EXPECT_EQ(hero->getState(), HERO_FALLEN);
}

TEST_F(HeroModelTest, DrainStopsWhenItsTimerIsCancelled) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  runSeconds(1);
  EXPECT_EQ(hero->blood, 90);
  // The drain hangs on this timer key alone, so cancelling it freezes the blood at the 90 left
  // after one second.
  hero->unschedule(Hero::kBloodReduceTimer);
  runSeconds(1);
  EXPECT_EQ(hero->blood, 90);
}

TEST_F(HeroModelTest, DumpNamesEveryMember) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  // Gives the dump values that differ from those of a fresh hero, so a field stuck at its starting
  // value would be noticed.
  hero->playSlash2();
  hero->blood = 33;
  const nlohmann::json dump = hero->toJson();
  // Only presence is checked for the whole list, and a missing key is named in the failure
  // message. Four values are compared below.
  for (const char* key : {"atkType",
                          "faceRight",
                          "jumpLocked",
                          "downPressed",
                          "maxHp",
                          "hp",
                          "maxBlood",
                          "blood",
                          "atk",
                          "skill1Cooling",
                          "skill2Cooling",
                          "skill3Cooling",
                          "skill4Cooling",
                          "state",
                          "armature",
                          "x",
                          "y",
                          "vx",
                          "vy",
                          "movement"})
    EXPECT_TRUE(dump.contains(key)) << key;
  EXPECT_EQ(dump["movement"], "kan2");
  // The state is dumped as its number, and 1 is HERO_ATTACK, so reordering the enumeration would
  // change the dump.
  EXPECT_EQ(dump["state"], 1);
  EXPECT_EQ(dump["atkType"], 3);
  EXPECT_EQ(dump["blood"], 33);
}

}  // namespace
