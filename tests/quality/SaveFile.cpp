/*
 * Moves settings between disk and a typed map, with the engine's store doing both the parsing and
 * the writing. Loading works on a private copy in a temporary folder and judges damage by whether
 * opening that copy left a ".damaged" file beside it. The typed getters then read the resulting
 * map without touching the disk again.
 */
#include "tests/quality/SaveFile.h"

#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace quality {

// A value stored under another type counts as absent: a float under this key yields the fallback,
// where a bare std::get would throw.
int SaveFile::getInt(const std::string& key, int fallback) const {
  auto it = values.find(key);
  return it != values.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second)
                                                                       : fallback;
}

float SaveFile::getFloat(const std::string& key, float fallback) const {
  auto it = values.find(key);
  return it != values.end() && std::holds_alternative<float>(it->second)
             ? std::get<float>(it->second)
             : fallback;
}

bool SaveFile::getBool(const std::string& key, bool fallback) const {
  auto it = values.find(key);
  return it != values.end() && std::holds_alternative<bool>(it->second) ? std::get<bool>(it->second)
                                                                        : fallback;
}

std::optional<SaveFile> loadSave(const fs::path& path, std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    why = "no file " + path.string();
    return std::nullopt;
  }
  fs::path dir = mbtest::makeTempFolder("mb-save");
  fs::path copy = dir / "settings.txt";
  // The error code keeps a failed copy from throwing, so a file that vanishes after the check
  // above becomes a reason in why.
  fs::copy_file(path, copy, ec);
  std::optional<SaveFile> result;
  if (ec) {
    why = "cannot copy " + path.string() + ": " + ec.message();
  } else {
    // Must exist before open, or the message logged while reading would be missed. On success why
    // keeps whatever text it held before.
    mb::LogCapture capture;  // the reader's complaint, if any
    mb::SettingsStore store;
    store.open(copy.string());
    bool setAside = fs::exists(dir / "settings.txt.damaged");
    if (setAside) {
      why = capture.lines().empty() ? "set aside as damaged" : capture.lines().front();
    } else {
      result = SaveFile{store.values()};
    }
    store.close();
  }
  fs::remove_all(dir, ec);
  return result;
}

void writeSave(const fs::path& path,
               const std::map<std::string, mb::SettingsStore::Value>& values) {
  fs::create_directories(path.parent_path());
  mb::SettingsStore store;
  store.open(path.string());
  for (const auto& [key, value] : values) {
    if (std::holds_alternative<int>(value))
      store.setInt(key, std::get<int>(value));
    else if (std::holds_alternative<float>(value))
      store.setFloat(key, std::get<float>(value));
    else
      store.setBool(key, std::get<bool>(value));
  }
  store.close();
}

}  // namespace quality
