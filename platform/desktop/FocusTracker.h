#pragma once
// The window losing and regaining focus is the desktop's "app goes to the background and
// comes back": the application's callbacks run once per change, however many window events
// (focus lost, minimised) announce it.
union SDL_Event;

namespace mb::desktop {

enum class FocusChange { None, ToBackground, ToForeground };

class FocusTracker {
 public:
  // Calls the application's background or foreground callback when the event changes
  // where the game is; says which it did.
  FocusChange handle(const SDL_Event& event);
  bool inBackground() const { return background_; }

 private:
  bool background_ = false;
};

}  // namespace mb::desktop
