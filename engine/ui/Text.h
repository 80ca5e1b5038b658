#pragma once
// A text label: one line of text in a TrueType font. Its size is measured from the font, so
// it is known in headless runs; pixels are rasterised only when there is something to draw
// them with (picture decoding on), and only again after the text or the font changes.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/sprite/Texture.h"
#include "engine/ui/Widget.h"

namespace mb {

class Text : public Widget {
 public:
  static constexpr char kDefaultFont[] = "DejaVuSans.ttf";
  static constexpr float kDefaultFontSize = 20.0f;
  static constexpr float kMaxFontSize = 512.0f;

  static Text* create(const std::string& text = "", const std::string& font = kDefaultFont,
                      float fontSize = kDefaultFontSize) {
    return makeAutoreleased<Text>(text, font, fontSize);
  }
  using Widget::init;
  bool init(const std::string& text, const std::string& font, float fontSize);
  const char* kind() const override { return "Text"; }

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // A content path, or a plain file name of the system's DejaVu fonts ("DejaVuSans.ttf").
  void setFontName(const std::string& font);
  const std::string& getFontName() const { return font_; }
  // Pixels, clamped to 1..kMaxFontSize.
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  void setTextColor(Color color) { color_ = color; }
  Color getTextColor() const { return color_; }

  void draw(Renderer& renderer, const Transform& world, float opacity) override;
  // The rasterised line (null until drawn with pixels, or when the font is missing).
  const Texture* texture() const { return texture_.get(); }

 private:
  void remeasure();

  std::string text_;
  std::string font_ = kDefaultFont;
  float fontSize_ = kDefaultFontSize;
  Color color_{255, 255, 255, 255};
  RefPtr<Texture> texture_;
  bool stale_ = true;  // the texture does not show the current text
};

}  // namespace mb
