/*
 * Translates between the text of the controls file, SDL's key and button codes, and the controls
 * they trigger. Keys and buttons each have a map from code to control, so a code does one thing at
 * most while a control may have several codes. Reading starts from the defaults and applies the
 * lines in order; input lookups and the written text both work from the resulting maps. The line
 * reader is shared with other config files.
 */
#include "platform/desktop/Controls.h"

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "platform/desktop/OptionsFile.h"

namespace mb::desktop {

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  // An all-blank string stops here, since `substr` throws when it starts at npos.
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> splitList(const std::string& s) {
  // Every comma separates two items, so "J," holds an empty one (and is refused).
  std::vector<std::string> out;
  size_t start = 0;
  // "J, Space" is cut at index 1 and the search resumes at 2; what follows the last comma is added
  // after the loop. An empty string therefore gives one empty item, not an empty list.
  for (size_t comma; (comma = s.find(',', start)) != std::string::npos; start = comma + 1)
    out.push_back(trim(s.substr(start, comma - start)));
  out.push_back(trim(s.substr(start)));
  return out;
}

// Calls `setting` with each "name = value" line; what it answers ("" when fine) is the
// reason a line is reported.
void settingLines(
    const std::string& text, const std::string& fileName, std::vector<std::string>& problems,
    const std::function<std::string(const std::string&, const std::string&)>& setting) {
  std::stringstream in(text);
  std::string line;
  // The count goes up in the loop header, so blank and comment lines skipped by `continue` still
  // count and a reported number matches the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) continue;
    std::string why;
    // Only the first '=' splits the line, so a value may itself be "=".
    auto eq = line.find('=');
    if (eq == std::string::npos)
      why = "expected NAME = VALUE";
    else
      why = setting(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    if (!why.empty())
      problems.push_back(format("%s line %d: %s", fileName.c_str(), number, why.c_str()));
  }
}

const ControlInfo* controlNamed(const std::string& name) {
  for (const ControlInfo& c : kControls)
    if (name == c.name) return &c;
  return nullptr;
}

// Names to SDL codes; "" when every name is known, else the reason.
std::string keyCodes(const std::string& list, std::vector<int>& out) {
  // Stops at the first bad name, with the codes before it already in `out`; a caller must drop
  // them when a reason comes back.
  for (const std::string& name : splitList(list)) {
    if (name.empty()) return "empty key name";
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return "unknown key '" + name + "'";
    out.push_back(key);
  }
  return "";
}

std::string buttonCodes(const std::string& list, std::vector<int>& out) {
  for (const std::string& name : splitList(list)) {
    if (name.empty()) return "empty button name";
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return "unknown gamepad button '" + name + "'";
    out.push_back(b);
  }
  return "";
}

std::string namesOf(const std::map<int, Control>& bound, Control control,
                    const char* (*nameOf)(int)) {
  std::string out;
  // The map is ordered by code, so names come out in that order and not as they were typed: J
  // (106) and Space (32) are listed as "Space, J".
  for (const auto& [code, c] : bound) {
    if (c != control) continue;
    if (!out.empty()) out += ", ";
    // Copied at once, because SDL may reuse the buffer of a key's name at its next call.
    out += nameOf(code);
  }
  return out;
}

// The names players know the gamepad's buttons by, as printed on the common pads; the file
// keeps SDL's names ("rightshoulder"), the screens show these ("RB").
struct ButtonLabel {
  SDL_GameControllerButton button;
  const char* label;
};
constexpr ButtonLabel kButtonLabels[] = {
    {SDL_CONTROLLER_BUTTON_A, "A"},
    {SDL_CONTROLLER_BUTTON_B, "B"},
    {SDL_CONTROLLER_BUTTON_X, "X"},
    {SDL_CONTROLLER_BUTTON_Y, "Y"},
    {SDL_CONTROLLER_BUTTON_BACK, "Back"},
    {SDL_CONTROLLER_BUTTON_GUIDE, "Home"},
    {SDL_CONTROLLER_BUTTON_START, "Start"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "L3"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "R3"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "LB"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "RB"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "D-pad up"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "D-pad down"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "D-pad left"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "D-pad right"},
    {SDL_CONTROLLER_BUTTON_MISC1, "Share"},
    {SDL_CONTROLLER_BUTTON_PADDLE1, "Paddle 1"},
    {SDL_CONTROLLER_BUTTON_PADDLE2, "Paddle 2"},
    {SDL_CONTROLLER_BUTTON_PADDLE3, "Paddle 3"},
    {SDL_CONTROLLER_BUTTON_PADDLE4, "Paddle 4"},
    {SDL_CONTROLLER_BUTTON_TOUCHPAD, "Touchpad"},
};

}  // namespace

const char* buttonLabel(int button) {
  for (const ButtonLabel& b : kButtonLabels)
    if (b.button == button) return b.label;
  return "?";
}

const ControlInfo& controlInfo(Control control) {
  for (const ControlInfo& c : kControls)
    if (c.control == control) return c;
  // A value missing from the table gets the first entry, so the returned reference is valid in
  // every case.
  return kControls.front();
}

Bindings::Bindings() {
  for (const ControlInfo& c : kControls) {
    std::vector<int> keys, buttons;
    keyCodes(c.defaultKeys, keys);
    // An empty list would be read as one empty name, so a control without default buttons skips
    // the lookup and binds an empty vector.
    if (*c.defaultButtons) buttonCodes(c.defaultButtons, buttons);
    bindKeys(c.control, keys);
    bindButtons(c.control, buttons);
  }
}

void Bindings::bindKeys(Control control, const std::vector<int>& keys) {
  // The old keys go first, or the new ones would be erased with them. A key held by another
  // control moves here without a swap: "skill1 = J" on the defaults leaves attack with Space
  // alone. An empty list unbinds the control.
  std::erase_if(keys_, [control](const auto& e) { return e.second == control; });
  for (int k : keys) keys_[k] = control;
}

void Bindings::bindButtons(Control control, const std::vector<int>& buttons) {
  std::erase_if(buttons_, [control](const auto& e) { return e.second == control; });
  for (int b : buttons) buttons_[b] = control;
}

// Example with the defaults: giving U to attack makes skill1 the loser and Space (32, lower than
// J's 106) the first code. Attack's entries are erased, Space goes to skill1 and U to attack;
// skill1 keeps 1, and J is left without a control.
void Bindings::rebind(std::map<int, Control>& bound, Control control, int code) {
  auto it = bound.find(code);
  std::optional<Control> loser;
  if (it != bound.end() && it->second != control) loser = it->second;
  // Has to be found before the erase below removes this control's entries. The code being assigned
  // is left out, as it cannot be handed over.
  std::optional<int> first;  // the first code `control` had besides `code`
  for (const auto& [c, to] : bound)
    if (to == control && c != code) {
      first = c;
      break;
    }
  std::erase_if(bound, [control](const auto& e) { return e.second == control; });
  // If the control had no other code there is nothing to trade, and the loser just gives up this
  // one.
  if (loser && first) bound[*first] = *loser;
  bound[code] = control;
}

void Bindings::rebindKey(Control control, int key) { rebind(keys_, control, key); }
void Bindings::rebindButton(Control control, int button) { rebind(buttons_, control, button); }

std::string Bindings::toConfig() const {
  std::string out =
      "# Moonblade's keys and gamepad buttons (the options screen writes this file)\n";
  // Follows the table's order, so the same bindings give the same text. The heading above starts
  // with '#', which makes the reader skip it.
  for (const ControlInfo& c : kControls) {
    std::string keys = keysOf(c.control), pads = buttonsOf(c.control);
    if (!keys.empty()) out += std::string(c.name) + " = " + keys + "\n";
    if (!pads.empty()) out += "pad " + std::string(c.name) + " = " + pads + "\n";
  }
  return out;
}

Bindings Bindings::parse(const std::string& text, const std::string& fileName,
                         std::vector<std::string>& problems) {
  // Begins with the defaults, so a control the file does not mention keeps them unless another
  // line takes its keys.
  Bindings bindings;
  settingLines(text, fileName, problems, [&](const std::string& name, const std::string& value) {
    // The space belongs to the prefix: "pad attack" sets buttons, while a bare "pad" is looked up
    // as a control's name and reported as unknown.
    bool pad = name.rfind("pad ", 0) == 0;
    std::string controlName = pad ? trim(name.substr(4)) : name;
    const ControlInfo* info = controlNamed(controlName);
    if (!info) return "unknown control '" + controlName + "'";
    if (value.empty()) return std::string(pad ? "no button given" : "no key given");
    // Collected here and bound only once the whole list is understood, so one unknown name in
    // "attack = J, Foo" leaves attack as it was.
    std::vector<int> codes;
    std::string why = pad ? buttonCodes(value, codes) : keyCodes(value, codes);
    if (!why.empty()) return why;
    if (pad)
      bindings.bindButtons(info->control, codes);
    else
      bindings.bindKeys(info->control, codes);
    // The lambda's return type is deduced, so each return must be a std::string; a bare "" would
    // not compile.
    return std::string();
  });
  return bindings;
}

bool Bindings::forKey(int keycode, Control& out) const {
  auto it = keys_.find(keycode);
  // `out` is left untouched when the key is unbound, so callers must test the result before using
  // it.
  if (it == keys_.end()) return false;
  out = it->second;
  return true;
}

bool Bindings::forButton(int button, Control& out) const {
  auto it = buttons_.find(button);
  if (it == buttons_.end()) return false;
  out = it->second;
  return true;
}

std::string Bindings::keysOf(Control control) const {
  return namesOf(keys_, control, [](int k) { return SDL_GetKeyName(k); });
}

std::string Bindings::buttonsOf(Control control) const {
  return namesOf(buttons_, control, [](int b) {
    const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b));
    // SDL gives null for a button it has no name for, and appending null to a string is undefined.
    return n ? n : "?";
  });
}

std::string Bindings::buttonLabelsOf(Control control) const {
  return namesOf(buttons_, control, [](int b) { return buttonLabel(b); });
}

std::string configDirectory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute path counts: with "conf" here and HOME set to "/h" the result is
  // "/h/.config/moonblade".
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/moonblade";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.config/moonblade";
  return "";
}

void forEachSetting(
    const std::string& text, const std::string& fileName, std::vector<std::string>& problems,
    const std::function<std::string(const std::string&, const std::string&)>& setting) {
  // Gives other files access to the line reader, which is local to this one, so their problems are
  // worded and numbered the same way.
  settingLines(text, fileName, problems, setting);
}

Volumes parseVolumes(const std::string& text, const std::string& fileName,
                     std::vector<std::string>& problems) {
  // Parses the whole text as settings and keeps just the volumes; `problems` is passed on, so it
  // receives what that parser reports.
  return parseSettingsFile(text, fileName, problems).volumes;
}

}  // namespace mb::desktop
