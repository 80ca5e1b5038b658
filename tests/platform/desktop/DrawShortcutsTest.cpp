// What the window shows must not depend on how the renderer gets there. The real program runs
// one scripted tour in a real window under Xvfb as a player gets it, then again in each other
// way below, and the screenshots of the main menu, the map and a battle are compared pixel by
// pixel:
// - without the renderer's fill-saving shortcuts (repeats left out, opaque texels unblended,
//   empty cells left out, nearest sampling at 1:1, what opaque pictures drawn later paint over
//   left out; MB_RENDER_REFERENCE=1), where only the edges of anti-aliased pictures that the
//   skipped repeat used to blend twice may differ;
// - with SDL's GLSL programs instead of GL's fixed-function pipeline, which must give the very
//   same pixels.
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

// Runs the tour in a window, with `environment` (assignments) added to what the program
// gets; false (with the log) when the program fails.
bool runTour(const fs::path& dir, const std::string& environment, std::string& log) {
  fs::create_directories(dir);
  std::ofstream(dir / "tour.txt") << tourScript(dir);
  std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  std::string cmd =
      std::string("env -u SDL_VIDEODRIVER -u MB_RENDER_REFERENCE -u SDL_RENDER_OPENGL_SHADERS ") +
      "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + environment +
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

// The other ways of drawing, each with how far its pictures may stray from the player's.
struct OtherWay {
  const char* name;
  const char* environment;
  double mostDifferingShare;  // of the screen's pixels
  double leastPsnr;           // dB; infinite: not a pixel differs
};
constexpr OtherWay kOtherWays[] = {
    // Anti-aliased edges only: a few hundredths of the screen, each off by a little.
    {"reference", "MB_RENDER_REFERENCE=1", 0.04, 38.0},
    {"glsl", "SDL_RENDER_OPENGL_SHADERS=1", 0.0, INFINITY},
};

TEST(DrawShortcutsTest, MenuMapAndBattleLookTheSameHoweverTheyAreDrawn) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  char tmpl[] = "/tmp/mb-shortcuts-XXXXXX";
  fs::path dir = mkdtemp(tmpl);
  std::string log;
  ASSERT_TRUE(runTour(dir / "played", "", log)) << log;
  for (const OtherWay& way : kOtherWays) {
    ASSERT_TRUE(runTour(dir / way.name, way.environment, log)) << way.name << "\n" << log;
    for (const Shot& shot : kShots) {
      const std::string file = std::string(shot.name) + ".png";
      Difference d;
      ASSERT_TRUE(compare(dir / "played" / file, dir / way.name / file, d))
          << "no pair of " << file << " (" << way.name << ")";
      const double share = static_cast<double>(d.pixels) / static_cast<double>(d.total);
      std::printf("%s, %s: %ld of %ld pixels differ (%.2f %%), PSNR %.1f dB\n", way.name, shot.name,
                  d.pixels, d.total, share * 100, d.psnr);
      RecordProperty(std::string(way.name) + "_" + shot.name + "_differing_pixels",
                     static_cast<int>(d.pixels));
      EXPECT_LE(share, way.mostDifferingShare) << way.name << ", " << shot.name;
      EXPECT_GE(d.psnr, way.leastPsnr) << way.name << ", " << shot.name;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
