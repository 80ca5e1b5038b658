/*
 * Shows a picture up to a percentage: loading sets the picture and the content size, and draw
 * turns the percentage into the horizontal share to show.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

namespace mb {

bool LoadingBar::init(const std::string& name, TextureSource source, float percent) {
  setPercent(percent);
  if (!name.empty()) loadTexture(name, source);
  return true;
}

bool LoadingBar::loadTexture(const std::string& name, TextureSource source) {
  uidetail::PictureRef picture =
      uidetail::loadPicture(name, source, std::string("LoadingBar '") + getName() + "'");
  if (!picture.valid()) return false;
  picture_ = std::move(picture);
  setContentSize(picture_.size);
  return true;
}

void LoadingBar::setPercent(float percent) {
  // NaN is tested first because std::clamp would hand it back unchanged.
  percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::draw(Renderer& renderer, const Transform& world, float opacity) {
  float filled = percent_ / 100.0f;
  // At 30 percent the range is 0 to 0.3 left to right, and 0.7 to 1 right to left.
  float from = direction_ == LoadingBarDirection::LeftToRight ? 0.0f : 1.0f - filled;
  uidetail::drawPicture(renderer, world, picture_,
                        {0, 0, getContentSize().width, getContentSize().height},
                        uidetail::tintFor({}, opacity), from, from + filled);
}

}  // namespace mb
