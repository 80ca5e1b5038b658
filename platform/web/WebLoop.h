#pragma once
// The game in a browser page: the browser calls frame() once per animation frame, and the
// loop runs as many fixed 1/60 s steps as the page's clock says are due, with SDL's events
// (mouse, touch, keys, gamepads) and the script's commands in between, like the desktop
// window's loop. The options screen is the desktop's, less the window's size (the page fits
// the game to the browser's window); its choices and the key set-up are kept in the save
// folder, which the page keeps in IndexedDB. What stays out is the question before quitting
// (a page is closed by the browser, not by the game).
#include <functional>
#include <memory>
#include <string>

#include "engine/automation/Script.h"
#include "platform/desktop/DesktopScreens.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/FocusRing.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/HelpOverlay.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/PlayerConfig.h"
#include "platform/desktop/ProgramHost.h"
#include "platform/desktop/SoundVolumes.h"
#include "platform/desktop/VirtualControls.h"
#include "platform/desktop/WindowView.h"
#include "platform/web/StepClock.h"

namespace mb::web {

class WebLoop {
 public:
  // Called once when the run ends, with its exit status.
  using EndHandler = std::function<void(int status)>;

  // `config` is the player's (read from `configFolder`); `sound` is null in a muted run.
  WebLoop(const desktop::Options& options, ParsedScript script, desktop::WindowView& view,
          desktop::PlayerConfig& config, std::string configFolder, desktop::VolumeBackend* sound,
          const desktop::ProgramHost& host, EndHandler onEnd);
  ~WebLoop();
  WebLoop(const WebLoop&) = delete;
  WebLoop& operator=(const WebLoop&) = delete;

  // One animation frame of the page; `nowMs` is the page's clock.
  void frame(double nowMs);
  bool ended() const { return ended_; }

 private:
  // One fixed step: false when the run ends before it.
  bool step();
  void end(int status);
  void makeOptionsHooks();
  // F10: the options over any screen with buttons, or closed again.
  void toggleOptions();
  // The page went away from the player or came back: the game goes to the background and
  // returns, as the desktop's window losing and regaining the focus.
  void followPage();
  // While the page is away: the paused game drawn again now and then, under the page's
  // picture, without a step.
  void showStill();
  // Tells the page when a battle starts or stops running (its wake lock).
  void watchBattle();
  void saveOptions();
  void saveBindings();

  const desktop::Options& options_;
  desktop::WindowView& view_;
  desktop::PlayerConfig& config_;
  std::string configFolder_;
  desktop::VolumeBackend* sound_;
  const desktop::ProgramHost& host_;
  desktop::OptionsHooks hooks_;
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
  bool battleRunning_ = false;
  bool pageAway_ = false;
  int stillCountdown_ = 0;
};

}  // namespace mb::web
