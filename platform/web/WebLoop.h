#pragma once
// The game in a browser page: the browser calls frame() once per animation frame, and the
// loop runs as many fixed 1/60 s steps as the page's clock says are due, with SDL's events
// (mouse, touch, keys, gamepads) and the script's commands in between, like the desktop
// window's loop. What is the desktop window's own stays out: its options screen (window size,
// full screen, a config folder) and the question before quitting (a page is closed by the
// browser, not by the game).
#include <functional>
#include <memory>

#include "engine/automation/Script.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/FocusRing.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/HelpOverlay.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/ProgramHost.h"
#include "platform/desktop/VirtualControls.h"
#include "platform/desktop/WindowView.h"
#include "platform/web/StepClock.h"

namespace mb::web {

class WebLoop {
 public:
  // Called once when the run ends, with its exit status.
  using EndHandler = std::function<void(int status)>;

  WebLoop(const desktop::Options& options, ParsedScript script, desktop::WindowView& view,
          const desktop::Bindings& bindings, const desktop::ProgramHost& host, EndHandler onEnd);

  // One animation frame of the page; `nowMs` is the page's clock.
  void frame(double nowMs);
  bool ended() const { return ended_; }

 private:
  // One fixed step: false when the run ends before it.
  bool step();
  void end(int status);

  const desktop::Options& options_;
  desktop::WindowView& view_;
  const desktop::ProgramHost& host_;
  desktop::MenuFocus menu_;
  desktop::FocusRing ring_;
  desktop::HelpOverlay overlay_;
  desktop::ScriptPlayer player_;
  desktop::DeviceInput devices_;
  desktop::VirtualControls controls_;
  desktop::InputRouter router_;
  desktop::FocusTracker focus_;
  StepClock clock_;
  EndHandler onEnd_;
  long frame_ = 0;
  bool ended_ = false;
};

}  // namespace mb::web
