#pragma once
// The desktop program as the game's host: every event is logged as "[host] TEXT NUMBER" (and
// recorded for the state dump); "Exit", the game's request to quit, ends a windowed run.
#include <string>

#include "engine/host/DesktopHostBridge.h"

namespace mb::desktop {

class ProgramHost : public DesktopHostBridge {
 public:
  static constexpr const char* kExitEvent = "Exit";

  bool callStatic(const std::string& className, const std::string& method, const std::string& text,
                  int number) override {
    bool delivered = DesktopHostBridge::callStatic(className, method, text, number);
    if (text == kExitEvent) exitRequested_ = true;
    return delivered;
  }
  bool exitRequested() const { return exitRequested_; }
  // The program has answered the request (asked the player, who stayed).
  void clearExitRequest() const { exitRequested_ = false; }

 private:
  mutable bool exitRequested_ = false;
};

}  // namespace mb::desktop
