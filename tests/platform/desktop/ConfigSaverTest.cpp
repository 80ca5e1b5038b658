// The options and controls files against folders that refuse them: a settings.conf that is a
// folder, a read-only config folder, a full disk. A choice that cannot be kept is told to the
// player on screen, once, and the next write that works clears the fault.
#include "platform/desktop/ConfigSaver.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/render/Renderer.h"
#include "platform/desktop/NoticeOverlay.h"

namespace fs = std::filesystem;
using namespace mb::desktop;

namespace {

class ConfigSaverTest : public ::testing::Test {
 protected:
  fs::path dir;
  bool mounted = false;
  void SetUp() override {
    char tmpl[] = "/tmp/mb-config-XXXXXX";
    dir = mkdtemp(tmpl);
  }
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
  EXPECT_NE(overlay.text().find("could not be saved"), std::string::npos) << overlay.text();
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
  EXPECT_NE(overlay.text().find("could not be saved"), std::string::npos);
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

}  // namespace
