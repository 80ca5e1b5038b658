#pragma once
// A panel: a rectangle that groups widgets and may show a background, either one colour or
// a picture stretched over its size. Layout roots are panels.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/TextureSource.h"
#include "engine/ui/Widget.h"
#include "engine/ui/detail/PictureRef.h"

namespace mb {

class Layout : public Widget {
 public:
  static Layout* create() { return makeAutoreleased<Layout>(); }
  // Panels are placed by their lower-left corner.
  Layout() { setAnchorPoint({0, 0}); }
  const char* kind() const override { return "Panel"; }

  // A colour with alpha 0 shows nothing (the default).
  void setBackgroundColor(Color color) { backgroundColor_ = color; }
  Color getBackgroundColor() const { return backgroundColor_; }
  // Shown over the colour, stretched to the panel's size. False (and one log line) when the
  // picture cannot be had; the panel then shows no picture.
  bool setBackgroundPicture(const std::string& name, TextureSource source = TextureSource::File);
  void clearBackgroundPicture() { background_ = {}; }
  const std::string& backgroundPictureName() const { return background_.name; }

  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  Color backgroundColor_{0, 0, 0, 0};
  uidetail::PictureRef background_;
};

using Panel = Layout;

}  // namespace mb
