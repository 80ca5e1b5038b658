#pragma once
// Fitting the game's fixed-size picture into a surface of any shape: scaled by the same
// factor on both axes as large as it fits, centred, with bars on the two sides that are left
// over (letterbox or pillarbox). Drawing and input use the same fit, so a click lands on what
// is shown.
#include "engine/core/Geometry.h"

namespace mb {

struct PictureFit {
  float scale = 1;  // surface units per design point
  Vec2 offset;      // the picture's top-left corner on the surface, y down

  // Surface point (origin top left, y down) to design point (origin bottom left, y up).
  Vec2 toDesign(Vec2 surface, Size design) const {
    return {(surface.x - offset.x) / scale, design.height - (surface.y - offset.y) / scale};
  }
  // Design point to surface point.
  Vec2 toSurface(Vec2 point, Size design) const {
    return {offset.x + point.x * scale, offset.y + (design.height - point.y) * scale};
  }
  // Whether a surface point is on the picture rather than on a bar.
  bool shows(Vec2 surface, Size design) const {
    Vec2 p = toDesign(surface, design);
    return p.x >= 0 && p.x <= design.width && p.y >= 0 && p.y <= design.height;
  }
};

inline PictureFit fitPicture(Size design, Size surface) {
  PictureFit fit;
  if (design.width <= 0 || design.height <= 0 || surface.width <= 0 || surface.height <= 0)
    return fit;
  fit.scale = std::min(surface.width / design.width, surface.height / design.height);
  fit.offset = {(surface.width - design.width * fit.scale) / 2,
                (surface.height - design.height * fit.scale) / 2};
  return fit;
}

}  // namespace mb
