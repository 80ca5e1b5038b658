/*
 * Builds views through the installed factory, or a headless one without it, and maps surface
 * pixels to design coordinates.
 */
#include "engine/director/View.h"

#include "engine/services/Services.h"

namespace mb {

namespace {
View::Factory& factory() { return Services::current().viewFactory(); }
class HeadlessView : public View {
 public:
  explicit HeadlessView(const std::string& title) { title_ = title; }
};
}  // namespace

void View::setDesignResolution(Size design, ResolutionPolicy policy) {
  design_ = design;
  policy_ = policy;
}

Vec2 View::toDesign(Vec2 pixel) const {
  Size frame = frameSize();
  // Avoids dividing by zero on an empty surface.
  if (frame.width <= 0 || frame.height <= 0) return pixel;
  // On a 1600 x 960 surface with an 800 x 480 design, pixel (400, 240) becomes (200, 360).
  return {pixel.x * design_.width / frame.width,
          design_.height - pixel.y * design_.height / frame.height};
}

std::unique_ptr<View> View::create(const std::string& title) {
  if (factory()) return factory()(title);
  return std::make_unique<HeadlessView>(title);
}

void View::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace mb
