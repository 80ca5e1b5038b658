/*
 * Picks a thread count for software drawing from the largest desktop display and the processor's
 * cores, and passes it on through an environment variable.
 */
#include "platform/desktop/SoftwareRasterizer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace mb::desktop {

int rasterizerThreadsFor(long displayPixels, int cores) {
  // Rounds up, so one pixel over a thread's share asks for another thread.
  const long needed =
      (std::max(0L, displayPixels) + kPixelsPerRasterizerThread - 1) / kPixelsPerRasterizerThread;
  const long wanted = std::max(2L, needed);
  // The cores have the last word: a single core gives one thread despite the minimum of two.
  return static_cast<int>(std::clamp(wanted, 1L, static_cast<long>(std::max(1, cores))));
}

std::string sizeSoftwareRasterizer() {
  if (const char* own = std::getenv(kRasterizerThreadsVariable); own && *own)
    return std::string("window: software rasterizer threads as set (") +
           kRasterizerThreadsVariable + "=" + own + ")";
  // Stays 0 when no display can be read, which leads to the minimum count.
  long largest = 0;
  int width = 0, height = 0;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(i, &mode) != 0) continue;
    const long pixels = static_cast<long>(mode.w) * mode.h;
    if (pixels > largest) {
      largest = pixels;
      width = mode.w;
      height = mode.h;
    }
  }
  const int threads = rasterizerThreadsFor(largest, SDL_GetCPUCount());
  const std::string count = std::to_string(threads);
  setenv(kRasterizerThreadsVariable, count.c_str(), 1);  // unset or empty, as checked above
  return "window: software rasterizer threads " + count + " for a display of " +
         std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace mb::desktop
