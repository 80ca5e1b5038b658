/*
 * Checks the per-node timers and per-frame updates: when they fire, in what order, and what
 * happens when callbacks change the schedule while it is running. Callbacks are registered on
 * nodes under string keys, frames() steps the engine, and counters or logs captured by reference
 * show what ran. Intervals are turned into whole frames, which is why the tests can expect exact
 * frame numbers. A node's timers advance only while it is in the running scene and the director is
 * not paused.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Scheduler.h"
#include "tests/support/EngineFixture.h"

using mb::Node;
using mbtest::Counted;

namespace {

class SchedulerTest : public mbtest::EngineTest {};

TEST_F(SchedulerTest, IntervalTimersKeepTheirCadenceOverTenMinutes) {
  mb::Scene* scene = runScene();
  Node* n = Node::create();
  scene->addChild(n);
  const std::vector<std::pair<float, int>> intervals = {
      {0.1f, 6}, {0.2f, 12}, {1.0f, 60}, {2.0f, 120}};
  std::map<int, std::vector<long>> firings;
  // The callbacks read this by reference, so it has to hold the number of the frame being run; the
  // loop below therefore counts from 1.
  long frame = 0;
  // The init-capture gives each callback its own copy of the frame count, since the loop's binding
  // is gone by the time the callback runs.
  for (auto [seconds, every] : intervals)
    n->schedule("t" + std::to_string(every), seconds, [&, every = every](float dt) {
      firings[every].push_back(frame);
      EXPECT_NEAR(dt, every / 60.0f, 1e-6);
    });
  // Ten minutes at 60 frames a second. The 0.1 s timer must fire 6000 times, at frames 6, 12, 18
  // and so on, so a single late firing fails the check.
  for (frame = 1; frame <= 36000; ++frame) frames(1);
  for (auto [seconds, every] : intervals) {
    const auto& f = firings[every];
    ASSERT_EQ(f.size(), static_cast<size_t>(36000 / every)) << seconds;
    for (size_t i = 0; i < f.size(); ++i)
      ASSERT_EQ(f[i], static_cast<long>((i + 1) * every)) << seconds;
  }
}

TEST_F(SchedulerTest, OrderWithinAFrameIsActionsThenUpdatesThenTimers) {
  mb::Scene* scene = runScene();
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a);
  scene->addChild(b);
  std::vector<std::string> seen;
  // The timers are registered b first and a second, against the order of the nodes in the scene,
  // to show that registration order decides. One sixtieth of a second makes both due in the first
  // frame.
  b->schedule("timer-b", 1 / 60.0f, [&](float) { seen.push_back("timer b"); });
  a->scheduleEveryFrame("update-a", [&](float) { seen.push_back("update a"); });
  a->schedule("timer-a", 1 / 60.0f, [&](float) { seen.push_back("timer a"); });
  b->scheduleEveryFrame("update-b", [&](float) { seen.push_back("update b"); });
  a->runAction(mb::RepeatForever::create(mb::CallFunc::create([&] { seen.push_back("action"); })));
  frames(1);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"action", "update a", "update b", "timer b", "timer a"}));
}

TEST_F(SchedulerTest, OnceFiresOnceAndRepeatCountsExtraFirings) {
  mb::Scene* scene = runScene();
  Node* n = Node::create();
  scene->addChild(n);
  int once = 0, thrice = 0;
  n->scheduleOnce("once", 1.0f, [&](float) { ++once; });
  // The 2 counts firings after the first one, so three in total; the 0.5 s is the initial delay.
  n->schedule(
      "thrice", 0.1f, [&](float) { ++thrice; }, 2, 0.5f);
  frames(59);
  EXPECT_EQ(once, 0);
  frames(1);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(n->isScheduled("once"));
  frames(600);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(thrice, 3);
}

TEST_F(SchedulerTest, CancelOneOrAll) {
  mb::Scene* scene = runScene();
  Node* n = Node::create();
  scene->addChild(n);
  int a = 0, b = 0;
  n->scheduleEveryFrame("a", [&](float) { ++a; });
  n->schedule("b", 0.1f, [&](float) { ++b; });
  frames(6);
  n->unschedule("a");
  frames(6);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 2);
  n->unscheduleAll();
  frames(12);
  EXPECT_EQ(b, 2);
}

TEST_F(SchedulerTest, TimersArePausedWhileTheNodeIsNotInTheRunningScene) {
  mb::Scene* scene = runScene();
  Node* n = Node::create();
  int ticks = 0;
  n->schedule("t", 0.1f, [&](float) { ++ticks; });
  // No parent holds the node yet, and later it is detached again, so the test keeps its own
  // reference until the end.
  n->retain();
  frames(30);
  EXPECT_EQ(ticks, 0);  // never entered
  scene->addChild(n);
  frames(5);
  n->removeFromParent(false);
  frames(30);
  scene->addChild(n);
  frames(1);
  EXPECT_EQ(ticks, 1);  // 5 + 1 frames counted while running
  n->release();
}

TEST_F(SchedulerTest, DirectorPauseStopsTimersAndActionsUntilResume) {
  mb::Scene* scene = runScene();
  Node* n = Node::create();
  scene->addChild(n);
  int ticks = 0;
  n->scheduleEveryFrame("t", [&](float) { ++ticks; });
  n->runAction(mb::MoveBy::create(1.0f, {60, 0}));
  frames(10);
  mb::Director::shared().pause();
  frames(10);
  EXPECT_EQ(ticks, 10);
  EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
  mb::Director::shared().resume();
  frames(10);
  EXPECT_EQ(ticks, 20);
  EXPECT_NEAR(n->getPositionX(), 20, 1e-3);
}

TEST_F(SchedulerTest, NodeRemovingItselfFromItsOwnUpdateDoesNotSkipOthers) {
  Counted::alive = 0;
  mb::Scene* scene = runScene();
  std::vector<int> calls(4, 0);
  // Node 1 leaves during the update pass. If its entry were erased in place, node 2 would move
  // into its slot and miss that frame, giving 2 calls instead of 3.
  for (int i = 0; i < 4; ++i) {
    Counted* n = Counted::create();
    scene->addChild(n);
    n->scheduleEveryFrame("u", [&calls, i, n](float) {
      ++calls[i];
      if (i == 1) n->removeFromParent();
    });
  }
  frames(3);
  EXPECT_EQ(calls, (std::vector<int>{3, 1, 3, 3}));
  EXPECT_EQ(Counted::alive, 3);  // the removed node is gone, nothing dangles
}

TEST_F(SchedulerTest, CallbacksMayRemoveOtherNodesAndAddTimers) {
  mb::Scene* scene = runScene();
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a);
  scene->addChild(b);
  int bCalls = 0, added = 0;
  // This update was registered before b's, so b is removed in frame 1 before its own turn comes.
  // The pointer is cleared because the node may be destroyed by the removal.
  a->scheduleEveryFrame("kill-b", [&](float) {
    if (b) {
      b->removeFromParent();
      b = nullptr;
    }
    if (!a->isScheduled("new")) a->scheduleEveryFrame("new", [&](float) { ++added; });
  });
  b->scheduleEveryFrame("b", [&](float) { ++bCalls; });
  frames(3);
  EXPECT_EQ(bCalls, 0);
  EXPECT_EQ(added, 2);  // added in frame 1, runs from frame 2
}

TEST_F(SchedulerTest, RescheduleFromOwnCallbackIsSafe) {
  mb::Scene* scene = runScene();
  Node* n = Node::create();
  scene->addChild(n);
  int fired = 0;
  // The function captures itself by reference, so it must outlive the last frame that can fire it.
  // Each firing reuses the key that is just being served and waits a fresh 6 frames: 60 / 6 = 10.
  std::function<void(float)> rearm = [&](float) {
    ++fired;
    n->scheduleOnce("again", 0.1f, rearm);
  };
  n->scheduleOnce("again", 0.1f, rearm);
  frames(60);
  EXPECT_EQ(fired, 10);
}

TEST_F(SchedulerTest, SecondsRoundToWholeFrames) {
  // Zero is raised to one frame, the shortest period. 0.02 s is 1.2 frames and goes to the nearest
  // whole number, 1, rather than up to 2.
  EXPECT_EQ(mb::Scheduler::framesFor(0.0f), 1u);
  EXPECT_EQ(mb::Scheduler::framesFor(0.1f), 6u);
  EXPECT_EQ(mb::Scheduler::framesFor(0.2f), 12u);
  EXPECT_EQ(mb::Scheduler::framesFor(0.02f), 1u);
  EXPECT_EQ(mb::Scheduler::framesFor(4.0f), 240u);
}

}  // namespace
