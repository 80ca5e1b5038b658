/*
 * Draws a pulsing gold ring with dark edges round the focused menu item. It does so in endFrame,
 * just before passing the call on to the inner renderer, so the ring lies over what was drawn
 * earlier in the frame.
 */
#include "platform/desktop/FocusRing.h"

#include <algorithm>
#include <cmath>

namespace mb::desktop {

namespace {
constexpr float kGoldWidth = 4.0f;
constexpr float kEdgeWidth = 1.5f;
constexpr Color kGold{242, 193, 78, 255};
constexpr Color kEdge{4, 6, 20, 220};
constexpr float kPulseFrames = 50.0f;  // one swell and fade of the gold
}  // namespace

// Four filled bars round `box`, each `width` thick, outside it.
void FocusRing::frame(const Rect& box, float width, Color color) {
  // The top and bottom bars take the corners and the side bars fit between them, so a translucent
  // colour is not blended twice. A box from x 100 to 200 with width 4 gives long bars from 96 to
  // 204.
  const float x0 = box.minX() - width, x1 = box.maxX() + width;
  const float y0 = box.minY() - width;
  const Rect bars[4] = {{x0, y0, x1 - x0, width},
                        {x0, box.maxY(), x1 - x0, width},
                        {x0, box.minY(), width, box.size.height},
                        {box.maxX(), box.minY(), width, box.size.height}};
  for (const Rect& r : bars) {
    Quad q;
    q.corners[0] = {r.minX(), r.minY()};
    q.corners[1] = {r.maxX(), r.minY()};
    q.corners[2] = {r.maxX(), r.maxY()};
    q.corners[3] = {r.minX(), r.maxY()};
    q.color = color;
    inner_.drawQuad(q);
  }
}

void FocusRing::endFrame() {
  ++frames_;
  if (focus_.shown()) {
    // The focus is brought up to date before its box is asked for; there may be none.
    focus_.refresh();
    if (std::optional<Rect> box = focus_.ring()) {
      // Opaque gold that brightens and dims a little: always clear against any screen.
      float glow = 0.9f + 0.1f * std::sin(static_cast<float>(frames_) * 6.2832f / kPulseFrames);
      // Glow swings between 0.8 and 1.0. At the top red would be 262, so it is capped at 255 to
      // fit the byte.
      Color gold{static_cast<std::uint8_t>(std::min(255.0f, kGold.r * glow + 20)),
                 static_cast<std::uint8_t>(std::min(255.0f, kGold.g * glow + 20)),
                 static_cast<std::uint8_t>(kGold.b * glow), 255};
      // The gold fills 4 units outside the box. One dark edge surrounds it, out to 5.5, and the
      // other lies 1.5 deep inside the box.
      Rect outer(box->minX() - kGoldWidth, box->minY() - kGoldWidth,
                 box->size.width + 2 * kGoldWidth, box->size.height + 2 * kGoldWidth);
      frame(*box, kGoldWidth, gold);
      frame(outer, kEdgeWidth, kEdge);
      frame({box->minX() + kEdgeWidth, box->minY() + kEdgeWidth, box->size.width - 2 * kEdgeWidth,
             box->size.height - 2 * kEdgeWidth},
            kEdgeWidth, kEdge);
    }
  }
  inner_.endFrame();
}

}  // namespace mb::desktop
