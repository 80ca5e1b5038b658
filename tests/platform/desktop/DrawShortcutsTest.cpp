// The renderer's fill-saving shortcuts (repeats left out, opaque texels unblended, empty
// cells left out, nearest sampling at 1:1, what opaque pictures drawn later paint over left
// out) must not change what a player sees. The real program runs one scripted tour twice in
// a real window under Xvfb, once with the shortcuts and once with MB_RENDER_REFERENCE=1, and
// the screenshots of the main menu, the map and a battle are compared pixel by pixel. Only
// the edges of anti-aliased pictures that the skipped repeat used to blend twice may differ.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool xvfbStarts() {
  if (!fs::exists("/usr/bin/xvfb-run")) return false;
  int rc = std::system("xvfb-run -a true >/dev/null 2>&1");
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

struct Shot {
  const char* name;
  int frame;
};
// The main menu, the tollgate map, and the battle of tollgate 1 once its enemies are in.
constexpr Shot kShots[] = {{"menu", 150}, {"map", 260}, {"battle", 900}};

std::string tourScript(const fs::path& dir) {
  std::string s;
  s +=
      "at " + std::to_string(kShots[0].frame) + " screenshot " + (dir / "menu.png").string() + "\n";
  s += "at 160 tap play\n";
  s += "at " + std::to_string(kShots[1].frame) + " screenshot " + (dir / "map.png").string() + "\n";
  s += "at 270 tap tollgate1\n";
  s += "at " + std::to_string(kShots[2].frame) + " screenshot " + (dir / "battle.png").string() +
       "\n";
  s += "at 910 quit\n";
  return s;
}

// Runs the tour in a window; false (with the log) when the program fails.
bool runTour(const fs::path& dir, bool reference, std::string& log) {
  fs::create_directories(dir);
  std::ofstream(dir / "tour.txt") << tourScript(dir);
  std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  std::string cmd =
      std::string("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") +
      "MB_RENDER_REFERENCE=" + (reference ? "1" : "0") +
      " XDG_CONFIG_HOME=" + (dir / "config").string() + " xvfb-run -a -s '-screen 0 1024x768x24' " +
      exe + " --mute --clock 1700000000 --seed 4 --script " + (dir / "tour.txt").string() +
      " --data-dir " + (dir / "data").string() + " > " + (dir / "log.txt").string() + " 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(dir / "log.txt");
  log.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

struct Difference {
  long pixels = 0;  // pixels whose colour differs at all
  long total = 0;
  double psnr = INFINITY;  // dB over the RGB channels
};

bool compare(const fs::path& a, const fs::path& b, Difference& out) {
  SDL_Surface* pa = IMG_Load(a.c_str());
  SDL_Surface* pb = IMG_Load(b.c_str());
  SDL_Surface* ra = pa ? SDL_ConvertSurfaceFormat(pa, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_Surface* rb = pb ? SDL_ConvertSurfaceFormat(pb, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  bool ok = ra && rb && ra->w == rb->w && ra->h == rb->h;
  if (ok) {
    double squared = 0;
    for (int y = 0; y < ra->h; ++y)
      for (int x = 0; x < ra->w; ++x) {
        const auto* p = static_cast<const std::uint8_t*>(ra->pixels) + y * ra->pitch + x * 4;
        const auto* q = static_cast<const std::uint8_t*>(rb->pixels) + y * rb->pitch + x * 4;
        bool differs = false;
        for (int c = 0; c < 3; ++c) {
          const double d = static_cast<double>(p[c]) - q[c];
          squared += d * d;
          differs = differs || d != 0;
        }
        if (differs) ++out.pixels;
      }
    out.total = static_cast<long>(ra->w) * ra->h;
    const double mse = squared / (static_cast<double>(out.total) * 3);
    out.psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : INFINITY;
  }
  for (SDL_Surface* s : {pa, pb, ra, rb})
    if (s) SDL_FreeSurface(s);
  return ok;
}

TEST(DrawShortcutsTest, MenuMapAndBattleLookAsWithoutThem) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  char tmpl[] = "/tmp/mb-shortcuts-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  std::string log;
  ASSERT_TRUE(runTour(dir / "fast", false, log)) << log;
  ASSERT_TRUE(runTour(dir / "reference", true, log)) << log;
  for (const Shot& shot : kShots) {
    const std::string file = std::string(shot.name) + ".png";
    Difference d;
    ASSERT_TRUE(compare(dir / "fast" / file, dir / "reference" / file, d)) << "no pair of " << file;
    const double share = static_cast<double>(d.pixels) / static_cast<double>(d.total);
    std::printf("%s: %ld of %ld pixels differ (%.2f %%), PSNR %.1f dB\n", shot.name, d.pixels,
                d.total, share * 100, d.psnr);
    RecordProperty(std::string(shot.name) + "_differing_pixels", static_cast<int>(d.pixels));
    // Anti-aliased edges only: a few hundredths of the screen, each off by a little.
    EXPECT_LT(share, 0.04) << shot.name;
    EXPECT_GT(d.psnr, 38.0) << shot.name;
  }
  fs::remove_all(dir);
}

}  // namespace
