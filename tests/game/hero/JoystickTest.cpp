// The joystick driven through the engine's real touch dispatch, with the battle's settings:
// centre (100, 100), radius 60.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/sprite/Sprite.h"
#include "game/hero/Joystick.h"
#include "tests/support/EngineFixture.h"

namespace {

using mb::TouchPhase;
using mb::Vec2;

class JoystickTest : public mbtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene = runScene();
  }
  // Keeps both sprites in the fixture so that tests can look at their position and visibility.
  // They have no picture, which the joystick's logic does not need.
  Joystick* addJoystick(bool follow, Vec2 center = {100, 100}) {
    thumb = mb::Sprite::create();
    base = mb::Sprite::create();
    Joystick* r = Joystick::withCenter(center, 60, thumb, base, follow);
    scene->addChild(r, 101);
    return r;
  }
  // Dispatch is immediate, so stickPoint can be checked straight after a call. The direction codes
  // are worked out in the frame update and need frames(1) first.
  void touch(TouchPhase phase, Vec2 at, int id = 1) {
    mb::Director::shared().handleTouch(phase, id, at);
  }

  mb::Scene* scene = nullptr;
  mb::Sprite* thumb = nullptr;
  mb::Sprite* base = nullptr;
};

TEST_F(JoystickTest, SetUpPlacesBaseUnderThumbAndActivates) {
  Joystick* r = addJoystick(false);
  // Creation alone switches the joystick on; no call to Active() is needed.
  EXPECT_TRUE(r->isActive);
  EXPECT_EQ(r->centerPoint, Vec2(100, 100));
  EXPECT_EQ(r->stickPoint, Vec2(100, 100));
  EXPECT_EQ(r->radius, 60);
  EXPECT_EQ(r->joystickSprite, thumb);
  EXPECT_EQ(r->getChildByTag(Joystick::kBaseboardTag), base);
  ASSERT_EQ(r->getChildren().size(), 2u);
  EXPECT_EQ(r->getChildren()[0], base);  // drawn first, under the thumb
  EXPECT_EQ(r->getChildren()[1], thumb);
  EXPECT_EQ(thumb->getPosition(), Vec2(100, 100));
  EXPECT_EQ(base->getPosition(), Vec2(100, 100));
  EXPECT_TRUE(r->isVisible());
}

TEST_F(JoystickTest, TouchOutsideTheCircleIsRefusedOnItIsTaken) {
  Joystick* r = addJoystick(false);
  // 70 points from the centre, outside the radius of 60.
  touch(TouchPhase::Began, {170, 100});
  frames(1);
  EXPECT_EQ(r->stickPoint, Vec2(100, 100));
  EXPECT_EQ(r->horizontalDirection, 0);
  touch(TouchPhase::Ended, {170, 100});

  // The second touch has its own id, so nothing left from the refused one can affect it. The limit
  // is inclusive: a distance of exactly 60 is accepted.
  touch(TouchPhase::Began, {160, 100}, 2);  // exactly on the circle
  EXPECT_EQ(r->stickPoint, Vec2(160, 100));
  frames(1);
  EXPECT_EQ(r->horizontalDirection, Joystick::kRight);
  EXPECT_EQ(r->verticalDirection, Joystick::kNone);
}

TEST_F(JoystickTest, RefusedTouchThatSlidesInNeverMovesTheStick) {
  Joystick* r = addJoystick(false);
  touch(TouchPhase::Began, {300, 100});
  // This point is only 20 from the centre and would be accepted as a new touch. Acceptance is
  // settled when the touch begins, so later moves of a refused one are not followed.
  touch(TouchPhase::Moved, {120, 100});
  touch(TouchPhase::Moved, {60, 130});
  frames(1);
  EXPECT_EQ(r->stickPoint, Vec2(100, 100));
  EXPECT_EQ(r->horizontalDirection, 0);
  EXPECT_EQ(r->verticalDirection, 0);
}

// Codes are 0 none, 1 left, 2 right, 3 up and 4 down. Sideways, an offset of 10.5 still reads as
// none and 11 counts; vertically, 25.5 reads as none and 26 counts. The axes are judged
// separately, so a diagonal sets both.
TEST_F(JoystickTest, DeadZonesAndDirectionCodes) {
  struct Case {
    Vec2 stick;
    int horizontal, vertical;
  };
  // Every point lies within 60 of the centre, so each touch is accepted. The farthest, such as
  // (130, 140), are 50 away.
  const Case cases[] = {
      {{110, 100}, 0, 0}, {{111, 100}, 2, 0}, {{89.5f, 100}, 0, 0}, {{89, 100}, 1, 0},
      {{100, 126}, 0, 3}, {{100, 125}, 0, 0}, {{100, 74}, 0, 4},    {{100, 74.5f}, 0, 0},
      {{130, 140}, 2, 3}, {{70, 60}, 1, 4},   {{100, 100}, 0, 0},
  };
  Joystick* r = addJoystick(false);
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stick at " << c.stick.x << ", " << c.stick.y);
    touch(TouchPhase::Began, c.stick, id);
    frames(1);
    EXPECT_EQ(r->horizontalDirection, c.horizontal);
    EXPECT_EQ(r->verticalDirection, c.vertical);
    // Ending the touch recentres the stick before the next case, and the new id keeps the cases
    // apart.
    touch(TouchPhase::Ended, c.stick, id++);
  }
}

TEST_F(JoystickTest, DragIsClampedToTheCircle) {
  Joystick* r = addJoystick(false);
  touch(TouchPhase::Began, {100, 100});
  // An offset of 300 to the right is cut to 60, giving x 160. The drag continues although the
  // finger has left the circle.
  touch(TouchPhase::Moved, {400, 100});
  EXPECT_EQ(r->stickPoint, Vec2(160, 100));
  frames(1);
  EXPECT_EQ(r->horizontalDirection, 2);
  EXPECT_EQ(r->verticalDirection, 0);

  // The offset (-300, -400) has length 500. Scaled by 60 / 500 = 0.12 it becomes (-36, -48), which
  // keeps its direction and passes both dead zones.
  touch(TouchPhase::Moved, {100 - 300, 100 - 400});  // 3-4-5 direction, far outside
  EXPECT_FLOAT_EQ(r->stickPoint.x, 100 - 36);
  EXPECT_FLOAT_EQ(r->stickPoint.y, 100 - 48);
  frames(1);
  EXPECT_EQ(r->horizontalDirection, 1);
  EXPECT_EQ(r->verticalDirection, 4);

  touch(TouchPhase::Moved, {120, 110});  // back inside: followed exactly
  EXPECT_EQ(r->stickPoint, Vec2(120, 110));
}

TEST_F(JoystickTest, ReleaseZeroesTheCodesAtOnceWhileTheThumbGlidesBack) {
  Joystick* r = addJoystick(false);
  touch(TouchPhase::Began, {160, 100});
  frames(6);
  EXPECT_GT(thumb->getPositionX(), 158);  // it has caught up with the finger
  touch(TouchPhase::Ended, {160, 100});
  EXPECT_EQ(r->stickPoint, Vec2(100, 100));
  const float before = thumb->getPositionX();
  frames(1);
  // The thumb is still about 29 points to the right here, well past the dead zone. The code reads
  // 0 because it comes from stickPoint and not from the drawn thumb.
  EXPECT_EQ(r->horizontalDirection, 0);
  // Halfway back in one frame, and still on its way.
  EXPECT_FLOAT_EQ(thumb->getPositionX() - 100, (before - 100) * 0.5f);
  // Three halvings of an offset above 58 leave more than 7 points, so the thumb must still be
  // visibly away. After 30 more frames the rest is far below 0.01.
  frames(2);
  EXPECT_GT(thumb->getPositionX(), 100.5f);
  frames(30);
  EXPECT_NEAR(thumb->getPositionX(), 100, 0.01);
}

TEST_F(JoystickTest, CancelledTouchReleasesTheStickLikeAnEndedOne) {
  Joystick* r = addJoystick(false);
  touch(TouchPhase::Began, {100, 100});
  // The offset (60, 40) is about 72 long and is cut to roughly (50, 33), so both codes are set
  // before the cancel.
  touch(TouchPhase::Moved, {160, 140});
  frames(1);
  EXPECT_EQ(r->horizontalDirection, 2);
  touch(TouchPhase::Cancelled, {160, 140});
  EXPECT_EQ(r->stickPoint, Vec2(100, 100));
  frames(1);
  EXPECT_EQ(r->horizontalDirection, 0);
  EXPECT_EQ(r->verticalDirection, 0);
}

TEST_F(JoystickTest, CancelOfEveryTouchOnASceneChangeAlsoReleases) {
  Joystick* r = addJoystick(false);
  touch(TouchPhase::Began, {150, 100});
  // No touch id is passed: the dispatcher cancels whatever is held, and the stick recentres
  // without waiting for a frame.
  mb::Director::shared().getEventDispatcher().cancelAllTouches();
  EXPECT_EQ(r->stickPoint, Vec2(100, 100));
}

TEST_F(JoystickTest, FollowModeShowsUnderTheFingerAndHidesOnRelease) {
  Joystick* r = addJoystick(true);
  // The centre handed to addJoystick is (100, 100), yet it is not used in follow mode. The centre
  // stays at the origin until a finger lands.
  EXPECT_EQ(r->centerPoint, Vec2(0, 0));
  // Visibility is asked for through the whole tree, so the check holds whether the sprite itself
  // or a parent is hidden.
  EXPECT_FALSE(thumb->isVisibleInTree());
  EXPECT_FALSE(base->isVisibleInTree());

  touch(TouchPhase::Began, {500, 300});  // far from any fixed circle: taken anyway
  EXPECT_EQ(r->centerPoint, Vec2(500, 300));
  EXPECT_TRUE(thumb->isVisibleInTree());
  EXPECT_TRUE(base->isVisibleInTree());
  EXPECT_EQ(thumb->getPosition(), Vec2(500, 300));
  EXPECT_EQ(base->getPosition(), Vec2(500, 300));
  frames(1);
  // The finger's landing point has become the centre, so the offset is zero and no direction is
  // set.
  EXPECT_EQ(r->horizontalDirection, 0);

  // The offset from the new centre is (30, -50), about 58 long. It stays inside the radius and
  // reads as right and down.
  touch(TouchPhase::Moved, {530, 250});
  frames(1);
  EXPECT_EQ(r->horizontalDirection, 2);
  EXPECT_EQ(r->verticalDirection, 4);

  touch(TouchPhase::Ended, {530, 250});
  EXPECT_FALSE(thumb->isVisibleInTree());
  EXPECT_FALSE(base->isVisibleInTree());
  frames(1);
  EXPECT_EQ(r->horizontalDirection, 0);
  EXPECT_EQ(r->verticalDirection, 0);
}

// The joystick must not swallow a touch it accepts, or listeners after it would miss touches that
// start on the stick.
TEST_F(JoystickTest, TouchesTheStickTakesStillReachListenersBehindIt) {
  addJoystick(false);
  int seen = 0;
  auto behind = mb::TouchListener::create();
  behind->onTouchBegan = [&seen](const mb::Touch&) {
    ++seen;
    return true;
  };
  mb::Director::shared().getEventDispatcher().addTouchListener(behind, 1);
  touch(TouchPhase::Began, {120, 100});
  EXPECT_EQ(seen, 1);
}

TEST_F(JoystickTest, InactiveIgnoresTouchesAndFramesActiveIsIdempotent) {
  Joystick* r = addJoystick(false);
  mb::EventDispatcher& dispatcher = mb::Director::shared().getEventDispatcher();
  const size_t listeners = dispatcher.touchListenerCount();
  // Creation has already activated it. A second listener here would handle each touch twice.
  r->Active();
  EXPECT_EQ(dispatcher.touchListenerCount(), listeners);

  r->Inactive();
  // The repeated call must not remove another listener, so the count below drops by exactly one.
  r->Inactive();
  EXPECT_FALSE(r->isActive);
  EXPECT_EQ(dispatcher.touchListenerCount(), listeners - 1);
  touch(TouchPhase::Began, {150, 100});
  frames(1);
  EXPECT_EQ(r->stickPoint, Vec2(100, 100));
  EXPECT_EQ(r->horizontalDirection, 0);

  r->Active();
  // Uses a fresh id because touch 1 began while the stick was inactive and was never ended.
  touch(TouchPhase::Began, {150, 100}, 2);
  frames(1);
  EXPECT_EQ(r->horizontalDirection, 2);
}

TEST_F(JoystickTest, DumpShowsTheCodesAndTheStick) {
  Joystick* r = addJoystick(false);
  touch(TouchPhase::Began, {100, 60});
  // The dump reports the stored codes, so a frame must pass before the offset of -40 shows up as
  // down.
  frames(1);
  const nlohmann::json dump = r->toJson();
  EXPECT_EQ(dump["horizontalDirection"], 0);
  EXPECT_EQ(dump["verticalDirection"], 4);
  EXPECT_EQ(dump["stickPoint"], nlohmann::json::array({100.0, 60.0}));
}

}  // namespace
