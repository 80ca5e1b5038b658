/*
 * Feeds short scripts to parseScript and checks the ParsedScript that comes back: a list of
 * commands on success, or an error text and no commands on failure. A good script has each kind of
 * command in mixed frame order, so field parsing and sorting are checked together. Bad lines come
 * from a table and are parsed between two good ones, which fixes both the line number reported and
 * the loss of the good commands around them.
 */
#include <gtest/gtest.h>

#include "engine/automation/Script.h"

using mb::ParsedScript;
using mb::ScriptCommand;
using mb::TouchPhase;

namespace {

TEST(ScriptTest, ParsesEveryCommandAndSortsByFrame) {
  ParsedScript s = mb::parseScript(
      "# a comment line\n"
      "at 10 touch 1 begin 100 120.5\n"
      "at 12 touch 1 move 110 120\n"
      "\n"
      "at 3 key release 6   # trailing comment\n"
      "at 12 tap playButton\n"
      "at 20 dump out dir/state.json\n"
      "at 21 screenshot shot.png\n"
      "at 22 touch 2 cancel 0 0\n"
      "at 30 quit\n");
  ASSERT_TRUE(s.ok()) << s.error;
  ASSERT_EQ(s.commands.size(), 8u);
  // The key command is fifth in the text but has the lowest frame, 3, so it comes first.
  EXPECT_EQ(s.commands[0].kind, ScriptCommand::Kind::Key);
  EXPECT_FALSE(s.commands[0].pressed);
  EXPECT_EQ(s.commands[0].keyCode, 6);
  EXPECT_EQ(s.commands[1].kind, ScriptCommand::Kind::Touch);
  EXPECT_EQ(s.commands[1].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(s.commands[1].location.y, 120.5f);
  EXPECT_EQ(s.commands[2].phase, TouchPhase::Moved);
  EXPECT_EQ(s.commands[3].kind, ScriptCommand::Kind::Tap);  // same frame: file order kept
  EXPECT_EQ(s.commands[3].argument, "playButton");
  // The file argument runs to the end of the line, so the space inside it survives.
  EXPECT_EQ(s.commands[4].argument, "out dir/state.json");
  EXPECT_EQ(s.commands[5].kind, ScriptCommand::Kind::Screenshot);
  EXPECT_EQ(s.commands[6].phase, TouchPhase::Cancelled);
  EXPECT_EQ(s.commands[7].kind, ScriptCommand::Kind::Quit);
  // Comment and blank lines count towards the line number, and sorting leaves it alone: quit is
  // the tenth line of the text.
  EXPECT_EQ(s.commands[7].line, 10);
}

TEST(ScriptTest, EmptyScriptIsValid) {
  EXPECT_TRUE(mb::parseScript("").ok());
  EXPECT_TRUE(mb::parseScript("# nothing\n   \n").ok());
}

// A fragment of the message is enough, so a case pins down only the part that tells its fault from
// the others.
struct BadLine {
  const char* text;
  const char* expectedInError;
};

TEST(ScriptTest, MalformedLinesAreRejectedNamingTheLine) {
  const BadLine cases[] = {
      {"touch 1 begin 1 1", "line 2: expected 'at FRAME"},
      {"at", "line 2: missing command"},
      {"at x quit", "bad frame number 'x'"},
      {"at -1 quit", "bad frame number '-1'"},
      {"at 5", "missing command"},
      {"at 5 jump", "unknown command 'jump'"},
      {"at 5 touch 1 press 1 1", "bad touch phase 'press'"},
      {"at 5 touch 1 begin 1", "expected 'touch ID"},
      {"at 5 touch a begin 1 1", "bad touch id 'a'"},
      {"at 5 touch 1 begin x 1", "bad touch position"},
      {"at 5 touch 1 begin nan 1", "bad touch position"},
      {"at 5 key hold 6", "bad key action 'hold'"},
      {"at 5 key press", "expected 'key press|release CODE'"},
      {"at 5 key press six", "bad key code 'six'"},
      {"at 5 tap", "missing name"},
      {"at 5 dump", "missing file"},
      {"at 5 screenshot   ", "missing file"},
      {"at 5 quit now", "'quit' takes nothing after it"},
      {"at 99999999999999999999 quit", "bad frame number"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedScript s = mb::parseScript(std::string("at 1 quit\n") + c.text + "\nat 2 quit\n");
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error.find(c.expectedInError), std::string::npos) << s.error;
    // Searching backwards from position 0 can match only at the very start, so this demands the
    // prefix and not just its presence somewhere.
    EXPECT_EQ(s.error.rfind("line 2: ", 0), 0u) << s.error;
    EXPECT_TRUE(s.commands.empty());
  }
}

}  // namespace
