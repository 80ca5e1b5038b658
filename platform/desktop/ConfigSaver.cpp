/*
 * Turns the player's options and key bindings into text and writes each to its own file in one
 * folder. Both go through one routine, which gets the file's own success flag by reference, so
 * trouble with one file never hides a notice about the other.
 */
#include "platform/desktop/ConfigSaver.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/OutputFile.h"
#include "platform/desktop/NoticeOverlay.h"

namespace mb::desktop {

ConfigSaver::ConfigSaver(std::string folder, NoticeOverlay* overlay)
    : folder_(std::move(folder)), overlay_(overlay) {}

bool ConfigSaver::saveOptions(const DesktopSettings& settings) {
  return save("settings.conf", "Options", formatSettingsFile(settings), optionsOk_);
}

bool ConfigSaver::saveControls(const Bindings& bindings) {
  return save("controls.conf", "Controls", bindings.toConfig(), controlsOk_);
}

bool ConfigSaver::save(const char* name, const char* what, const std::string& text, bool& wasOk) {
  if (folder_.empty()) return false;
  std::error_code ec;
  // The error_code form does not throw; the write below decides success.
  std::filesystem::create_directories(folder_, ec);
  const std::string path = folder_ + "/" + name;
  OutputResult written = writeOutput(path, text);
  // Read before `wasOk` is overwritten: the outcomes ok, fail, fail, ok, fail show a notice at the
  // second and the fifth.
  const bool failedNow = !written.ok() && wasOk;
  wasOk = written.ok();
  if (wasOk) return true;
  log("options: cannot write %s: %s", path.c_str(), written.reason.c_str());
  if (failedNow && overlay_)
    overlay_->show(std::string(what) + " not saved (" + written.reason +
                   "): they last until you quit.");
  return false;
}

}  // namespace mb::desktop
