#pragma once
// Draws the menu focus ring over each frame: a gold frame with a dark edge round the focused
// button, gently pulsing so the eye finds it. It wraps the frame's renderer like the help
// overlay does, so the ring is never part of a scene and the game never sees it.
#include "engine/render/Renderer.h"
#include "platform/desktop/MenuFocus.h"

namespace mb::desktop {

class FocusRing : public ForwardingRenderer {
 public:
  FocusRing(Renderer& inner, MenuFocus& focus) : ForwardingRenderer(inner), focus_(focus) {}

  void endFrame() override;

 private:
  void frame(const Rect& box, float width, Color color);
  MenuFocus& focus_;
  long frames_ = 0;  // the pulse's own count: cosmetic, never the game's clock or random
};

}  // namespace mb::desktop
