#include "engine/automation/Script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"

namespace mb {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The error quotes the script's words: a control byte in one (a NUL) is shown as \xNN, so the
// line on the terminal says what the file holds.
std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      out += format("\\x%02x", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool toLong(const std::string& s, long& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // The number must be the whole word: a NUL byte inside it would end the C string early.
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  out = v;
  return true;
}

bool toFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The rest of the line after the first n words, so file names and widget names keep their
// inner spaces.
std::string restAfter(const std::string& line, size_t n) {
  // Each turn skips blanks and then one word. For "at 5 tap Play now" and n = 3, pos ends on the
  // blank after "tap", and the result is "Play now".
  size_t pos = 0;
  for (size_t i = 0; i < n; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  if (pos == std::string::npos) return "";
  // Dropping '\r' as well keeps Windows line endings out of names.
  size_t end = line.find_last_not_of(" \t\r");
  return line.substr(pos, end - pos + 1);
}

// Each command's reader: fills `cmd` from the words `w` of `line` (the verb is w[2]) and
// returns "" on success or the reason the line is malformed.
using CommandReader = std::string (*)(const std::string& line, const std::vector<std::string>& w,
                                      ScriptCommand& cmd);

std::string readTouch(const std::string&, const std::vector<std::string>& w, ScriptCommand& cmd) {
  if (w.size() != 7) return "expected 'touch ID begin|move|end|cancel X Y'";
  long id;
  if (!toLong(w[3], id) || id < 0 || id > 1000000) return "bad touch id '" + w[3] + "'";
  cmd.kind = ScriptCommand::Kind::Touch;
  cmd.touchId = static_cast<int>(id);
  static const std::pair<const char*, TouchPhase> phases[] = {{"begin", TouchPhase::Began},
                                                              {"move", TouchPhase::Moved},
                                                              {"end", TouchPhase::Ended},
                                                              {"cancel", TouchPhase::Cancelled}};
  auto it = std::find_if(std::begin(phases), std::end(phases),
                         [&](const auto& p) { return w[4] == p.first; });
  if (it == std::end(phases)) return "bad touch phase '" + w[4] + "'";
  cmd.phase = it->second;
  if (!toFloat(w[5], cmd.location.x) || !toFloat(w[6], cmd.location.y)) return "bad touch position";
  return "";
}

std::string readKey(const std::string&, const std::vector<std::string>& w, ScriptCommand& cmd) {
  if (w.size() != 5) return "expected 'key press|release CODE'";
  if (w[3] != "press" && w[3] != "release") return "bad key action '" + w[3] + "'";
  long code;
  if (!toLong(w[4], code) || code < 0 || code > 100000) return "bad key code '" + w[4] + "'";
  cmd.kind = ScriptCommand::Kind::Key;
  cmd.pressed = w[3] == "press";
  cmd.keyCode = static_cast<int>(code);
  return "";
}

// The commands that take the rest of the line as their argument: a widget name or a file.
template <ScriptCommand::Kind kind>
std::string readArgument(const std::string& line, const std::vector<std::string>&,
                         ScriptCommand& cmd) {
  cmd.argument = restAfter(line, 3);
  if (cmd.argument.empty()) {
    if constexpr (kind == ScriptCommand::Kind::Tap) return "missing name";
    if constexpr (kind == ScriptCommand::Kind::Device) return "missing the device event";
    return "missing file";
  }
  cmd.kind = kind;
  return "";
}

std::string readQuit(const std::string&, const std::vector<std::string>& w, ScriptCommand& cmd) {
  if (w.size() != 3) return "'quit' takes nothing after it";
  cmd.kind = ScriptCommand::Kind::Quit;
  return "";
}

const std::pair<const char*, CommandReader> kCommandReaders[] = {
    {"touch", readTouch},
    {"key", readKey},
    {"tap", readArgument<ScriptCommand::Kind::Tap>},
    {"dump", readArgument<ScriptCommand::Kind::Dump>},
    {"screenshot", readArgument<ScriptCommand::Kind::Screenshot>},
    {"device", readArgument<ScriptCommand::Kind::Device>},
    {"quit", readQuit},
};

// Returns "" on success or the reason the line is malformed.
std::string parseLine(const std::string& line, ScriptCommand& cmd) {
  auto w = words(line);
  if (w[0] != "at") return "expected 'at FRAME ...'";
  if (w.size() < 3) return "missing command";
  if (!toLong(w[1], cmd.frame) || cmd.frame < 0) return "bad frame number '" + w[1] + "'";
  const std::string& verb = w[2];
  for (const auto& [name, read] : kCommandReaders)
    if (verb == name) return read(line, w, cmd);
  return "unknown command '" + verb + "'";
}

}  // namespace

ParsedScript parseScript(const std::string& text) {
  ParsedScript script;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string line = raw.substr(0, raw.find('#'));
    if (words(line).empty()) continue;
    ScriptCommand cmd;
    cmd.line = number;
    std::string reason;
    auto w = words(line);
    if (w[0] == "seed" || w[0] == "clock") {
      long value = 0;
      const bool isSeed = w[0] == "seed";
      const long long lo = isSeed ? kMinSeed : 0, hi = isSeed ? kMaxSeed : kMaxClock;
      if (w.size() != 2 || !toLong(w[1], value) || value < lo || value > hi)
        reason = "expected '" + w[0] + " N' with a whole number N in " + std::to_string(lo) + ".." +
                 std::to_string(hi);
      else if (w[0] == "seed")
        script.seed = value;
      else
        script.clock = value;
      if (reason.empty()) continue;
    } else {
      reason = parseLine(line, cmd);
    }
    if (!reason.empty()) {
      script.commands.clear();
      script.error = "line " + std::to_string(number) + ": " + printable(reason);
      return script;
    }
    script.commands.push_back(cmd);
  }
  std::stable_sort(
      script.commands.begin(), script.commands.end(),
      [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
  return script;
}

}  // namespace mb
