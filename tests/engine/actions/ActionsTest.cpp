/*
 * Checks that actions on a node advance frame by frame and finish exactly where they should, alone
 * and when chained, run together or repeated. Each test starts actions on the node that the
 * fixture put into the running scene, steps time with frames(), then compares the outcome. One
 * frame is 1/60 s, so a 0.5 s action ends at frame 30. The later cases stop actions from outside
 * or from a callback, and hold them while the node is out of the scene.
 */
#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "tests/support/EngineFixture.h"

using namespace mb;
using mbtest::Counted;

namespace {

class ActionsTest : public mbtest::EngineTest {
 protected:
  // Not owned here: being a child of the scene keeps it alive, so a test that detaches it has to
  // retain it first.
  Node* node = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    Scene* scene = runScene();
    node = Node::create();
    scene->addChild(node);
  }
};

TEST_F(ActionsTest, IntervalActionsReachTheirEndExactly) {
  // Starting away from the origin tells a relative move from an absolute one: x goes from 10
  // through 25 at frame 15 to 40 at frame 30.
  node->setPosition(10, 10);
  node->runAction(MoveBy::create(0.5f, {30, -30}));
  node->runAction(ScaleTo::create(0.5f, 2.0f));
  node->runAction(RotateBy::create(0.5f, 90));
  frames(15);
  EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
  EXPECT_NEAR(node->getScale(), 1.5f, 1e-4);
  frames(15);
  EXPECT_FLOAT_EQ(node->getPositionX(), 40);
  EXPECT_FLOAT_EQ(node->getPositionY(), -20);
  EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
  EXPECT_FLOAT_EQ(node->getRotation(), 90);
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, MoveToFadeInAndFadeOut) {
  node->setOpacity(0);
  node->runAction(Sequence::create({FadeIn::create(0.1f), FadeOut::create(0.1f)}));
  node->runAction(MoveTo::create(0.2f, {100, 200}));
  frames(6);
  EXPECT_EQ(node->getOpacity(), 255);
  frames(6);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_FLOAT_EQ(node->getPositionX(), 100);
  EXPECT_FLOAT_EQ(node->getPositionY(), 200);
}

TEST_F(ActionsTest, SequenceRunsInOrderAndPassesLeftoverTime) {
  std::vector<int> order;
  node->runAction(
      Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { order.push_back(1); }),
                        CallFunc::create([&] { order.push_back(2); }), DelayTime::create(0.1f),
                        CallFunc::create([&] { order.push_back(3); })}));
  // At frame 6 the first delay ends and both callbacks, having no duration, run in that same step.
  // The second delay counts from there and ends at frame 12; a frame lost at a hand-over would
  // push the 3 past it.
  frames(5);
  EXPECT_TRUE(order.empty());
  frames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  frames(6);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ActionsTest, ZeroDurationActionCompletesInTheStepItStarts) {
  node->runAction(MoveBy::create(0.0f, {5, 0}));
  frames(1);
  EXPECT_FLOAT_EQ(node->getPositionX(), 5);
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndEndsWithTheLongest) {
  node->runAction(Spawn::create({MoveBy::create(0.1f, {6, 0}), FadeTo::create(0.2f, 0)}));
  frames(6);
  EXPECT_FLOAT_EQ(node->getPositionX(), 6);
  EXPECT_EQ(node->numberOfRunningActions(), 1);
  frames(6);
  EXPECT_EQ(node->getOpacity(), 0);
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, RepeatForeverOfAZeroLengthActionRunsOncePerFrame) {
  int calls = 0;
  // A zero-length action is over as soon as it starts, so repeating it until the frame's time is
  // used up would never end. One pass per frame bounds it.
  node->runAction(RepeatForever::create(MoveBy::create(0.0f, {1, 0})));
  node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
  frames(10);
  EXPECT_EQ(calls, 10);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

TEST_F(ActionsTest, RepeatForeverLoopsWithoutDrift) {
  node->runAction(RepeatForever::create(
      Sequence::create({MoveBy::create(0.5f, {30, 0}), MoveBy::create(0.5f, {-30, 0})})));
  // These 6000 frames are 100 passes of 60, so an error left by each pass would add up here.
  frames(60 * 100);
  EXPECT_NEAR(node->getPositionX(), 0, 1e-2);
  frames(30);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-2);
}

TEST_F(ActionsTest, RemoveSelfAndStopAll) {
  Counted::alive = 0;
  Counted* c = Counted::create();
  node->addChild(c);
  c->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create()}));
  // The child is destroyed within these frames, so c must not be used afterwards.
  frames(6);
  EXPECT_TRUE(node->getChildren().empty());
  EXPECT_EQ(Counted::alive, 0);

  node->runAction(MoveBy::create(1.0f, {60, 0}));
  node->runAction(RotateBy::create(1.0f, 60));
  frames(10);
  node->stopAllActions();
  frames(10);
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, ActionStoppingEverythingFromACallbackIsSafe) {
  int after = 0;
  node->runAction(Sequence::create(
      {CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++after; })}));
  node->runAction(MoveBy::create(1, {60, 0}));
  frames(3);
  // The sequence had already started its step; the move was stopped before it began.
  EXPECT_LE(after, 1);
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, ActionsPauseWhileTheNodeIsOffStage) {
  // This reference keeps the node alive between its two parents. Removing it with false keeps the
  // action too, which resumes with 10 of its 30 frames done.
  node->retain();
  node->runAction(MoveBy::create(0.5f, {30, 0}));
  frames(10);
  Node* parent = node->getParent();
  node->removeFromParent(false);
  frames(10);
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
  parent->addChild(node);
  frames(20);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  node->release();
}

}  // namespace
