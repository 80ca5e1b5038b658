// The real program in a real X server (Xvfb) for 300 frames: it must run, exit cleanly and
// show a picture on the game's first menu; and its window carries the game's icon.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

bool xvfbStarts() {
  if (!fs::exists("/usr/bin/xvfb-run")) return false;
  int rc = std::system("xvfb-run -a true >/dev/null 2>&1");
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

TEST(XvfbSmokeTest, ThreeHundredFramesShowTheMainMenu) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  fs::path dir = mbtest::makeTempFolder("mb-smoke");
  std::string shot = (dir / "frame300.png").string();
  std::string dump = (dir / "state.json").string();
  std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  // The test environment picks SDL's dummy video driver; this run wants the X server.
  // The X server's GL driver keeps allocations to the end, so a sanitizer build checks
  // this run for errors but not for leaks (the in-process tests check ours).
  std::string cmd =
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
      "XDG_CONFIG_HOME=" +
      (dir / "config").string() + " xvfb-run -a -s '-screen 0 1024x768x24' " + exe +
      " --verbose --frames 300 --screenshot 300:" + shot + " --dump " + dump + " --data-dir " +
      (dir / "data").string() + " > " + (dir / "log.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream logFile(dir / "log.txt");
  std::string log((std::istreambuf_iterator<char>(logFile)), {});
  ASSERT_TRUE(WIFEXITED(rc)) << log;
  ASSERT_EQ(WEXITSTATUS(rc), 0) << log;
  // The game draws in order and tests no depth: a GL window without a depth buffer keeps the
  // software rasterizer's fast paths for opaque and plain-colour quads on.
  if (log.find("window: opengl renderer") != std::string::npos) {
    EXPECT_NE(log.find("depth buffer 0 bits"), std::string::npos) << log;
  }

  SDL_Surface* png = IMG_Load(shot.c_str());
  ASSERT_NE(png, nullptr) << "no screenshot: " << log;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  EXPECT_EQ(rgba->w, 800);
  EXPECT_EQ(rgba->h, 480);
  std::set<std::uint32_t> colours;
  long lit = 0;
  for (int y = 0; y < rgba->h; y += 4)
    for (int x = 0; x < rgba->w; x += 4) {
      const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      colours.insert(static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
      if (p[0] + p[1] + p[2] > 30) ++lit;
    }
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
  EXPECT_GT(colours.size(), 16u) << "the screenshot is blank";
  EXPECT_GT(lit, 800L * 480 / 16 / 10) << "less than a tenth of the screen is lit";

  std::ifstream in(dump);
  auto state = nlohmann::json::parse(in);
  EXPECT_EQ(state["frame"], 300);
  EXPECT_EQ(state["scene"], "MainMenu");
  fs::remove_all(dir);
}

// The icon as the X server holds it for the window (_NET_WM_ICON, which window managers and
// task bars show), read with xprop once the first frame is shown.
TEST(XvfbSmokeTest, TheWindowCarriesTheGamesIcon) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  if (!fs::exists("/usr/bin/xprop") || !fs::exists("/usr/bin/xwininfo"))
    GTEST_SKIP() << "no xprop or xwininfo (x11-utils)";
  fs::path dir = mbtest::makeTempFolder("mb-icon");
  std::ofstream script(dir / "look.sh");
  script << "\"$1\" --verbose --mute --frames 600 --data-dir \"$2/data\" >\"$2/log.txt\" 2>&1 &\n"
            "game=$!\n"
            "for i in $(seq 100); do grep -q 'first frame shown' \"$2/log.txt\" && break; sleep "
            "0.1; done\n"
            "id=$(xwininfo -root -tree | awk '/\"Moonblade\"/ {print $1; exit}')\n"
            "[ -n \"$id\" ] && xprop -id \"$id\" _NET_WM_ICON | head -n 2\n"
            "kill $game; wait $game\n";
  script.close();
  std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  std::string cmd =
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
      "XDG_CONFIG_HOME=" +
      (dir / "config").string() + " xvfb-run -a -s '-screen 0 1024x768x24' sh " +
      (dir / "look.sh").string() + " " + exe + " " + dir.string() + " > " +
      (dir / "icon.txt").string() + " 2>&1";
  std::system(cmd.c_str());
  std::ifstream out(dir / "icon.txt");
  std::string icon((std::istreambuf_iterator<char>(out)), {});
  std::ifstream logFile(dir / "log.txt");
  std::string log((std::istreambuf_iterator<char>(logFile)), {});
  EXPECT_NE(icon.find("Icon (128 x 128)"), std::string::npos) << icon << "\n" << log;
  EXPECT_EQ(log.find("no icon"), std::string::npos) << log;
  fs::remove_all(dir);
}

}  // namespace
