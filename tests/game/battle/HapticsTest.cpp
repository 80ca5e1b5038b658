// The battle's moments a player can feel (game/app/Haptics.h), reported by real strokes in a
// real battle: which stroke reports which moment, and nothing without the host's output.
#include <gtest/gtest.h>

#include <vector>

#include "BattleFixture.h"
#include "game/app/Haptics.h"
#include "game/battle/HitFeel.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"

using namespace battletest;

namespace {

// The host's side, kept by the test: every moment the game reported.
class RecordedOutput : public HapticOutput {
 public:
  // The output itself is handed over to setHapticOutput, so it writes into a vector that stays
  // with the test and can be read afterwards.
  explicit RecordedOutput(std::vector<HapticMoment>& felt) : felt_(felt) {}
  void pulse(HapticMoment moment) override { felt_.push_back(moment); }

 private:
  std::vector<HapticMoment>& felt_;
};

class Haptics : public BattleTest {
 protected:
  // The output goes in last, so nothing from starting the battle is recorded. The hero's timers
  // are stopped so that the state a test sets is not changed behind it.
  void SetUp() override {
    BattleTest::SetUp();
    startBattle(1);
    freezeBattleTimers();
    hero = battle->hero;
    hero->unschedule(Hero::kUpdateTimer);
    hero->unschedule(Hero::kBloodReduceTimer);
    setHapticOutput(std::make_unique<RecordedOutput>(felt));
  }
  // Sets the stroke directly and runs one collision pass without a frame, so what is felt comes
  // from that pass alone. The enemy has to be in place before the call.
  void strike(int atkType) {
    hero->setState(HERO_ATTACK);
    hero->atkType = atkType;
    battle->CollisionDetection(0.1f);
  }
  Hero* hero = nullptr;
  std::vector<HapticMoment> felt;
};

struct StrokeCase {
  int atkType;
  bool kills;
  std::vector<HapticMoment> felt;
};

class HapticStrokes : public Haptics, public testing::WithParamInterface<StrokeCase> {};

TEST_P(HapticStrokes, AStrokeReportsItsMomentOnce) {
  const StrokeCase& c = GetParam();
  Enemy* enemy = placeEnemy(1, hero->getPosition());
  // 1 hit point falls to whatever damage the stroke does, while 100000 outlasts it.
  enemy->hp = c.kills ? 1 : 100000;
  strike(c.atkType);
  // Compares the whole list, so a second pulse or a wrong order fails as well.
  EXPECT_EQ(felt, c.felt);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, HapticStrokes,
    testing::Values(StrokeCase{2, false, {}},  // a plain combo stroke is not felt
                    StrokeCase{10, false, {}},
                    StrokeCase{12, false, {HapticMoment::HeavyStroke}},  // the knock-up
                    StrokeCase{16, false, {HapticMoment::HeavyStroke}},  // skill 1
                    StrokeCase{2, true, {HapticMoment::Kill}},           // a kill, however light
                    StrokeCase{12, true, {HapticMoment::Kill}}),         // one pulse, not two
    [](const testing::TestParamInfo<StrokeCase>& info) {
      // Strokes 2 and 12 each appear twice, and test names must be unique, so the ending keeps
      // Stroke12 and Stroke12Kills apart.
      return "Stroke" + std::to_string(info.param.atkType) + (info.param.kills ? "Kills" : "");
    });

TEST_F(Haptics, TheHeroBeingHitIsFelt) {
  Enemy* enemy = placeEnemy(1, hero->getPosition());
  enemy->atkKind = 1;
  battle->CollisionDetection(0.1f);
  // Stops before front() is called on an empty list.
  ASSERT_FALSE(felt.empty());
  EXPECT_EQ(felt.front(), HapticMoment::HeroHit);
}

TEST_F(Haptics, WithoutAnOutputNothingIsReportedAndTheBattleGoesOn) {
  setHapticOutput(nullptr);
  Enemy* enemy = placeEnemy(1, hero->getPosition());
  enemy->hp = 1;
  // With an output in place this stroke would report a kill, so the empty list below is due to the
  // missing output.
  strike(12);
  EXPECT_EQ(enemy->state, ENEMY_DEAD);
  EXPECT_TRUE(felt.empty());
}

TEST(HapticPulseTest, EveryMomentHasAShortPulse) {
  for (HapticMoment m : {HapticMoment::HeroHit, HapticMoment::HeavyStroke, HapticMoment::Kill}) {
    const HapticPulse p = hapticPulse(m);
    EXPECT_GT(p.milliseconds, 0);
    EXPECT_LE(p.milliseconds, 100);
    EXPECT_GT(p.strength, 0.0f);
    EXPECT_LE(p.strength, 1.0f);
  }
  // Being hit has to feel stronger than hitting.
  EXPECT_GT(hapticPulse(HapticMoment::HeroHit).strength,
            hapticPulse(HapticMoment::HeavyStroke).strength);
}

}  // namespace
