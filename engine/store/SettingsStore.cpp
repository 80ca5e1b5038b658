#include "engine/store/SettingsStore.h"

#include <bit>

#include "engine/core/Log.h"
#include "engine/store/SettingsFile.h"
#include "engine/store/SettingsFormat.h"

namespace mb {

namespace {

// Bitwise for floats: -0.0 differs from 0.0, and a NaN equals the same NaN.
bool sameValue(const SettingsStore::Value& a, const SettingsStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

template <typename T>
T getAs(const std::map<std::string, SettingsStore::Value>& values, const std::string& key,
        T defaultValue) {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

}  // namespace

SettingsStore& SettingsStore::shared() {
  static SettingsStore store;
  return store;
}

bool SettingsStore::open(const std::string& path) {
  close();
  if (path.empty()) {
    log("settings: no file given; changes are kept in memory only");
    return false;
  }
  path_ = path;

  std::string error;
  if (!settings::ensureParentFolder(path_, error)) {
    log("settings: cannot make the folder for %s (%s); changes are kept in memory only",
        path_.c_str(), error.c_str());
    return false;
  }

  std::string text;
  const char* fault = nullptr;
  switch (settings::readWholeFile(path_, text, error)) {
    case settings::ReadStatus::Missing:
      // First run: write the empty store now, which also proves the folder is writable.
      return persist();
    case settings::ReadStatus::Failed:
      fault = "unreadable";
      break;
    case settings::ReadStatus::Read: {
      settings::Parsed parsed = settings::parseValues(text);
      if (parsed.ok()) {
        values_ = std::move(parsed.values);
        fileMatches_ = true;
        if (settings::parentFolderWritable(path_)) return true;
        log("settings: the folder of %s is not writable; changes are kept in memory only",
            path_.c_str());
        return false;
      }
      fault = "damaged";
      error = parsed.error;
      break;
    }
  }

  // The bad file is kept for a person to look at, and the game goes on from the defaults.
  std::string asidePath, asideError;
  if (settings::setAside(path_, asidePath, asideError)) {
    log("settings: %s is %s (%s); set aside as %s, starting from defaults", path_.c_str(), fault,
        error.c_str(), asidePath.c_str());
  } else {
    log("settings: %s is %s (%s) and could not be set aside (%s); starting from defaults",
        path_.c_str(), fault, error.c_str(), asideError.c_str());
  }
  return persist();
}

void SettingsStore::close() {
  path_.clear();
  values_.clear();
  fileMatches_ = false;
  lastWriteOk_ = true;
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
  return getAs<int>(values_, key, defaultValue);
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const {
  return getAs<float>(values_, key, defaultValue);
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
  return getAs<bool>(values_, key, defaultValue);
}

bool SettingsStore::setInt(const std::string& key, int value) { return set(key, value); }
bool SettingsStore::setFloat(const std::string& key, float value) { return set(key, value); }
bool SettingsStore::setBool(const std::string& key, bool value) { return set(key, value); }

bool SettingsStore::set(const std::string& key, Value value) {
  if (key.empty()) {
    log("settings: a value with an empty key was refused");
    lastWriteOk_ = false;
    return false;
  }
  auto it = values_.find(key);
  const bool unchanged = it != values_.end() && sameValue(it->second, value);
  if (it == values_.end()) {
    values_.emplace(key, value);
  } else {
    it->second = value;
  }
  if (path_.empty()) {
    lastWriteOk_ = true;
    return true;
  }
  if (unchanged && fileMatches_) {
    lastWriteOk_ = true;
    return true;
  }
  if (batchDepth_ > 0) {
    batchChanged_ = true;
    return true;
  }
  return persist();
}

void SettingsStore::endBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0 && batchChanged_) {
    batchChanged_ = false;
    if (!path_.empty()) persist();
  }
}

bool SettingsStore::persist() {
  std::string error;
  lastWriteOk_ = settings::replaceFileAtomically(path_, settings::formatValues(values_), error);
  fileMatches_ = lastWriteOk_;
  if (!lastWriteOk_)
    log("settings: could not save %s (%s); the change is kept in memory only", path_.c_str(),
        error.c_str());
  return lastWriteOk_;
}

}  // namespace mb
