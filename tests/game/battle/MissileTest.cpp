// Darts, silk and flying swords: hits, parries, the distance drops and the one place where a
// missile leaves its list and the layer.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/sprite/Sprite.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"

using namespace battletest;

// Places darts, silk and flying swords at chosen offsets and runs their collision passes by hand.
// A pass may hurt the hero, accept a parry, cut another missile or drop one that is too far away;
// the tests follow this through the battle's lists, the missiles' parents, the hero's health and
// the combo. SetUp freezes the timers and gives 200 hp and a combo of 7, so a hit shows as lost
// health and a combo of 0, while a parry leaves both untouched. Missiles inspected after their
// removal are held by a RefPtr.
class Missiles : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    startBattle(1);
    freezeBattleTimers();
    hero = battle->hero;
    hero->unschedule(Hero::kUpdateTimer);
    hero->unschedule(Hero::kBloodReduceTimer);
    hero->hp = 200;
    battle->comboNum = 7;
  }
  Hero* hero = nullptr;
};

TEST_F(Missiles, ADartFromTheFrontIsParriedDuringAGroundSlash) {
  hero->playSlash2();
  ASSERT_EQ(hero->state, HERO_ATTACK);
  for (bool faceRight : {true, false}) {
    hero->faceRight = faceRight;
    // In front means on the side the hero faces, so the offset changes sign with faceRight.
    const float front = faceRight ? 10.0f : -10.0f;
    // The reference keeps the dart alive once the battle lets go of it; without one, getParent
    // below could read a freed node.
    mb::RefPtr<mb::Sprite> dart = addDart(hero->getPosition() + mb::Vec2(front, 0));
    battle->DartsCollision(0.2f);
    EXPECT_TRUE(battle->dartList.empty());
    EXPECT_EQ(dart->getParent(), nullptr);
    EXPECT_EQ(hero->hp, 200);
    EXPECT_EQ(battle->comboNum, 7);
  }
}

TEST_F(Missiles, TheSameDartInTheBackHurts) {
  hero->playSlash2();
  // The same slash and distance as in a parry, only on the other side of a hero that faces right.
  addDart(hero->getPosition() + mb::Vec2(-10, 0));
  battle->DartsCollision(0.2f);
  EXPECT_TRUE(battle->dartList.empty());
  EXPECT_EQ(hero->hp, 190);
  EXPECT_EQ(battle->comboNum, 0);
  EXPECT_EQ(countChildren<HeroBeenHitEffect>(), 1);
  EXPECT_EQ(countChildren<ExplosionHitHero>(), 1);
}

TEST_F(Missiles, AnAirborneHeroCannotParry) {
  hero->playJump();
  // In front of the hero, where a ground slash would parry it.
  addDart(hero->getPosition() + mb::Vec2(10, 0));
  battle->DartsCollision(0.2f);
  EXPECT_EQ(hero->hp, 190);
  EXPECT_EQ(hero->state, HERO_JUMP) << "an airborne hero takes the hit without flinching";
}

TEST_F(Missiles, DartsFarFromTheHeroAreDropped) {
  const float w = 800, h = 480;
  const mb::Vec2 at = hero->getPosition();
  struct Case {
    mb::Vec2 offset;
    bool dropped;
  };
  // The limits are one screen, 800 across and 480 up, measured from the hero. Each tested
  // direction has a dart one unit beyond the limit and one just short of it.
  const Case cases[] = {{{w + 1, 0}, true},  {{-w - 1, 0}, true},  {{0, h + 1}, true},
                        {{w - 1, 0}, false}, {{-w + 1, 0}, false}, {{0, h - 1}, false}};
  for (const Case& c : cases) {
    mb::RefPtr<mb::Sprite> dart = addDart(at + c.offset);
    battle->DartsCollision(0.2f);
    EXPECT_EQ(battle->dartList.empty(), c.dropped) << c.offset.x << ", " << c.offset.y;
    EXPECT_EQ(dart->getParent() == nullptr, c.dropped);
    EXPECT_EQ(hero->hp, 200);
    // Clears a dart that was kept before the next case; for one already dropped the call does
    // nothing.
    battle->removeDart(dart.get());
  }
}

TEST_F(Missiles, SilkHurtsAndIsParriedButNeverDroppedForDistance) {
  // Silk costs 20 hp where a dart costs 10, and it leaves the hit effect without the explosion.
  addSilk(hero->getPosition() + mb::Vec2(-5, 0));
  battle->SilkCollision(0.2f);
  EXPECT_EQ(hero->hp, 180);
  EXPECT_EQ(battle->comboNum, 0);
  EXPECT_TRUE(battle->silkList.empty());
  EXPECT_EQ(countChildren<HeroBeenHitEffect>(), 1);
  EXPECT_EQ(countChildren<ExplosionHitHero>(), 0);

  hero->playSlash1();
  battle->comboNum = 3;
  addSilk(hero->getPosition() + mb::Vec2(5, 0));
  battle->SilkCollision(0.2f);
  EXPECT_EQ(hero->hp, 180);
  EXPECT_EQ(battle->comboNum, 3);
  EXPECT_TRUE(battle->silkList.empty());

  // 5000 is far past the 800 at which a dart is dropped, yet the silk stays in its list.
  addSilk(hero->getPosition() + mb::Vec2(5000, 0));
  battle->SilkCollision(0.2f);
  EXPECT_EQ(battle->silkList.size(), 1u);
}

TEST_F(Missiles, AFallenHeroIsNotHitButSwordsStillCut) {
  hero->getHurt(hero->hp);
  ASSERT_EQ(hero->state, HERO_FALLEN);
  const int hp = hero->hp;
  addDart(hero->getPosition());
  addSilk(hero->getPosition());
  battle->DartsCollision(0.2f);
  battle->SilkCollision(0.2f);
  EXPECT_EQ(hero->hp, hp);
  // The missiles are neither used up nor removed: they pass through a fallen hero and remain
  // listed.
  EXPECT_EQ(battle->dartList.size(), 1u);
  EXPECT_EQ(battle->silkList.size(), 1u);

  Enemy* enemy = placeEnemy(1, {500, 140});
  addSword(enemy->getPosition());
  battle->SwordFlyCollision(0.2f);
  // Sword damage is the hero's attack, and it still applies after the hero has fallen.
  EXPECT_EQ(enemy->getHp(), enemy->getMaxHp() - hero->atk);
}

TEST_F(Missiles, SwordsCutDartsAndSilkAndDropBeyondOneAndAHalfWidths) {
  mb::Sprite* sword = addSword({600, 200});
  mb::RefPtr<mb::Sprite> cut = addDart({610, 200});
  mb::RefPtr<mb::Sprite> missed = addDart({600, 400});
  mb::RefPtr<mb::Armature> silk = addSilk({590, 205});
  battle->SwordFlyCollision(0.2f);
  // The dart 10 to the right is cut and the one 200 higher survives.
  EXPECT_EQ(battle->dartList, std::vector<mb::Sprite*>{missed.get()});
  EXPECT_EQ(cut->getParent(), nullptr);
  EXPECT_TRUE(battle->silkList.empty());
  EXPECT_EQ(silk->getParent(), nullptr);
  EXPECT_EQ(battle->swordFlyList.size(), 1u) << "a sword is not used up by cutting";

  // Takes hold of the sword before the pass that drops it, so that its parent can be read
  // afterwards.
  mb::RefPtr<mb::Sprite> held = sword;
  // The limit for swords is 1.5 * 800 = 1200 from the hero; this is one unit past it.
  sword->setPositionX(hero->getPositionX() + 1.5f * 800 + 1);
  battle->SwordFlyCollision(0.2f);
  EXPECT_TRUE(battle->swordFlyList.empty());
  EXPECT_EQ(held->getParent(), nullptr);
}

TEST_F(Missiles, ASwordHurtsAnEnemyAtEveryPassItOverlaps) {
  // The passes on their own timer: 0.6 s over a standing enemy.
  battle->schedule("battle.SwordFlyCollision", 0.2f,
                   [this](float dt) { battle->SwordFlyCollision(dt); });
  Enemy* enemy = placeEnemy(1, {500, 140});
  // Keeps the enemy from falling, and so from moving out from under the sword.
  enemy->getBody()->setDynamic(false);
  mb::Sprite* sword = addSword(enemy->getPosition() + mb::Vec2(20, 30));
  // Enlarged so that the overlap lasts for the whole run.
  sword->setScale(3);
  run(36);
  // Health lost divided by damage per hit gives the number of passes. 36 frames are 0.6 s, which
  // holds three passes of 0.2 s, or four depending on where the first one falls.
  const int hits = (enemy->getMaxHp() - enemy->getHp()) / hero->atk;
  EXPECT_GE(hits, 3);
  EXPECT_LE(hits, 4);
  EXPECT_FALSE(enemy->getAlreadyBeHurt()) << "swords leave the stroke latch alone";
  EXPECT_EQ(battle->comboNum, 7) << "and the combo";
}

TEST_F(Missiles, AMissileLeavesItsListAndTheLayerOnce) {
  mb::RefPtr<mb::Sprite> dart = addDart({500, 300});
  mb::RefPtr<mb::Sprite> other = addDart({520, 300});
  battle->removeDart(dart.get());
  EXPECT_EQ(battle->dartList, std::vector<mb::Sprite*>{other.get()});
  EXPECT_EQ(dart->getParent(), nullptr);
  // Not in the list any more: nothing happens, the other dart is left alone.
  battle->removeDart(dart.get());
  EXPECT_EQ(battle->dartList.size(), 1u);
  EXPECT_EQ(other->getParent(), battle);

  // A dart the battle never listed is not the battle's to remove.
  mb::Sprite* stray = mb::Sprite::create();
  battle->addChild(stray);
  battle->removeDart(stray);
  EXPECT_EQ(stray->getParent(), battle);
}

TEST_F(Missiles, ListsHoldOnlyMissilesStillOnTheLayer) {
  // With the passes running: hits, parries, cuts and drops while frames go by. Every pointer
  // left in a list is a child of the layer (AddressSanitizer sees any freed one).
  startBattle(1);
  for (int i = 0; i < 20; ++i) {
    // Offsets run from -900 to 810, so the outermost darts start beyond the 800 limit while others
    // start close to the hero.
    addDart(battle->hero->getPosition() + mb::Vec2(static_cast<float>(i * 90 - 900), 0));
    addSilk(battle->hero->getPosition() + mb::Vec2(static_cast<float>(i * 40 - 400), 0));
    addSword({static_cast<float>(i * 100), 150});
  }
  const size_t missiles = battle->dartList.size() + battle->silkList.size();
  for (int f = 0; f < 90; ++f) {
    frame();
    for (mb::Sprite* dart : battle->dartList) ASSERT_EQ(dart->getParent(), battle);
    for (mb::Armature* silk : battle->silkList) ASSERT_EQ(silk->getParent(), battle);
    for (mb::Sprite* sword : battle->swordFlyList) ASSERT_EQ(sword->getParent(), battle);
  }
  EXPECT_LT(battle->dartList.size() + battle->silkList.size(), missiles);
  // Tears the battle down inside the test, so that a stale pointer would be touched while the test
  // is still running. The fixture's pointer is cleared because the battle it named is gone.
  mb::Director::shared().reset();
  battle = nullptr;
  mb::AutoreleasePool::shared().drain();
}
