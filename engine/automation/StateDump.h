#pragma once
// The state dump: a JSON picture of the running game for tests and bug reports. The engine
// writes "frame", "scene", "sceneStack", "settings" and "log"; modules register dumpers that
// add one object each under their own key ("global", "battle", ...).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb {

class DumpRegistry {
 public:
  using Dumper = std::function<nlohmann::json()>;
  static DumpRegistry& shared();
  // Registers (or replaces) the dumper for `key`.
  void add(const std::string& key, Dumper dumper);
  void remove(const std::string& key);
  // Every registered module's object, by key; with `only`, just the modules it names.
  nlohmann::json collect(const std::vector<std::string>* only = nullptr) const;

 private:
  std::vector<std::pair<std::string, Dumper>> dumpers_;
};

nlohmann::json buildStateDump();
// The same dump cut down to "frame", "scene", "sceneStack" and the named sections (engine
// ones such as "settings" and "log", or module keys), for a reader that wants only those.
nlohmann::json buildStateDump(const std::vector<std::string>& sections);
// Writes the dump to `path` (through a temporary file, so a reader never sees half of it).
// Returns false and logs one line when the file cannot be written.
bool writeStateDump(const std::string& path);

}  // namespace mb
