#pragma once
// The settings store: integer, float and bool values by key, persisted in a small text file.
// Every write reaches the disk at once and atomically (temporary file, flush, rename), so a
// crash leaves either the old or the new file, never a damaged one. docs/settings-format.md
// describes the file.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace mb {

// The name of the store file inside the program's data folder.
inline constexpr char kSettingsFileName[] = "settings.txt";

class SettingsStore {
 public:
  using Value = std::variant<int, float, bool>;

  // The process-wide store the game reads and writes; open() must have been called first
  // (the program does so at start-up with its data folder). Until then it holds values in
  // memory only.
  static SettingsStore& shared();

  SettingsStore() = default;
  // Lets go of the file's lock.
  ~SettingsStore() { close(); }
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens (or creates) the store file at `path`, creating its folder, and replaces the values
  // held so far by the file's. The file's folder is locked first (an advisory lock on its
  // open descriptor, and on `path` + ".lock" where that can be made) so that two copies of
  // the game never write over each other's progress; a store that cannot lock never writes.
  //  - A damaged file is renamed aside with a ".damaged" suffix (".damaged.1", ... when that
  //    exists; the rename keeps its owner and mode), reported in one log line naming the file,
  //    and the store starts empty.
  //  - When the damaged file cannot be set aside, or the file is there but this user may not
  //    read it, or another process holds the lock, the file is left exactly as it is and the
  //    store never writes it: values are kept in memory only (savingProblem() says why).
  //  - When the folder cannot be created or written, values are kept in memory and every
  //    write tries the file again (and logs).
  // Returns false in all of these cases except the first.
  bool open(const std::string& path);
  // Forgets the file and every value (tests).
  void close();
  const std::string& path() const { return path_; }

  // A missing key gives the default. A key that holds another kind is converted when no
  // information is lost (a whole float read with getInt, an int with getFloat, 0 or 1 with
  // getBool); otherwise it gives the default and one log line names the key.
  int getInt(const std::string& key, int defaultValue = 0) const;
  float getFloat(const std::string& key, float defaultValue = 0.0f) const;
  bool getBool(const std::string& key, bool defaultValue = false) const;

  // Stores the value (replacing one of another kind) and, once open, rewrites the file before
  // returning. Returns false, and logs one line, when the file could not be written: the value
  // is then held in memory only. Without an open file the value is held in memory and true is
  // returned. An empty key is refused (false). Setting the value a key already holds skips the
  // write while the file is known to match memory.
  bool setInt(const std::string& key, int value);
  bool setFloat(const std::string& key, float value);
  bool setBool(const std::string& key, bool value);
  // Whether the last set reached the file (true while no file is open).
  bool lastWriteOk() const { return lastWriteOk_; }
  // Why this run keeps progress in memory only and never writes the file (the damaged file
  // could not be set aside, the file may not be read, another copy of the game holds it);
  // empty while the file is in use.
  const std::string& savingProblem() const { return savingProblem_; }
  // Whether open() found the file locked by another running copy of the game.
  bool lockedElsewhere() const { return lockedElsewhere_; }
  // Why open() could not take the lock at all (the folder cannot be opened); empty when it
  // took it or another copy holds it. The store then never writes the file.
  const std::string& lockProblem() const { return lockProblem_; }
  // A sentence for the player, once: why progress is not being saved, set when saving stops
  // at open() or when a write first fails after working. Empty when there is nothing new.
  std::string takeNotice();

  // Values that belong together (the hero's attributes and the soul paid for them) are set
  // inside a batch: while one is open the sets are held in memory, and the file is rewritten
  // once, atomically, when the outermost batch ends. A crash then leaves the group all old
  // or all new on disk, never half of each. Batches nest.
  class Batch {
   public:
    explicit Batch(SettingsStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() { store_.endBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    SettingsStore& store_;
  };

  bool contains(const std::string& key) const { return values_.count(key) != 0; }
  const std::map<std::string, Value>& values() const { return values_; }

 private:
  bool set(const std::string& key, Value value);
  bool persist();
  // Stops writing the file for the rest of the run and tells the player once.
  void stopSaving(std::string why);
  template <typename T>
  T get(const std::string& key, T defaultValue) const;
  // Closes one batch; the outermost writes what the batch changed.
  void endBatch();

  std::string path_;
  std::map<std::string, Value> values_;
  // True when the file on disk holds exactly values_; a failed write clears it so that the
  // next set writes even if its value is unchanged.
  bool fileMatches_ = false;
  bool lastWriteOk_ = true;
  int batchDepth_ = 0;
  bool batchChanged_ = false;
  int lockFd_ = -1;        // the folder's lock
  int legacyLockFd_ = -1;  // the lock file's, when it could be taken
  bool lockedElsewhere_ = false;
  std::string lockProblem_;
  std::string savingProblem_;
  std::string notice_;
  // Keys already reported for holding the wrong kind, so each is logged once.
  mutable std::set<std::string> reportedKinds_;
};

// Where saves live by default: $XDG_DATA_HOME/moonblade, else ~/.local/share/moonblade.
// A relative $XDG_DATA_HOME is ignored, as the XDG rules ask; without any home folder the
// answer is "moonblade" in the working folder.
std::string defaultDataDirectory();

}  // namespace mb
