#pragma once
// Threads for Mesa's software rasterizer (llvmpipe), which draws the window's GL on a machine
// without a graphics card. Left to itself it starts one thread per core and wakes them all for
// every frame, however few pixels the frame fills. The game's frames fill about two screens of
// the window, so a few threads draw them in time, and waking the rest costs CPU that draws
// nothing. The count follows the largest display, so that a window made full screen there
// still has threads enough. Other GL drivers do not read the setting.

#include <string>

namespace mb::desktop {

// The variable the rasterizer reads its thread count from when its first GL context is made.
inline constexpr const char* kRasterizerThreadsVariable = "LP_NUM_THREADS";

// Output pixels one rasterizer thread draws at 60 frames a second with room to spare.
inline constexpr long kPixelsPerRasterizerThread = 512 * 1024;

// Threads for a display of `displayPixels` (0 when unknown) on a machine of `cores` cores: one
// for every kPixelsPerRasterizerThread, at least two, and never more than the cores.
int rasterizerThreadsFor(long displayPixels, int cores);

// Sets the rasterizer's thread count for this process from SDL's displays, unless the player
// has set it already. SDL's video must be up and no window open yet: the driver reads the
// count once, when the first window's GL is made. Call it while the program has one thread,
// since it changes the environment. Returns a line for the verbose log.
std::string sizeSoftwareRasterizer();

}  // namespace mb::desktop
