/*
 * Drives Fingers against a real scene and records what arrives: clicks on widgets and the touches
 * a joystick layer receives. Buttons are found by name and pressed through the touch system, while
 * the stick is one long touch that begins at the joystick's centre, moves with each new direction
 * and ends on Stick::None. A test adds the widgets it needs before it uses Fingers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/ui/Widget.h"
#include "platform/autoplay/Fingers.h"
#include "tests/support/EngineFixture.h"

using namespace mb;
using namespace mb::autoplay;

namespace {

class FingersTest : public mbtest::EngineTest {
 protected:
  Scene* scene = nullptr;
  int clicks = 0;
  // Phase and place of each joystick touch, in order of arrival.
  std::vector<std::pair<TouchPhase, Vec2>> stickTouches;

  // All buttons share one click counter, so a click on the wrong widget shows up too.
  Widget* addButton(const std::string& name, Vec2 at) {
    Widget* w = Widget::create();
    w->setName(name);
    w->setContentSize({80, 40});
    w->setPosition(at);
    w->setTouchEnabled(true);
    w->addClickEventListener([this](Widget*) { ++clicks; });
    scene->addChild(w);
    return w;
  }
  // A joystick layer as the battle has one: its base picture tagged 88 marks the centre.
  void addJoystick(Vec2 centre) {
    Node* layer = Node::create();
    layer->setName("rocker");
    Node* base = Node::create();
    base->setContentSize({100, 100});
    base->setAnchorPoint({0.5f, 0.5f});
    base->setPosition(centre);
    layer->addChild(base, 0, 88);
    scene->addChild(layer);
    auto listener = TouchListener::create();
    listener->onTouchBegan = [this](const Touch& t) {
      stickTouches.emplace_back(TouchPhase::Began, t.getLocation());
      // Claims the touch, so that its moves and its end come to this listener as well.
      return true;
    };
    listener->onTouchMoved = [this](const Touch& t) {
      stickTouches.emplace_back(TouchPhase::Moved, t.getLocation());
    };
    listener->onTouchEnded = [this](const Touch& t) {
      stickTouches.emplace_back(TouchPhase::Ended, t.getLocation());
    };
    Director::shared().getEventDispatcher().addTouchListener(listener, layer);
  }
  void SetUp() override {
    EngineTest::SetUp();
    // The base set-up has to run first; the add helpers then hang their nodes on this scene.
    scene = runScene();
  }
};

TEST_F(FingersTest, TapsClickShownEnabledWidgetsOnly) {
  Fingers fingers;
  Widget* play = addButton("play", {300, 200});
  Widget* hidden = addButton("hidden", {500, 200});
  hidden->setVisible(false);
  Widget* off = addButton("off", {500, 300});
  off->setEnabled(false);
  frames(1);
  EXPECT_TRUE(fingers.tap("play"));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(fingers.tap("hidden"));
  EXPECT_FALSE(fingers.tap("off"));
  EXPECT_FALSE(fingers.tap("nothing"));
  // The refused taps returned false and also sent no click, as the count has not moved.
  EXPECT_EQ(clicks, 1);
  // A hidden node still has a place: the map's tollgate spots lie under their markers.
  std::optional<Vec2> spot = Fingers::centreOf("hidden");
  ASSERT_TRUE(spot);
  EXPECT_FLOAT_EQ(spot->x, 500);
  EXPECT_FLOAT_EQ(spot->y, 200);
  fingers.tapAt(play->getWorldBoundingBox().center());
  EXPECT_EQ(clicks, 2);
}

TEST_F(FingersTest, TheStickIsHeldFromTheCentreAndOnlyChangesAreSent) {
  Fingers fingers;
  addJoystick({100, 100});
  frames(1);
  // The first push makes two touches: one down on the centre, then a move out by kPush. A stick
  // reads its direction from that distance.
  fingers.holdStick(Stick::Right);
  ASSERT_EQ(stickTouches.size(), 2u);
  EXPECT_EQ(stickTouches[0].first, TouchPhase::Began);
  EXPECT_EQ(stickTouches[0].second, Vec2(100, 100));
  EXPECT_EQ(stickTouches[1].first, TouchPhase::Moved);
  EXPECT_EQ(stickTouches[1].second, Vec2(100 + Fingers::kPush, 100));
  fingers.holdStick(Stick::Right);  // nothing new
  EXPECT_EQ(stickTouches.size(), 2u);
  // A change of direction while held sends a single move, without lifting the finger and starting
  // again.
  fingers.holdStick(Stick::UpLeft);
  ASSERT_EQ(stickTouches.size(), 3u);
  // Measured from the centre and not from the last position, since each direction has its own
  // fixed place around it.
  Vec2 offset = stickTouches[2].second - Vec2(100, 100);
  // Past both dead zones (10 across, 25 up), inside the circle of 60.
  EXPECT_LT(offset.x, -10);
  EXPECT_GT(offset.y, 25);
  EXPECT_LT(offset.length(), 60);
  EXPECT_EQ(fingers.stick(), Stick::UpLeft);
  fingers.holdStick(Stick::None);
  ASSERT_EQ(stickTouches.size(), 4u);
  EXPECT_EQ(stickTouches[3].first, TouchPhase::Ended);
  EXPECT_EQ(fingers.stick(), Stick::None);
}

TEST_F(FingersTest, NoJoystickNoTouch) {
  Fingers fingers;
  fingers.holdStick(Stick::Left);
  // The stick still counts as released, because no touch was begun.
  EXPECT_EQ(fingers.stick(), Stick::None);
  EXPECT_TRUE(stickTouches.empty());
}

}  // namespace
