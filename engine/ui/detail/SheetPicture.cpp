#include "engine/sprite/SpriteFrameCache.h"
#include "engine/ui/detail/PictureRef.h"

namespace mb::uidetail {

PictureRef resolveSheetPicture(const std::string& name, std::string* error) {
  SpriteFrameCache& frames = SpriteFrameCache::shared();
  // Asked first so that a missing frame gives the widget's line alone, not the cache's too.
  SpriteFrame* frame = frames.hasSpriteFrame(name) ? frames.getSpriteFrameByName(name) : nullptr;
  if (!frame || !frame->getTexture()) {
    if (error) *error = "no sprite frame of that name";
    return {};
  }
  PictureRef picture;
  picture.name = name;
  picture.source = TextureSource::Sheet;
  picture.texture = frame->getTexture();
  picture.rect = frame->getRect();
  picture.rotated = frame->isRotated();
  picture.offset = frame->getOffset();
  picture.size = frame->getOriginalSize();
  // A frame without an untrimmed size is untrimmed.
  if (picture.size.width <= 0 || picture.size.height <= 0) picture.size = picture.rect.size;
  return picture;
}

}  // namespace mb::uidetail
