/*
 * Ties a rectangle of a texture to the trim offset and untrimmed size a sprite needs; both
 * factories end in init(), which refuses a frame whose stored texels leave the texture.
 */
#include "engine/sprite/SpriteFrame.h"

namespace mb {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                                 Size originalSize) {
  return makeAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture) {
  if (!texture) return nullptr;
  return create(texture, Rect({0, 0}, texture->size()));
}

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, Vec2 offset,
                       Size originalSize) {
  if (!texture) return false;
  texture_ = texture;
  rect_ = rect;
  rotated_ = rotated;
  offset_ = offset;
  // One positive side is enough to keep the given size; otherwise the picture counts as untrimmed.
  originalSize_ = (originalSize.width > 0 || originalSize.height > 0) ? originalSize : rect.size;
  Rect stored = storedRect();
  Size t = texture->size();
  // Comparisons written so that NaN fails them.
  return stored.minX() >= 0 && stored.minY() >= 0 && stored.size.width >= 0 &&
         stored.size.height >= 0 && stored.maxX() <= t.width && stored.maxY() <= t.height;
}

Rect SpriteFrame::storedRect() const {
  if (!rotated_) return rect_;
  // A turned 30 x 50 picture covers 50 x 30 texels from the same origin.
  return {rect_.origin, {rect_.size.height, rect_.size.width}};
}

}  // namespace mb
