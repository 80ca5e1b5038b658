// The on-screen controls' looks change only what is drawn: the real program plays one keyboard
// script in a real window under Xvfb with each choice of "on-screen-controls" in its
// settings.conf, and the dumps' game sections come out the same, while the pictures of the
// compact row and of the full controls differ where the controls are.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

bool xvfbStarts() {
  if (!fs::exists("/usr/bin/xvfb-run")) return false;
  int rc = std::system("xvfb-run -a true >/dev/null 2>&1");
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// Runs into tollgate 1, moves, attacks and fires a skill with keys, then dumps and quits.
constexpr const char* kScript =
    "at 40 device keyboard down D\n"
    "at 90 device keyboard up D\n"
    "at 100 device keyboard down J\n"
    "at 102 device keyboard up J\n"
    "at 130 device keyboard down J\n"
    "at 132 device keyboard up J\n"
    "at 160 device keyboard down U\n"
    "at 162 device keyboard up U\n"
    "at 200 screenshot SHOT\n"
    "at 200 dump DUMP\n"
    "at 201 quit\n";

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what))
    text.replace(at, what.size(), with);
  return text;
}

// The dump of the run with `look` in settings.conf, without the host's own sections.
nlohmann::json playWith(const fs::path& dir, const std::string& look) {
  fs::create_directories(dir / "config/moonblade");
  std::ofstream(dir / "config/moonblade/settings.conf") << "on-screen-controls = " << look << "\n";
  std::ofstream(dir / "script.txt") << replaced(
      replaced(kScript, "SHOT", (dir / "shot.png").string()), "DUMP", (dir / "dump.json").string());
  const std::string cmd =
      std::string("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") +
      "XDG_CONFIG_HOME=" + (dir / "config").string() + " xvfb-run -a -s '-screen 0 1024x768x24' " +
      MB_BINARY_DIR + "/bin/moonblade --mute " +
      "--tollgate 1 --clock 1700000000 --seed 4 --script " + (dir / "script.txt").string() +
      " --data-dir " + (dir / "data").string() + " > " + (dir / "log.txt").string() + " 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << look << ": see " << dir / "log.txt";
  std::ifstream in(dir / "dump.json");
  nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  if (dump.is_discarded()) return {};
  for (const char* host : {"options", "host", "timing", "perf"}) dump.erase(host);
  return dump;
}

// How many pixels of the bottom strip (where the compact row is) differ between two shots.
long bottomStripDifference(const fs::path& a, const fs::path& b) {
  SDL_Surface* pa = IMG_Load(a.c_str());
  SDL_Surface* pb = IMG_Load(b.c_str());
  SDL_Surface* ra = pa ? SDL_ConvertSurfaceFormat(pa, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_Surface* rb = pb ? SDL_ConvertSurfaceFormat(pb, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  long differing = -1;
  if (ra && rb && ra->w == rb->w && ra->h == rb->h) {
    differing = 0;
    for (int y = ra->h - 50; y < ra->h; ++y)
      for (int x = 0; x < ra->w; ++x) {
        const auto* p = static_cast<const std::uint8_t*>(ra->pixels) + y * ra->pitch + x * 4;
        const auto* q = static_cast<const std::uint8_t*>(rb->pixels) + y * rb->pitch + x * 4;
        if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
      }
  }
  for (SDL_Surface* s : {pa, pb, ra, rb})
    if (s) SDL_FreeSurface(s);
  return differing;
}

TEST(ControlsLookTest, EveryLookPlaysTheSameBattleAndOnlyTheDrawingDiffers) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  mbtest::TempFolder temp;
  const fs::path root = temp.path();
  const nlohmann::json compact = playWith(root / "auto", "auto");
  const nlohmann::json full = playWith(root / "always", "always");
  const nlohmann::json hidden = playWith(root / "hidden", "hidden");
  ASSERT_TRUE(compact.contains("battle")) << "the run did not reach its dump";
  ASSERT_FALSE(compact["battle"].is_null());
  EXPECT_EQ(compact, full);
  EXPECT_EQ(hidden, full);
  // The keys did play: skill 1 is still cooling from the U press.
  EXPECT_LT(compact["battle"]["hero"]["skill1Cooling"].get<double>(), 100);
  // Keys were in use, so the automatic look drew the compact row where the others did not.
  EXPECT_GT(bottomStripDifference(root / "auto/shot.png", root / "always/shot.png"), 1000);
  EXPECT_GT(bottomStripDifference(root / "auto/shot.png", root / "hidden/shot.png"), 1000);
}

}  // namespace
