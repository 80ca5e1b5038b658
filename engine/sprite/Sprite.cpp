#include "engine/sprite/Sprite.h"

#include <cmath>
#include <utility>

#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"

namespace mb {

Sprite* Sprite::create() { return makeAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& path) {
  Texture* texture = TextureCache::shared().addImage(path);
  return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
  SpriteFrame* frame = SpriteFrame::createWithTexture(texture);
  return frame ? createWithSpriteFrame(frame) : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return frame ? makeAutoreleased<Sprite>(frame) : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrame(SpriteFrameCache::shared().getSpriteFrameByName(name));
}

bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

bool Sprite::init(SpriteFrame* frame) {
  // Not the virtual init(): a subclass whose init() calls this one must not loop.
  if (!frame || !Sprite::init()) return false;
  setSpriteFrame(frame);
  return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  frame_ = frame;
  setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(name);
  if (!frame) return false;
  setSpriteFrame(frame);
  return true;
}

void Sprite::setTexture(Texture* texture) {
  if (SpriteFrame* frame = SpriteFrame::createWithTexture(texture)) setSpriteFrame(frame);
}

bool Sprite::setTexture(const std::string& path) {
  Texture* texture = TextureCache::shared().addImage(path);
  if (!texture) return false;
  setTexture(texture);
  return true;
}

Quad Sprite::quadFor(const Transform& world, float opacity) const {
  Quad quad;
  if (!frame_) return quad;
  const Rect& rect = frame_->getRect();
  Size original = frame_->getOriginalSize();
  Vec2 offset = frame_->getOffset();
  if (flipX_) offset.x = -offset.x;
  if (flipY_) offset.y = -offset.y;
  // The trimmed picture sits at its offset from the centre of the content rectangle.
  float x0 = (original.width - rect.size.width) / 2 + offset.x;
  float y0 = (original.height - rect.size.height) / 2 + offset.y;
  float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
  // Where each corner of the upright picture lands: bottom-left, bottom-right, top-right,
  // top-left. Mirroring swaps the sides.
  if (flipX_) std::swap(x0, x1);
  if (flipY_) std::swap(y0, y1);
  Vec2 upright[4] = {world.apply({x0, y0}), world.apply({x1, y0}), world.apply({x1, y1}),
                     world.apply({x0, y1})};
  quad.texture = frame_->getTexture();
  quad.source = frame_->storedRect();
  if (frame_->isRotated()) {
    // The stored texels are the picture turned a quarter turn clockwise: the stored
    // bottom-left is the picture's bottom-right, and so on round.
    for (int i = 0; i < 4; ++i) quad.corners[i] = upright[(i + 1) % 4];
  } else {
    for (int i = 0; i < 4; ++i) quad.corners[i] = upright[i];
  }
  float a = std::clamp(opacity, 0.0f, 1.0f);
  quad.color = {color_.r, color_.g, color_.b, static_cast<std::uint8_t>(std::lround(a * 255))};
  quad.additive = additive_;
  return quad;
}

void Sprite::draw(Renderer& renderer, const Transform& world, float opacity) {
  if (!frame_) return;
  renderer.drawQuad(quadFor(world, opacity));
}

}  // namespace mb
