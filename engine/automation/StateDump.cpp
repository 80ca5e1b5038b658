/*
 * Builds a JSON picture of the running game and writes it out as text. Modules register a callback
 * under a key; buildDump() fills in the engine's own fields first, then has collect() run the
 * callbacks and merges their results at the top level. Both halves take the same section filter,
 * where a null list means no filtering. The registry is looked up through the current services at
 * each call.
 */
#include "engine/automation/StateDump.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/OutputFile.h"
#include "engine/services/Services.h"
#include "engine/store/SettingsStore.h"

namespace mb {

DumpRegistry& DumpRegistry::shared() { return Services::current().dumps(); }

void DumpRegistry::add(const std::string& key, Dumper dumper) {
  // A replaced dumper keeps its place in the list, so the calling order stays that of first
  // registration.
  for (auto& [k, d] : dumpers_)
    if (k == key) {
      d = std::move(dumper);
      return;
    }
  dumpers_.emplace_back(key, std::move(dumper));
}

void DumpRegistry::remove(const std::string& key) {
  std::erase_if(dumpers_, [&](const auto& e) { return e.first == key; });
}

nlohmann::json DumpRegistry::collect(const std::vector<std::string>* only) const {
  nlohmann::json out = nlohmann::json::object();
  // The filter is tested before the call, so an unwanted dumper costs nothing. The loop walks the
  // live vector: a dumper must not add or remove entries while it runs.
  for (const auto& [key, dumper] : dumpers_)
    if (!only || std::find(only->begin(), only->end(), key) != only->end()) out[key] = dumper();
  return out;
}

namespace {

nlohmann::json settingsSection() {
  nlohmann::json settings = nlohmann::json::object();
  for (const auto& entry : SettingsStore::shared().values()) {
    const std::string& key = entry.first;
    // The visitor takes the value by copy so that T is a plain type. With a reference parameter T
    // would be float& and the float test below would not match.
    std::visit(
        [&settings, &key](auto v) {
          using T = decltype(v);
          if constexpr (std::is_same_v<T, float>) {
            // JSON has no NaN or infinity: such a value is shown as text.
            if (std::isfinite(v))
              settings[key] = v;
            else
              settings[key] = std::to_string(v);
          } else {
            settings[key] = v;
          }
        },
        entry.second);
  }
  return settings;
}

nlohmann::json buildDump(const std::vector<std::string>* only) {
  const auto wanted = [only](const char* section) {
    return !only || std::find(only->begin(), only->end(), section) != only->end();
  };
  Director& director = Director::shared();
  nlohmann::json dump;
  dump["frame"] = director.frameCount();
  Scene* running = director.getRunningScene();
  dump["scene"] = running ? running->layerClassName() : "";
  nlohmann::json stack = nlohmann::json::array();
  for (Scene* s : director.sceneStack()) stack.push_back(s->layerClassName());
  dump["sceneStack"] = stack;
  if (wanted("settings")) dump["settings"] = settingsSection();
  if (wanted("log")) {
    nlohmann::json log = nlohmann::json::array();
    for (const std::string& line : LogBook::shared().recent()) log.push_back(line);
    dump["log"] = std::move(log);
  }
  nlohmann::json modules = DumpRegistry::shared().collect(only);
  // Modules are merged last, so a module key equal to an engine field, such as "log", replaces
  // that field.
  for (auto it = modules.begin(); it != modules.end(); ++it) dump[it.key()] = std::move(it.value());
  return dump;
}

}  // namespace

nlohmann::json buildStateDump() { return buildDump(nullptr); }

// An empty list is not the same as no list: no section matches it, which leaves "frame", "scene"
// and "sceneStack".
nlohmann::json buildStateDump(const std::vector<std::string>& sections) {
  return buildDump(&sections);
}

bool writeStateDump(const std::string& path) {
  std::string text;
  try {
    // Invalid UTF-8 in a log line or setting becomes a replacement character instead of making
    // dump() throw. The try block also covers the module dumpers, which run inside
    // buildStateDump().
    text = buildStateDump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    log("dump: cannot build the state dump: %s", e.what());
    return false;
  }
  if (OutputResult written = writeOutput(path, text + '\n'); !written.ok()) {
    log("dump: cannot write %s: %s", path.c_str(), written.reason.c_str());
    return false;
  }
  return true;
}

}  // namespace mb
