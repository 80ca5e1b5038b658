#pragma once
// The "screen" part of the state dump: the class of the screen on top and whatever that
// screen reports of itself (the map's open tollgates, the labels of the attribute and skill
// screens, a dialog's offer), so a scripted run can check what the player would see.
#include <nlohmann/json.hpp>

class DumpedScreen {
 public:
  virtual ~DumpedScreen() = default;
  virtual nlohmann::json dumpState() const = 0;
};

// Adds the "screen" dumper to the state dump (again: replaces it, so calling it from every
// screen's set-up is harmless).
void registerScreenDump();
// What the dumper writes: {"class": ..., plus the running screen's own fields}.
nlohmann::json dumpRunningScreen();
