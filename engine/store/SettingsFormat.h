#pragma once
// The text form of the settings file (internal to the store; tests use it to inspect files).
//
//   moonblade-settings 1
//   bool comboLock6 true
//   float skill1SkillDamage 1.2
//   int heroHp 200
//   end
//
// One value per line, sorted by key. Keys are percent-escaped so that any byte string stays
// one token; floats are written in the shortest decimal form that reads back to the same bits.
// docs/settings-format.md describes the format in full.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/SettingsStore.h"

namespace mb::settings {

using Values = std::map<std::string, SettingsStore::Value>;

inline constexpr std::string_view kMagic = "moonblade-settings";
inline constexpr int kVersion = 1;
inline constexpr std::string_view kEndLine = "end";

// Escapes every byte outside '!'..'~', and '%' itself, as %XX (upper-case hex).
std::string encodeKey(std::string_view key);
// Undoes encodeKey; nullopt for an empty key, a raw byte outside '!'..'~' or a bad escape.
std::optional<std::string> decodeKey(std::string_view text);

// Shortest decimal that reads back bit-exact ("0.1", "-0", "1e-45", "inf", "nan", "-nan").
std::string formatFloat(float value);
// Reads what formatFloat writes (and any plain decimal); nullopt unless the whole text is a
// number in single-precision range. A NaN reads back as a quiet NaN of the same sign.
std::optional<float> parseFloat(std::string_view text);

std::string formatValues(const Values& values);

struct Parsed {
  Values values;
  std::string error;  // empty when the text is a sound settings file
  bool ok() const { return error.empty(); }
};
// Parses a whole file. Any line that does not follow the format makes the whole file unsound:
// a store must never run on half of a file.
Parsed parseValues(std::string_view text);

}  // namespace mb::settings
