#pragma once
// The F1 help: a panel listing the controls, drawn over the game (not part of any scene, so
// the game never sees it). It wraps the frame's renderer and adds itself before each frame
// ends.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "platform/desktop/Controls.h"

namespace mb {
class Node;
}

namespace mb::desktop {

// The lines the overlay shows: one per control, with its keys and gamepad buttons.
std::vector<std::string> helpLines(const Bindings& bindings);

class HelpOverlay : public ForwardingRenderer {
 public:
  HelpOverlay(Renderer& inner, const Bindings& bindings);
  ~HelpOverlay() override;

  void toggle() { shown_ = !shown_; }
  // The bindings changed (the options screen's set-up): the panel is made again.
  void setBindings(const Bindings& bindings) {
    lines_ = helpLines(bindings);
    panel_ = nullptr;
  }
  bool shown() const { return shown_; }

  void endFrame() override;

 private:
  std::vector<std::string> lines_;
  RefPtr<Node> panel_;  // built the first time it is shown
  bool shown_ = false;
};

}  // namespace mb::desktop
