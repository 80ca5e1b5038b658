#pragma once
// The F1 help: a screen of its own listing each action with its keys and gamepad buttons (by
// the names printed on pads: "A", "D-pad left", "Right shoulder (RB)"), then the rules in a
// few lines. It is drawn over everything else, the focus ring included, and is not part of
// any scene, so the game never sees it. It wraps the frame's renderer and adds itself before
// each frame ends.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "platform/desktop/Controls.h"

namespace mb {
class Node;
}

namespace mb::desktop {

// One line of the help's table.
struct HelpRow {
  std::string action;
  std::string keys;     // "J, Space"
  std::string buttons;  // "A", "" for none
};
std::vector<HelpRow> helpRows(const Bindings& bindings);
// The rules as the game plays them, and the menus and touch in a line each.
const std::vector<std::string>& helpNotes();
// A gamepad button as players know it, from its SDL name ("dpleft" -> "D-pad left"); an
// unknown name is returned as it is.
std::string padButtonName(const std::string& sdlName);

class HelpOverlay : public ForwardingRenderer {
 public:
  HelpOverlay(Renderer& inner, const Bindings& bindings);
  ~HelpOverlay() override;

  void toggle() { shown_ = !shown_; }
  // The bindings changed (the options screen's set-up): the screen is made again.
  void setBindings(const Bindings& bindings) {
    rows_ = helpRows(bindings);
    panel_ = nullptr;
  }
  bool shown() const { return shown_; }

  void endFrame() override;

 private:
  Node* build() const;
  std::vector<HelpRow> rows_;
  RefPtr<Node> panel_;  // built the first time it is shown
  bool shown_ = false;
};

}  // namespace mb::desktop
