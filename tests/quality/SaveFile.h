#pragma once
// Reading a save as the game would: a copy of the settings file opened by a settings store of
// its own, so a damaged file is found by the real reader (it sets a damaged file aside) and
// the original is left untouched for the next look.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/store/SettingsStore.h"

namespace quality {

struct SaveFile {
  std::map<std::string, mb::SettingsStore::Value> values;
  int getInt(const std::string& key, int fallback) const;
  float getFloat(const std::string& key, float fallback) const;
  bool getBool(const std::string& key, bool fallback) const;
};

// The values of the settings file at `path`, or nothing when the reader finds it damaged (or
// it is missing); `why` then says what was wrong.
std::optional<SaveFile> loadSave(const std::filesystem::path& path, std::string& why);

// Writes a save file in the store's own format.
void writeSave(const std::filesystem::path& path,
               const std::map<std::string, mb::SettingsStore::Value>& values);

}  // namespace quality
