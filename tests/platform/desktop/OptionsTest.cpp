// The desktop options added for the window: frame screenshots, volumes, mute and version.
#include <gtest/gtest.h>

#include "platform/desktop/Options.h"
#include "platform/desktop/Program.h"

using namespace mb::desktop;

namespace {

ParsedOptions parse(std::vector<const char*> argv) {
  argv.insert(argv.begin(), "moonblade");
  return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(DesktopOptionsTest, ScreenshotTakesAFrameOrSavesAtExit) {
  auto framed = parse({"--screenshot", "300:/tmp/a.png"});
  ASSERT_TRUE(framed.error.empty()) << framed.error;
  EXPECT_EQ(framed.options.screenshotFrame, 300);
  EXPECT_EQ(framed.options.screenshotPath, "/tmp/a.png");
  auto atExit = parse({"--screenshot=/tmp/b.png"});
  EXPECT_FALSE(atExit.options.screenshotFrame);
  EXPECT_EQ(atExit.options.screenshotPath, "/tmp/b.png");
  // A colon after something that is not a frame belongs to the file name.
  auto named = parse({"--screenshot", "shots/x:y.png"});
  EXPECT_FALSE(named.options.screenshotFrame);
  EXPECT_EQ(named.options.screenshotPath, "shots/x:y.png");
  EXPECT_FALSE(parse({"--screenshot", "12:"}).error.empty());
  EXPECT_FALSE(parse({"--screenshot", "-3:a.png"}).error.empty());
}

TEST(DesktopOptionsTest, VolumesMuteAndVersion) {
  auto o = parse({"--music-volume", "30", "--sfx-volume=0", "--mute", "--version"});
  ASSERT_TRUE(o.error.empty()) << o.error;
  EXPECT_EQ(o.options.musicVolume, 30);
  EXPECT_EQ(o.options.sfxVolume, 0);
  EXPECT_TRUE(o.options.mute);
  EXPECT_TRUE(o.options.version);
  for (const char* bad : {"101", "-1", "loud"}) EXPECT_FALSE(parse({"--music-volume", bad}).error.empty()) << bad;
  EXPECT_FALSE(parse({"--sfx-volume"}).error.empty());
}

TEST(DesktopOptionsTest, VersionPrintsAndStartsNothing) {
  const char* argv[] = {"moonblade", "--version"};
  bool started = false;
  GameEntry e;
  e.start = [&] { started = true; };
  testing::internal::CaptureStdout();
  EXPECT_EQ(runProgram(2, argv, e), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, versionLine() + "\n");
  EXPECT_EQ(out.rfind("moonblade ", 0), 0u);
  EXPECT_FALSE(started);
}

}  // namespace
