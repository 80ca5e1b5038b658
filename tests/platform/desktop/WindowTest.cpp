// The windowed program in this process, on SDL's dummy video driver (software renderer):
// real frames, real screenshots, touches from fingers, focus changes and the host's "Exit".
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/host/HostBridge.h"
#include "engine/input/EventDispatcher.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/Texture.h"
#include "engine/store/SettingsStore.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/Program.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace mb;
using namespace mb::desktop;

namespace {

// Builds a 16 by 16 texture of one colour, four bytes to a pixel. Sprites are scaled up from it,
// so a scale of n / 16 gives a side of n.
Texture* solid(Color c) {
  std::vector<std::uint8_t> px(16 * 16 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = c.a;
  }
  return Texture::create(16, 16, std::move(px));
}

// Opaque RGBA of a PNG at a pixel (y from the top).
Color pngPixel(SDL_Surface* rgba, int x, int y) {
  // Rows are pitch bytes apart, which can be more than the width times 4. The surface must already
  // be in RGBA32, whose bytes lie in the order r, g, b, a, and the point must be inside it, as no
  // bounds are checked.
  const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// Runs the program with a window, its data and configuration kept in a temp folder.
// XDG_CONFIG_HOME is pointed there before each test, so the controls file of whoever runs the
// tests cannot change the results, and it is put back afterwards.
class WindowTest : public ::testing::Test {
 protected:
  fs::path dir;
  std::string savedXdg;
  void SetUp() override {
    dir = mbtest::makeTempFolder("mb-window");
    if (const char* x = getenv("XDG_CONFIG_HOME")) savedXdg = x;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override {
    if (savedXdg.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    fs::remove_all(dir);
  }
  // Adds the data folder and mute to every run. As the argv pointers refer into args, they are
  // taken after the last string has been added.
  int run(std::vector<std::string> args, const GameEntry& entry) {
    args.insert(args.begin(), "moonblade");
    args.push_back("--data-dir");
    args.push_back((dir / "data").string());
    args.push_back("--mute");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return runProgram(static_cast<int>(argv.size()), argv.data(), entry);
  }
};

// Red on the left half, a green square at the top right, a blue one at the bottom right.
GameEntry colouredScene(int* frames = nullptr) {
  // The counter is captured as a pointer and written on each frame of the scene, so it has to live
  // as long as the scene runs.
  GameEntry e;
  e.start = [frames] {
    Scene* scene = Scene::create();
    Sprite* red = Sprite::createWithTexture(solid({255, 0, 0, 255}));
    // 16 pixels times 25 is 400 wide and 16 times 30 is 480 high; centred at 200, 240 this fills x
    // 0 to 400 over the full height.
    red->setScale(400 / 16.0f, 480 / 16.0f);
    red->setPosition(200, 240);
    scene->addChild(red);
    Sprite* green = Sprite::createWithTexture(solid({0, 255, 0, 255}));
    green->setScale(100 / 16.0f);
    green->setPosition(650, 400);
    scene->addChild(green);
    Sprite* blue = Sprite::createWithTexture(solid({0, 0, 255, 255}));
    blue->setScale(100 / 16.0f);
    blue->setPosition(650, 80);
    scene->addChild(blue);
    if (frames) scene->scheduleEveryFrame("count", [frames](float) { ++*frames; });
    Director::shared().runWithScene(scene);
  };
  return e;
}

TEST_F(WindowTest, TheScreenshotOfAKnownSceneHasItsColoursInPlace) {
  std::string shot = (dir / "shot.png").string();
  ASSERT_EQ(
      run({"--frames", "4", "--screenshot", "2:" + shot, "--window-scale", "1"}, colouredScene()),
      0);
  SDL_Surface* png = IMG_Load(shot.c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  // Converting makes a second surface with a known byte order, whatever format the PNG was loaded
  // in; both must be freed.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  ASSERT_EQ(rgba->w, 800);
  ASSERT_EQ(rgba->h, 480);
  struct Point {
    int x, y;
    Color want;
  };
  // The scene's y grows upwards and the image's downwards, so the green square centred at y 400
  // appears around row 480 - 400 = 80, and the blue one at y 80 around row 400.
  const Point points[] = {
      {100, 100, {255, 0, 0, 255}}, {300, 400, {255, 0, 0, 255}},  // left half
      {650, 80, {0, 255, 0, 255}},                                 // design y 400 is near the top
      {650, 400, {0, 0, 255, 255}}, {700, 240, {0, 0, 0, 255}},    // and black between
  };
  for (const Point& p : points) {
    Color got = pngPixel(rgba, p.x, p.y);
    // Each channel may be off by up to 8, so small rounding in the renderer does not fail the
    // test.
    EXPECT_NEAR(got.r, p.want.r, 8) << p.x << "," << p.y;
    EXPECT_NEAR(got.g, p.want.g, 8) << p.x << "," << p.y;
    EXPECT_NEAR(got.b, p.want.b, 8) << p.x << "," << p.y;
  }
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
}

TEST_F(WindowTest, ProgressThatCannotBeSavedIsShownToThePlayerInABanner) {
  // A damaged save that cannot be set aside: every name for it is taken.
  fs::create_directories(dir / "data");
  // The plain name and the numbered ones from 1 to 999 are all occupied, which leaves the program
  // nowhere to move the bad save. The run is still expected to end with 0.
  const fs::path save = dir / "data" / "settings.txt";
  std::ofstream(save) << "not a save\n";
  std::ofstream(save.string() + ".damaged") << "older";
  for (int n = 1; n < 1000; ++n)
    std::ofstream(save.string() + ".damaged." + std::to_string(n)) << "older";
  const std::string shot = (dir / "shot.png").string();
  const std::string plain = (dir / "plain.png").string();
  ASSERT_EQ(
      run({"--frames", "4", "--screenshot", "2:" + shot, "--window-scale", "1"}, colouredScene()),
      0);
  // The damaged file is still there as it was.
  std::ifstream in(save);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "not a save\n");
  // The same scene where saving works: no banner.
  fs::remove_all(dir / "data");
  // The store and the director are shared by the whole process, so they are cleared between the
  // two runs; otherwise the second would begin with what the first left behind.
  SettingsStore::shared().close();
  Director::shared().reset();
  ASSERT_EQ(
      run({"--frames", "4", "--screenshot", "2:" + plain, "--window-scale", "1"}, colouredScene()),
      0);

  // Uses EXPECT and an early return because ASSERT works only in functions that return nothing. A
  // file that cannot be loaded gives a default colour and a recorded failure.
  auto pixel = [](const std::string& path, int x, int y) {
    SDL_Surface* png = IMG_Load(path.c_str());
    EXPECT_NE(png, nullptr) << IMG_GetError();
    if (!png) return Color{};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    Color c = pngPixel(rgba, x, y);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
    return c;
  };
  // The banner's red across the top, over the black between the squares; below it the scene.
  Color top = pixel(shot, 520, 6);
  EXPECT_GT(top.r, 100);
  EXPECT_LT(top.g, 60);
  Color below = pixel(shot, 520, 200);
  // The limit is on the sum of the three channels, about 8 for each.
  EXPECT_LT(below.r + below.g + below.b, 24);
  Color plainTop = pixel(plain, 520, 6);
  EXPECT_LT(plainTop.r + plainTop.g + plainTop.b, 24);
}

TEST_F(WindowTest, AScriptDrivesTheWindowAndBadConfigLinesAreReported) {
  fs::create_directories(dir / "config" / "moonblade");
  std::ofstream(dir / "config" / "moonblade" / "controls.conf") << "attack = J\nskill1 = Nowhere\n";
  int taps = 0;
  GameEntry e;
  e.start = [&taps] {
    Scene* scene = Scene::create();
    Node* button = Node::create();
    button->setName("playButton");
    button->setContentSize({100, 40});
    button->setPosition(300, 200);
    scene->addChild(button);
    auto l = TouchListener::create();
    l->onTouchBegan = [button](const Touch& t) {
      return button->getWorldBoundingBox().containsPoint(t.getLocation());
    };
    l->onTouchEnded = [&taps](const Touch&) { ++taps; };
    Director::shared().getEventDispatcher().addTouchListener(l, button);
    Director::shared().runWithScene(scene);
  };
  std::string script = (dir / "s.txt").string();
  // Taps in neighbouring frames must count as two, so each has to be finished before the next
  // begins.
  std::ofstream(script) << "at 2 tap playButton\nat 3 tap playButton\nat 5 quit\n";
  // Has to exist before the run, since the configuration is reported while the program starts.
  LogCapture log;
  EXPECT_EQ(run({"--script", script}, e), 0);
  EXPECT_EQ(taps, 2);
  EXPECT_TRUE(log.contains("controls.conf line 2: unknown key 'Nowhere' (the default is kept)"));
  EXPECT_EQ(log.count("controls.conf line"), 1u);
}

TEST_F(WindowTest, TheHostsExitEventEndsTheRunWithSuccess) {
  int frames = 0;
  GameEntry e = colouredScene(&frames);
  GameEntry withExit;
  int hook = 0;
  withExit.start = [&] {
    e.start();
    // The hook looks at the count when a frame starts, so it sees 5 once five frames have been
    // counted. It is added after the scene has been started by the wrapped entry.
    hook = Director::shared().addFrameStartHook([&frames] {
      if (frames == 5 && HostBridge::current())
        HostBridge::current()->callStatic("com/brivok/tool/jni/ToolJni", "revMessage", "Exit", 8);
    });
  };
  LogCapture log;
  EXPECT_EQ(run({"--frames", "600"}, withExit), 0);
  // The hook refers to a local variable of this test while the director lives on, so it must be
  // removed before the test returns.
  Director::shared().removeFrameStartHook(hook);
  // Reaching the limit of 600 frames would also give status 0, so the count is what proves that
  // the exit event ended the run. The range leaves room for a frame or two before the event takes
  // effect.
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 7);
  EXPECT_TRUE(log.contains("[host] Exit 8"));
}

TEST_F(WindowTest, AnUnknownScriptedTapStillExitsWithStatus3InAWindow) {
  std::string script = (dir / "s.txt").string();
  // The script has no quit and the run no frame limit, so the failed tap is the one thing here
  // that can end it.
  std::ofstream(script) << "at 1 tap nothingHere\n";
  EXPECT_EQ(run({"--script", script}, colouredScene()), 3);
}

// --- fingers and focus ----------------------------------------------------------------------

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  // SDL gives finger positions as fractions of the window from 0 to 1, with y counted from the
  // top.
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(FingerTest, SimultaneousFingersReachSeparateListeners) {
  Director::shared().reset();
  Scene* scene = Scene::create();
  Director::shared().runWithScene(scene);
  Director::shared().mainLoop();
  struct Seen {
    std::vector<std::pair<char, Vec2>> events;
    std::set<int> ids;
  };
  Seen left, right;
  // Each listener claims touches that begin in its own half. Refusing a touch at its beginning
  // also keeps its later moves and its end away, which is why the expected lists hold no events of
  // the other finger.
  auto listen = [&](Seen& seen, bool wantLeft) {
    auto l = TouchListener::create();
    l->onTouchBegan = [&seen, wantLeft](const Touch& t) {
      if ((t.getLocation().x < 400) != wantLeft) return false;
      seen.events.push_back({'b', t.getLocation()});
      seen.ids.insert(t.id);
      return true;
    };
    l->onTouchMoved = [&seen](const Touch& t) { seen.events.push_back({'m', t.getLocation()}); };
    l->onTouchEnded = [&seen](const Touch& t) { seen.events.push_back({'e', t.getLocation()}); };
    Director::shared().getEventDispatcher().addTouchListener(l, scene);
  };
  listen(left, true);
  listen(right, false);
  VirtualControls controls;
  InputRouter router(Bindings(), controls);
  std::unique_ptr<View> view = View::create("test");  // 800 x 480
  // On the 800 by 480 view, 0.25 and 0.5 become 200 and 240. The second finger's y of 0.25 from
  // the top becomes 480 - 120 = 360 from the bottom. The events are interleaved, so mixing up the
  // two fingers would show in the lists.
  router.handle(finger(SDL_FINGERDOWN, 71, 0.25f, 0.5f), *view);
  router.handle(finger(SDL_FINGERDOWN, 93, 0.75f, 0.25f), *view);
  router.handle(finger(SDL_FINGERMOTION, 71, 0.125f, 0.5f), *view);
  router.handle(finger(SDL_FINGERUP, 93, 0.75f, 0.25f), *view);
  router.handle(finger(SDL_FINGERUP, 71, 0.125f, 0.5f), *view);
  using E = std::vector<std::pair<char, Vec2>>;
  EXPECT_EQ(left.events, (E{{'b', {200, 240}}, {'m', {100, 240}}, {'e', {100, 240}}}));
  EXPECT_EQ(right.events, (E{{'b', {600, 360}}, {'e', {600, 360}}}));
  // One id per listener means that a finger keeps its id from beginning to end. The two must
  // differ from each other, and the left one also from the id kept for the mouse.
  ASSERT_EQ(left.ids.size(), 1u);
  ASSERT_EQ(right.ids.size(), 1u);
  EXPECT_NE(*left.ids.begin(), *right.ids.begin());
  EXPECT_NE(*left.ids.begin(), InputRouter::kMouseTouch);
  // A touch still active here would mean that a finger's release was lost.
  EXPECT_EQ(Director::shared().getEventDispatcher().activeTouchCount(), 0u);
  Director::shared().reset();
}

// Counts the calls that focus changes lead to. The test never hands it to the tracker, so it must
// be constructed before the first event is handled.
class CountingApp : public Application {
 public:
  bool onLaunch() override { return true; }
  void onEnterBackground() override { ++background; }
  void onEnterForeground() override { ++foreground; }
  int background = 0, foreground = 0;
};

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(FocusTest, LosingFocusCallsTheBackgroundCallbackOncePerChange) {
  CountingApp app;
  FocusTracker focus;
  // Losing focus and being minimized both mean the background, so of these three events only the
  // first is a change. Likewise the restore below brings the foreground back, and the focus gained
  // after it changes nothing.
  EXPECT_EQ(focus.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), FocusChange::ToBackground);
  EXPECT_EQ(focus.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED)), FocusChange::None);
  EXPECT_EQ(focus.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), FocusChange::None);
  EXPECT_EQ(app.background, 1);
  EXPECT_EQ(app.foreground, 0);
  EXPECT_EQ(focus.handle(windowEvent(SDL_WINDOWEVENT_RESTORED)), FocusChange::ToForeground);
  EXPECT_EQ(focus.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), FocusChange::None);
  EXPECT_EQ(app.foreground, 1);
  focus.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  focus.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(app.background, 2);
  EXPECT_EQ(app.foreground, 2);
  // Other window events change nothing.
  EXPECT_EQ(focus.handle(windowEvent(SDL_WINDOWEVENT_MOVED)), FocusChange::None);
  EXPECT_EQ(focus.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)), FocusChange::None);
  EXPECT_EQ(app.foreground, 2);
}

// Plays the same focus loss into three runs: one without a script or frame limit, which counts as
// a player's, and two automated ones.
TEST_F(WindowTest, AFocusLossStopsAPlayersFramesButNeverAnAutomatedRun) {
  // The game's own callbacks: the background stops the frames, the foreground starts them.
  class StoppingApp : public Application {
   public:
    bool onLaunch() override { return true; }
    void onEnterBackground() override {
      ++background;
      Director::shared().stopAnimation();
    }
    void onEnterForeground() override { Director::shared().startAnimation(); }
    int background = 0;
  } app;
  int frames = 0;
  GameEntry base = colouredScene(&frames);
  GameEntry e;
  int hook = 0;
  e.start = [&] {
    base.start();
    hook = Director::shared().addFrameStartHook([&frames] {
      if (frames == 3) {
        SDL_Event lost = windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        // SDL copies the event into its queue, so pushing a local variable is fine. It waits there
        // until the program next reads its events.
        SDL_PushEvent(&lost);
      }
    });
  };
  // A player's run: nothing brings the window back, so the frames stay stopped until the
  // window is closed from outside.
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  EXPECT_EQ(run({}, e), 0);
  Director::shared().removeFrameStartHook(hook);
  closer.join();
  EXPECT_EQ(app.background, 1);
  // The hook sees 3 at the start of the fourth frame. That frame still completes and counts to 4
  // before the event is handled and the frames stop.
  EXPECT_EQ(frames, 4);

  // Scripted, and counted by --frames: the same focus loss leaves the game in the foreground
  // and every frame runs.
  std::string script = (dir / "s.txt").string();
  std::ofstream(script) << "at 10 quit\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--script", script}, std::vector<std::string>{"--frames", "10"}}) {
    // Every pass starts from a cleared director and store, and the counts below are set back so
    // that each run is judged alone.
    Director::shared().reset();
    SettingsStore::shared().close();
    frames = 0;
    app.background = 0;
    // Should the frames stop after all, the window is closed from outside instead of the
    // test hanging, and the count shows it.
    std::atomic<bool> finished{false};
    std::thread guard([&finished] {
      // Waits at most 100 times 50 ms, about five seconds, and looks at the flag each time so that
      // a run which ends as it should is not held up.
      for (int i = 0; i < 100 && !finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Leaving here keeps a stray quit event out of the queue, where it could end the next run
      // early.
      if (finished) return;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    EXPECT_EQ(run(args, e), 0) << args[0];
    finished = true;
    // The thread reads a local flag of this pass, so it must be joined before the flag goes out of
    // scope.
    guard.join();
    Director::shared().removeFrameStartHook(hook);
    EXPECT_EQ(app.background, 0) << args[0];
    // Both ways of ending, the scripted quit at frame 10 and the limit of 10, have to give the
    // same count; fewer would mean that the focus loss had stopped the frames.
    EXPECT_EQ(frames, 10) << args[0];
  }
}

}  // namespace
