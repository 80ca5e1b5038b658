#pragma once
// A progress bar: its picture shown up to the percentage, from the left (or from the right).
// The percentage is kept within 0..100 whatever it is given.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/TextureSource.h"
#include "engine/ui/Widget.h"
#include "engine/ui/detail/PictureRef.h"

namespace mb {

enum class LoadingBarDirection { LeftToRight, RightToLeft };

class LoadingBar : public Widget {
 public:
  static LoadingBar* create() { return makeAutoreleased<LoadingBar>(); }
  static LoadingBar* create(const std::string& name, TextureSource source = TextureSource::File,
                            float percent = 100.0f) {
    return makeAutoreleased<LoadingBar>(name, source, percent);
  }
  using Widget::init;
  bool init(const std::string& name, TextureSource source, float percent);
  const char* kind() const override { return "LoadingBar"; }

  // False (one log line) when the picture cannot be had; the bar keeps its old one.
  bool loadTexture(const std::string& name, TextureSource source = TextureSource::File);
  const std::string& textureName() const { return picture_.name; }

  // Below 0 (or not a number) reads 0, above 100 reads 100.
  void setPercent(float percent);
  float getPercent() const { return percent_; }
  void setDirection(LoadingBarDirection direction) { direction_ = direction; }
  LoadingBarDirection getDirection() const { return direction_; }

  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  uidetail::PictureRef picture_;
  float percent_ = 100.0f;
  LoadingBarDirection direction_ = LoadingBarDirection::LeftToRight;
};

}  // namespace mb
