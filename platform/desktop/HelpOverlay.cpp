/*
 * Turns the key and gamepad bindings into a full-screen table of text nodes and draws it over the
 * frame. The rows are plain strings made when bindings arrive; the node tree is built from them at
 * the first frame that shows the help, then kept and drawn again until new bindings drop it.
 * Drawing happens in endFrame, ahead of the wrapped renderer's own endFrame, so the panel lands on
 * top of what the frame has drawn so far.
 */
#include "platform/desktop/HelpOverlay.h"

#include <array>
#include <cctype>
#include <sstream>

#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "platform/desktop/Backdrop.h"

namespace mb::desktop {

namespace {

constexpr Size kScreen{800, 480};
constexpr Color kNight{10, 14, 34, 255};
constexpr Color kRule{70, 80, 120, 255};
constexpr Color kGold{242, 193, 78, 255};
constexpr Color kHead{160, 175, 215, 255};
constexpr float kRowHeight = 17.0f;
constexpr float kFontSize = 13.0f;
// The table's columns: action, keyboard, gamepad.
constexpr std::array<float, 3> kColumns = {40, 330, 560};

struct PadName {
  const char* sdl;
  const char* shown;
};
// The array's size must match its entries: a spare element would hold a null name, which
// padButtonName would then compare with a string.
constexpr std::array<PadName, 15> kPadNames = {{
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "Left stick press (L3)"},
    {"rightstick", "Right stick press (R3)"},
    {"leftshoulder", "Left shoulder (LB)"},
    {"rightshoulder", "Right shoulder (RB)"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
}};

// What the battle does, worded after the game's own rules: one note a line.
constexpr const char* kNotes =
    R"(Menus: arrows, d-pad or stick move the gold ring; Enter, Space or A press; Escape or B go back.
Blood (the blue bar) drains by itself, 1 point every 0.1 s; each hit you land that does not kill gives 4 back.
With no blood left the drain takes life instead, but never fells you; an enemy hit that leaves no life does.
Skills cost blood, fire even when it runs short, then cool down; the down-slashes take 20 blood or do nothing.
Every kill gives soul, banked when the battle ends: it buys life, blood, attack, skills and combos.)";

// Splits at commas and strips the leading spaces, so "a, dpleft" becomes "A, D-pad left". A piece
// of nothing but spaces is erased whole and skipped; an empty list gives "".
std::string padNames(const std::string& sdlList) {
  std::stringstream in(sdlList);
  std::string name, out;
  while (std::getline(in, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    if (name.empty()) continue;
    out += (out.empty() ? "" : ", ") + padButtonName(name);
  }
  return out;
}

// `at` is the left end of the text at half its height, so labels sharing a y line up whatever
// their size.
Text* label(Node* parent, const std::string& text, Vec2 at, Color color, float size = kFontSize) {
  Text* t = Text::create(text, Text::kDefaultFont, size);
  t->setAnchorPoint({0, 0.5f});
  t->setPosition(at);
  t->setTextColor(color);
  parent->addChild(t);
  return t;
}

}  // namespace

std::string padButtonName(const std::string& sdlName) {
  for (const PadName& p : kPadNames)
    if (sdlName == p.sdl) return p.shown;
  return sdlName;
}

// Copies the names out of `bindings` in the order of kControls; a later change to the bindings
// shows only after setBindings.
std::vector<HelpRow> helpRows(const Bindings& bindings) {
  std::vector<HelpRow> rows;
  for (const ControlInfo& c : kControls)
    rows.push_back(
        {c.description, bindings.keysOf(c.control), padNames(bindings.buttonsOf(c.control))});
  return rows;
}

const std::vector<std::string>& helpNotes() {
  // Split once, on the first call; the returned reference stays good for the rest of the program.
  static const std::vector<std::string> notes = [] {
    std::vector<std::string> lines;
    std::stringstream in(kNotes);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }();
  return notes;
}

HelpOverlay::HelpOverlay(Renderer& inner, const Bindings& bindings)
    : ForwardingRenderer(inner), rows_(helpRows(bindings)) {}

HelpOverlay::~HelpOverlay() = default;

// The whole screen: title, the table's head, one row an action, then the notes.
Node* HelpOverlay::build() const {
  Backdrop* screen = Backdrop::create(kScreen, kNight);
  label(screen, "Controls", {kColumns[0], 452}, kGold, 24);
  label(screen, "F1 or Escape closes this help", {kColumns[2], 452}, kHead);
  float y = 418;
  const char* heads[] = {"Action", "Keyboard", "Gamepad"};
  for (size_t i = 0; i < kColumns.size(); ++i) label(screen, heads[i], {kColumns[i], y}, kHead);
  // The rule runs from x = 30 to 770, 10 units beyond the text margin on both sides, and sits 10
  // below the heads.
  Backdrop* line = Backdrop::create({kScreen.width - 2 * kColumns[0] + 20, 1}, kRule);
  line->setPosition(kColumns[0] - 10, y - 10);
  screen->addChild(line);
  // y falls from here: the first row is at 418 - 21 = 397 and each further one 17 lower. The notes
  // follow the last row, so with 10 actions they start at 397 - 170 - 6 = 221; another action
  // pushes them all down by 17.
  y -= kRowHeight + 4;
  for (const HelpRow& row : rows_) {
    std::string action = row.action;
    if (!action.empty()) action[0] = static_cast<char>(std::toupper(action[0]));
    label(screen, action, {kColumns[0], y}, {235, 235, 245, 255});
    label(screen, row.keys, {kColumns[1], y}, {235, 235, 245, 255});
    label(screen, row.buttons.empty() ? "-" : row.buttons, {kColumns[2], y}, {235, 235, 245, 255});
    y -= kRowHeight;
  }
  y -= 6;
  for (const std::string& note : helpNotes()) {
    label(screen, note, {kColumns[0], y}, {200, 205, 225, 255});
    y -= kRowHeight;
  }
  return screen;
}

void HelpOverlay::endFrame() {
  if (shown_) {
    // setBindings empties panel_, so a help already on screen is rebuilt here at the next frame.
    if (!panel_) panel_ = build();
    panel_->visit(inner_, Transform::identity(), 1.0f);
  }
  inner_.endFrame();
}

}  // namespace mb::desktop
