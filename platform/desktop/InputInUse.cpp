/*
 * Picks one key name per battle control out of the bindings' name lists, and sorts SDL events into
 * key or gamepad use, pointer use, or neither. Nothing is remembered between calls, so the names
 * have to be fetched again after the bindings change.
 */
#include "platform/desktop/InputInUse.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace mb::desktop {

namespace {

// A stick pushed less than this (of its full throw) is resting, not input.
constexpr int kStickThreshold = 12000;

// Splits at comma and space together, so a key named "," stays whole. After the last name `start`
// passes the end, which stops the loop.
std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(", ", start);
    if (comma == std::string::npos) comma = list.size();
    out.push_back(list.substr(start, comma - start));
    start = comma + 2;
  }
  return out;
}

}  // namespace

std::string shownKeyOf(const Bindings& bindings, Control control) {
  const std::vector<std::string> names = splitNames(bindings.keysOf(control));
  if (names.empty()) return "";
  // A letter wins wherever it stands, then any other single character, then the first name: "1, U"
  // gives "U", "Space, 1" gives "1".
  for (const std::string& name : names)
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) return name;
  for (const std::string& name : names)
    if (name.size() == 1) return name;
  return names.front();
}

BattleKeys battleKeysOf(const Bindings& bindings) {
  BattleKeys keys;
  keys.left = shownKeyOf(bindings, Control::Left);
  keys.right = shownKeyOf(bindings, Control::Right);
  keys.jump = shownKeyOf(bindings, Control::Up);
  keys.attack = shownKeyOf(bindings, Control::Attack);
  // Slot i of keys.skills takes entry i, so this array must be at least as long as keys.skills.
  const Control skills[4] = {Control::Skill1, Control::Skill2, Control::Skill3, Control::Skill4};
  for (size_t i = 0; i < keys.skills.size(); ++i) keys.skills[i] = shownKeyOf(bindings, skills[i]);
  return keys;
}

std::optional<bool> keysInUseAfter(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_CONTROLLERBUTTONDOWN:
      return true;
    case SDL_CONTROLLERAXISMOTION:
      // A stick below the threshold says nothing rather than false, so one drifting or springing
      // back does not count as a switch to the mouse. Triggers are axes too and count once pulled
      // this far.
      if (std::abs(event.caxis.value) >= kStickThreshold) return true;
      return std::nullopt;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
      return false;
    default:
      return std::nullopt;
  }
}

}  // namespace mb::desktop
