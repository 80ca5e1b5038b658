// The real program in a real X server (Xvfb), played from start to quit with device events
// only: key presses (or a virtual gamepad's buttons) go through SDL's queue and the
// program's own menu navigation, never a tap or a touch of the script. The state dumps along
// the way show each screen and the changed options. A second test sizes the window to
// 1200 x 500 and checks the picture is shown whole and undistorted, and that a click on a
// button's shown centre presses it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool xvfbStarts() {
  if (!fs::exists("/usr/bin/xvfb-run")) return false;
  int rc = std::system("xvfb-run -a true >/dev/null 2>&1");
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class JourneyTest : public ::testing::Test {
 public:
  fs::path dir;
  void SetUp() override {
    if (!xvfbStarts())
      GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
    char tmpl[] = "/tmp/mb-journey-XXXXXX";
    dir = mkdtemp(tmpl);
    fs::create_directories(dir / "data");
    // A save with souls to spend on the attribute screen.
    std::ofstream(dir / "data" / "settings.txt")
        << "moonblade-settings 1\nint heroSoul 5000\nend\n";
  }
  void TearDown() override {
    if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
  }
  // Runs the windowed program on `script`; returns its exit status and keeps its log.
  int run(const std::string& script, const std::string& extra = "") {
    std::ofstream(dir / "script.txt") << script;
    std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
    std::string cmd =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
        "XDG_CONFIG_HOME=" +
        (dir / "config").string() + " xvfb-run -a -s '-screen 0 1600x1200x24' " + exe +
        " --clock 1700000000 --seed 3 --script " + (dir / "script.txt").string() + " --data-dir " +
        (dir / "data").string() + " " + extra + " > " + (dir / "log.txt").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    log = readText(dir / "log.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  json dump(const std::string& name) {
    std::ifstream in(dir / (name + ".json"));
    if (!in) return json::object();
    return json::parse(in, nullptr, false);
  }
  std::string log;
};

// One player action of the journey, by the device that makes it.
struct Action {
  const char* name;
  const char* keyboard;
  const char* gamepad;
};
constexpr Action kActions[] = {
    {"ok", "keyboard {} Return", "gamepad {} a"},
    {"left", "keyboard {} Left", "gamepad {} dpleft"},
    {"right", "keyboard {} Right", "gamepad {} dpright"},
    {"up", "keyboard {} Up", "gamepad {} dpup"},
    {"down", "keyboard {} Down", "gamepad {} dpdown"},
    {"back", "keyboard {} Escape", "gamepad {} b"},
    {"options", "keyboard {} F10", "keyboard {} F10"},
};

std::string deviceLine(long frame, const std::string& pattern, const char* upDown) {
  std::string text = pattern;
  if (size_t at = text.find("{}"); at != std::string::npos)
    text = text.substr(0, at) + upDown + text.substr(at + 2);
  return "at " + std::to_string(frame) + " device " + text + "\n";
}

// The journey: main menu -> map -> tollgate 1 (the hero stands still and loses) -> the
// defeat panel's "menu" (the attribute screen) -> its "Map" tab back to the map -> "Status",
// the attribute screen -> buy one life upgrade -> options (F10) -> music volume down a step
// -> back -> the attribute screen's "Back" to the main menu -> back asks "Quit Moonblade?"
// -> yes. Frames leave room for the loading screens; "dump NAME" steps write the state there.
std::string journey(bool gamepad, const fs::path& dir) {
  const std::vector<std::pair<long, std::string>> steps = {
      {150, "ok"},
      {260, "dump map"},
      {270, "ok"},
      {400, "dump battle"},
      {2100, "dump defeat"},
      {2110, "left"},
      {2130, "ok"},
      {2250, "dump afterBattle"},
      {2260, "right"},
      {2280, "right"},
      {2300, "right"},
      {2320, "ok"},
      {2440, "dump map2"},
      {2450, "up"},
      {2470, "right"},
      {2490, "ok"},
      {2610, "dump attribute"},
      {2620, "down"},
      {2640, "ok"},
      {2670, "dump bought"},
      {2680, "options"},
      {2740, "dump options"},
      {2750, "down"},
      {2770, "ok"},
      {2790, "dump volume"},
      {2800, "back"},
      {2860, "dump closed"},
      {2870, "ok"},
      {2990, "dump menu"},
      {3000, "back"},
      {3060, "dump quit"},
      {3070, "ok"},
  };
  // A gamepad is plugged in before the game starts, as a player's would be.
  std::string script = gamepad ? "at 1 device gamepad axis leftx 0\n" : "";
  for (const auto& [frame, step] : steps) {
    if (step.rfind("dump ", 0) == 0) {
      script += "at " + std::to_string(frame) + " dump " +
                (dir / (step.substr(5) + ".json")).string() + "\n";
      continue;
    }
    for (const Action& a : kActions) {
      if (step != a.name) continue;
      const char* pattern = gamepad ? a.gamepad : a.keyboard;
      script += deviceLine(frame, pattern, "down") + deviceLine(frame + 2, pattern, "up");
    }
  }
  // The quit must end the run well before this.
  script += "at 3500 dump " + (dir / "late.json").string() + "\nat 3500 quit\n";
  return script;
}

void checkJourney(JourneyTest& t, bool gamepad) {
  ASSERT_EQ(t.run(journey(gamepad, t.dir)), 0) << t.log;
  struct Seen {
    const char* dump;
    const char* scene;
  };
  const Seen screens[] = {{"map", "MapScene"},          {"battle", "GameScene"},
                          {"defeat", "GameScene"},      {"afterBattle", "AttributeScene"},
                          {"map2", "MapScene"},         {"attribute", "AttributeScene"},
                          {"bought", "AttributeScene"}, {"options", "OptionsScreen"},
                          {"volume", "OptionsScreen"},  {"closed", "AttributeScene"},
                          {"menu", "MainMenu"},         {"quit", "QuitDialog"}};
  for (const Seen& s : screens)
    EXPECT_EQ(t.dump(s.dump)["scene"], s.scene) << s.dump << "\n" << t.log;
  EXPECT_EQ(t.dump("battle")["battle"]["currentTollgate"], 1);
  EXPECT_EQ(t.dump("defeat")["battle"]["isGameEnd"], true);
  // One life upgrade bought with the seeded souls.
  json before = t.dump("attribute")["global"], after = t.dump("bought")["global"];
  EXPECT_LT(after["heroSoul"].get<int>(), before["heroSoul"].get<int>());
  EXPECT_GT(after["heroHp"].get<int>(), before["heroHp"].get<int>());
  // The music volume went down one step and was written to the options file.
  EXPECT_EQ(t.dump("options")["options"]["musicVolume"], 100);
  EXPECT_EQ(t.dump("volume")["options"]["musicVolume"], 90);
  EXPECT_NE(readText(t.dir / "config" / "moonblade" / "settings.conf").find("music-volume = 90"),
            std::string::npos);
  // "Yes" quit the program: the late dump never came.
  EXPECT_FALSE(fs::exists(t.dir / "late.json"));
  // The save kept the purchase.
  EXPECT_NE(readText(t.dir / "data" / "settings.txt")
                .find("int heroSoul " + std::to_string(after["heroSoul"].get<int>())),
            std::string::npos);
}

TEST_F(JourneyTest, KeysAloneTakeThePlayerFromTheMenuThroughABattleAndTheShopToQuitting) {
  checkJourney(*this, false);
}

TEST_F(JourneyTest, AGamepadAloneTakesTheSameJourney) {
  checkJourney(*this, true);
  EXPECT_NE(log.find("gamepad: "), std::string::npos) << "the virtual gamepad was not announced";
}

// Opaque RGB of a PNG pixel.
struct Rgb {
  int r, g, b;
};
Rgb pixel(SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2]};
}
bool black(Rgb c) { return c.r + c.g + c.b < 10; }

TEST_F(JourneyTest, AWideWindowShowsThePictureWholeWithBarsAndClicksLandOnWhatIsShown) {
  // 1200 x 500: the picture is 500 / 480 times its size, 833 wide, with bars of 183 each side.
  // The main menu's "play" sits at (400, 150) of the picture: on the window at
  // (183 + 400 * 500 / 480, 500 - 150 * 500 / 480) = (600, 344).
  std::string script =
      "at 10 device window 1200 500\n"
      "at 150 screenshot " +
      (dir / "wide.png").string() +
      "\n"
      "at 160 device click 20 344\n"  // on the left bar, level with play: nothing
      "at 200 dump " +
      (dir / "bar.json").string() +
      "\n"
      "at 210 device click 600 344\n"
      "at 330 dump " +
      (dir / "clicked.json").string() +
      "\n"
      "at 331 quit\n";
  ASSERT_EQ(run(script), 0) << log;
  SDL_Surface* png = IMG_Load((dir / "wide.png").c_str());
  ASSERT_NE(png, nullptr) << log;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(png);
  ASSERT_EQ(rgba->w, 1200);
  ASSERT_EQ(rgba->h, 500);
  // Each row: the first and last lit column. The bars are black; the picture spans 833.
  int left = rgba->w, right = -1;
  for (int y = 0; y < rgba->h; y += 10)
    for (int x = 0; x < rgba->w; ++x)
      if (!black(pixel(rgba, x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_NEAR(left, 183, 3);
  EXPECT_NEAR(right, 1016, 3);
  // The picture's shape is kept: 833 x 500 is 800 x 480 to within a pixel.
  EXPECT_NEAR(static_cast<double>(right - left + 1) / rgba->h, 800.0 / 480.0, 0.01);
  SDL_FreeSurface(rgba);
  EXPECT_EQ(dump("bar")["scene"], "MainMenu") << "a click on a bar reached the game";
  EXPECT_EQ(dump("clicked")["scene"], "MapScene") << log;
}

// The first minutes of a new player, keys only (or a gamepad only): the attack key mashed
// through tollgate 1 and held through its last hit, then Escape (Start on a pad) pausing and
// resuming a battle, F1 pausing it while the help is shown, Escape (B) going back from the
// attribute, map and skill screens, and the story paged with the right arrow. `run` uses a save
// whose strong hero wins tollgate 1 fast.
struct FirstAction {
  const char* name;
  const char* keyboard;
  const char* gamepad;
};
constexpr FirstAction kFirstActions[] = {
    {"attack", "keyboard {} J", "gamepad {} a"},
    {"ok", "keyboard {} Return", "gamepad {} a"},
    {"pause", "keyboard {} Escape", "gamepad {} start"},
    {"back", "keyboard {} Escape", "gamepad {} b"},
    {"left", "keyboard {} Left", "gamepad {} dpleft"},
    {"right", "keyboard {} Right", "gamepad {} dpright"},
    {"up", "keyboard {} Up", "gamepad {} dpup"},
    {"down", "keyboard {} Down", "gamepad {} dpdown"},
    {"options", "keyboard {} F10", "keyboard {} F10"},
    {"help", "keyboard {} F1", "keyboard {} F1"},
};

std::string firstMinutes(bool gamepad, const fs::path& dir) {
  auto pattern = [gamepad](const std::string& name) {
    for (const FirstAction& a : kFirstActions)
      if (name == a.name) return std::string(gamepad ? a.gamepad : a.keyboard);
    return std::string();
  };
  std::string script = gamepad ? "at 1 device gamepad axis leftx 0\n" : "";
  // Mashed through the fight and on past the victory panel's coming (the last enemy falls
  // near frame 385, the panel appears 2 s later, near frame 500), then held down until well
  // after it.
  for (long f = 60; f < 516; f += 6)
    script += deviceLine(f, pattern("attack"), "down") + deviceLine(f + 3, pattern("attack"), "up");
  script += deviceLine(516, pattern("attack"), "down");
  script += deviceLine(620, pattern("attack"), "up");
  const std::vector<std::pair<long, std::string>> steps = {
      {610, "dump held"},   {660, "dump released"}, {670, "attack"},      {780, "dump next"},
      {800, "pause"},       {840, "dump paused"},   {870, "pause"},       {884, "dump resumed"},
      {888, "help"},        {896, "dump helped"},   {900, "help"},        {912, "dump helpClosed"},
      {920, "pause"},       {960, "down"},          {980, "ok"},          {1100, "dump attribute"},
      {1110, "back"},       {1200, "dump menu"},    {1210, "ok"},         {1330, "dump map"},
      {1340, "back"},       {1430, "dump menu2"},   {1440, "ok"},         {1560, "up"},
      {1580, "left"},       {1600, "left"},         {1620, "left"},       {1640, "right"},
      {1660, "right"},      {1680, "ok"},           {1760, "dump skill"}, {1770, "back"},
      {1860, "dump menu3"}, {1870, "options"},      {1930, "down"},       {1950, "down"},
      {1970, "down"},       {1990, "down"},         {2010, "down"},       {2030, "down"},
      {2050, "down"},       {2070, "down"},         {2090, "ok"},         {2180, "dump story"},
      {2190, "right"},      {2210, "right"},        {2230, "right"},      {2260, "dump paged"},
      {2270, "back"},       {2360, "dump skipped"},
  };
  for (const auto& [frame, step] : steps) {
    if (step.rfind("dump ", 0) == 0) {
      script += "at " + std::to_string(frame) + " dump " +
                (dir / (step.substr(5) + ".json")).string() + "\n";
      continue;
    }
    script += deviceLine(frame, pattern(step), "down") + deviceLine(frame + 2, pattern(step), "up");
  }
  script += "at 897 screenshot " + (dir / "help.png").string() + "\n";
  return script + "at 2370 quit\n";
}

void checkFirstMinutes(JourneyTest& t, bool gamepad) {
  std::ofstream(t.dir / "data" / "settings.txt") << "moonblade-settings 1\nint heroAtk 5000\nend\n";
  ASSERT_EQ(t.run(firstMinutes(gamepad, t.dir), "--tollgate 1"), 0) << t.log;
  // The victory panel stays while the attack key is held and after it is let go; only a
  // fresh press takes its Next.
  for (const char* name : {"held", "released"}) {
    json battle = t.dump(name)["battle"];
    EXPECT_EQ(battle["currentTollgate"], 1) << name << "\n" << t.log;
    EXPECT_EQ(battle["isGameEnd"], true) << name;
  }
  EXPECT_EQ(t.dump("next")["battle"]["currentTollgate"], 2) << t.log;
  EXPECT_EQ(t.dump("paused")["battle"]["paused"], true);
  EXPECT_EQ(t.dump("resumed")["battle"]["paused"], false);
  // F1 pauses the battle in play and resumes it as it closes.
  EXPECT_EQ(t.dump("helped")["battle"]["paused"], true);
  EXPECT_EQ(t.dump("helpClosed")["battle"]["paused"], false);
  // The help is drawn over everything: the pause overlay's focus ring round "resume" (gold, at
  // rows 190 to 270 of the window) does not show through it; only the title is gold.
  SDL_Surface* png = IMG_Load((t.dir / "help.png").c_str());
  ASSERT_NE(png, nullptr) << t.log;
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(png);
  int gold = 0;
  for (int y = 150; y < 330; ++y)
    for (int x = 0; x < shot->w; ++x) {
      Rgb c = pixel(shot, x, y);
      gold += c.r > 200 && c.g > 140 && c.b < 120 ? 1 : 0;
    }
  SDL_FreeSurface(shot);
  EXPECT_EQ(gold, 0) << "the focus ring shows over the help";
  const std::pair<const char*, const char*> screens[] = {
      {"attribute", "AttributeScene"}, {"menu", "MainMenu"},    {"map", "MapScene"},
      {"menu2", "MainMenu"},           {"skill", "SkillScene"}, {"menu3", "MainMenu"},
      {"story", "StoryScene"},         {"paged", "StoryScene"}, {"skipped", "MainMenu"}};
  for (const auto& [name, scene] : screens)
    EXPECT_EQ(t.dump(name)["scene"], scene) << name << "\n" << t.log;
  json story = t.dump("story")["screen"], paged = t.dump("paged")["screen"];
  ASSERT_TRUE(story.contains("picturesLeft")) << story.dump();
  EXPECT_EQ(paged["picturesLeft"].get<int>(), story["picturesLeft"].get<int>() - 3);
}

TEST_F(JourneyTest, KeysAloneNeverPressAScreenThatHasJustAppearedAndAlwaysGoBack) {
  checkFirstMinutes(*this, false);
}

TEST_F(JourneyTest, AGamepadAloneNeverPressesAScreenThatHasJustAppearedAndAlwaysGoesBack) {
  checkFirstMinutes(*this, true);
}

// The window scale offers only sizes that fit the display (1600 x 1200 here: 1x, 1.5x and 2x;
// 2.5x would be 2000 wide), and after the largest goes back to 1x.
TEST_F(JourneyTest, WindowScaleOffersOnlySizesThatFitTheDisplay) {
  std::string script = "at 100 device keyboard down F10\nat 102 device keyboard up F10\n";
  long f = 160;
  for (int i = 0; i < 5; ++i, f += 10)
    script +=
        deviceLine(f, "keyboard {} Down", "down") + deviceLine(f + 2, "keyboard {} Down", "up");
  for (int i = 0; i < 3; ++i, f += 30) {
    script +=
        deviceLine(f, "keyboard {} Return", "down") + deviceLine(f + 2, "keyboard {} Return", "up");
    script += "at " + std::to_string(f + 20) + " dump " +
              (dir / ("scale" + std::to_string(i) + ".json")).string() + "\n";
  }
  script += "at " + std::to_string(f) + " quit\n";
  ASSERT_EQ(run(script), 0) << log;
  const float expected[] = {1.5f, 2.0f, 1.0f};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dump("scale" + std::to_string(i))["options"]["windowScale"].get<float>(), expected[i])
        << i << "\n"
        << log;
}

// Full screen with no window manager (Xvfb has none): F11 makes the window cover the
// 1600 x 1200 display with the picture whole (800 x 480 doubled, bars of 120 above and
// below), a click lands where a button is shown, and F11 again gives the window back.
TEST_F(JourneyTest, FullScreenWithoutAWindowManagerShowsThePictureWholeAndTakesClicksThere) {
  // The main menu's "play" at (400, 150) of the picture is at (800, 120 + 330 * 2) = (800, 780).
  std::string script =
      deviceLine(100, "keyboard {} F11", "down") + deviceLine(102, "keyboard {} F11", "up") +
      "at 140 screenshot " + (dir / "full.png").string() + "\nat 141 dump " +
      (dir / "full.json").string() +
      "\nat 150 device click 800 780\n"
      "at 280 dump " +
      (dir / "clicked.json").string() + "\n" + deviceLine(290, "keyboard {} F11", "down") +
      deviceLine(292, "keyboard {} F11", "up") + "at 330 screenshot " +
      (dir / "windowed.png").string() + "\nat 331 dump " + (dir / "windowed.json").string() +
      "\nat 332 quit\n";
  ASSERT_EQ(run(script), 0) << log;
  EXPECT_EQ(dump("full")["options"]["fullscreen"], true) << log;
  EXPECT_EQ(dump("clicked")["scene"], "MapScene") << log;
  EXPECT_EQ(dump("windowed")["options"]["fullscreen"], false) << log;
  SDL_Surface* png = IMG_Load((dir / "full.png").c_str());
  ASSERT_NE(png, nullptr) << log;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(png);
  ASSERT_EQ(rgba->w, 1600);
  ASSERT_EQ(rgba->h, 1200);
  // The first and last lit rows down the middle: the picture spans 960 of the 1200.
  int top = rgba->h, bottom = -1;
  for (int y = 0; y < rgba->h; ++y)
    for (int x = 100; x < rgba->w; x += 200)
      if (!black(pixel(rgba, x, y))) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_NEAR(top, 120, 3);
  EXPECT_NEAR(bottom, 1079, 3);
  SDL_FreeSurface(rgba);
  SDL_Surface* windowed = IMG_Load((dir / "windowed.png").c_str());
  ASSERT_NE(windowed, nullptr);
  EXPECT_EQ(windowed->w, 800);
  EXPECT_EQ(windowed->h, 480);
  SDL_FreeSurface(windowed);
}

}  // namespace
