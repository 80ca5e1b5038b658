#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/store/SettingsStore.h"

namespace mb {

namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Services and some sandboxes run without $HOME; the password database still knows.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

std::string defaultDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::string(xdg) + "/moonblade";
  std::string home = homeFolder();
  if (home.empty()) return "moonblade";
  return home + "/.local/share/moonblade";
}

}  // namespace mb
