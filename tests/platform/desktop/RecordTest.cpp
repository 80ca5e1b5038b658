/*
 * Checks that recorded input can be played back exactly, first line by line in this process and
 * then with whole runs of the built program. The first test turns events into script lines and
 * parses them again. The second plays a script while recording it, feeds the recording to a new
 * run and compares the two final dumps. The replay is given its seed and clock by the recording
 * alone, so the dumps match only if those lines are written and obeyed.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/automation/InputRecorder.h"
#include "engine/automation/Script.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing reads as an empty string, so callers that compare two files must also
// check that one has content.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns the program's exit code, or -1 when the shell did not end normally, which no caller
// mistakes for success.
int runGame(const std::string& args) {
  std::string cmd = std::string(MB_BINARY_DIR) + "/bin/moonblade " + args + " 2>/dev/null";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(RecordTest, RecordedLinesParseBackToTheSameInput) {
  mb::InputEvent touch;
  touch.touchId = 3;
  touch.phase = mb::TouchPhase::Moved;
  // Neither fraction has an exact binary form, so too few written digits would change the value
  // read back.
  touch.location = {123.456789f, 0.1f};
  mb::InputEvent key;
  key.isKey = true;
  key.pressed = false;
  key.keyCode = 6;
  std::string text = "seed -42\nclock 1700000000\n" + mb::InputRecorder::lineFor(17, touch) + "\n" +
                     mb::InputRecorder::lineFor(18, key) + "\n";
  mb::ParsedScript s = mb::parseScript(text);
  ASSERT_TRUE(s.ok()) << s.error;
  EXPECT_EQ(*s.seed, -42);
  EXPECT_EQ(*s.clock, 1700000000);
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].frame, 17);
  EXPECT_EQ(s.commands[0].phase, mb::TouchPhase::Moved);
  EXPECT_EQ(s.commands[0].location.x, touch.location.x);  // bit for bit
  EXPECT_EQ(s.commands[0].location.y, touch.location.y);
  EXPECT_EQ(s.commands[1].keyCode, 6);
  EXPECT_FALSE(s.commands[1].pressed);
  // A clock may not be negative although a seed may, as the -42 above shows, and a seed line needs
  // its number.
  EXPECT_FALSE(mb::parseScript("clock -1\n").ok());
  EXPECT_FALSE(mb::parseScript("seed\n").ok());
}

TEST(RecordTest, ReplayOfARecordingReachesTheSameState) {
  fs::path dir = mbtest::makeTempFolder("mb-record");
  std::ofstream(dir / "play.txt") << "at 20 touch 1 begin 400 240\n"
                                     "at 25 touch 1 move 420 250\n"
                                     "at 30 touch 1 end 420 250\n"
                                     "at 40 key press 6\nat 41 key release 6\n"
                                     "at 90 touch 2 begin 100 100\nat 95 touch 2 end 100 100\n"
                                     "at 150 quit\n";
  std::string common = " --headless --content " + std::string(MB_BINARY_DIR) + "/content";
  ASSERT_EQ(runGame(common + " --script " + (dir / "play.txt").string() + " --record " +
                    (dir / "rec.txt").string() + " --dump " + (dir / "first.json").string() +
                    " --data-dir " + (dir / "a").string()),
            0);
  std::string recording = slurp(dir / "rec.txt");
  EXPECT_NE(recording.find("seed "), std::string::npos);
  EXPECT_NE(recording.find("clock "), std::string::npos);
  EXPECT_NE(recording.find("at 25 touch 1 move 420 250"), std::string::npos) << recording;
  EXPECT_NE(recording.find("at 150 quit"), std::string::npos) << recording;
  // Uses a data folder of its own, so nothing saved by the first run can influence the replay.
  ASSERT_EQ(runGame(common + " --script " + (dir / "rec.txt").string() + " --dump " +
                    (dir / "second.json").string() + " --data-dir " + (dir / "b").string()),
            0);
  std::string first = slurp(dir / "first.json");
  // Without this check two missing dumps would compare as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, slurp(dir / "second.json"));
  fs::remove_all(dir);
}

}  // namespace
