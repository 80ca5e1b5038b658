// The four ninjas in a real battle layer: their draw tables, the reseed from the pinned
// clock, the air slash, the darts thrown on the frame events of "shoot", and the girl ninja's
// return on the hero, reversed facing and hit reaction.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "engine/sprite/Sprite.h"
#include "game/enemies/BlackNinja.h"
#include "game/enemies/GirlNinja.h"
#include "game/enemies/ShootNinja.h"
#include "game/enemies/WhiteNinja.h"
#include "tests/game/enemies/EnemyBattle.h"

namespace enemytest {
namespace {

// What a conduct started, as the test sees it.
struct Outcome {
  int state;
  const char* movement;
  float lunge;  // x moved by the 0.5 s slide (0: none)
};

class NinjaTest : public EnemyBattle {
 protected:
  // The draw r = lrand48() mod n + 1 of a conduct that reseeds from the clock second s.
  static int reseededDraw(std::int64_t s, int n) {
    srand48(s);
    return static_cast<int>(lrand48() % n + 1);
  }
  // The same draw after seeding the generator with `seed` (conducts that do not reseed).
  static int nextDraw(long seed, int n) {
    srand48(seed);
    return static_cast<int>(lrand48() % n + 1);
  }

  // A ninja standing `dx` from the hero, settled on the floor and ready to decide.
  template <class Kind>
  Kind* settled(int id, float dx) {
    Kind* enemy = spawn<Kind>(id, kHeroX + dx);
    enemy->stopCount = 1000;
    frames(3);
    enemy->stopCount = 0;
    return enemy;
  }

  // Checks the state, the movement and the slide 0.5 s later.
  void expectOutcome(Enemy* enemy, const Outcome& expected) {
    EXPECT_EQ(enemy->state, expected.state);
    EXPECT_EQ(enemy->movement(), expected.movement);
    if (expected.lunge != 0) {
      const float x = enemy->getPositionX();
      enemy->stopCount = 1000;
      frames(31);
      EXPECT_NEAR(enemy->getPositionX() - x, expected.lunge, 6);
    }
  }
};

TEST_F(NinjaTest, BlackAndWhiteNinjasShortRangeDrawsFromTheClock) {
  // r 1..6 a lunging slash toward the hero, 7..8 a jump, 9..10 a vanish.
  auto expected = [](int r) -> Outcome {
    if (r <= 6) return {ENEMY_ATTACK, "kan3", -250};  // the hero is to the left
    if (r <= 8) return {ENEMY_JUMP, "tiao", 0};
    return {ENEMY_VANISH, "yinshen", 0};
  };
  std::set<int> seen;
  for (std::int64_t s = kPinnedSecond; seen.size() < 10 && s < kPinnedSecond + 200; ++s) {
    const int r = reseededDraw(s, 10);
    if (seen.count(r)) continue;
    seen.insert(r);
    SCOPED_TRACE("r " + std::to_string(r));
    for (int id : {1, 7}) {
      Enemy* enemy = id == 1 ? static_cast<Enemy*>(settled<BlackNinja>(id, 150))
                             : settled<WhiteNinja>(id, 150);
      mb::GameClock::shared().pin(s);
      srand48(1);  // whatever the generator held, the conduct reseeds
      enemy->AIConduct(0);
      expectOutcome(enemy, expected(r));
      enemy->recycling2();
    }
  }
  EXPECT_EQ(seen.size(), 10u);
}

TEST_F(NinjaTest, TwoBlackNinjasInOneSecondChooseAlike) {
  BlackNinja* a = settled<BlackNinja>(1, 150);
  BlackNinja* b = settled<BlackNinja>(1, -180);
  for (std::int64_t s = kPinnedSecond; s < kPinnedSecond + 20; ++s) {
    mb::GameClock::shared().pin(s);
    a->AIConduct(0);
    b->AIConduct(0);
    EXPECT_EQ(a->state, b->state);
    EXPECT_EQ(a->movement(), b->movement());
    for (Enemy* e : {static_cast<Enemy*>(a), static_cast<Enemy*>(b)}) {
      e->state = ENEMY_READY;  // ready for the next draw
      e->atkKind = 0;
    }
  }
}

TEST_F(NinjaTest, BlackNinjaNearDrawsWithoutReseeding) {
  // r 1..2 kan1, 3 kan2, 4 kan4, 5 vanish, 6..7 jump.
  const std::map<int, Outcome> table = {
      {1, {ENEMY_ATTACK, "kan1", 0}},    {2, {ENEMY_ATTACK, "kan1", 0}},
      {3, {ENEMY_ATTACK, "kan2", 0}},    {4, {ENEMY_ATTACK, "kan4", 0}},
      {5, {ENEMY_VANISH, "yinshen", 0}}, {6, {ENEMY_JUMP, "tiao", 0}},
      {7, {ENEMY_JUMP, "tiao", 0}}};
  std::set<int> seen;
  for (long seed = 1; seen.size() < 7 && seed < 500; ++seed) {
    const int r = nextDraw(seed, 7);
    if (seen.count(r)) continue;
    seen.insert(r);
    SCOPED_TRACE("r " + std::to_string(r));
    BlackNinja* enemy = settled<BlackNinja>(1, 60);
    enemy->getBody()->setVelocity({90, 0});
    srand48(seed);
    enemy->AIConduct(0);
    expectOutcome(enemy, table.at(r));
    if (enemy->state != ENEMY_JUMP) {
      EXPECT_EQ(enemy->getBody()->getVelocity().x, 0.0f);
    }
    enemy->recycling2();
  }
  EXPECT_EQ(seen.size(), 7u);
}

TEST_F(NinjaTest, AJumpingNinjaOnlyEverStartsTheAirSlash) {
  for (int id : {1, 2, 7}) {
    SCOPED_TRACE("kind " + std::to_string(id));
    int slashes = 0;
    for (long seed = 1; seed <= 120; ++seed) {
      Enemy* enemy = id == 2 ? static_cast<Enemy*>(spawn<ShootNinja>(id, kHeroX + 60, 300))
                             : static_cast<Enemy*>(spawn<BlackNinja>(id, kHeroX + 60, 300));
      enemy->moveJump();
      const bool slash = nextDraw(seed, 30) == 10;
      srand48(seed);
      if (seed % 2)
        enemy->NearDistanceConduct();
      else
        enemy->ShortDistanceConduct();
      if (slash) {
        ++slashes;
        EXPECT_EQ(enemy->atkKind, 6);
        EXPECT_EQ(enemy->movement(), "kongzhongkan");
      } else {
        EXPECT_EQ(enemy->state, ENEMY_JUMP);
        EXPECT_EQ(enemy->movement(), "tiao");
      }
      enemy->recycling2();
    }
    EXPECT_GT(slashes, 0);
  }
  // The long band does nothing while jumping.
  BlackNinja* jumper = spawn<BlackNinja>(1, kHeroX + 400, 300);
  jumper->moveJump();
  const mb::Vec2 v = jumper->getBody()->getVelocity();
  jumper->LongDistanceConduct();
  EXPECT_EQ(jumper->state, ENEMY_JUMP);
  EXPECT_EQ(jumper->getBody()->getVelocity(), v);
}

TEST_F(NinjaTest, DartNinjaDrawTables) {
  const std::map<int, Outcome> shortTable = {
      {1, {ENEMY_ATTACK, "shoot", 0}},   {6, {ENEMY_ATTACK, "shoot", 0}},
      {7, {ENEMY_JUMP, "tiao", 0}},      {8, {ENEMY_JUMP, "tiao", 0}},
      {9, {ENEMY_VANISH, "yinshen", 0}}, {10, {ENEMY_VANISH, "yinshen", 0}}};
  const std::map<int, Outcome> nearTable = {
      {1, {ENEMY_ATTACK, "kan1", 0}}, {2, {ENEMY_ATTACK, "kan2", 0}}, {3, {ENEMY_JUMP, "tiao", 0}}};
  struct Band {
    float dx;
    int n;
    const std::map<int, Outcome>& table;
  };
  for (const Band& band : {Band{150, 10, shortTable}, Band{60, 3, nearTable}}) {
    std::set<int> seen;
    for (long seed = 1; seed < 300; ++seed) {
      const int r = nextDraw(seed, band.n);
      if (!band.table.count(r) || seen.count(r)) continue;
      seen.insert(r);
      SCOPED_TRACE("r " + std::to_string(r) + " of " + std::to_string(band.n));
      ShootNinja* enemy = settled<ShootNinja>(2, band.dx);
      srand48(seed);
      enemy->AIConduct(0);
      expectOutcome(enemy, band.table.at(r));
      if (r <= 6 && band.n == 10) {
        EXPECT_EQ(enemy->atkKind, 5);
      }
      enemy->recycling2();
    }
    EXPECT_EQ(seen.size(), band.table.size());
  }
}

TEST_F(NinjaTest, TheThrowReleasesADartOnEachFrameEventOfShoot) {
  ShootNinja* thrower = settled<ShootNinja>(2, 200);
  thrower->stopCount = 1000;
  thrower->playShoot();
  EXPECT_EQ(thrower->getAtkContentSize(), mb::Size(0, 0));  // the throw itself never hurts
  frames(5);
  EXPECT_TRUE(battle->dartList.empty());
  frames(1);  // the sixth frame on brings the playhead onto the first event
  ASSERT_EQ(battle->dartList.size(), 1u);
  frames(6);
  ASSERT_EQ(battle->dartList.size(), 2u);
  for (mb::Sprite* dart : battle->dartList) {
    EXPECT_EQ(dart->getParent(), battle);
    EXPECT_FLOAT_EQ(dart->getScale(), 0.8f);
  }
  frames(20);
  EXPECT_EQ(battle->dartList.size(), 2u);

  // Frame events outside the throw throw nothing.
  thrower->state = ENEMY_READY;
  thrower->atkKind = 0;
  thrower->onFrameEvent(nullptr, "release", 6, 7);
  thrower->playSlash1();
  thrower->onFrameEvent(nullptr, "release", 6, 7);
  EXPECT_EQ(battle->dartList.size(), 2u);
}

TEST_F(NinjaTest, ADartFliesTowardWhereTheHeroStoodUpToASecondAgoAndOn) {
  ShootNinja* thrower = settled<ShootNinja>(2, 240);
  const mb::Vec2 sampled = thrower->heroPos;
  EXPECT_EQ(sampled, hero->getPosition());
  hero->setPosition(kHeroX - 100, kHeroY + 30);  // the hero moves; the ninja has not looked
  thrower->stopCount = 1000;
  thrower->distance = 240;
  thrower->playShoot();
  thrower->armature->getAnimation()->advance(6);  // the first release
  ASSERT_EQ(battle->dartList.size(), 1u);
  mb::Sprite* dart = battle->dartList.front();
  const mb::Vec2 from = dart->getPosition();
  const mb::Vec2 d = sampled - from;
  // One leg of the flight (d) takes distance / 300 = 0.8 s, i.e. 48 frames; it goes on
  // along the same line.
  frames(48);
  EXPECT_NEAR(dart->getPositionX(), sampled.x, 0.5);
  EXPECT_NEAR(dart->getPositionY(), sampled.y, 0.5);
  frames(24);
  EXPECT_NEAR(dart->getPositionX(), sampled.x + d.x / 2, 0.5);
  EXPECT_NEAR(dart->getPositionY(), sampled.y + d.y / 2, 0.5);
  EXPECT_NE(dart->getRotation(), 0.0f);  // it spins on the way

  // The next look, at most a second on, takes the hero's new position.
  const int looked = framesUntil([&] { return thrower->heroPos == hero->getPosition(); }, 61);
  EXPECT_LE(looked, 60);
  EXPECT_EQ(thrower->heroPos, mb::Vec2(kHeroX - 100, kHeroY + 30));
}

TEST_F(NinjaTest, ADartThrownFromTheHerosXStillFliesInItsDirection) {
  ShootNinja* thrower = spawn<ShootNinja>(2, kHeroX, 300);
  thrower->stopCount = 1000;
  hero->setPosition(kHeroX, 100);  // straight below
  thrower->getHeroPosition(0);
  thrower->distance = 0;
  thrower->playShoot();
  thrower->armature->getAnimation()->advance(6);
  ASSERT_EQ(battle->dartList.size(), 1u);
  mb::Sprite* dart = battle->dartList.front();
  const mb::Vec2 from = dart->getPosition();
  const mb::Vec2 d = thrower->heroPos - from;
  ASSERT_LT(d.y, 0);
  // A leg of one frame: the dart covers d every frame, straight down, and the frames go on.
  frames(1);
  EXPECT_NEAR(dart->getPositionY(), from.y + d.y, 0.01);
  frames(2);
  EXPECT_NEAR(dart->getPositionY(), from.y + 3 * d.y, 0.01);
  EXPECT_NEAR(dart->getPositionX(), from.x + 3 * d.x, 0.01);
}

TEST_F(NinjaTest, TheGirlComesBackOnTheHeroMidSlash) {
  GirlNinja* girl = settled<GirlNinja>(8, 300);
  girl->stopCount = 1000;
  girl->playVanish();
  girl->alreadyHit = girl->alreadyBeHurt = true;
  hero->setPositionX(kHeroX + 0.75f);
  framesUntil([&] { return girl->state != ENEMY_VANISH; }, 30);
  EXPECT_EQ(girl->state, ENEMY_ATTACK);
  EXPECT_EQ(girl->movement(), "kan2");
  EXPECT_EQ(girl->atkKind, 2);
  EXPECT_FALSE(girl->alreadyHit);
  EXPECT_FALSE(girl->alreadyBeHurt);
  EXPECT_NEAR(girl->getPositionX(), std::trunc(kHeroX + 0.75f), 0.01);
  for (mb::Node* child : battle->getChildren())
    EXPECT_EQ(child->className().find("EnemyShowLand"), std::string::npos);  // no landing cloud
}

TEST_F(NinjaTest, TheGirlFacesTheOtherWayAndSlidesAwayWhileSlashing) {
  GirlNinja* girl = settled<GirlNinja>(8, 60);  // the hero is on her left
  EXPECT_TRUE(girl->faceRight);                 // for her: facing -x, toward the hero
  girl->stopCount = 1000;
  girl->setPositionX(kHeroX - 60);
  frames(1);
  EXPECT_FALSE(girl->faceRight);
  EXPECT_FLOAT_EQ(girl->getScaleX(), -0.7f);
  girl->setPositionX(kHeroX + 60);
  frames(1);
  ASSERT_TRUE(girl->faceRight);
  // Near draws: r 1 kan1, 2..4 kan4 sliding +150 (away from the hero), 5 vanish.
  const std::map<int, Outcome> table = {{1, {ENEMY_ATTACK, "kan1", 0}},
                                        {2, {ENEMY_ATTACK, "kan4", 150}},
                                        {5, {ENEMY_VANISH, "yinshen", 0}}};
  std::set<int> seen;
  for (long seed = 1; seed < 300 && seen.size() < table.size(); ++seed) {
    const int r = nextDraw(seed, 5);
    if (!table.count(r) || seen.count(r)) continue;
    seen.insert(r);
    SCOPED_TRACE("r " + std::to_string(r));
    GirlNinja* g = settled<GirlNinja>(8, 60);
    srand48(seed);
    g->NearDistanceConduct();
    expectOutcome(g, table.at(r));
    g->recycling2();
  }
  EXPECT_EQ(seen.size(), table.size());
  // Short draws reseed: 1..8 kan4 sliding +250, 9..10 vanish.
  for (std::int64_t s = kPinnedSecond;; ++s) {
    const int r = reseededDraw(s, 10);
    if (r > 8) continue;
    GirlNinja* g = settled<GirlNinja>(8, 150);
    mb::GameClock::shared().pin(s);
    g->AIConduct(0);
    expectOutcome(g, {ENEMY_ATTACK, "kan4", 250});
    break;
  }
  // From afar she vanishes.
  GirlNinja* far = settled<GirlNinja>(8, 500);
  far->AIConduct(0);
  EXPECT_EQ(far->state, ENEMY_VANISH);
}

TEST_F(NinjaTest, TheGirlFlinchesFromASpinHitAndHasNoLowLifeLooks) {
  struct Case {
    int hurtType;
    const char* movement;
  };
  for (const Case& c :
       {Case{1, "jizhong"}, Case{2, "jidao"}, Case{3, "jizhong"}, Case{9, "zhunbei"}}) {
    mb::RefPtr<Enemy> girl(GirlNinja::create(8, hero));
    girl->getHurt(1, c.hurtType);
    EXPECT_EQ(girl->movement(), c.movement) << "hurtType " << c.hurtType;
  }
  // Not even in the air does she spin.
  mb::RefPtr<Enemy> jumping(GirlNinja::create(8, hero));
  jumping->playJump();
  jumping->getHurt(1, 1);
  EXPECT_EQ(jumping->movement(), "jizhong");

  mb::RefPtr<Enemy> weak(GirlNinja::create(8, hero));
  weak->hp = weak->maxHp / 10;
  weak->playMove();
  EXPECT_EQ(weak->movement(), "run");
  weak->playReady();
  EXPECT_EQ(weak->movement(), "zhunbei");
  EXPECT_EQ(weak->getHurtContentSize(), mb::Size(54, 90));
  weak->atkKind = 4;
  EXPECT_EQ(weak->getAtkContentSize(), mb::Size(117, 150));
}

TEST_F(NinjaTest, TheWhiteNinjaIsABlackNinjaWithItsOwnArtStrengthAndSouls) {
  mb::RefPtr<Enemy> white(WhiteNinja::create(7, hero));
  EXPECT_EQ(white->armature->getArmatureName(), "enemy7");
  EXPECT_EQ(white->maxHp, global->whiteNinjaHp);
  EXPECT_EQ(white->atk, global->whiteNinjaAtk);
  EXPECT_EQ(white->getKillSoul(), global->currentTollgate + 5);
  EXPECT_NE(dynamic_cast<BlackNinja*>(white.get()), nullptr);
}

}  // namespace
}  // namespace enemytest
