// The desktop options added for the window: frame screenshots, volumes, mute and version.
#include <gtest/gtest.h>

#include "platform/desktop/Options.h"
#include "platform/desktop/Program.h"

using namespace mb::desktop;

namespace {

// Checks three pieces of the desktop program by direct calls, without opening a window: the
// command line, the text of the settings file, and which input device counts as in use. Bad input
// is expected to come back as text, not as a crash: an option's message in the parsed result, a
// settings line's in the list the caller passes in, and both are empty when all was accepted. The
// settings tests send values through the writer and the reader in turn, so the two must change
// together.
ParsedOptions parse(std::vector<const char*> argv) {
  argv.insert(argv.begin(), "moonblade");
  // The count includes the name put in front. Unlike main's argv, this array has no null after its
  // last entry, so the count alone marks the end.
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
  // A number before the colon makes this a frame request, so the empty path after it is an error
  // rather than a file called "12:".
  EXPECT_FALSE(parse({"--screenshot", "12:"}).error.empty());
  // A negative frame is refused too, not taken as a file name the way "shots/x:y.png" is.
  EXPECT_FALSE(parse({"--screenshot", "-3:a.png"}).error.empty());
}

TEST(DesktopOptionsTest, VolumesMuteAndVersion) {
  // Values are accepted both as the next argument and after an equals sign. Zero is a valid
  // volume, not a missing one.
  auto o = parse({"--music-volume", "30", "--sfx-volume=0", "--mute", "--version"});
  ASSERT_TRUE(o.error.empty()) << o.error;
  EXPECT_EQ(o.options.musicVolume, 30);
  EXPECT_EQ(o.options.sfxVolume, 0);
  EXPECT_TRUE(o.options.mute);
  EXPECT_TRUE(o.options.version);
  for (const char* bad : {"101", "-1", "loud"})
    EXPECT_FALSE(parse({"--music-volume", bad}).error.empty()) << bad;
  // The option comes last here, so there is no argument left to be its value.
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
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the line begins with the program's name.
  EXPECT_EQ(out.rfind("moonblade ", 0), 0u);
  EXPECT_FALSE(started);
}

}  // namespace

// The options screen's file: what it reads, what it writes, and what it refuses.
#include "game/battle/BattleHints.h"
#include "platform/desktop/InputInUse.h"
#include "platform/desktop/OptionsFile.h"

namespace {

// Fields are set away from their defaults so that one lost in writing or reading shows up.
// Fullscreen and sound stay untouched, which shows that music off does not turn sound off as well.
TEST(OptionsFileTest, WhatIsWrittenReadsBackTheSame) {
  mb::desktop::DesktopSettings s;
  s.volumes = {30, 70};
  s.mute = true;
  s.windowScale = 1.5f;
  s.soulGain = SoulGain::Relaxed;
  s.screenShake = false;
  s.musicOn = false;
  s.vibration = false;
  std::vector<std::string> problems;
  mb::desktop::DesktopSettings back =
      mb::desktop::parseSettingsFile(mb::desktop::formatSettingsFile(s), "settings.conf", problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(back.volumes.music, 30);
  EXPECT_EQ(back.volumes.sfx, 70);
  EXPECT_TRUE(back.mute);
  EXPECT_FALSE(back.fullscreen);
  EXPECT_FLOAT_EQ(back.windowScale, 1.5f);
  EXPECT_EQ(back.soulGain, SoulGain::Relaxed);
  EXPECT_FALSE(back.screenShake);
  EXPECT_FALSE(back.musicOn);
  EXPECT_TRUE(back.soundOn);
  EXPECT_FALSE(back.vibration);
}

TEST(OptionsFileTest, BadLinesAreReportedAndKeepTheDefaults) {
  std::vector<std::string> problems;
  // 1.7 is a number but not one of the offered steps. The good fourth line shows that reading goes
  // on after three bad ones.
  mb::desktop::DesktopSettings s = mb::desktop::parseSettingsFile(
      "soul-gain = generous\nwindow-scale = 1.7\nmute = maybe\nfullscreen = on\n", "settings.conf",
      problems);
  EXPECT_EQ(s.soulGain, SoulGain::Classic);
  EXPECT_FLOAT_EQ(s.windowScale, 1.0f);
  EXPECT_FALSE(s.mute);
  EXPECT_TRUE(s.fullscreen);
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0], "settings.conf line 1: soul gain is classic or relaxed, not 'generous'");
  EXPECT_EQ(problems[1],
            "settings.conf line 2: window scale must be 1, 1.5, 2, 2.5 or 3, not '1.7'");
  EXPECT_EQ(problems[2], "settings.conf line 3: expected on or off, not 'maybe'");
}

struct ControlsCase {
  const char* line;
  OnScreenControls look;
  // A set of bits, one for each hint already seen; "none" in the file is 0.
  unsigned hints;
};
constexpr ControlsCase kControlsCases[] = {
    {"on-screen-controls = auto\nhints-seen = none\n", OnScreenControls::Auto, 0},
    {"on-screen-controls = always\nhints-seen = move\n", OnScreenControls::Always,
     BattleHints::kMove},
    {"on-screen-controls = hidden\nhints-seen = skills, move,attack\n", OnScreenControls::Hidden,
     BattleHints::kMove | BattleHints::kAttack | BattleHints::kSkills},
};

TEST(OptionsFileTest, TheControlsLookAndTheHintsSeenReadAndWriteBack) {
  for (const ControlsCase& c : kControlsCases) {
    std::vector<std::string> problems;
    mb::desktop::DesktopSettings s =
        mb::desktop::parseSettingsFile(c.line, "settings.conf", problems);
    EXPECT_TRUE(problems.empty()) << c.line;
    EXPECT_EQ(s.onScreenControls, c.look) << c.line;
    EXPECT_EQ(s.hintsSeen, c.hints) << c.line;
    mb::desktop::DesktopSettings back = mb::desktop::parseSettingsFile(
        mb::desktop::formatSettingsFile(s), "settings.conf", problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(back.onScreenControls, c.look);
    EXPECT_EQ(back.hintsSeen, c.hints);
  }
  std::vector<std::string> problems;
  // An unknown word leaves its setting at the default, Auto and no hints, and each bad line adds
  // one problem.
  mb::desktop::DesktopSettings s = mb::desktop::parseSettingsFile(
      "on-screen-controls = small\nhints-seen = jump\n", "settings.conf", problems);
  EXPECT_EQ(s.onScreenControls, OnScreenControls::Auto);
  EXPECT_EQ(s.hintsSeen, 0u);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0],
            "settings.conf line 1: on-screen controls are auto, always or hidden, not 'small'");
}

TEST(InputInUseTest, TheShownKeysAreLettersWhereTheBindingsHaveThem) {
  const BattleKeys keys = mb::desktop::battleKeysOf(mb::desktop::Bindings());
  EXPECT_EQ(keys.attack, "J") << "J rather than Space";
  EXPECT_EQ(keys.skills[0], "U") << "U rather than 1";
  EXPECT_EQ(keys.skills[3], "K");
  EXPECT_EQ(keys.left, "A") << "A rather than Left";
  EXPECT_EQ(keys.right, "D");
  EXPECT_EQ(keys.jump, "W");
}

TEST(InputInUseTest, KeysAndPadsCountAsKeysTheMouseAndFingersAsTouches) {
  struct Case {
    Uint32 type;
    // True for keys or a pad, false for mouse or touch, and no value when the event settles
    // nothing, such as a key's release.
    std::optional<bool> keys;
  };
  const Case cases[] = {
      {SDL_KEYDOWN, true},     {SDL_CONTROLLERBUTTONDOWN, true}, {SDL_MOUSEBUTTONDOWN, false},
      {SDL_FINGERDOWN, false}, {SDL_MOUSEMOTION, std::nullopt},  {SDL_KEYUP, std::nullopt}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    EXPECT_EQ(mb::desktop::keysInUseAfter(e), c.keys) << c.type;
  }
  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  stick.caxis.value = 2000;  // a resting stick's noise
  EXPECT_EQ(mb::desktop::keysInUseAfter(stick), std::nullopt);
  // Stick values run from -32768 to 32767. The size of the push counts, not its sign: 2000 is
  // about 6 percent of the way, -30000 over 90.
  stick.caxis.value = -30000;
  EXPECT_EQ(mb::desktop::keysInUseAfter(stick), true);
}

}  // namespace
