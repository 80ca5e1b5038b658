#pragma once
// Runs frames at the fixed step as fast as the machine allows, feeding scripted input in
// between, with the null renderer and no display.
#include <functional>
#include <string>

#include "engine/automation/Script.h"
#include "platform/desktop/Options.h"

namespace mb {
class Renderer;
}

namespace mb::desktop {

struct RunResult {
  int status = 0;
};

// The status of a run the game stopped because content it cannot do without is missing
// (Director::stopRun); the program prints the reason.
inline constexpr int kCannotGoOnStatus = 1;

// Executes the script's commands for frame `frame`; returns false when the run must stop
// (quit, or status set to non-zero).
class ScriptPlayer {
 public:
  explicit ScriptPlayer(ParsedScript script, Renderer* renderer)
      : script_(std::move(script)), renderer_(renderer) {}
  // Runs every command due before frame `frame` runs. Sets `quit` on a quit command and
  // returns a non-zero exit status on a fatal error.
  int runDue(long frame, bool& quit);
  bool finished() const { return next_ >= script_.commands.size(); }
  // Where "device" commands go (the window's real events); without one they are skipped.
  // The handler returns false on an event it cannot make, which stops the run.
  using DeviceHandler = std::function<bool(const std::string& text)>;
  void setDeviceHandler(DeviceHandler handler) { device_ = std::move(handler); }
  const ParsedScript& script() const { return script_; }

 private:
  ParsedScript script_;
  Renderer* renderer_;
  DeviceHandler device_;
  size_t next_ = 0;
};

// Called once a frame, after the frame's script commands and before the frame runs (the
// autoplay bot); returning false ends the run. With a hook, the end of the script does not
// end the run.
using FrameHook = std::function<bool()>;

RunResult runHeadless(const Options& options, ScriptPlayer& player, Renderer& renderer,
                      const FrameHook& beforeFrame = {});

}  // namespace mb::desktop
