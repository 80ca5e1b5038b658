#pragma once
// A notice for the player in a banner across the top of the window, for a few seconds: what
// the game could only log otherwise (progress that is not being saved). Drawn over the game
// and not part of any scene, so the game never sees it; it wraps the frame's renderer.
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace mb {
class Node;
}

namespace mb::desktop {

class NoticeOverlay : public ForwardingRenderer {
 public:
  // How long a notice stays: five seconds of frames.
  static constexpr int kShownFrames = 300;

  explicit NoticeOverlay(Renderer& inner);
  ~NoticeOverlay() override;

  // Shows `text` from the next frame on, replacing a notice still shown.
  void show(const std::string& text);
  bool showing() const { return framesLeft_ > 0; }
  const std::string& text() const { return text_; }

  void endFrame() override;

 private:
  std::string text_;
  RefPtr<Node> banner_;
  int framesLeft_ = 0;
};

}  // namespace mb::desktop
