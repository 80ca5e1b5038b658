// The focus ring of the keyboard and gamepad menus on a small screen made for the test:
// where it starts, the nearest button in each direction, what a panel over the screen
// hides, the battle's joystick taking the directions, and the press being a real touch.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <string>

#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/director/View.h"
#include "engine/input/EventDispatcher.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/VirtualControls.h"

using namespace mb;
using namespace mb::desktop;

namespace {

// A layer the size of the screen named like the battle's joystick layer.
class Joystick : public Layer {};

class MenuFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = Scene::create();
    Director::shared().runWithScene(scene);
    Director::shared().mainLoop();
  }
  void TearDown() override { Director::shared().reset(); }

  // A 100 x 50 button centred at `at`, counting the touches that begin and end on it.
  Node* button(const std::string& name, Vec2 at, Node* parent = nullptr, int z = 1) {
    Node* n = Node::create();
    n->setName(name);
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(at);
    (parent ? parent : scene)->addChild(n, z);
    auto l = TouchListener::create();
    l->swallowTouches = true;
    l->onTouchBegan = [this, n, name](const Touch& t) {
      if (!n->getWorldBoundingBox().containsPoint(t.getLocation())) return false;
      ++began[name];
      return true;
    };
    l->onTouchEnded = [this, name](const Touch&) { ++clicks[name]; };
    Director::shared().getEventDispatcher().addTouchListener(l, n);
    return n;
  }
  // A full-screen node that holds every touch (a dialog's dimmed panel).
  Node* backdrop(int z, Node* layer = nullptr) {
    Node* n = layer ? layer : Node::create();
    n->setContentSize({800, 480});
    scene->addChild(n, z);
    auto l = TouchListener::create();
    l->swallowTouches = true;
    l->onTouchBegan = [](const Touch&) { return true; };
    Director::shared().getEventDispatcher().addTouchListener(l, n);
    return n;
  }
  // Long enough for a screen's buttons to take key presses (PressGuard).
  static void settle() {
    for (std::uint64_t i = 0; i < PressGuard::kSettleFrames; ++i) Director::shared().mainLoop();
  }
  std::string focused() {
    focus.refresh();
    return focus.focused() ? focus.focused()->getName() : "";
  }

  Scene* scene = nullptr;
  MenuFocus focus;
  std::map<std::string, int> began, clicks;
};

TEST_F(MenuFocusTest, TheRingStartsOnTheMainActionAndStepsToTheNearestButtonEachWay) {
  //   back(100,430)           help(650,430)
  //   left(200,240)  play(400,240)  right(600,240)
  //                  down(400,80)
  for (auto [name, at] : std::map<std::string, Vec2>{{"back", {100, 430}},
                                                     {"help", {650, 430}},
                                                     {"left", {200, 240}},
                                                     {"play", {400, 240}},
                                                     {"right", {600, 240}},
                                                     {"down", {400, 80}}})
    button(name, at);
  EXPECT_EQ(focused(), "play");
  const std::pair<Step, const char*> walk[] = {
      {Step::Right, "right"}, {Step::Right, "right"},  // nothing further right: it stays
      {Step::Up, "help"},     {Step::Left, "back"},   {Step::Down, "left"},
      {Step::Right, "play"},  {Step::Down, "down"},   {Step::Up, "play"},
  };
  for (const auto& [step, expected] : walk) {
    EXPECT_TRUE(focus.move(step));
    EXPECT_EQ(focused(), expected);
  }
  // Without a main action the ring starts on the first button in reading order.
  Director::shared().reset();
  scene = Scene::create();
  Director::shared().runWithScene(scene);
  Director::shared().mainLoop();
  button("low", {400, 100});
  button("topRight", {600, 400});
  button("topLeft", {200, 400});
  EXPECT_EQ(focused(), "topLeft");
}

TEST_F(MenuFocusTest, APanelOverTheScreenLeavesOnlyItsOwnButtonsAndTheJoystickLayerIsPassedOver) {
  button("attack", {700, 80}, nullptr, 3);
  Joystick* joystick = makeAutoreleased<Joystick>();
  backdrop(6, joystick);
  // A battle in play: the joystick's layer and no panel below it; keys are the game's.
  focus.refresh();
  EXPECT_FALSE(focus.active());
  EXPECT_FALSE(focus.move(Step::Left));
  EXPECT_FALSE(focus.press());
  // An end panel under the joystick's layer but over the battle's buttons.
  Node* panel = backdrop(4);
  panel->setLocalZOrder(4);
  button("menu", {310, 160}, panel);
  button("retry", {490, 160}, panel);
  focus.refresh();
  EXPECT_TRUE(focus.active());
  EXPECT_EQ(focused(), "retry");
  EXPECT_EQ(focus.targets().size(), 2u) << "the attack button lies under the panel";
  focus.move(Step::Left);
  EXPECT_EQ(focused(), "menu");
}

TEST_F(MenuFocusTest, APressIsATouchThatBeginsAndEndsOnTheButtonsCentre) {
  button("play", {400, 240});
  button("other", {400, 100});
  EXPECT_TRUE(focus.press());
  EXPECT_EQ(began["play"], 1);
  EXPECT_EQ(clicks["play"], 1);
  EXPECT_EQ(began["other"], 0);
  EXPECT_EQ(Director::shared().getEventDispatcher().activeTouchCount(), 0u);
}

SDL_Event keyEvent(bool down, SDL_Keycode key) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  return e;
}

TEST_F(MenuFocusTest, TheRouterGivesMenuKeysToTheRingAndAMouseClickHidesItUntilTheNextKey) {
  button("play", {400, 240});
  button("below", {400, 100});
  VirtualControls controls;
  InputRouter router(Bindings(), controls);
  router.setMenu(&focus);
  std::unique_ptr<View> view = View::create("test");
  router.handle(keyEvent(true, SDLK_DOWN), *view);
  router.handle(keyEvent(false, SDLK_DOWN), *view);
  EXPECT_EQ(focused(), "below");
  EXPECT_FALSE(controls.joystickHeld());
  settle();
  router.handle(keyEvent(true, SDLK_SPACE), *view);
  EXPECT_EQ(clicks["below"], 1);
  // A mouse click hides the ring; the next key only brings it back.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 5;
  click.button.y = 5;
  router.handle(click, *view);
  EXPECT_FALSE(focus.shown());
  EXPECT_FALSE(focus.ring());
  router.handle(keyEvent(true, SDLK_UP), *view);
  EXPECT_TRUE(focus.shown());
  EXPECT_EQ(focused(), "below");
  router.handle(keyEvent(false, SDLK_UP), *view);
  router.handle(keyEvent(true, SDLK_UP), *view);
  EXPECT_EQ(focused(), "play");
  ASSERT_TRUE(focus.ring());
  EXPECT_TRUE(focus.ring()->containsPoint({400, 240}));
}

}  // namespace
