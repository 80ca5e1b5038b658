// Playing movements on the knight: the end of a movement, looping, blending, frame events and
// the handling of unknown names.
#include <gtest/gtest.h>

#include "ArmatureTestSupport.h"

namespace mb {
namespace {

using ArmaturePlayTest = testing::ArmatureTest;

// One recorded frame event. The origin is the frame the event is placed on, and current is the
// frame the movement had reached when it was reported; the two differ when an advance passes the
// event. The bone pointer is not owned.
struct Fired {
  Bone* bone;
  std::string event;
  int origin, current;
};

TEST_F(ArmaturePlayTest, ANonLoopingMovementPlaysItsFramesThenStops) {
  RefPtr<Armature> knight = makeKnight();
  ArmatureAnimation* anim = knight->getAnimation();
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->getCurrentMovementID(), "");
  anim->play("slash");
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_EQ(anim->getCurrentMovementID(), "slash");
  EXPECT_EQ(anim->getCurrentFrame(), 0);
  // Frames count from 0, so the twelfth is 11. The movement still plays there and stops on
  // reaching 12, which is then kept as the current frame however far it is advanced.
  anim->advance(11);  // frame 11, the last of its 12
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_EQ(anim->getCurrentFrame(), 11);
  anim->advance(1);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->getCurrentFrame(), 12);
  EXPECT_EQ(anim->getCurrentMovementID(), "slash");
  // The end pose stays: the arm has swung back to its rest angle.
  EXPECT_FLOAT_EQ(knight->getBone("arm")->getRotation(), 90);
  anim->advance(30);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(anim->getCurrentFrame(), 12);
}

TEST_F(ArmaturePlayTest, ALoopingMovementPlaysUntilReplaced) {
  RefPtr<Armature> knight = makeKnight();
  ArmatureAnimation* anim = knight->getAnimation();
  anim->play("idle");
  Bone* body = knight->getBone("body");
  anim->advance(10);
  EXPECT_FLOAT_EQ(body->getPositionY(), 34);  // the top of the bob
  anim->advance(10);                          // frame 20 is frame 0 of the next pass
  EXPECT_EQ(anim->getCurrentFrame(), 0);
  EXPECT_FLOAT_EQ(body->getPositionY(), 30);
  // Fifty whole passes in one call change nothing but the pass, so frame 5 remains: halfway up the
  // bob from 30 to 34, which is 32.
  anim->advance(20 * 50 + 5);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_EQ(anim->getCurrentFrame(), 5);
  EXPECT_FLOAT_EQ(body->getPositionY(), 32);
  anim->play("slash");
  anim->advance(12);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(ArmaturePlayTest, LoopAndBlendCanBeOverridden) {
  RefPtr<Armature> knight = makeKnight();
  ArmatureAnimation* anim = knight->getAnimation();
  // The second argument is the blend length in frames and the third is the loop setting. With
  // looping on, 36 frames are three passes of "slash" and end on frame 0.
  anim->play("slash", 0, 1);
  anim->advance(12 * 3);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_EQ(anim->getCurrentFrame(), 0);
  // Looping is switched off for a movement that otherwise loops, so it ends after its 20 frames.
  anim->play("idle", -1, 0);
  anim->advance(20);
  EXPECT_FALSE(anim->isPlaying());
  anim->playWithIndex(1);
  EXPECT_EQ(anim->getCurrentMovementID(), "slash");
}

// The arm's angle in "slash" at frame f, from the file: 90 - 90 * (1 - easeOut(f / 12)).
float slashArm(int f) {
  // Worked values: frame 0 gives 0 degrees, frame 3 gives t = 0.25, eased = 0.4375 and 39.375
  // degrees, frame 6 gives 67.5, and frame 12 is back at 90.
  float t = f / 12.0f;
  float eased = 1 - (1 - t) * (1 - t);
  return 90 - 90 * (1 - eased);
}

TEST_F(ArmaturePlayTest, ABlendFadesFromThePoseAtTheSwitch) {
  RefPtr<Armature> knight = makeKnight();
  ArmatureAnimation* anim = knight->getAnimation();
  Bone* arm = knight->getBone("arm");
  Bone* body = knight->getBone("body");
  anim->play("idle");  // the first movement starts without a fade
  EXPECT_FLOAT_EQ(arm->getRotation(), 90);
  anim->advance(5);
  EXPECT_FLOAT_EQ(body->getPositionY(), 32);
  anim->play("slash");  // blend 6 frames, from the file
  // At the switch the pose is still the old one.
  EXPECT_FLOAT_EQ(arm->getRotation(), 90);
  EXPECT_FLOAT_EQ(body->getPositionY(), 32);
  anim->advance(3);  // halfway through the fade
  // The movement itself runs on during the fade, so its pose at frame 3 is the target, not its
  // first pose. With 39.375 degrees and a weight of 3 / 6, the arm stands at 90 - 50.625 * 0.5 =
  // 64.6875.
  float own = slashArm(3);
  EXPECT_LT(own, 90);
  EXPECT_NEAR(arm->getRotation(), 90 + (own - 90) * 0.5f, 1e-4);
  EXPECT_NEAR(body->getPositionY(), 31, 1e-5);  // halfway from 32 to the slash's rest 30
  anim->advance(3);                             // the fade is over: the movement's own pose
  EXPECT_NEAR(arm->getRotation(), slashArm(6), 1e-4);
  EXPECT_FLOAT_EQ(body->getPositionY(), 30);
}

TEST_F(ArmaturePlayTest, ABlendOfZeroSwitchesAtOnce) {
  RefPtr<Armature> knight = makeKnight();
  ArmatureAnimation* anim = knight->getAnimation();
  anim->play("idle");
  anim->play("slash", 0);
  // No advance is needed: play() applies the new pose itself, taking the arm from 90 straight to 0
  // degrees.
  EXPECT_NEAR(knight->getBone("arm")->getRotation(), slashArm(0), 1e-4);
}

// Holds a knight whose frame events are collected in fired. Tests that install their own frame
// callback replace this one, and then fired only grows if that callback adds to it.
class ArmatureEventTest : public testing::ArmatureTest {
 protected:
  void SetUp() override {
    testing::ArmatureTest::SetUp();
    knight = makeKnight();
    knight->getAnimation()->setFrameEventCallback(
        [this](Bone* bone, const std::string& event, int origin, int current) {
          fired.push_back({bone, event, origin, current});
        });
  }
  RefPtr<Armature> knight;
  std::vector<Fired> fired;
};

TEST_F(ArmatureEventTest, AnEventFiresOnceWhenItsFrameIsReached) {
  ArmatureAnimation* anim = knight->getAnimation();
  anim->play("slash");
  anim->advance(5);
  EXPECT_TRUE(fired.empty());
  anim->advance(1);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].bone, knight->getBone("hand"));
  EXPECT_EQ(fired[0].event, "hit");
  EXPECT_EQ(fired[0].origin, 6);
  EXPECT_EQ(fired[0].current, 6);
  // This runs past the end of the movement, which does not loop, so the event cannot come round
  // again.
  anim->advance(30);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ArmatureEventTest, ALoopFiresItsEventsOncePerPass) {
  ArmatureAnimation* anim = knight->getAnimation();
  anim->play("slash", 0, 1);
  // A single advance crosses frame 6 three times, after 6, 18 and 30 steps. Each crossing is
  // reported, with the origin given within the pass.
  anim->advance(12 * 3);
  ASSERT_EQ(fired.size(), 3u);
  for (const Fired& f : fired) EXPECT_EQ(f.origin, 6);
}

TEST_F(ArmatureEventTest, AFrameZeroEventComesWithTheFirstAdvanceThenOnEveryPass) {
  ArmatureAnimation* anim = knight->getAnimation();
  anim->play("idle");
  EXPECT_TRUE(fired.empty());  // play() calls nothing back
  anim->advance(1);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].event, "step");
  EXPECT_EQ(fired[0].origin, 0);
  EXPECT_EQ(fired[0].current, 1);
  // 1 + 19 = 20 steps, the length of "idle". The event comes on arrival at frame 0 here, not with
  // the advance after it as it did following play().
  anim->advance(19);  // onto frame 0 of the second pass
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[1].origin, 0);
  EXPECT_EQ(fired[1].current, 0);
}

TEST_F(ArmatureEventTest, AnEventSeesThePoseOfItsFrame) {
  ArmatureAnimation* anim = knight->getAnimation();
  float angle = 0;
  // The angle is read inside the callback, because by the time advance() returns the arm has moved
  // on to the end pose.
  anim->setFrameEventCallback([&](Bone* bone, const std::string&, int, int) {
    angle = bone->getParentBone()->getRotation();
  });
  anim->play("slash", 0);
  // The steps run from 0 to 12 with the event on 6. The callback must find 67.5 degrees, while the
  // pose at the end of the jump is 90. The zero blend keeps a fade from altering either.
  anim->advance(12);  // one jump over the event's frame
  EXPECT_NEAR(angle, slashArm(6), 1e-4);
}

TEST_F(ArmatureEventTest, ACallbackMayReplaceTheMovementOrDropTheArmature) {
  ArmatureAnimation* anim = knight->getAnimation();
  anim->setFrameEventCallback([&](Bone*, const std::string& event, int, int) {
    fired.push_back({nullptr, event, 0, 0});
    // This calls play() while advance() is still working through the old movement, so advance()
    // must not go on with the movement it started with.
    if (event == "hit") anim->play("idle", 0);
  });
  anim->play("slash", 0, 1);
  anim->advance(6);
  // One entry shows that starting "idle" did not report its own frame 0 event within the same
  // advance.
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(anim->getCurrentMovementID(), "idle");
  EXPECT_EQ(anim->getCurrentFrame(), 0);
  // Dropping the last reference from inside the callback (the pool's is gone already).
  AutoreleasePool::shared().drain();
  // The next step only means something if this member holds the sole reference, so the count is
  // checked first.
  ASSERT_EQ(knight->referenceCount(), 1);
  // The callback empties knight, so the calls go through a plain pointer. It must not be used once
  // advance() below has returned.
  Armature* raw = knight.get();
  raw->getAnimation()->setFrameEventCallback(
      [&](Bone*, const std::string&, int, int) { knight.reset(); });
  // The frame 0 event of "idle" is still pending from the switch and triggers the reset at once,
  // with most of the 25 frames yet to run.
  raw->getAnimation()->advance(25);
  EXPECT_FALSE(knight);
}

TEST_F(ArmatureEventTest, MovementEventsReportStartEndAndLoops) {
  ArmatureAnimation* anim = knight->getAnimation();
  std::vector<std::pair<MovementEventType, std::string>> got;
  anim->setMovementEventCallback([&](Armature* a, MovementEventType type, const std::string& id) {
    EXPECT_EQ(a, knight.get());
    got.emplace_back(type, id);
  });
  anim->play("idle");
  // Two passes of 20 frames, hence two LoopComplete entries.
  anim->advance(40);
  anim->play("slash");
  anim->advance(12);
  using T = MovementEventType;
  // Replacing "idle" adds no Complete for it; that type is reported for the movement that runs out
  // by itself.
  std::vector<std::pair<T, std::string>> expected = {{T::Start, "idle"},
                                                     {T::LoopComplete, "idle"},
                                                     {T::LoopComplete, "idle"},
                                                     {T::Start, "slash"},
                                                     {T::Complete, "slash"}};
  EXPECT_EQ(got, expected);
}

TEST_F(ArmaturePlayTest, AnUnknownMovementLogsOnceAndChangesNothing) {
  RefPtr<Armature> knight = makeKnight();
  ArmatureAnimation* anim = knight->getAnimation();
  anim->play("idle");
  anim->advance(5);
  float y = knight->getBone("body")->getPositionY();
  LogCapture capture;
  anim->play("dance");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("knight"), std::string::npos);
  EXPECT_NE(capture.lines()[0].find("\"dance\""), std::string::npos);
  EXPECT_EQ(anim->getCurrentMovementID(), "idle");
  EXPECT_EQ(anim->getCurrentFrame(), 5);
  EXPECT_TRUE(anim->isPlaying());
  EXPECT_FLOAT_EQ(knight->getBone("body")->getPositionY(), y);
  capture.clear();
  // The knight has two movements, at 0 and 1, so these indices lie just outside the range on
  // either side. Each logs one line and leaves "idle" playing.
  anim->playWithIndex(2);
  anim->playWithIndex(-1);
  EXPECT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(anim->getCurrentMovementID(), "idle");
}

TEST_F(ArmaturePlayTest, KeysSwitchDisplaysAndOpacity) {
  RefPtr<Armature> knight = makeKnight();
  Bone* hand = knight->getBone("hand");
  // The pointer is kept to show later that a display switched out is hidden, not destroyed.
  Node* sword = hand->getDisplayRenderNode();
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(hand->getDisplayIndex(), 0);
  knight->getAnimation()->play("slash");
  // Opacity is interpolated between keys, 191.5 here, but the display index is not: it keeps the
  // value of the earlier key until frame 8.
  knight->getAnimation()->advance(4);
  EXPECT_EQ(hand->getDisplayIndex(), 0);
  EXPECT_EQ(hand->getOpacity(), 192);  // halfway from 255 to 128, rounded
  knight->getAnimation()->advance(4);
  EXPECT_EQ(hand->getDisplayIndex(), 1);
  EXPECT_EQ(hand->getOpacity(), 128);
  EXPECT_NE(hand->getDisplayRenderNode(), sword);
  EXPECT_FALSE(sword->isVisible());
  EXPECT_TRUE(hand->getDisplayRenderNode()->isVisible());
}

TEST_F(ArmaturePlayTest, ADisplayChosenInCodeHoldsUntilTheMovementSwitches) {
  RefPtr<Armature> knight = makeKnight();
  Bone* hand = knight->getBone("hand");
  knight->getAnimation()->play("slash");
  knight->getAnimation()->advance(1);
  // An index of -1 is valid and means showing nothing, unlike 2 below, which is refused with a log
  // line and leaves the display as it was.
  EXPECT_TRUE(hand->changeDisplayWithIndex(-1));
  EXPECT_EQ(hand->getDisplayRenderNode(), nullptr);
  // Frames without a new display key must not put the file's display back over the one set in
  // code.
  knight->getAnimation()->advance(3);
  EXPECT_EQ(hand->getDisplayIndex(), -1);
  knight->getAnimation()->advance(4);  // frame 8 switches to the broken sword
  EXPECT_EQ(hand->getDisplayIndex(), 1);
  LogCapture capture;
  EXPECT_FALSE(hand->changeDisplayWithIndex(2));
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(hand->getDisplayIndex(), 1);
}

// The per-frame step: 1/60 s is one frame, however the seconds add up.
TEST_F(ArmaturePlayTest, UpdateStepsWholeFrames) {
  RefPtr<Armature> a = makeKnight();
  RefPtr<Armature> b = makeKnight();
  a->getAnimation()->play("idle");
  b->getAnimation()->play("idle");
  // Both ways must reach frame 137 % 20 = 17. The positions are compared exactly, which holds only
  // if the pose comes from the frame number and not from a sum of seconds.
  for (int i = 0; i < 137; ++i) a->getAnimation()->update(1.0f / 60.0f);
  b->getAnimation()->advance(137);
  EXPECT_EQ(a->getAnimation()->getCurrentFrame(), b->getAnimation()->getCurrentFrame());
  EXPECT_EQ(a->getBone("body")->getPositionY(), b->getBone("body")->getPositionY());
  // Half-frame steps have to be carried over until they make a whole frame: ten of them add 5, and
  // 142 % 20 is 2.
  for (int i = 0; i < 10; ++i) a->getAnimation()->update(1.0f / 120.0f);
  EXPECT_EQ(a->getAnimation()->getCurrentFrame(), (137 + 5) % 20);
}

}  // namespace
}  // namespace mb
