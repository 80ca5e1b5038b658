/*
 * Runs small pieces of JavaScript in the page and turns their integer answers into C++ booleans.
 * Hooks on Module are looked up at each call, so the page may install them after the program has
 * started.
 */
#include "platform/web/PageBridge.h"

#include <emscripten.h>

namespace mb::web {

bool pageFullscreen() {
  return EM_ASM_INT({ return Module.isFullscreen ? (Module.isFullscreen() ? 1 : 0) : 0; }) != 0;
}

void togglePageFullscreen() {
  EM_ASM({
    if (Module.toggleFullscreen) Module.toggleFullscreen();
  });
}

void vibratePage(int milliseconds) {
  EM_ASM(
      {
        if (Module.vibrate) Module.vibrate($0);
      },
      milliseconds);
}

bool pageAway() {
  return EM_ASM_INT({ return Module.pageAway ? 1 : 0; }) != 0;
}

PageDevices pageDevices() {
  PageDevices devices;
  devices.touchScreen =
      EM_ASM_INT({
        return window.matchMedia && window.matchMedia("(pointer: coarse)").matches ? 1 : 0;
      }) != 0;
  const bool finePointer =
      EM_ASM_INT({
        return window.matchMedia && window.matchMedia("(any-pointer: fine)").matches ? 1 : 0;
      }) != 0;
  // A phone (coarse, nothing fine) gets false; a touch laptop with a trackpad (coarse and fine)
  // gets true, as does a device whose primary pointer is not coarse.
  devices.keyboard = !devices.touchScreen || finePointer;
  return devices;
}

void tellPageOptions(const std::string& settingsText) {
  EM_ASM({ Module.options = UTF8ToString($0); }, settingsText.c_str());
}

void tellPageBattleRunning(bool running) {
  EM_ASM(
      {
        if (Module.onBattleRunning) Module.onBattleRunning($0 != 0);
      },
      running ? 1 : 0);
}

// Reading clears the flag, so a change is reported to one call only.
bool canvasMayBeCleared() {
  return EM_ASM_INT({
           const cleared = Module.canvasMayBeCleared ? 1 : 0;
           Module.canvasMayBeCleared = false;
           return cleared;
         }) != 0;
}

}  // namespace mb::web
