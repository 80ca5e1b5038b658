#pragma once
// The desktop program: reads the command line, sets up the engine's services, starts the
// game and runs its frames (headless, or in a window).
#include <functional>
#include <string>

#include "platform/desktop/Options.h"

namespace mb::desktop {

// What the program calls to bring the game up, as a phone host would call the native
// start-up entry, and then to open a tollgate directly when asked to.
struct GameEntry {
  std::function<void()> start;
  std::function<void(int tollgate)> openTollgate;
  // The story once between the loading screen and the main menu, if this save has not seen it.
  std::function<void()> playStoryFirst;
  // After that story, a new save's question: Classic or Relaxed.
  std::function<void()> askSoulGainAfterStory;
  // A file every folder of the game's content holds (content-relative); when set, a content
  // folder without it is refused at start-up instead of running an empty game.
  std::string contentMarker;
};

// Exit statuses: 0 success, 1 start-up failure (no content, the save in use by another copy
// or its folder impossible to lock, an output that could not be written whole, content the
// game cannot do without missing), 2 bad command line or script (an output naming the save, a
// folder or a socket too), 3 a scripted tap named nothing in the running scene, 4 the autoplay
// bot gave up or ran out of frames before its goal, 128 + N the run was stopped by signal N.
int runProgram(int argc, const char* const* argv, const GameEntry& entry);

}  // namespace mb::desktop
