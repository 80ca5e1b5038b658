#pragma once
// The quad that draws the whole of a texture with its bottom-left corner at (x, y) of the
// design space (y up), scaled by `scale`.
#include "engine/render/Renderer.h"
#include "engine/sprite/Texture.h"

namespace mbtest {

inline mb::Quad quadAt(const mb::Texture* t, float x, float y, float scale = 1) {
  mb::Quad q;
  q.texture = t;
  q.source = {0, 0, t->size().width, t->size().height};
  const float w = t->size().width * scale, h = t->size().height * scale;
  q.corners[0] = {x, y};
  q.corners[1] = {x + w, y};
  q.corners[2] = {x + w, y + h};
  q.corners[3] = {x, y + h};
  return q;
}

}  // namespace mbtest
