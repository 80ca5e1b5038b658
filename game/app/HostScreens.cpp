#include "game/app/HostScreens.h"

namespace {
std::function<void()>& opener() {
  static std::function<void()> open;
  return open;
}
}  // namespace

void setOptionsOpener(std::function<void()> open) { opener() = std::move(open); }

bool hostHasOptions() { return static_cast<bool>(opener()); }

void openHostOptions() {
  if (opener()) opener()();
}
