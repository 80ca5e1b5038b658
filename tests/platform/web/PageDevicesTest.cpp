/*
 * Checks two decisions about the on-screen controls: whether an options text already names a look,
 * and which look a device gets by default. The first runs on handwritten text and on the desktop
 * formatter's output, so reader and writer must agree on the option's name.
 */
#include "platform/web/PageDevices.h"

#include <gtest/gtest.h>

#include "platform/desktop/OptionsFile.h"

namespace mb::web {
namespace {

TEST(PageDevicesTest, ALookIsNamedOnlyByItsOwnLine) {
  struct Case {
    const char* what;
    const char* text;
    bool named;
  };
  // The name counts only as a whole key before "=": a longer key, a mention in a value and a bare
  // name all give false.
  const Case cases[] = {
      {"an empty file", "", false},
      {"other choices only", "music-volume = 80\nsoul-gain = relaxed\n", false},
      {"its line", "music-volume = 80\non-screen-controls = hidden\n", true},
      {"its line without spaces, last and unended", "mute = off\non-screen-controls=auto", true},
      {"its line with a carriage return", "on-screen-controls = always\r\n", true},
      {"a name that only starts like it", "on-screen-controls-size = 2\n", false},
      {"a value that mentions it", "hints-seen = on-screen-controls\n", false},
      {"a line without a value", "on-screen-controls\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(namesControlsLook(c.text), c.named) << c.what;
}

TEST(PageDevicesTest, TheSettingsFileAlwaysNamesTheLookItKeeps) {
  // Once the page writes its options, the look (the device's or the player's) stays as written.
  desktop::DesktopSettings settings;
  settings.onScreenControls = OnScreenControls::Always;
  // Proves only that the line is written, not which look it holds.
  EXPECT_TRUE(namesControlsLook(desktop::formatSettingsFile(settings)));
}

TEST(PageDevicesTest, ATouchScreenStartsWithTheFullControls) {
  EXPECT_EQ(defaultControlsLook({true, false}), OnScreenControls::Always);
  // With the first flag true, the second changes nothing.
  EXPECT_EQ(defaultControlsLook({true, true}), OnScreenControls::Always);
  EXPECT_EQ(defaultControlsLook({false, true}), OnScreenControls::Auto);
}

}  // namespace
}  // namespace mb::web
