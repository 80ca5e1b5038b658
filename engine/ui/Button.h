#pragma once
// A push button with three looks: normal, pressed (while a touch that began on it is held
// inside it) and dimmed. Being enabled and being bright are separate: a disabled button takes
// no touches but keeps its look; a dimmed one (not bright) shows its disabled picture, or its
// normal one darkened when it has none, and still takes clicks. A title line may sit centred
// on it.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextureSource.h"
#include "engine/ui/Widget.h"
#include "engine/ui/detail/PictureRef.h"

namespace mb {

class Button : public Widget {
 public:
  enum class Look { Normal, Pressed, Dimmed };

  static Button* create() { return makeAutoreleased<Button>(); }
  // The size follows the normal picture; an empty name leaves that look unset.
  static Button* create(const std::string& normal, const std::string& pressed = "",
                        const std::string& disabled = "",
                        TextureSource source = TextureSource::File) {
    return makeAutoreleased<Button>(normal, pressed, disabled, source);
  }
  bool init() override;
  bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
            TextureSource source);
  const char* kind() const override { return "Button"; }

  // Each returns false (after one log line) when its picture cannot be had.
  bool loadTextureNormal(const std::string& name, TextureSource source = TextureSource::File);
  bool loadTexturePressed(const std::string& name, TextureSource source = TextureSource::File);
  bool loadTextureDisabled(const std::string& name, TextureSource source = TextureSource::File);

  void setBright(bool bright) { bright_ = bright; }
  bool isBright() const { return bright_; }
  // The look it shows now.
  Look look() const;
  // The name of the picture it shows now ("" when that look has none).
  const std::string& shownPictureName() const;

  // The scale the button's pictures take while pressed (1: none).
  void setZoomOnPress(float scale) { zoomOnPress_ = scale; }
  float getZoomOnPress() const { return zoomOnPress_; }

  void setTitleText(const std::string& text);
  const std::string& getTitleText() const;
  void setTitleFontName(const std::string& font);
  void setTitleFontSize(float size);
  void setTitleColor(Color color);
  // The title label; it is drawn by the button (with its pressed zoom), not a child.
  Text* titleLabel() const { return title_.get(); }

  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  const uidetail::PictureRef& shownPicture() const;
  bool load(uidetail::PictureRef& slot, const std::string& name, TextureSource source,
            const char* which);

  uidetail::PictureRef normal_, pressed_, disabled_;
  RefPtr<Text> title_;
  float zoomOnPress_ = 1.0f;
  bool bright_ = true;
};

}  // namespace mb
