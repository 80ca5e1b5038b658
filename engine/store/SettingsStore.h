#pragma once
// The settings store: integer, float and bool values by key, persisted in a small text file.
// Every write reaches the disk at once and atomically (temporary file, flush, rename), so a
// crash leaves either the old or the new file, never a damaged one.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace mb {

class SettingsStore {
 public:
  using Value = std::variant<int, float, bool>;

  // The process-wide store the game reads and writes; open() must have been called first
  // (the program does so at start-up with its data folder). Until then it holds values in
  // memory only.
  static SettingsStore& shared();

  // Opens (or creates) the store file at `path`. A damaged or unreadable file is renamed
  // aside with a ".damaged" suffix, reported in one log line naming the file, and the store
  // starts empty. Returns false only when the folder cannot be created or written.
  bool open(const std::string& path);
  // Forgets the file and every value (tests).
  void close();
  const std::string& path() const { return path_; }

  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  bool getBool(const std::string& key, bool defaultValue = false) const;
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setBool(const std::string& key, bool value);
  bool contains(const std::string& key) const { return values_.count(key) != 0; }

  const std::map<std::string, Value>& values() const { return values_; }

 private:
  void set(const std::string& key, Value value);
  bool persist();

  std::string path_;
  std::map<std::string, Value> values_;
};

// Where saves live by default: $XDG_DATA_HOME/moonblade, else ~/.local/share/moonblade.
std::string defaultDataDirectory();

}  // namespace mb
