/*
 * Holds one picture and draws it over the content size, which follows the picture unless
 * stretching is on.
 */
#include "engine/ui/ImageView.h"

namespace mb {

bool ImageView::init(const std::string& name, TextureSource source) {
  loadTexture(name, source);
  return true;
}

bool ImageView::loadTexture(const std::string& name, TextureSource source) {
  uidetail::PictureRef picture =
      uidetail::loadPicture(name, source, std::string("ImageView '") + getName() + "'");
  // Leaving before the assignment keeps the previous picture and size.
  if (!picture.valid()) return false;
  picture_ = std::move(picture);
  if (!stretched_) setContentSize(picture_.size);
  return true;
}

// Turning stretching off returns to the picture's size at once; turning it on leaves the current
// size alone.
void ImageView::setStretched(bool stretched) {
  stretched_ = stretched;
  if (!stretched_ && picture_.valid()) setContentSize(picture_.size);
}

void ImageView::draw(Renderer& renderer, const Transform& world, float opacity) {
  uidetail::drawPicture(renderer, world, picture_,
                        {0, 0, getContentSize().width, getContentSize().height},
                        uidetail::tintFor({}, opacity));
}

}  // namespace mb
