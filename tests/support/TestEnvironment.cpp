// Linked into every test program: without a sound card or a display, SDL is to use its
// dummy drivers unless the environment already says otherwise.
#include <cstdlib>

namespace {
const bool applied = [] {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  return true;
}();
}  // namespace
