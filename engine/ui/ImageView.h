#pragma once
// A picture widget: one picture file or sheet frame, which may be changed at run time. Its
// size follows the picture unless it is set to stretch the picture over a size of its own.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/TextureSource.h"
#include "engine/ui/Widget.h"
#include "engine/ui/detail/PictureRef.h"

namespace mb {

class ImageView : public Widget {
 public:
  static ImageView* create() { return makeAutoreleased<ImageView>(); }
  static ImageView* create(const std::string& name, TextureSource source = TextureSource::File) {
    return makeAutoreleased<ImageView>(name, source);
  }
  using Widget::init;
  bool init(const std::string& name, TextureSource source);
  const char* kind() const override { return "ImageView"; }

  // Shows another picture. When it cannot be had, one log line names the widget and the
  // picture, the widget keeps what it showed, and the result is false.
  bool loadTexture(const std::string& name, TextureSource source = TextureSource::File);
  const std::string& textureName() const { return picture_.name; }
  TextureSource textureSource() const { return picture_.source; }
  bool hasPicture() const { return picture_.valid(); }
  // The size of the picture shown (0 x 0 without one).
  Size pictureSize() const { return picture_.size; }

  // Stretch the picture over the content size instead of taking the picture's size.
  void setStretched(bool stretched);
  bool isStretched() const { return stretched_; }

  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  uidetail::PictureRef picture_;
  bool stretched_ = false;
};

}  // namespace mb
