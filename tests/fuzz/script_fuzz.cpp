// Feeds arbitrary bytes to the script reader. A script that reads must hold its seed and
// clock in the ranges the command line allows, its commands sorted by frame, and nothing but
// valid touches and keys.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzServices.h"
#include "engine/automation/Script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mb::ParsedScript script = mb::parseScript(std::string(reinterpret_cast<const char*>(data), size));
  if (!script.ok()) {
    if (!script.commands.empty()) __builtin_trap();
    return 0;
  }
  if (script.seed && (*script.seed < mb::kMinSeed || *script.seed > mb::kMaxSeed)) __builtin_trap();
  if (script.clock && (*script.clock < 0 || *script.clock > mb::kMaxClock)) __builtin_trap();
  long last = 0;
  for (const mb::ScriptCommand& c : script.commands) {
    if (c.frame < last || c.line <= 0) __builtin_trap();
    last = c.frame;
    if (c.kind == mb::ScriptCommand::Kind::Touch &&
        (c.touchId < 0 || !std::isfinite(c.location.x) || !std::isfinite(c.location.y)))
      __builtin_trap();
    if (c.kind == mb::ScriptCommand::Kind::Key && c.keyCode < 0) __builtin_trap();
  }
  return 0;
}
