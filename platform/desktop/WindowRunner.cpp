#include "platform/desktop/WindowRunner.h"

#include <iostream>

namespace mb::desktop {

// The windowed front end is not built yet: say so plainly instead of pretending to run.
int runWindowed(const Options&, ParsedScript, const GameEntry&) {
  std::cerr << "moonblade: the windowed program is not built yet; use --headless\n";
  return 1;
}

}  // namespace mb::desktop
