#include "engine/store/SettingsStore.h"

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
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

constexpr const char* kKindNames[] = {"int", "float", "bool"};

// The value as a T when that loses nothing; nothing otherwise.
template <typename T>
std::optional<T> convertValue(const SettingsStore::Value& value) {
  if constexpr (std::is_same_v<T, int>) {
    if (const float* f = std::get_if<float>(&value);
        f && std::isfinite(*f) && *f == std::trunc(*f)) {
      // A whole number beyond the range of int saturates (casting it would be undefined).
      if (*f <= -2147483648.0f) return std::numeric_limits<int>::min();
      if (*f >= 2147483648.0f) return std::numeric_limits<int>::max();
      return static_cast<int>(*f);
    }
  } else if constexpr (std::is_same_v<T, float>) {
    if (const int* i = std::get_if<int>(&value)) return static_cast<float>(*i);
  } else {
    if (const int* i = std::get_if<int>(&value); i && (*i == 0 || *i == 1)) return *i == 1;
  }
  return std::nullopt;
}

template <typename T>
constexpr size_t kindIndex() {
  return std::is_same_v<T, int> ? 0 : std::is_same_v<T, float> ? 1 : 2;
}

}  // namespace

SettingsStore& SettingsStore::shared() { return Services::current().settings(); }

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

  // Held until close(): a second copy of the game on the same folder would otherwise write
  // its own progress over this one's at every save. The folder's lock is the one that
  // counts; the lock file beside the save is also taken, for copies of the game that know
  // only that one.
  bool heldElsewhere = false;
  std::string lockError;
  lockFd_ = settings::lockFolderOf(path_, heldElsewhere, lockError);
  if (lockFd_ >= 0) {
    std::string ignored;
    legacyLockFd_ = settings::lockExclusive(path_ + ".lock", heldElsewhere, ignored);
  }
  if (heldElsewhere) {
    lockedElsewhere_ = true;
    log("settings: %s is in use by another copy of the game; progress will not be saved",
        path_.c_str());
    stopSaving("Another copy of the game is using this save: progress is not being saved.");
    return false;
  }
  if (lockFd_ < 0) {
    // Without the lock a second copy could erase this one's progress: it never runs unlocked.
    lockProblem_ = lockError;
    log("settings: cannot lock %s (%s); progress will not be saved", path_.c_str(),
        lockError.c_str());
    stopSaving("The save could not be locked (" + lockError + "): progress is not being saved.");
    return false;
  }

  std::string text;
  const char* fault = nullptr;
  switch (settings::readWholeFile(path_, text, error)) {
    case settings::ReadStatus::Missing:
      // First run: write the empty store now, which also proves the folder is writable.
      return persist();
    case settings::ReadStatus::Denied:
      // Not damage: the progress is there, only not for this user. It is left untouched.
      log("settings: %s cannot be read (%s); it is left as it is and progress will not be saved",
          path_.c_str(), error.c_str());
      stopSaving("The save cannot be read (" + error + "): progress is not being saved.");
      return false;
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
    // Writing now would put an empty store where the damaged one is, and whatever could
    // still be saved from it would be gone: the file stays, and this run does not save.
    log("settings: %s is %s (%s) and could not be set aside (%s); it is left as it is, starting "
        "from defaults, and progress will not be saved",
        path_.c_str(), fault, error.c_str(), asideError.c_str());
    stopSaving("The save is damaged and could not be set aside: progress is not being saved.");
    return false;
  }
  return persist();
}

void SettingsStore::close() {
  settings::unlock(legacyLockFd_);
  settings::unlock(lockFd_);
  lockFd_ = -1;
  legacyLockFd_ = -1;
  lockedElsewhere_ = false;
  lockProblem_.clear();
  savingProblem_.clear();
  notice_.clear();
  reportedKinds_.clear();
  path_.clear();
  values_.clear();
  fileMatches_ = false;
  lastWriteOk_ = true;
}

void SettingsStore::stopSaving(std::string why) {
  savingProblem_ = why;
  notice_ = std::move(why);
  lastWriteOk_ = false;
}

std::string SettingsStore::takeNotice() { return std::exchange(notice_, std::string()); }

template <typename T>
T SettingsStore::get(const std::string& key, T defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  if (std::optional<T> converted = convertValue<T>(it->second)) return *converted;
  if (reportedKinds_.insert(key).second)
    log("settings: %s holds %s %s, not %s %s; the default is used", key.c_str(),
        it->second.index() == 0 ? "an" : "a", kKindNames[it->second.index()],
        kindIndex<T>() == 0 ? "an" : "a", kKindNames[kindIndex<T>()]);
  return defaultValue;
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
  return get<int>(key, defaultValue);
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const {
  return get<float>(key, defaultValue);
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
  return get<bool>(key, defaultValue);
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
  if (!savingProblem_.empty()) {
    lastWriteOk_ = false;
    return false;
  }
  std::string error;
  const bool wasOk = lastWriteOk_;
  lastWriteOk_ = settings::replaceFileAtomically(path_, settings::formatValues(values_), error);
  fileMatches_ = lastWriteOk_;
  if (!lastWriteOk_) {
    log("settings: could not save %s (%s); the change is kept in memory only", path_.c_str(),
        error.c_str());
    // The player hears of it once, when saving goes from working to failing.
    if (wasOk) notice_ = "Progress could not be saved (" + error + ").";
  }
  return lastWriteOk_;
}

}  // namespace mb
