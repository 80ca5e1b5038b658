#pragma once
// Scripted input: the automation interface tests and bug reports drive the game with.
// One command a line, '#' starts a comment:
//   at FRAME touch ID begin|move|end|cancel X Y
//   at FRAME key press|release CODE
//   at FRAME tap NAME
//   at FRAME dump FILE
//   at FRAME screenshot FILE
//   at FRAME quit
//   at FRAME device TEXT   (a real device event for the host program: "keyboard down Return",
//                           "gamepad down a", "window 1200 500", "click X Y"; headless runs skip
//                           it)
//   seed N       (the random seed of the run, unless the command line gives one)
//   clock T0     (the pinned clock of the run, unless the command line gives one)
// FRAME counts frames already run: "at 0" happens before the first frame, "at 60" after one
// second of play. Commands of one frame run in the order they are written.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/Touch.h"

namespace mb {

// The ranges of a run's seed and pinned clock (seconds), the same for the command line's
// --seed and --clock as for a script's seed and clock lines.
inline constexpr long long kMinSeed = -(1LL << 31);
inline constexpr long long kMaxSeed = (1LL << 31) - 1;
inline constexpr long long kMaxClock = 1LL << 40;

struct ScriptCommand {
  enum class Kind { Touch, Key, Tap, Dump, Screenshot, Quit, Device };
  Kind kind = Kind::Quit;
  long frame = 0;
  int line = 0;
  int touchId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 location;
  bool pressed = false;
  int keyCode = 0;
  std::string argument;  // widget name, file, or the device event's text
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;  // sorted by frame, stable
  std::optional<long> seed;
  std::optional<long long> clock;
  std::string error;  // "" when the whole script is sound
  bool ok() const { return error.empty(); }
};

// Parses a script. The first malformed line makes the whole script invalid; the error names
// the line ("line 3: unknown command 'jump'").
ParsedScript parseScript(const std::string& text);

}  // namespace mb
