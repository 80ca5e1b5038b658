// The options and controls files against folders that refuse them: a settings.conf that is a
// folder, a read-only config folder, a full disk. A choice that cannot be kept is told to the
// player on screen, once, and the next write that works clears the fault.
#include "platform/desktop/ConfigSaver.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/render/Renderer.h"
#include "platform/desktop/NoticeOverlay.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace mb::desktop;

namespace {

class ConfigSaverTest : public ::testing::Test {
 protected:
  fs::path dir;
  bool mounted = false;
  void SetUp() override { dir = mbtest::makeTempFolder("mb-config"); }
  void TearDown() override {
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
    fs::remove_all(dir);
  }
};

TEST_F(ConfigSaverTest, AChoiceThatCannotBeWrittenIsToldToThePlayerOnce) {
  mb::NullRenderer screen;
  NoticeOverlay overlay(screen);
  ConfigSaver saver(dir.string(), &overlay);
  fs::create_directories(dir / "settings.conf");
  DesktopSettings settings;
  EXPECT_FALSE(saver.saveOptions(settings));
  ASSERT_TRUE(overlay.showing());
  EXPECT_NE(overlay.text().find("Options not saved"), std::string::npos) << overlay.text();
  // The folder is left as it was.
  EXPECT_TRUE(fs::is_directory(dir / "settings.conf"));
  // Once told, the player is not told again while it keeps failing...
  overlay.show("");
  EXPECT_FALSE(saver.saveOptions(settings));
  EXPECT_EQ(overlay.text(), "");
  // ...and a write that works clears the fault, so the next failure is told again.
  fs::remove(dir / "settings.conf");
  EXPECT_TRUE(saver.saveOptions(settings));
  EXPECT_TRUE(fs::is_regular_file(dir / "settings.conf"));
  fs::remove(dir / "settings.conf");
  fs::create_directories(dir / "settings.conf");
  EXPECT_FALSE(saver.saveOptions(settings));
  EXPECT_NE(overlay.text().find("Options not saved"), std::string::npos);
}

TEST_F(ConfigSaverTest, AFullDiskLosesNoChoiceSilently) {
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (needs root): " << std::strerror(errno);
  mounted = true;
  {
    std::ofstream filler(dir / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) filler.flush();
  }
  mb::NullRenderer screen;
  NoticeOverlay overlay(screen);
  ConfigSaver saver(dir.string(), &overlay);
  EXPECT_FALSE(saver.saveControls(Bindings()));
  ASSERT_TRUE(overlay.showing());
  EXPECT_NE(overlay.text().find("No space left on device"), std::string::npos) << overlay.text();
  EXPECT_FALSE(fs::exists(dir / "controls.conf.tmp"));
}

// Pixels of the notice's red banner across the top of a screenshot.
long bannerPixels(const fs::path& png) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  SDL_Surface* rgba =
      loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  long red = -1;
  if (rgba) {
    red = 0;
    for (int y = 0; y < std::min(rgba->h, 36); ++y)
      for (int x = 0; x < rgba->w; ++x) {
        const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        if (p[0] > 110 && p[1] < 70 && p[2] < 70) ++red;
      }
  }
  for (SDL_Surface* s : {loaded, rgba})
    if (s) SDL_FreeSurface(s);
  return red;
}

// The real program in a window: the options screen's music "+" with a settings.conf that is
// a folder shows the banner; the same with a sound config folder does not.
TEST_F(ConfigSaverTest, AnOptionThatCannotBeSavedShowsTheBannerInTheWindow) {
  if (!fs::exists("/usr/bin/xvfb-run") || std::system("xvfb-run -a true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  std::ofstream(dir / "script.txt") << "at 160 tap play\nat 270 tap statusButton\n"
                                       "at 300 device keyboard down F10\n"
                                       "at 302 device keyboard up F10\nat 330 tap musicUp\n"
                                       "at 345 screenshot "
                                    << (dir / "shot.png").string() << "\nat 346 quit\n";
  auto play = [this](const fs::path& config, const std::string& name) {
    fs::remove_all(dir / "data");
    const std::string cmd =
        "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + config.string() +
        " xvfb-run -a " + MB_BINARY_DIR + "/bin/moonblade --content " + MB_BINARY_DIR +
        "/content --data-dir " + (dir / "data").string() + " --script " +
        (dir / "script.txt").string() + " >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << name << ": " << rc;
    return bannerPixels(dir / "shot.png");
  };
  fs::create_directories(dir / "bad" / "moonblade" / "settings.conf");
  fs::create_directories(dir / "good");
  const long failing = play(dir / "bad", "settings.conf a folder");
  const long saved = play(dir / "good", "a sound folder");
  EXPECT_GT(failing, 10000) << "no banner when the option could not be saved";
  EXPECT_LT(saved, 500) << "a banner although the option was saved";
  EXPECT_TRUE(fs::is_regular_file(dir / "good" / "moonblade" / "settings.conf"));
}

}  // namespace
