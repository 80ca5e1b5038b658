/*
 * Sends touches through the director into a loaded layout and checks who receives them: a button,
 * an overlay, or a plain listener registered underneath. SetUp hooks callbacks to the button and
 * to that lower listener; they add to counters which the tests read after each tap. The layout has
 * to be in the running scene before the first touch, since its widgets listen for touches only
 * while they are there.
 */
#include "UiTestSupport.h"

namespace mb::testing {
namespace {

// A layout with one button over a listener that stands for the game below it.
class TouchTest : public UiTest {
 protected:
  // The base set-up comes first because it sets the content root under which the layout file is
  // found.
  void SetUp() override {
    UiTest::SetUp();
    root = LayoutReader::widgetFromFile("hud/hud.ExportJson");
    ASSERT_NE(root, nullptr);
    attack = findWidgetAs<Button>(root, "attack");
    ASSERT_NE(attack, nullptr);
    attack->addClickEventListener([this](Widget* w) {
      ++clicks;
      clicked = w;
    });
    attack->addTouchEventListener([this](Widget*, TouchEventType type) { events.push_back(type); });
    below = TouchListener::create();
    // Counts begins alone, so a whole tap that gets through adds one.
    below->onTouchBegan = [this](const Touch&) {
      ++belowBegan;
      return true;
    };
    Director::shared().getEventDispatcher().addTouchListener(below, 1);
    scene = runScene(root);
  }

  Widget* root = nullptr;
  Button* attack = nullptr;
  Scene* scene = nullptr;
  std::shared_ptr<TouchListener> below;
  // The counters run on through a test and tap does not clear them, so later expectations are
  // totals.
  int clicks = 0;
  Widget* clicked = nullptr;
  std::vector<TouchEventType> events;
  int belowBegan = 0;

  static constexpr Vec2 kInside{700, 80};  // the button covers 660..740 x 60..100
  // The button's upper-right corner, so a release here shows that the far edges still belong to
  // the touch area.
  static constexpr Vec2 kEdge{740, 100};
  static constexpr Vec2 kOutside{600, 80};
};

TEST_F(TouchTest, ATouchThatBeginsAndEndsOnTheButtonClicks) {
  tap(kInside, kEdge);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(clicked, attack);
  EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Moved,
                                                 TouchEventType::Ended}));
  EXPECT_EQ(belowBegan, 0);  // claimed and swallowed
}

// The move is still delivered although it lies outside the button; the release then arrives as
// Canceled in place of Ended.
TEST_F(TouchTest, EndingOutsideIsNoClick) {
  tap(kInside, kOutside);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(events, (std::vector<TouchEventType>{TouchEventType::Began, TouchEventType::Moved,
                                                 TouchEventType::Canceled}));
}

// The highlight follows the finger while the touch stays with the button, and the position at the
// release decides the click.
TEST_F(TouchTest, LeavingAndComingBackStillClicks) {
  touch(TouchPhase::Began, kInside);
  EXPECT_TRUE(attack->isHighlighted());
  EXPECT_EQ(attack->look(), Button::Look::Pressed);
  EXPECT_EQ(attack->shownPictureName(), "button_pressed.png");
  touch(TouchPhase::Moved, kOutside);
  EXPECT_FALSE(attack->isHighlighted());
  EXPECT_EQ(attack->shownPictureName(), "button_normal.png");
  touch(TouchPhase::Moved, kInside);
  EXPECT_TRUE(attack->isHighlighted());
  touch(TouchPhase::Ended, kInside);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(attack->isHighlighted());
}

// Ownership is settled at the begin, so sliding onto the button later neither presses nor clicks
// it.
TEST_F(TouchTest, ATouchThatBeginsOutsideIsNotClaimedAndReachesTheListenerBelow) {
  tap(kOutside, kInside);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(belowBegan, 1);
}

TEST_F(TouchTest, ADisabledButtonTakesNoTouches) {
  attack->setEnabled(false);
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(belowBegan, 1);
  // Disabling alone keeps the look.
  EXPECT_EQ(attack->look(), Button::Look::Normal);
  attack->setEnabled(true);
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, DisablingWhileHeldEndsWithoutAClick) {
  touch(TouchPhase::Began, kInside);
  attack->setEnabled(false);
  touch(TouchPhase::Ended, kInside);
  EXPECT_EQ(clicks, 0);
  // Looking at the last event alone lets the cancel come either with the disabling or with the
  // release.
  EXPECT_EQ(events.back(), TouchEventType::Canceled);
}

// Brightness changes the picture shown; whether touches are taken depends on the enabled state.
TEST_F(TouchTest, ADimmedButtonStillClicks) {
  attack->setBright(false);
  EXPECT_EQ(attack->look(), Button::Look::Dimmed);
  EXPECT_EQ(attack->shownPictureName(), "button_disabled.png");
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(belowBegan, 0);
}

TEST_F(TouchTest, AHiddenButtonOrAHiddenParentTakesNoTouches) {
  attack->setVisible(false);
  tap(kInside, kInside);
  attack->setVisible(true);
  // The button itself is visible again here, so the second tap tests the parent's visibility
  // alone.
  root->setVisible(false);
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(belowBegan, 2);
}

TEST_F(TouchTest, TheTouchAreaFollowsScaleAndPlace) {
  // The pause button is a 80 x 40 picture at half scale centred on (760, 440).
  auto* pause = findWidgetAs<Button>(root, "pauseButton");
  int pauses = 0;
  pause->addClickEventListener([&](Widget*) { ++pauses; });
  // Half scale makes the area 40 x 20, that is 740..780 x 430..450, so x = 781 misses by one.
  tap({781, 440}, {781, 440});  // beyond the scaled half width of 20
  EXPECT_EQ(pauses, 0);
  tap({779, 449}, {779, 449});
  EXPECT_EQ(pauses, 1);
  // The shift moves the area to 840..880: the old point now misses and the same point plus 100
  // hits.
  root->setPosition(100, 0);
  tap({779, 449}, {779, 449});
  EXPECT_EQ(pauses, 1);
  tap({879, 449}, {879, 449});
  EXPECT_EQ(pauses, 2);
}

TEST_F(TouchTest, TheTopmostWidgetTakesTheTouch) {
  // A touch-enabled panel laid over the button hides it, as an overlay does.
  Layout* overlay = Layout::create();
  overlay->setContentSize({800, 480});
  overlay->setTouchEnabled(true);
  int overlayTouches = 0;
  overlay->addTouchEventListener([&](Widget*, TouchEventType type) {
    if (type == TouchEventType::Began) ++overlayTouches;
  });
  // The higher order puts the panel above the layout.
  scene->addChild(overlay, 10);
  tap(kInside, kInside);
  EXPECT_EQ(overlayTouches, 1);
  EXPECT_EQ(clicks, 0);
  // A panel that takes no touches lets them through.
  overlay->setTouchEnabled(false);
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, ListenersComeAndGoWithTheRunningScene) {
  EventDispatcher& dispatcher = Director::shared().getEventDispatcher();
  size_t running = dispatcher.touchListenerCount();
  // The scene may hold the last reference, so this one keeps the tree alive until it is added
  // back.
  root->retain();
  root->removeFromParent();
  // Every widget of the tree that takes touches has left the dispatcher.
  EXPECT_EQ(dispatcher.touchListenerCount(), running - 2);
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 0);
  scene->addChild(root);
  root->release();
  EXPECT_EQ(dispatcher.touchListenerCount(), running);
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, AClickMayRemoveTheWholeLayout) {
  // The resume button of a pause overlay removes the overlay it sits in.
  attack->addClickEventListener([this](Widget* w) {
    ++clicks;
    root->removeFromParent();
    // Reads the button after its tree has left the scene: it has to outlive its own callback.
    EXPECT_EQ(w->getTag(), 0);
  });
  Director::shared().mainLoop();  // the reader's autoreleased tree now lives in the scene only
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 1);
  // The button is gone, so this tap falls through and gives the lower listener its single begin.
  tap(kInside, kInside);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(belowBegan, 1);
}

TEST_F(TouchTest, ASecondFingerOnAHeldButtonIsNotTaken) {
  touch(TouchPhase::Began, kInside, 1);
  touch(TouchPhase::Began, kInside, 2);
  EXPECT_EQ(belowBegan, 1);
  // The release of a finger the button never took must not cancel the press held by finger 1.
  touch(TouchPhase::Ended, kOutside, 2);
  EXPECT_TRUE(attack->isHighlighted());
  touch(TouchPhase::Ended, kInside, 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TouchTest, TwoFingersAreTrackedApart) {
  auto* pause = findWidgetAs<Button>(root, "pauseButton");
  int pauses = 0;
  pause->addClickEventListener([&](Widget*) { ++pauses; });
  touch(TouchPhase::Began, kInside, 1);
  touch(TouchPhase::Began, {760, 440}, 2);
  // Lifting finger 2 clicks the button it began on and leaves the press of finger 1 pending.
  touch(TouchPhase::Ended, {760, 440}, 2);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(clicks, 0);
  touch(TouchPhase::Ended, kInside, 1);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace mb::testing
