#pragma once
// A node that shows one picture: a whole texture or a sprite-sheet frame. Its content size is
// the frame's untrimmed size and its anchor the centre; it draws as one quad.
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/SpriteFrame.h"

namespace mb {

class Sprite : public Node {
 public:
  // Each factory yields null (after the cache's one log line) when the picture is missing.
  static Sprite* create();  // empty: draws nothing until given a picture
  static Sprite* create(const std::string& path);
  static Sprite* createWithTexture(Texture* texture);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithSpriteFrameName(const std::string& name);

  bool init() override;
  bool init(SpriteFrame* frame);

  // Shows another picture; the content size follows it. A name or path that is not found
  // logs one line and keeps the current picture (returns false).
  void setSpriteFrame(SpriteFrame* frame);
  bool setSpriteFrame(const std::string& name);
  void setTexture(Texture* texture);
  bool setTexture(const std::string& path);
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

  // Mirrors the picture within the content rectangle (children are not mirrored).
  void setFlippedX(bool flipped) { flipX_ = flipped; }
  void setFlippedY(bool flipped) { flipY_ = flipped; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  // Multiplies the picture's colours; the alpha of `color` is ignored (opacity rules that).
  void setColor(Color color) { color_ = color; }
  Color getColor() const { return color_; }
  // Adds the picture's light to what is behind it instead of covering it (glows).
  void setAdditive(bool additive) { additive_ = additive; }
  bool isAdditive() const { return additive_; }

  // The quad this sprite draws under `world` with displayed opacity `opacity` (0..1).
  Quad quadFor(const Transform& world, float opacity) const;
  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  RefPtr<SpriteFrame> frame_;
  bool flipX_ = false;
  bool flipY_ = false;
  Color color_;
  bool additive_ = false;
};

}  // namespace mb
