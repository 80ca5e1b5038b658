// The hero's play operations, run on a real hero with the stand-in armature and a recording
// audio backend. The expected rows are written out here, independently of the game's table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hero/Hero.h"
#include "tests/game/hero/HeroTestSupport.h"

namespace {

using Play = void (Hero::*)();

// One play operation with everything it is expected to change. The tests walk the whole table, so
// a new operation needs only a new row.
struct Row {
  // Used only in the trace of a failing test; it need not match the method's name.
  const char* name;
  Play play;
  // The states in which the operation must do nothing. In all other states it must be accepted.
  std::vector<HEROSTATE> guards;
  HEROSTATE state;
  int atkType;  // -1: kept
  const char* movement;
  // Listed in the order they are played, since the comparison is made in order.
  std::vector<std::string> sounds;
};

// The table is built on the first call and shared by reference afterwards. Most rows guard against
// the very state they enter. Two differ: playMoonKan is refused in HERO_ATTACK but enters
// HERO_AIR_ATTACK, and playJiZhong is refused during a ground attack as well as during a hit
// reaction. playRun and playTiao keep the attack code.
const std::vector<Row>& rows() {
  static const std::vector<Row> kRows = {
      {"playZhunBei", &Hero::playReady, {HERO_READY}, HERO_READY, 0, "zhunbei", {}},
      {"playKan1",
       &Hero::playSlash1,
       {HERO_ATTACK},
       HERO_ATTACK,
       2,
       "kan1",
       {"music/shoutKan1.mp3", "music/kan1.mp3"}},
      {"playKan2", &Hero::playSlash2, {HERO_ATTACK}, HERO_ATTACK, 3, "kan2", {"music/kan2.mp3"}},
      {"playKan3",
       &Hero::playSlash3,
       {HERO_ATTACK},
       HERO_ATTACK,
       4,
       "kan3",
       {"music/shoutKan3.mp3", "music/kan3.mp3"}},
      {"playKan4", &Hero::playSlash4, {HERO_ATTACK}, HERO_ATTACK, 5, "kan4", {"music/kan5.mp3"}},
      {"playKan5",
       &Hero::playSlash5,
       {HERO_ATTACK},
       HERO_ATTACK,
       6,
       "kan5",
       {"music/shoutKan5.mp3", "music/kan4.mp3"}},
      {"playKan6", &Hero::playSlash6, {HERO_ATTACK}, HERO_ATTACK, 7, "kan6", {"music/kan5.mp3"}},
      {"playKan7",
       &Hero::playSlash7,
       {HERO_ATTACK},
       HERO_ATTACK,
       8,
       "kan7",
       {"music/shoutKan7.mp3", "music/kan2.mp3"}},
      {"playKan8", &Hero::playSlash8, {HERO_ATTACK}, HERO_ATTACK, 9, "kan8", {"music/kan8.mp3"}},
      {"playKan9",
       &Hero::playSlash9,
       {HERO_ATTACK},
       HERO_ATTACK,
       10,
       "kan9",
       {"music/shoutKan9.mp3", "music/kan9.mp3"}},
      {"playKan10",
       &Hero::playSlash10,
       {HERO_ATTACK},
       HERO_ATTACK,
       11,
       "kan10",
       {"music/kan10.mp3"}},
      {"playKan11",
       &Hero::playSlash11,
       {HERO_ATTACK},
       HERO_ATTACK,
       12,
       "kan11",
       {"music/shoutKan11.mp3", "music/kan11.mp3"}},
      {"playKan12",
       &Hero::playSlash12,
       {HERO_ATTACK},
       HERO_ATTACK,
       13,
       "kan12",
       {"music/kan12.mp3"}},
      {"playRunKan",
       &Hero::playRunSlash,
       {HERO_ATTACK},
       HERO_ATTACK,
       1,
       "runkan",
       {"music/kan4.mp3"}},
      {"playXiaKan",
       &Hero::playDownSlash,
       {HERO_ATTACK},
       HERO_ATTACK,
       14,
       "feralswipe",
       {"music/skill5.mp3"}},
      {"playTiaoXiaKan",
       &Hero::playJumpDownSlash,
       {HERO_ATTACK},
       HERO_ATTACK,
       15,
       "lunarpounce",
       {"music/skill6.mp3"}},
      {"playXiaQianKan",
       &Hero::playDownForwardSlash,
       {HERO_ATTACK},
       HERO_ATTACK,
       17,
       "savagefang",
       {"music/shoutSkill2.mp3", "music/skill2.mp3"}},
      {"playJianFeng",
       &Hero::playSwordEdge,
       {HERO_ATTACK},
       HERO_ATTACK,
       18,
       "soultempest",
       {"music/skill3.mp3"}},
      {"playDaFengChe",
       &Hero::playWindmill,
       {HERO_ATTACK},
       HERO_ATTACK,
       19,
       "rabidcyclone",
       {"music/shoutSkill4.mp3", "music/skill4.mp3"}},
      {"playMoonKan",
       &Hero::playMoonSlash,
       {HERO_ATTACK},
       HERO_AIR_ATTACK,
       16,
       "risingmoonslash",
       {"music/kan1.mp3"}},
      {"playTiaoKan1",
       &Hero::playAirSlash1,
       {HERO_AIR_ATTACK},
       HERO_AIR_ATTACK,
       2,
       "kongzhongkan1",
       {"music/kan1.mp3"}},
      {"playTiaoKan2",
       &Hero::playAirSlash2,
       {HERO_AIR_ATTACK},
       HERO_AIR_ATTACK,
       3,
       "kongzhongkan2",
       {"music/kan1.mp3"}},
      {"playTiaoKan3",
       &Hero::playAirSlash3,
       {HERO_AIR_ATTACK},
       HERO_AIR_ATTACK,
       4,
       "kongzhongkan3",
       {"music/kan1.mp3"}},
      {"playTiaoKan4",
       &Hero::playAirSlash4,
       {HERO_AIR_ATTACK},
       HERO_AIR_ATTACK,
       5,
       "kongzhongkan4",
       {"music/kan1.mp3"}},
      {"playRun", &Hero::playRun, {HERO_RUN}, HERO_RUN, -1, "run", {"music/zou.mp3"}},
      {"playTiao", &Hero::playJump, {HERO_JUMP}, HERO_JUMP, -1, "tiao", {"music/tiao.mp3"}},
      {"playJiZhong",
       &Hero::playHurt,
       {HERO_HURT, HERO_ATTACK},
       HERO_HURT,
       0,
       "jizhong",
       {"music/jizhong.mp3"}},
      {"playDao", &Hero::playFall, {HERO_FALLEN}, HERO_FALLEN, 0, "dao", {"music/heroKill.MP3"}},
  };
  return kRows;
}

// The start states for the accepted-state test. A state missing here would be left out of it
// without any failure.
const HEROSTATE kAllStates[] = {HERO_READY, HERO_ATTACK, HERO_AIR_ATTACK, HERO_RUN,
                                HERO_JUMP,  HERO_HURT,   HERO_FALLEN};

// Splits the states for a row: with one guard, six of the seven are tried as accepted starts, and
// for playJiZhong with its two guards, five.
bool guarded(const Row& row, HEROSTATE s) {
  for (HEROSTATE g : row.guards)
    if (g == s) return true;
  return false;
}

class HeroActionTest : public herotest::HeroTest {};

// Every operation from every state it accepts: the state, the code (kept where the row keeps
// it), the movement and the sounds in order.
TEST_F(HeroActionTest, EveryOperationFromEveryAcceptedState) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  for (const Row& row : rows()) {
    for (HEROSTATE from : kAllStates) {
      // Guarding states are left to the next test, which checks that nothing happens in them.
      if (guarded(row, from)) continue;
      SCOPED_TRACE(std::string(row.name) + " from state " + std::to_string(from));
      // The state is set directly and the movement of the pass before stays on the armature, so
      // the operation itself has to bring in the right one.
      hero->setState(from);
      // A marker: rows with -1 must leave this 7 in place, and the others must write their own
      // code over it.
      hero->atkType = 7;
      // Removes the sounds of the pass before, so that the comparison below sees one operation
      // only.
      takeSounds();
      (hero->*row.play)();
      EXPECT_EQ(hero->getState(), row.state);
      EXPECT_EQ(hero->atkType, row.atkType < 0 ? 7 : row.atkType);
      EXPECT_EQ(hero->currentMovement(), row.movement);
      EXPECT_TRUE(hero->armature->getAnimation()->isPlaying());
      EXPECT_EQ(takeSounds(), row.sounds);
    }
  }
}

// Called in a guarding state an operation changes nothing: not the movement (which keeps its
// playhead), not the code, and it makes no sound.
TEST_F(HeroActionTest, GuardStateMakesTheOperationDoNothing) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  for (const Row& row : rows()) {
    for (HEROSTATE guard : row.guards) {
      SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(guard));
      // Puts the armature at a known point, frame 3 of kan3. For the playKan3 row the name alone
      // would not show a restart, but the frame number would.
      hero->armature->getAnimation()->play("kan3");
      hero->armature->getAnimation()->advance(3);
      // Set after the movement is in place, and without disturbing it, so the hero is in the
      // guarding state while kan3 is still shown.
      hero->setState(guard);
      hero->atkType = 9;
      takeSounds();
      (hero->*row.play)();
      EXPECT_EQ(hero->getState(), guard);
      EXPECT_EQ(hero->atkType, 9);
      EXPECT_EQ(hero->currentMovement(), "kan3");
      EXPECT_EQ(hero->armature->getAnimation()->getCurrentFrame(), 3);
      EXPECT_TRUE(takeSounds().empty());
    }
  }
}

// The first slash has put the hero into HERO_ATTACK, which guards the second. The code stays 2,
// that of slash 1, and no second sound is heard.
TEST_F(HeroActionTest, SecondSlashDuringTheFirstDoesNothing) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->playSlash1();
  takeSounds();
  run(3);
  hero->playSlash2();
  EXPECT_EQ(hero->currentMovement(), "kan1");
  EXPECT_EQ(hero->atkType, 2);
  EXPECT_TRUE(takeSounds().empty());
}

// The moon slash is guarded by HERO_ATTACK alone. An air slash is HERO_AIR_ATTACK and can be
// replaced, with the code going from 3 to 16; slash 5 is HERO_ATTACK, so it stays with its code 6.
TEST_F(HeroActionTest, MoonSlashMayReplaceAnAirSlashButNotAGroundAttack) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  hero->playJump();
  hero->playAirSlash2();
  hero->playMoonSlash();
  EXPECT_EQ(hero->currentMovement(), "risingmoonslash");
  EXPECT_EQ(hero->getState(), HERO_AIR_ATTACK);
  EXPECT_EQ(hero->atkType, 16);

  // Begins the second half from standing, so that slash 5 is a plain ground attack.
  hero->setState(HERO_READY);
  hero->playSlash5();
  hero->playMoonSlash();
  EXPECT_EQ(hero->currentMovement(), "kan5");
  EXPECT_EQ(hero->atkType, 6);
}

TEST_F(HeroActionTest, WithSoundOffEveryOperationStillActsSilently) {
  Global::init()->soundOn = false;
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    // Picks a start state that the row accepts. HERO_READY suits all rows except the one that
    // enters it, which starts from HERO_RUN instead.
    hero->setState(row.state == HERO_READY ? HERO_RUN : HERO_READY);
    (hero->*row.play)();
    EXPECT_EQ(hero->getState(), row.state);
    EXPECT_EQ(hero->currentMovement(), row.movement);
  }
  // Checked once after the loop, so a single sound from any of the operations fails the test.
  EXPECT_TRUE(takeSounds().empty());
}

// The other tests compare file names only; this one looks at how each effect was played.
TEST_F(HeroActionTest, SoundsArePlayedOnceAtPlainSettings) {
  Hero* hero = addHero();
  ASSERT_NE(hero, nullptr);
  // Clears the full call records, because the loop below reads whole calls and expects nothing
  // left over from set-up.
  audio->clearCalls();
  // Slash 3 has both a shout and a blade sound, so two calls are checked at once.
  hero->playSlash3();
  ASSERT_EQ(audio->calls().size(), 2u);
  for (const mb::AudioCall& call : audio->calls()) {
    EXPECT_EQ(call.call, "playEffect");
    EXPECT_FALSE(call.loop);
    EXPECT_EQ(call.pitch, 1.0f);
    EXPECT_EQ(call.pan, 0.0f);
    EXPECT_EQ(call.gain, 1.0f);
  }
}

}  // namespace
