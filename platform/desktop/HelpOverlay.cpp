/*
 * Builds the help text from the current bindings and draws it as a panel over the frame while the
 * help is switched on. helpLines() makes the strings, the constructor keeps them, and endFrame()
 * turns them into nodes when they are first needed and draws them just before the wrapped renderer
 * closes the frame.
 */
#include "platform/desktop/HelpOverlay.h"

#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "platform/desktop/Backdrop.h"

namespace mb::desktop {

namespace {

constexpr float kLineHeight = 19.0f;
constexpr float kFontSize = 14.0f;

// The rules in three lines, for a player who has not read anything else.
constexpr const char* kRules[] = {
    "Blood: the hits you take drain it, the hits you land fill it up again.",
    "Skills cost blood: each one takes its share when it fires.",
    "Soul from fallen enemies buys upgrades between battles (Status and Skills).",
};

}  // namespace

std::vector<std::string> helpLines(const Bindings& bindings) {
  std::vector<std::string> lines = {"Controls (F1 closes this help)"};
  for (const ControlInfo& c : kControls) {
    std::string line = std::string(c.description) + ": " + bindings.keysOf(c.control);
    std::string pad = bindings.buttonsOf(c.control);
    if (!pad.empty()) line += "   gamepad: " + pad;
    lines.push_back(line);
  }
  lines.push_back(
      "Menus: the arrows, d-pad or stick move the gold ring; attack or Enter presses; back "
      "leaves.");
  lines.push_back("Mouse or touch screen: touch the screen's controls directly.");
  for (const char* rule : kRules) lines.push_back(rule);
  return lines;
}

HelpOverlay::HelpOverlay(Renderer& inner, const Bindings& bindings)
    : ForwardingRenderer(inner), lines_(helpLines(bindings)) {}

HelpOverlay::~HelpOverlay() = default;

void HelpOverlay::endFrame() {
  if (shown_) {
    if (!panel_) {
      // Leaves a margin of 10 above and below the lines: 20 lines give 19 * 20 + 20 = 400, placed
      // at y = 40, with text centres running from 380.5 down to 19.5.
      float height = kLineHeight * static_cast<float>(lines_.size()) + 20;
      Backdrop* back = Backdrop::create({760, height}, {0, 0, 0, 200});
      back->setPosition(20, (480 - height) / 2);
      float y = height - 10 - kLineHeight / 2;
      for (const std::string& line : lines_) {
        Text* text = Text::create(line, Text::kDefaultFont, kFontSize);
        text->setAnchorPoint({0, 0.5f});
        text->setPosition(16, y);
        back->addChild(text);
        y -= kLineHeight;
      }
      panel_ = back;
    }
    // Drawn straight into inner_ and before its endFrame(), so the panel lands on top of the frame
    // being closed.
    panel_->visit(inner_, Transform::identity(), 1.0f);
  }
  inner_.endFrame();
}

}  // namespace mb::desktop
