#pragma once
// Draws the menu focus ring over each frame: a gold frame with a dark edge round the focused
// button, gently pulsing so the eye finds it. It wraps the frame's renderer like the help
// overlay does, so the ring is never part of a scene and the game never sees it.
#include "engine/render/Renderer.h"
#include "platform/desktop/MenuFocus.h"

namespace mb::desktop {

class FocusRing : public Renderer {
 public:
  FocusRing(Renderer& inner, MenuFocus& focus) : inner_(inner), focus_(focus) {}

  void beginFrame() override { inner_.beginFrame(); }
  void drawQuad(const Quad& quad) override { inner_.drawQuad(quad); }
  void endFrame() override;
  bool saveScreenshot(const std::string& path) override { return inner_.saveScreenshot(path); }

 private:
  void frame(const Rect& box, float width, Color color);
  Renderer& inner_;
  MenuFocus& focus_;
  long frames_ = 0;  // the pulse's own count: cosmetic, never the game's clock or random
};

}  // namespace mb::desktop
