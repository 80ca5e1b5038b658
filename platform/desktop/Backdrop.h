#pragma once
// A plain filled rectangle the size of its content, for the panels the desktop program draws
// over the game (the help, notices).
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace mb::desktop {

class Backdrop : public Node {
 public:
  static Backdrop* create(Size size, Color color) {
    Backdrop* b = makeAutoreleased<Backdrop>();
    if (b) {
      b->setContentSize(size);
      b->color_ = color;
    }
    return b;
  }
  void draw(Renderer& renderer, const Transform& world, float opacity) override {
    Quad q;
    const Size& s = getContentSize();
    q.corners[0] = world.apply({0, 0});
    q.corners[1] = world.apply({s.width, 0});
    q.corners[2] = world.apply({s.width, s.height});
    q.corners[3] = world.apply({0, s.height});
    q.color = color_;
    q.color.a = static_cast<std::uint8_t>(color_.a * opacity);
    renderer.drawQuad(q);
  }

 private:
  Color color_;
};

}  // namespace mb::desktop
