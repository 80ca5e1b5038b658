// Keyboard and gamepad driving the on-screen controls through synthetic touches, and the
// player's rebinding file.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/director/View.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "platform/desktop/Controls.h"
#include "platform/desktop/HelpOverlay.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/VirtualControls.h"

using namespace mb;
using namespace mb::desktop;

namespace {

// A joystick behaving as the battle's does: a full-screen layer whose base (tag 88) marks
// the centre; a touch is taken only within the radius and is clamped to the circle as it
// moves; the end puts the stick back.
class Joystick : public Layer {
 public:
  // The 120-wide base gives the radius of 60 that the handlers below use, so the two numbers must
  // change together. The handlers keep a plain pointer to the layer and are registered with the
  // layer as their node.
  static Joystick* create(Vec2 centre) {
    Joystick* r = makeAutoreleased<Joystick>();
    r->centre = r->stick = centre;
    Node* base = Node::create();
    base->setContentSize({120, 120});
    base->setAnchorPoint({0.5f, 0.5f});
    base->setPosition(centre);
    r->addChild(base, 0, 88);
    auto l = TouchListener::create();
    l->onTouchBegan = [r](const Touch& t) {
      // A touch exactly 60 from the centre is still taken, because only a greater distance is
      // refused. A touch placed right on the rim therefore holds the stick.
      if (t.getLocation().distance(r->centre) > 60) return false;
      r->stick = t.getLocation();
      r->held = true;
      return true;
    };
    l->onTouchMoved = [r](const Touch& t) {
      Vec2 d = t.getLocation() - r->centre;
      // Beyond the rim the offset is cut to length 60 in its own direction. With the centre at
      // (100, 100), a touch at (200, 100) has the offset (100, 0) and leaves the stick at (160,
      // 100).
      r->stick = d.length() > 60 ? r->centre + d / d.length() * 60 : t.getLocation();
    };
    l->onTouchEnded = [r](const Touch&) {
      r->stick = r->centre;
      r->held = false;
    };
    // A cancelled touch puts the stick back just as an ended one does, so the focus-loss and
    // scene-change tests can read `held` without caring how the touch finished.
    l->onTouchCancelled = l->onTouchEnded;
    Director::shared().getEventDispatcher().addTouchListener(l, r);
    return r;
  }
  Vec2 centre, stick;
  // True from an accepted touch until its end or cancel. It tells a stick that is held from one
  // that merely rests at its centre.
  bool held = false;
};

// A button-sized node that counts presses and clicks.
struct Counted {
  Node* node;
  // `began` counts the touches accepted inside the node, `clicks` the touches that ended and
  // `cancels` those that were cancelled. A press that starts without finishing shows up as `began`
  // running ahead of `clicks`.
  int began = 0, clicks = 0, cancels = 0;
};

// Each test gets a running scene with one joystick at (100, 100) and seven named buttons in a row.
// Tests send input through `controls`, directly or by way of an InputRouter, and read the result
// from the stick and the counters, so the whole path through the engine's touch dispatch is
// covered.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = Scene::create();
    joystick = Joystick::create({100, 100});
    scene->addChild(joystick, 101);
    for (const char* name : {"attack", "skill1Button", "skill2Button", "skill3Button",
                             "skill4Button", "pauseButton", "play"})
      addButton(name);
    Director::shared().runWithScene(scene);
    // One turn of the loop is run before the test body, so the first press already finds this
    // scene running.
    Director::shared().mainLoop();
  }
  // The Director is shared by the whole process, so its scene must not reach the next test.
  // TearDown runs before the fixture's members are destroyed, which means `buttons` still exists
  // while the listeners that refer to it are dropped.
  void TearDown() override { Director::shared().reset(); }

  void addButton(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    n->setContentSize({60, 60});
    // The size is read before `buttons[name]` adds the new entry, so the first button stands at x
    // = 300 and the seventh at 300 + 6 * 70 = 720. A step of 70 for a width of 60 leaves a gap of
    // 10, so no touch lies in two buttons.
    n->setPosition(300 + 70.0f * static_cast<float>(buttons.size()), 50);
    scene->addChild(n, 100);
    // The listeners below keep this reference. That works because a std::map never moves its
    // elements when others are inserted; a vector could.
    auto& c = buttons[name];
    c.node = n;
    auto l = TouchListener::create();
    l->onTouchBegan = [n, &c](const Touch& t) {
      // The button refuses touches outside its box, so a tap is counted only by the button it was
      // aimed at.
      if (!n->getWorldBoundingBox().containsPoint(t.getLocation())) return false;
      ++c.began;
      return true;
    };
    // The end counts as a click wherever the touch is by then; there is no second hit test as the
    // finger lifts.
    l->onTouchEnded = [&c](const Touch&) { ++c.clicks; };
    l->onTouchCancelled = [&c](const Touch&) { ++c.cancels; };
    Director::shared().getEventDispatcher().addTouchListener(l, n);
  }

  Scene* scene = nullptr;
  Joystick* joystick = nullptr;
  std::map<std::string, Counted> buttons;
  // Buttons are tapped inside press() itself, while directions are only noted there and reach the
  // joystick at the next update(). That is why the joystick tests call update() before they look
  // at the stick and the button tests do not.
  VirtualControls controls;
};

// The event is zeroed first and only the type, key code, modifiers and repeat flag are filled in.
// Scancode, window and timestamp stay 0, so a router that came to depend on one of them would need
// it set here.
SDL_Event keyEvent(bool down, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST_F(ControlsTest, AHeldArrowHoldsTheJoystickAndTwoGiveADiagonalOnTheCircle) {
  InputRouter router(Bindings(), controls);
  std::unique_ptr<View> view = View::create("test");
  router.handle(keyEvent(true, SDLK_RIGHT), *view);
  controls.update();
  EXPECT_TRUE(joystick->held);
  // Full deflection puts the touch on the rim: 100 + 60 = 160.
  EXPECT_NEAR(joystick->stick.x, 160, 0.01);
  EXPECT_NEAR(joystick->stick.y, 100, 0.01);
  // Held over many frames: still held, nothing new begins.
  for (int i = 0; i < 30; ++i) {
    controls.update();
    Director::shared().mainLoop();
  }
  EXPECT_TRUE(joystick->held);
  // A new touch begun on each frame would raise this count, which the `held` flag alone would not
  // show.
  EXPECT_EQ(Director::shared().getEventDispatcher().activeTouchCount(), 1u);
  // W (up) as well: the diagonal, on the circle.
  router.handle(keyEvent(true, SDLK_w), *view);
  controls.update();
  // 60 / √2 is about 42.43, so the stick stands near (142.43, 142.43). The test joystick clamps as
  // well, so an offset of (60, 60) would read the same here; the check is on where the stick ends
  // up. Up adds to y, as the engine's y axis points upwards.
  const float d = 60 / std::sqrt(2.0f);
  EXPECT_NEAR(joystick->stick.x, 100 + d, 0.01);
  EXPECT_NEAR(joystick->stick.y, 100 + d, 0.01);
  EXPECT_NEAR(joystick->stick.distance(joystick->centre), 60, 0.01);
  // Letting go of one keeps the other; letting go of both ends the touch.
  router.handle(keyEvent(false, SDLK_RIGHT), *view);
  controls.update();
  EXPECT_NEAR(joystick->stick.x, 100, 0.01);
  EXPECT_NEAR(joystick->stick.y, 160, 0.01);
  router.handle(keyEvent(false, SDLK_w), *view);
  controls.update();
  EXPECT_FALSE(joystick->held);
  EXPECT_EQ(joystick->stick, joystick->centre);
  // Besides the stick being back at its centre, no touch may be left active in the dispatcher,
  // where it would outlive the keys that made it.
  EXPECT_EQ(Director::shared().getEventDispatcher().activeTouchCount(), 0u);
}

TEST_F(ControlsTest, OppositeKeysCancelOutAndKeyRepeatIsIgnored) {
  InputRouter router(Bindings(), controls);
  std::unique_ptr<View> view = View::create("test");
  router.handle(keyEvent(true, SDLK_LEFT), *view);
  router.handle(keyEvent(true, SDLK_LEFT, KMOD_NONE, true), *view);
  controls.update();
  EXPECT_NEAR(joystick->stick.x, 40, 0.01);
  // D is a default key of the right direction. Left and right add up to nothing, and the touch is
  // then ended instead of being held at the centre.
  router.handle(keyEvent(true, SDLK_d), *view);
  controls.update();
  EXPECT_FALSE(joystick->held);
  router.handle(keyEvent(false, SDLK_d), *view);
  controls.update();
  // Left was down all the time, so letting go of D is enough to take hold again at 100 - 60 = 40,
  // without a new key event for Left.
  EXPECT_NEAR(joystick->stick.x, 40, 0.01);
  // One release ends it although the key "arrived" twice (the second was a repeat).
  router.handle(keyEvent(false, SDLK_LEFT), *view);
  controls.update();
  EXPECT_FALSE(joystick->held);
}

TEST_F(ControlsTest, KeysPressTheNamedButtonsOfTheRunningScene) {
  InputRouter router(Bindings(), controls);
  std::unique_ptr<View> view = View::create("test");
  const std::pair<SDL_Keycode, const char*> table[] = {
      {SDLK_j, "attack"},       {SDLK_SPACE, "attack"},   {SDLK_u, "skill1Button"},
      {SDLK_1, "skill1Button"}, {SDLK_i, "skill2Button"}, {SDLK_o, "skill3Button"},
      {SDLK_3, "skill3Button"}, {SDLK_k, "skill4Button"}, {SDLK_4, "skill4Button"},
      {SDLK_p, "pauseButton"},  {SDLK_RETURN, "play"},
  };
  for (const auto& [key, name] : table) {
    // The counts run on through the table, and several buttons appear in it twice, so each row
    // compares with the count just before its own key.
    int before = buttons[name].clicks;
    router.handle(keyEvent(true, key), *view);
    // No update() comes between the key and the check: the complete tap, began and ended, happens
    // within handle().
    EXPECT_EQ(buttons[name].clicks, before + 1) << SDL_GetKeyName(key) << " taps as it goes down";
    router.handle(keyEvent(false, key), *view);
    EXPECT_EQ(buttons[name].clicks, before + 1)
        << SDL_GetKeyName(key) << " does nothing more on release";
  }
  // Two keys of one control held together tap it once; a held key's repeats tap nothing.
  router.handle(keyEvent(true, SDLK_j), *view);
  router.handle(keyEvent(true, SDLK_SPACE), *view);
  router.handle(keyEvent(true, SDLK_j, KMOD_NONE, true), *view);
  // Space still holds the control here, so letting go of J must neither end it nor tap again.
  router.handle(keyEvent(false, SDLK_j), *view);
  // J and Space tapped once each in the table, and the two held together add a single tap: 2 + 1 =
  // 3.
  EXPECT_EQ(buttons["attack"].clicks, 3);
  router.handle(keyEvent(false, SDLK_SPACE), *view);
  EXPECT_EQ(buttons["attack"].clicks, 3);
  EXPECT_EQ(buttons["attack"].began, 3);
}

TEST_F(ControlsTest, EscapeIsTheBackKeyAndWindowKeysAreTheWindows) {
  std::vector<std::pair<bool, int>> keys;
  auto l = KeyListener::create();
  l->onKeyPressed = [&](int code) { keys.push_back({true, code}); };
  l->onKeyReleased = [&](int code) { keys.push_back({false, code}); };
  Director::shared().getEventDispatcher().addKeyListener(l, scene);
  InputRouter router(Bindings(), controls);
  std::unique_ptr<View> view = View::create("test");
  router.handle(keyEvent(true, SDLK_ESCAPE), *view);
  router.handle(keyEvent(false, SDLK_ESCAPE), *view);
  // Escape passes through the router to the engine's key listeners as code 6, with one press and
  // one release in that order.
  EXPECT_EQ(keys, (std::vector<std::pair<bool, int>>{{true, 6}, {false, 6}}));
  // Window keys come back as the return value of handle(); the router leaves the change to its
  // caller.
  EXPECT_EQ(router.handle(keyEvent(true, SDLK_F1), *view), WindowRequest::ToggleHelp);
  EXPECT_EQ(router.handle(keyEvent(true, SDLK_F11), *view), WindowRequest::ToggleFullscreen);
  // Alt+Enter toggles full screen and does not press the main button.
  EXPECT_EQ(router.handle(keyEvent(true, SDLK_RETURN, KMOD_LALT), *view),
            WindowRequest::ToggleFullscreen);
  router.handle(keyEvent(false, SDLK_RETURN, KMOD_LALT), *view);
  // Checking `began` instead of `clicks` also rules out a touch that started and was then
  // cancelled.
  EXPECT_EQ(buttons["play"].began, 0);
}

TEST_F(ControlsTest, ControlsOfWidgetsTheScreenLacksDoNothing) {
  // After this reset the fixture's `scene`, `joystick` and button nodes belong to a scene that was
  // let go, so the rest of the test must not use them.
  Director::shared().reset();
  Scene* empty = Scene::create();
  Director::shared().runWithScene(empty);
  Director::shared().mainLoop();
  for (Control c :
       {Control::Attack, Control::Skill3, Control::Pause, Control::Confirm, Control::Right}) {
    controls.press(c);
    controls.update();
    // Each control is released before the next one is pressed, so every pass starts with nothing
    // held.
    controls.release(c);
  }
  EXPECT_FALSE(controls.joystickHeld());
  EXPECT_EQ(Director::shared().getEventDispatcher().activeTouchCount(), 0u);
}

TEST_F(ControlsTest, FocusLossCancelsHeldControlsWithoutClicking) {
  controls.press(Control::Attack);
  controls.press(Control::Down);
  controls.update();
  EXPECT_TRUE(joystick->held);
  // Down lowers y: 100 - 60 = 40.
  EXPECT_NEAR(joystick->stick.y, 40, 0.01);
  // The cancel takes effect within releaseAll() itself; the stick is checked straight after, with
  // no update() between.
  controls.releaseAll();
  EXPECT_FALSE(joystick->held);
  EXPECT_EQ(buttons["attack"].clicks, 1);  // the tap of the key going down
  // The late key-up of a control let go already does nothing, and the next press taps.
  controls.release(Control::Attack);
  EXPECT_EQ(buttons["attack"].clicks, 1);
  // Only the first press of a control taps, so this new tap also shows that releaseAll() forgot
  // the old hold. If Attack still counted as held, the press would act like a second key and do
  // nothing.
  controls.press(Control::Attack);
  EXPECT_EQ(buttons["attack"].clicks, 2);
}

TEST_F(ControlsTest, AHeldDirectionTakesHoldOfTheNextScenesJoystick) {
  controls.press(Control::Left);
  controls.update();
  ASSERT_TRUE(joystick->held);
  Scene* next = Scene::create();
  Joystick* other = Joystick::create({200, 200});
  next->addChild(other);
  Director::shared().replaceScene(next);
  Director::shared().mainLoop();  // the change cancels the touch
  // No key arrives after the scene change. The direction is still noted as held, and update()
  // looks for the joystick of the scene now running. The old `joystick` pointer must not be read
  // from here on.
  controls.update();
  EXPECT_TRUE(other->held);
  // The new centre counts, not the old one: 200 - 60 = 140.
  EXPECT_NEAR(other->stick.x, 140, 0.01);
}

TEST_F(ControlsTest, TheGamepadStickAndButtonsDriveTheSameControls) {
  // A virtual game controller, plugged in while running.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  std::unique_ptr<View> view = View::create("test");
  {
    // The router lives in an inner block so that it is destroyed, with whatever it holds from SDL,
    // before the game controller subsystem is shut down below.
    InputRouter router(Bindings(), controls);
    // Setting a virtual button or axis only stores its state. The update calls turn a changed
    // state into events, and the poll loop hands those to the router.
    auto pump = [&] {
      SDL_Event e;
      SDL_JoystickUpdate();
      SDL_GameControllerUpdate();
      while (SDL_PollEvent(&e)) router.handle(e, *view);
    };
    pump();
    ASSERT_EQ(router.gamepadCount(), 1u);
    // SDL finds a joystick by instance id only once it has been opened, so a non-null result also
    // shows that the router opened the device. The pointer is good only as long as the device
    // stays open.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joy, nullptr);

    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    // Without a pump between down and up the state would be back at 0 before SDL looked at it, and
    // no event would be sent.
    pump();
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    pump();
    EXPECT_EQ(buttons["attack"].clicks, 1);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_X, 1);
    pump();
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_X, 0);
    pump();
    EXPECT_EQ(buttons["skill1Button"].clicks, 1);

    // The left stick pushed down-left, past the dead zone.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -20000);
    // SDL's stick axes grow downwards, the engine's y grows upwards, so +20000 has to bring the
    // joystick below its centre.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 20000);
    pump();
    controls.update();
    EXPECT_TRUE(joystick->held);
    // Only the direction and a least distance are checked: x below 90 and y below 75. The exact
    // place depends on how the router scales the axis.
    EXPECT_LT(joystick->stick.x, 100 - 10);
    EXPECT_LT(joystick->stick.y, 100 - 25);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
    pump();
    controls.update();
    EXPECT_FALSE(joystick->held);

    // Pulled out while a button is held: the button is let go.
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
    pump();
    EXPECT_EQ(buttons["pauseButton"].began, 1);
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(router.gamepadCount(), 0u);
    // The one click came when Start went down; pulling the pad out adds none.
    EXPECT_EQ(buttons["pauseButton"].clicks, 1);
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// --- the rebinding file -------------------------------------------------------------------

TEST(BindingsTest, DefaultsFollowTheControlTable) {
  Bindings b;
  Control c;
  // forKey() hands back the control through `c`, which has no value before the first hit. The
  // ASSERT keeps the next line from reading it after a miss.
  ASSERT_TRUE(b.forKey(SDLK_SPACE, c));
  EXPECT_EQ(c, Control::Attack);
  ASSERT_TRUE(b.forKey(SDLK_a, c));
  EXPECT_EQ(c, Control::Left);
  ASSERT_TRUE(b.forButton(SDL_CONTROLLER_BUTTON_BACK, c));
  EXPECT_EQ(c, Control::Back);
  EXPECT_FALSE(b.forKey(SDLK_z, c));
}

TEST(BindingsTest, AConfigLineReplacesTheKeysOfItsControl) {
  std::vector<std::string> problems;
  Bindings b =
      Bindings::parse("# mine\nattack = Z, Left Ctrl   # comment\n\npad skill4 = leftshoulder\n",
                      "controls.conf", problems);
  EXPECT_TRUE(problems.empty());
  Control c;
  ASSERT_TRUE(b.forKey(SDLK_z, c));
  EXPECT_EQ(c, Control::Attack);
  ASSERT_TRUE(b.forKey(SDLK_LCTRL, c));
  EXPECT_EQ(c, Control::Attack);
  EXPECT_FALSE(b.forKey(SDLK_j, c));  // the defaults of that control are gone
  ASSERT_TRUE(b.forButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, c));
  EXPECT_EQ(c, Control::Skill4);  // taken from the main button's default
  EXPECT_FALSE(b.forButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, c));
  // Space was the other default key of attack, and it is gone like J: a line replaces the whole
  // list and does not add to it.
  ASSERT_TRUE(b.forKey(SDLK_SPACE, c) == false);
}

TEST(BindingsTest, BadLinesAreReportedWithTheirNumberAndKeepTheDefault) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"attack J", "expected NAME = VALUE"},
      {"jump = Space", "unknown control 'jump'"},
      {"attack = Nope", "unknown key 'Nope'"},
      {"attack = J,", "empty key name"},
      {"attack =", "no key given"},
      {"pad attack = trigger", "unknown gamepad button 'trigger'"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> problems;
    Bindings b =
        Bindings::parse(std::string("left = Left\n\n") + k.line + "\n", "controls.conf", problems);
    ASSERT_EQ(problems.size(), 1u) << k.line;
    EXPECT_EQ(problems[0], std::string("controls.conf line 3: ") + k.why);
    Control c;
    ASSERT_TRUE(b.forKey(SDLK_j, c)) << k.line;
    EXPECT_EQ(c, Control::Attack);
    ASSERT_TRUE(b.forButton(SDL_CONTROLLER_BUTTON_A, c));
    EXPECT_EQ(c, Control::Attack);
    EXPECT_FALSE(b.forKey(SDLK_a, c));  // the sound line before it still counts
  }
}

TEST(BindingsTest, VolumesComeFromSettingsWithBadLinesReported) {
  std::vector<std::string> problems;
  Volumes v = parseVolumes("music-volume = 40\nsfx-volume = 101\nloudness = 3\n", "settings.conf",
                           problems);
  EXPECT_EQ(v.music, 40);
  EXPECT_EQ(v.sfx, 100);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "settings.conf line 2: volume must be 0 to 100, not '101'");
  EXPECT_EQ(problems[1], "settings.conf line 3: unknown setting 'loudness'");
}

TEST(BindingsTest, TheConfigFolderFollowsXdgRules) {
  // The environment belongs to the whole process, so both variables are copied before they are
  // changed; the pointer from getenv may not survive a later setenv.
  std::string savedXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(configDirectory(), "/tmp/xdg/moonblade");
  // The XDG rules accept absolute paths only, so a relative value is treated as if the variable
  // were not set.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(configDirectory(), "/home/player/.config/moonblade");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(configDirectory(), "/home/player/.config/moonblade");
  // The variable is unset at this point, so it needs putting back only if it had a value before.
  if (!savedXdg.empty()) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace

TEST(BindingsTest, TheSetUpSwapsAKeyTakenFromAnotherControlAndWritesAFileThatReadsBack) {
  Bindings b;
  Control c;
  // U does skill 1; given to attack, attack's first key (Space, as keysOf lists them) goes to
  // skill 1 in exchange.
  ASSERT_EQ(b.keysOf(Control::Attack), "Space, J");
  // U leaves skill 1 for attack, Space moves to skill 1 in return, and J ends up bound to nothing.
  // The exchange keeps the control that lost a key from being left without one.
  b.rebindKey(Control::Attack, SDLK_u);
  ASSERT_TRUE(b.forKey(SDLK_u, c));
  EXPECT_EQ(c, Control::Attack);
  ASSERT_TRUE(b.forKey(SDLK_SPACE, c));
  EXPECT_EQ(c, Control::Skill1);
  EXPECT_FALSE(b.forKey(SDLK_j, c)) << "the other keys of attack are let go";
  EXPECT_EQ(b.keysOf(Control::Attack), "U");
  // A free button simply replaces the control's buttons.
  b.rebindButton(Control::Pause, SDL_CONTROLLER_BUTTON_GUIDE);
  EXPECT_EQ(b.buttonsOf(Control::Pause), "guide");
  std::vector<std::string> problems;
  Bindings back = Bindings::parse(b.toConfig(), "controls.conf", problems);
  // The message is built only when the check fails, which is when `problems` has a first entry to
  // show.
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (const ControlInfo& info : kControls) {
    EXPECT_EQ(back.keysOf(info.control), b.keysOf(info.control)) << info.name;
    EXPECT_EQ(back.buttonsOf(info.control), b.buttonsOf(info.control)) << info.name;
  }
}

TEST(BindingsTest, TheHelpListsTheBindingsInForceWithPadButtonsByTheirPrintedNames) {
  std::vector<std::string> problems;
  Bindings b =
      Bindings::parse("attack = Z\npad skill1 = dpleft, leftstick\n", "controls.conf", problems);
  const std::vector<HelpRow> rows = helpRows(b);
  ASSERT_EQ(rows.size(), kControls.size());
  // An unknown action gives a blank row. Every expected row names at least one key, so a missing
  // row fails the comparison below.
  auto row = [&rows](const std::string& action) {
    for (const HelpRow& r : rows)
      if (r.action == action) return r;
    return HelpRow{};
  };
  const struct {
    const char* action;
    const char* keys;
    const char* buttons;
  } expected[] = {
      {"attack", "Z", "A"},
      {"skill 1", "1, U", "Left stick press (L3), D-pad left"},
      {"skill 4", "4, K", "Right shoulder (RB)"},
      {"joystick left", "A, Left", ""},  // its d-pad button went to skill 1
      {"joystick right", "D, Right", "D-pad right"},
      {"pause", "P", "Start"},
      {"this help", "F1", ""},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(row(e.action).keys, e.keys) << e.action;
    EXPECT_EQ(row(e.action).buttons, e.buttons) << e.action;
  }
  // No SDL button name is shown as it is.
  for (const HelpRow& r : rows)
    for (const char* raw : {"dp", "leftshoulder", "rightshoulder", "leftstick"})
      EXPECT_EQ(r.buttons.find(raw), std::string::npos) << r.action << ": " << r.buttons;
}

// The rules say what the game does: the blood bar drains by itself and hits landed refill it.
TEST(BindingsTest, TheHelpsRulesSayTheBloodDrainsByItselfAndHitsRefillIt) {
  // The notes are joined with line breaks, so each phrase has to stand within a single note.
  // Rewording the help means changing these phrases as well.
  std::string notes;
  for (const std::string& n : helpNotes()) notes += n + "\n";
  EXPECT_NE(notes.find("drains by itself"), std::string::npos) << notes;
  EXPECT_NE(notes.find("gives 4 back"), std::string::npos) << notes;
  EXPECT_EQ(notes.find("hits you take drain"), std::string::npos) << notes;
  EXPECT_NE(notes.find("soul"), std::string::npos) << notes;
}

// A real button under a key: the tap comes as the key goes down, and the button shows its
// pressed look until the key goes up, as it would under a finger.
TEST(KeyTapTest, AButtonTappedByAKeyLooksPressedUntilTheKeyIsUp) {
  // This test has no fixture, so it clears the shared Director itself, here and at its end.
  Director::shared().reset();
  Scene* scene = Scene::create();
  Button* attack = Button::create();
  attack->setName("attack");
  attack->setContentSize({80, 80});
  attack->setPosition(600, 100);
  attack->setTouchEnabled(true);
  int clicks = 0;
  attack->addClickEventListener([&clicks](Widget*) { ++clicks; });
  scene->addChild(attack);
  Director::shared().runWithScene(scene);
  Director::shared().mainLoop();
  VirtualControls controls;
  controls.press(Control::Attack);
  EXPECT_EQ(clicks, 1);
  // The click has been delivered, yet the look stays pressed. The look follows the key, not the
  // touch, which was over within press().
  EXPECT_EQ(attack->look(), Button::Look::Pressed);
  controls.release(Control::Attack);
  EXPECT_EQ(attack->look(), Button::Look::Normal);
  EXPECT_EQ(clicks, 1);
  // Focus lost while held: the look is let go as well.
  controls.press(Control::Attack);
  controls.releaseAll();
  EXPECT_EQ(attack->look(), Button::Look::Normal);
  EXPECT_EQ(clicks, 2);
  // The click listener refers to the local `clicks`, so the scene is dropped while that variable
  // still exists.
  Director::shared().reset();
}
