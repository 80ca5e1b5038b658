/*
 * Keeps the host's options opener in GameServices and ties a menu's button to it.
 */
#include "game/app/HostScreens.h"

#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameServices.h"

namespace {
std::function<void()>& opener() { return GameServices::current().optionsOpener; }
}  // namespace

void setOptionsOpener(std::function<void()> open) { opener() = std::move(open); }

bool hostHasOptions() { return static_cast<bool>(opener()); }

void openHostOptions() {
  if (opener()) opener()();
}

void showHostOptions(mb::Node* root) {
  mb::Button* button = root ? mb::findWidgetAs<mb::Button>(root, "options") : nullptr;
  if (!button) return;
  // Visibility is decided once, here, while a click looks the opener up anew and does nothing if
  // it has since been removed.
  button->setVisible(hostHasOptions());
  button->addClickEventListener([](mb::Widget*) { openHostOptions(); });
}
