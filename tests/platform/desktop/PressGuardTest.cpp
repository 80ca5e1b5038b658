// The keys of a screen that has just appeared: its buttons take a key press only after every
// key held when it appeared has been let go and the settling time has passed, while the mouse
// presses at once and battle keys tap at once. And the screens' own keys of ScreenKeys: Escape
// taps the screen's way back, pauses a battle in play and resumes its pause overlay, and the
// story turns its page with the right arrow. The help screen holds every key and click. Real
// SDL key events through the real router, on a real scene with real touch listeners.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/director/View.h"
#include "engine/input/EventDispatcher.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/PressGuard.h"
#include "platform/desktop/VirtualControls.h"

using namespace mb;
using namespace mb::desktop;

namespace {

// Layers named like the screens whose keys ScreenKeys knows.
class Joystick : public Layer {};
class GameScene : public Layer {};
class MapScene : public Layer {};
class StoryScene : public Layer {};

SDL_Event keyEvent(bool down, SDL_Keycode key) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  return e;
}

class PressGuardTest : public ::testing::Test {
 protected:
  void start(Layer* layer) {
    scene = Scene::create();
    scene->addChild(layer);
    root = layer;
    Director::shared().runWithScene(scene);
    Director::shared().mainLoop();
    router.setMenu(&focus);
  }
  void TearDown() override { Director::shared().reset(); }

  // A 100 x 50 button centred at `at` that counts its clicks.
  Node* button(const std::string& name, Vec2 at, Node* parent = nullptr, int z = 1) {
    Node* n = Node::create();
    n->setName(name);
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(at);
    (parent ? parent : root)->addChild(n, z);
    auto l = TouchListener::create();
    l->swallowTouches = true;
    l->onTouchBegan = [n](const Touch& t) {
      return n->getWorldBoundingBox().containsPoint(t.getLocation());
    };
    l->onTouchEnded = [this, name](const Touch&) { ++clicks[name]; };
    Director::shared().getEventDispatcher().addTouchListener(l, n);
    return n;
  }
  // A full-screen node holding every touch (a panel's dim); the joystick's layer takes none
  // here (the real one takes those on its circle only).
  Node* backdrop(int z, Node* node = nullptr) {
    Node* n = node ? node : Node::create();
    n->setContentSize({800, 480});
    root->addChild(n, z);
    auto l = TouchListener::create();
    l->swallowTouches = true;
    const bool joystick = dynamic_cast<Joystick*>(n) != nullptr;
    l->onTouchBegan = [this, joystick](const Touch&) {
      if (joystick) return false;
      ++backdropTouches;
      return true;
    };
    Director::shared().getEventDispatcher().addTouchListener(l, n);
    return n;
  }
  // Frames as the window runs them: the frame, then the router looks at what it shows.
  void frames(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
      Director::shared().mainLoop();
      router.watchScreen();
    }
  }
  void key(bool down, SDL_Keycode code) { router.handle(keyEvent(down, code), *view); }
  void tapKey(SDL_Keycode code) {
    key(true, code);
    key(false, code);
  }

  Scene* scene = nullptr;
  Node* root = nullptr;
  MenuFocus focus;
  VirtualControls controls;
  InputRouter router{Bindings(), controls};
  std::unique_ptr<View> view = View::create("test");
  std::map<std::string, int> clicks;
  int backdropTouches = 0;
};

// A battle in play: the attack key taps the attack button at once; J is held through the
// fight's end, when the end panel with its Next comes up.
TEST_F(PressGuardTest, AKeyHeldIntoAnEndPanelPressesNothingUntilLetGoAndTheTimeHasPassed) {
  start(makeAutoreleased<GameScene>());
  button("attack", {700, 80});
  backdrop(6, makeAutoreleased<Joystick>());
  frames(1);
  key(true, SDLK_j);
  EXPECT_EQ(clicks["attack"], 1) << "battle keys tap at once";

  Node* panel = backdrop(4);
  button("next", {400, 160}, panel);
  frames(1);
  // Space is the attack key too; J is still down.
  frames(PressGuard::kSettleFrames + 5);
  tapKey(SDLK_SPACE);
  EXPECT_EQ(clicks["next"], 0) << "a key held as the panel appeared keeps it from pressing";
  key(false, SDLK_j);
  tapKey(SDLK_SPACE);
  EXPECT_EQ(clicks["next"], 1) << "let go, and a fresh press presses";
}

// The settling time alone, a key at a time: each case makes the panel appear with nothing
// held, waits, and presses Enter.
TEST_F(PressGuardTest, AFreshPressPressesOnlyAfterTheSettlingTime) {
  struct Case {
    std::uint64_t wait;
    int clicks;
  };
  const Case cases[] = {{0, 0}, {PressGuard::kSettleFrames - 2, 0}, {PressGuard::kSettleFrames, 1}};
  for (const Case& c : cases) {
    Director::shared().reset();
    clicks.clear();
    start(Layer::create());
    frames(3);
    Node* panel = backdrop(4);
    button("retry", {400, 160}, panel);
    frames(1);
    frames(c.wait);
    tapKey(SDLK_RETURN);
    EXPECT_EQ(clicks["retry"], c.clicks) << "after " << c.wait << " frames";
  }
}

// The mouse is a finger: it presses the new panel's button at once, guard or not.
TEST_F(PressGuardTest, TheMousePressesANewPanelAtOnce) {
  start(Layer::create());
  key(true, SDLK_j);
  Node* panel = backdrop(4);
  button("retry", {400, 240}, panel);
  frames(1);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    Size frame = view->frameSize();
    e.button.x = static_cast<int>(frame.width / 2);
    e.button.y = static_cast<int>(frame.height / 2);
    router.handle(e, *view);
  }
  EXPECT_EQ(clicks["retry"], 1);
}

// Escape taps the screen's own back control, as a finger would.
TEST_F(PressGuardTest, EscapeTapsTheScreensBackControl) {
  start(makeAutoreleased<MapScene>());
  button("return", {60, 450});
  button("play", {400, 240});
  frames(PressGuard::kSettleFrames + 1);
  tapKey(SDLK_ESCAPE);
  EXPECT_EQ(clicks["return"], 1);
  EXPECT_EQ(clicks["play"], 0);
}

// In a battle in play Escape taps pause; on the pause overlay Escape and P tap resume (the
// pause button under the overlay is not reached).
TEST_F(PressGuardTest, EscapePausesABattleAndEscapeOrPResumesIt) {
  start(makeAutoreleased<GameScene>());
  button("pauseButton", {756, 436});
  backdrop(6, makeAutoreleased<Joystick>());
  frames(1);
  tapKey(SDLK_ESCAPE);
  EXPECT_EQ(clicks["pauseButton"], 1) << "at once, in battle";

  Node* overlay = backdrop(8);
  button("resume", {400, 254}, overlay);
  frames(1);
  tapKey(SDLK_ESCAPE);
  EXPECT_EQ(clicks["resume"], 0) << "too soon after the overlay appeared";
  frames(PressGuard::kSettleFrames);
  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_p}) tapKey(k);
  EXPECT_EQ(clicks["resume"], 2);
  EXPECT_EQ(clicks["pauseButton"], 1);
}

// The story: the right arrow, Enter and Space touch the page (not the skip button).
TEST_F(PressGuardTest, TheStoryTurnsItsPageWithRightEnterAndSpace) {
  start(makeAutoreleased<StoryScene>());
  backdrop(0);
  button("skip", {750, 455}, nullptr, 100);
  frames(PressGuard::kSettleFrames + 1);
  for (SDL_Keycode k : {SDLK_RIGHT, SDLK_RETURN, SDLK_SPACE}) tapKey(k);
  EXPECT_EQ(backdropTouches, 3);
  EXPECT_EQ(clicks["skip"], 0);
  tapKey(SDLK_LEFT);
  EXPECT_EQ(backdropTouches, 3) << "the story has no way back a page";
}

// The help screen covers everything: keys and clicks reach nothing below it, and Escape asks
// for it to close.
TEST_F(PressGuardTest, UnderTheHelpScreenNothingIsPressedAndEscapeClosesIt) {
  start(makeAutoreleased<MapScene>());
  button("return", {60, 450});
  button("play", {400, 240});
  frames(PressGuard::kSettleFrames + 1);
  router.setHelpShown(true);
  tapKey(SDLK_RETURN);
  EXPECT_EQ(router.handle(keyEvent(true, SDLK_ESCAPE), *view), WindowRequest::ToggleHelp);
  key(false, SDLK_ESCAPE);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    Size frame = view->frameSize();
    e.button.x = static_cast<int>(frame.width / 2);
    e.button.y = static_cast<int>(frame.height / 2);
    router.handle(e, *view);
  }
  EXPECT_EQ(clicks["play"], 0);
  EXPECT_EQ(clicks["return"], 0);
  router.setHelpShown(false);
  tapKey(SDLK_RETURN);
  EXPECT_EQ(clicks["play"], 1);
}

}  // namespace
