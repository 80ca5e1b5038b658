#pragma once
// One picture of a texture: the whole texture, or one frame of a sprite sheet. Frames are
// shared by every sprite that shows them.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/sprite/Texture.h"

namespace mb {

class SpriteFrame : public Ref {
 public:
  // `rect` is in texture pixels from the top left with the picture's upright size; a rotated
  // frame's texels are stored a quarter turn clockwise (see SheetFrame). Null when the texture
  // is null or the stored rectangle does not lie inside it.
  static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false,
                             Vec2 offset = {}, Size originalSize = {});
  // The whole texture as one frame.
  static SpriteFrame* createWithTexture(Texture* texture);

  Texture* getTexture() const { return texture_.get(); }
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  // The centre of the trimmed picture relative to the centre of the untrimmed one (y up).
  Vec2 getOffset() const { return offset_; }
  // The untrimmed size: a sprite's content size.
  Size getOriginalSize() const { return originalSize_; }
  // The texels the frame covers (width and height swapped when rotated).
  Rect storedRect() const;

  bool init(Texture* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize);

 private:
  RefPtr<Texture> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
};

}  // namespace mb
