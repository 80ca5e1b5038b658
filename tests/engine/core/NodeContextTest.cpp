// Nodes hold the scheduler and dispatcher they are given instead of asking the director: what
// they schedule before entering a scene keeps its place in the order, and a node entering a
// scene of another context takes everything it registered along.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "tests/support/EngineFixture.h"

using mb::Node;

namespace {

class NodeContextTest : public mbtest::EngineTest {};

TEST_F(NodeContextTest, WhatANodeSchedulesBeforeEnteringRunsWhereItWasAskedInTheOrder) {
  mb::Scene* scene = runScene();
  std::vector<std::string> order;
  Node* first = Node::create();
  scene->addChild(first);
  first->scheduleEveryFrame("first", [&](float) { order.push_back("first"); });
  // As a screen's init does: timers and an action before the node has a parent.
  Node* early = Node::create();
  early->retain();  // across the frames it waits
  early->scheduleEveryFrame("early", [&](float) { order.push_back("early"); });
  early->schedule("earlyInterval", 1.0f / 60, [&](float) { order.push_back("earlyInterval"); });
  early->runAction(mb::MoveBy::create(1.0f, {60, 0}));
  Node* last = Node::create();
  scene->addChild(last);
  last->scheduleEveryFrame("last", [&](float) { order.push_back("last"); });
  last->schedule("lastInterval", 1.0f / 60, [&](float) { order.push_back("lastInterval"); });
  EXPECT_EQ(early->context(), mb::Director::shared().nodeContext());
  EXPECT_TRUE(early->isScheduled("early"));

  frames(2);  // paused until it enters
  EXPECT_EQ(order, (std::vector<std::string>{"first", "last", "lastInterval", "first", "last",
                                             "lastInterval"}));
  EXPECT_EQ(early->getPositionX(), 0);

  order.clear();
  scene->addChild(early);
  frames(1);
  // Its registrations kept their place: ahead of the ones made after them.
  EXPECT_EQ(order,
            (std::vector<std::string>{"first", "early", "last", "earlyInterval", "lastInterval"}));
  EXPECT_NEAR(early->getPositionX(), 1, 1e-3);
  early->release();
}

TEST_F(NodeContextTest, EnteringASceneOfAnotherContextTakesTimersActionsAndListenersAlong) {
  mb::Scheduler scheduler;
  mb::EventDispatcher dispatcher;
  const mb::NodeContext elsewhere{&scheduler, &dispatcher};
  mb::Director& director = mb::Director::shared();
  runScene();

  mb::Scene* other = mb::Scene::create();
  other->retain();
  other->enterContext(elsewhere);
  other->onEnter();

  Node* n = Node::create();
  // The test owns this context: open it as a director opens its own (after n is made, so n
  // starts in the director's), and close it before its scheduler and dispatcher go.
  Node::openContext(elsewhere);
  int ticks = 0;
  std::vector<std::string> order;
  n->scheduleEveryFrame("a", [&](float) {
    ++ticks;
    order.push_back("a");
  });
  n->scheduleEveryFrame("b", [&](float) { order.push_back("b"); });
  n->runAction(mb::MoveBy::create(1.0f, {60, 0}));
  auto listener = mb::TouchListener::create();
  listener->onTouchBegan = [](const mb::Touch&) { return true; };
  director.getEventDispatcher().addTouchListener(listener, n);
  const size_t listenersBefore = director.getEventDispatcher().touchListenerCount();

  other->addChild(n);
  EXPECT_EQ(n->context(), elsewhere);
  EXPECT_FALSE(director.getScheduler().isScheduled(n, "a"));
  EXPECT_EQ(director.getScheduler().actionCount(n), 0);
  EXPECT_EQ(director.getEventDispatcher().touchListenerCount(), listenersBefore - 1);
  EXPECT_EQ(dispatcher.touchListenerCount(), 1u);

  frames(3);  // the director's frames no longer run them
  EXPECT_EQ(ticks, 0);
  for (int i = 0; i < 2; ++i) scheduler.tick(1.0f / 60);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_NEAR(n->getPositionX(), 2, 1e-3);

  // Its clean-up reaches the context it is in now.
  n->removeFromParent(true);
  EXPECT_FALSE(scheduler.isScheduled(n, "a"));
  EXPECT_EQ(scheduler.actionCount(), 0u);
  scheduler.tick(1.0f / 60);  // lets go of the stopped action
  EXPECT_EQ(dispatcher.touchListenerCount(), 0u);
  other->onExit();
  other->cleanup();
  other->release();
  Node::closeContext(elsewhere);
}

TEST_F(NodeContextTest, ANodeMadeWithoutAContextSchedulesNothingAndSaysSo) {
  Node::openContext({});
  Node* stray = Node::create();
  stray->retain();
  Node::closeContext({});
  mb::LogBook::shared().clear();
  int ticks = 0;
  stray->scheduleEveryFrame("t", [&](float) { ++ticks; });
  stray->runAction(mb::MoveBy::create(1.0f, {60, 0}));
  EXPECT_FALSE(stray->isScheduled("t"));
  EXPECT_EQ(stray->numberOfRunningActions(), 0);
  ASSERT_FALSE(mb::LogBook::shared().recent().empty());
  EXPECT_NE(mb::LogBook::shared().recent().back().find("no scheduler"), std::string::npos);
  // Entering a running scene gives it one; from then on it schedules as any node.
  runScene()->addChild(stray);
  stray->scheduleEveryFrame("t", [&](float) { ++ticks; });
  frames(2);
  EXPECT_EQ(ticks, 2);
  stray->release();
}

}  // namespace
