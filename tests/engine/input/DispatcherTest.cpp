/*
 * Checks which listeners a touch or key reaches and in what order, by sending events through the
 * shared Director and comparing a log of short strings. Tests hang nodes in the running scene and
 * give them listeners that write to that one log, so its order is the order of delivery. A
 * listener's answer to the beginning of a touch decides whether it gets the rest of that touch,
 * which is followed by finger id. The later tests cover what lies around this: fixed priorities,
 * hidden or removed nodes, a disabled dispatcher and keys.
 */
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "tests/support/EngineFixture.h"

using namespace mb;

namespace {

class DispatcherTest : public mbtest::EngineTest {
 protected:
  Scene* scene = nullptr;
  std::vector<std::string> log;
  void SetUp() override {
    EngineTest::SetUp();
    scene = runScene();
  }
  // A listener on `node` that claims touches inside `area` and logs what it gets.
  std::shared_ptr<TouchListener> listen(const std::string& who, Node* node, Rect area,
                                        bool swallow) {
    // With a null node the listener is returned without being registered, so the caller can add it
    // under a fixed priority instead.
    auto l = TouchListener::create();
    l->swallowTouches = swallow;
    // The name and the area are captured by value because the callbacks run long after this
    // function has returned. Returning true claims the touch; "passed" in the log means the
    // listener was asked and declined.
    l->onTouchBegan = [this, who, area](const Touch& t) {
      bool inside = area.containsPoint(t.getLocation());
      log.push_back(who + (inside ? " began" : " passed"));
      return inside;
    };
    l->onTouchMoved = [this, who](const Touch& t) {
      log.push_back(who + " moved " + std::to_string(t.id));
    };
    l->onTouchEnded = [this, who](const Touch& t) {
      log.push_back(who + " ended " + std::to_string(t.id));
    };
    l->onTouchCancelled = [this, who](const Touch&) { log.push_back(who + " cancelled"); };
    if (node) Director::shared().getEventDispatcher().addTouchListener(l, node);
    return l;
  }
  // Goes in through the Director, as real input would, so its handling is tested along with the
  // dispatcher's.
  void touch(TouchPhase p, int id, float x, float y) {
    Director::shared().handleTouch(p, id, {x, y});
  }
};

TEST_F(DispatcherTest, TopmostNodeIsAskedFirstAndSwallows) {
  Node* back = Node::create();
  Node* front = Node::create();
  // The front node is added first but has the higher z, so the result shows that z decides and not
  // the order of adding.
  scene->addChild(front, 5);
  scene->addChild(back, 1);
  listen("back", back, {0, 0, 800, 480}, true);
  listen("front", front, {0, 0, 100, 100}, true);
  touch(TouchPhase::Began, 1, 50, 50);
  touch(TouchPhase::Ended, 1, 50, 50);
  // x = 500 lies outside the front's 100 by 100 area, so it declines and the back gets its turn.
  // For touch 1 the back was not even asked, since the front had swallowed it.
  touch(TouchPhase::Began, 2, 500, 50);
  touch(TouchPhase::Ended, 2, 500, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"front began", "front ended 1", "front passed",
                                           "back began", "back ended 2"}));
}

TEST_F(DispatcherTest, NonSwallowingClaimLetsOthersClaimToo) {
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a, 1);
  scene->addChild(b, 2);
  listen("a", a, {0, 0, 800, 480}, false);
  listen("b", b, {0, 0, 800, 480}, false);
  // Both areas cover the point and neither swallows, so both claim the touch and both get the
  // move, b first because of its higher z.
  touch(TouchPhase::Began, 1, 10, 10);
  touch(TouchPhase::Moved, 1, 20, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"b began", "a began", "b moved 1", "a moved 1"}));
}

TEST_F(DispatcherTest, TwoFingersAreTrackedEachOnItsOwn) {
  Node* stick = Node::create();
  Node* button = Node::create();
  // Both nodes have the default z, so the one added later is in front. That is why the log starts
  // with "button passed" although the touch is on the stick.
  scene->addChild(stick);
  scene->addChild(button);
  listen("stick", stick, {0, 0, 200, 200}, true);
  listen("button", button, {600, 0, 200, 200}, true);
  touch(TouchPhase::Began, 1, 100, 100);  // thumb on the joystick
  touch(TouchPhase::Moved, 1, 120, 100);
  touch(TouchPhase::Began, 2, 700, 100);  // other thumb taps attack
  touch(TouchPhase::Moved, 1, 130, 100);
  touch(TouchPhase::Ended, 2, 700, 100);
  touch(TouchPhase::Ended, 1, 130, 100);
  std::vector<std::string> expected = {"button passed", "stick began",   "stick moved 1",
                                       "button began",  "stick moved 1", "button ended 2",
                                       "stick ended 1"};
  EXPECT_EQ(log, expected);
  // A finished touch has to be forgotten, or its id would still point at its old claimers.
  EXPECT_EQ(Director::shared().getEventDispatcher().activeTouchCount(), 0u);
}

TEST_F(DispatcherTest, UnclaimedTouchDeliversNothingLater) {
  Node* n = Node::create();
  scene->addChild(n);
  listen("n", n, {0, 0, 10, 10}, true);
  touch(TouchPhase::Began, 1, 50, 50);
  // The move enters the listener's area but comes too late: a touch that nobody claimed when it
  // began stays unclaimed.
  touch(TouchPhase::Moved, 1, 5, 5);
  touch(TouchPhase::Ended, 1, 5, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"n passed"}));
}

TEST_F(DispatcherTest, FixedPrioritiesSitAroundTheSceneGraph) {
  Node* n = Node::create();
  scene->addChild(n);
  auto& disp = Director::shared().getEventDispatcher();
  // Added in the reverse of the expected order, so the priorities alone must sort them: -10 before
  // the scene graph, 10 after it. The empty areas make each one decline, which lets the touch
  // travel through all three.
  disp.addTouchListener(listen("late", nullptr, {0, 0, 0, 0}, false), 10);
  disp.addTouchListener(listen("early", nullptr, {0, 0, 0, 0}, false), -10);
  listen("graph", n, {0, 0, 0, 0}, false);
  touch(TouchPhase::Began, 1, 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"early passed", "graph passed", "late passed"}));
}

TEST_F(DispatcherTest, HiddenAndOffStageNodesAreSkipped) {
  Node* hidden = Node::create();
  Node* offStage = Node::create();
  // No parent holds this node, so the test keeps its own reference until the release at the end.
  offStage->retain();
  scene->addChild(hidden);
  hidden->setVisible(false);
  listen("hidden", hidden, {0, 0, 800, 480}, true);
  listen("off", offStage, {0, 0, 800, 480}, true);
  touch(TouchPhase::Began, 1, 50, 50);
  // An empty log means that neither was asked at all; a listener that merely declined would have
  // written "passed".
  EXPECT_TRUE(log.empty());
  offStage->release();
}

TEST_F(DispatcherTest, ListenersDieWithTheirNode) {
  Node* n = Node::create();
  scene->addChild(n);
  listen("n", n, {0, 0, 800, 480}, true);
  touch(TouchPhase::Began, 1, 50, 50);
  // Removed while its touch is still down. The end of that touch must go nowhere, and the listener
  // must be gone although nobody unregistered it.
  n->removeFromParent();
  touch(TouchPhase::Ended, 1, 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"n began"}));
  EXPECT_EQ(Director::shared().getEventDispatcher().touchListenerCount(), 0u);
}

TEST_F(DispatcherTest, TouchesAreIgnoredDuringATransitionAndStillArriveWhilePaused) {
  Node* n = Node::create();
  scene->addChild(n);
  listen("n", n, {0, 0, 800, 480}, true);
  Director::shared().pause();
  touch(TouchPhase::Began, 1, 50, 50);
  touch(TouchPhase::Ended, 1, 50, 50);
  Director::shared().resume();
  EXPECT_EQ(log.size(), 2u);
  // No scene change is run here; the dispatcher is switched off directly. Pausing the Director, by
  // contrast, lets touches through, hence the two entries so far.
  Director::shared().getEventDispatcher().setEnabled(false);
  touch(TouchPhase::Began, 2, 50, 50);
  Director::shared().getEventDispatcher().setEnabled(true);
  // Still two after switching back on: the touch was dropped, not saved up for later.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(DispatcherTest, KeyListenersOfTheRunningSceneOnly) {
  Node* here = Node::create();
  scene->addChild(here);
  Node* away = Node::create();
  away->retain();
  std::vector<std::string> keys;
  auto& disp = Director::shared().getEventDispatcher();
  auto l1 = KeyListener::create();
  l1->onKeyReleased = [&](int code) { keys.push_back("here " + std::to_string(code)); };
  disp.addKeyListener(l1, here);
  auto l2 = KeyListener::create();
  l2->onKeyReleased = [&](int code) { keys.push_back("away " + std::to_string(code)); };
  disp.addKeyListener(l2, away);
  // The listeners set no callback for a press, so this must pass without effect; the single "here
  // 6" comes from the release.
  Director::shared().handleKey(true, KeyCode::kBack);
  Director::shared().handleKey(false, KeyCode::kBack);
  EXPECT_EQ(keys, (std::vector<std::string>{"here 6"}));
  away->release();
}

}  // namespace
