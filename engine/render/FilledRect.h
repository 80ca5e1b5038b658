#pragma once
// A plain rectangle drawn through any renderer: `r` in the node's own coordinates, placed by
// `world`, its colour's alpha scaled by `opacity` (the node's displayed opacity).
#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

namespace mb {

inline void drawFilledRect(Renderer& renderer, const Transform& world, const Rect& r, Color c,
                           float opacity) {
  Quad q;
  q.color = c;
  q.color.a = static_cast<std::uint8_t>(static_cast<float>(c.a) * opacity);
  const Vec2 corners[4] = {
      {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
  for (int i = 0; i < 4; ++i) q.corners[i] = world.apply(corners[i]);
  renderer.drawQuad(q);
}

}  // namespace mb
