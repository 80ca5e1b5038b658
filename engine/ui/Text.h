#pragma once
// A text label: one line of text in a TrueType font. Its size is measured from the font, so
// it is known in headless runs; pixels are rasterised only when there is something to draw
// them with (picture decoding on), and only again after the text or the font changes.
// A short line goes on the text sheet of the labels made with it (TextSheet), rasterised at
// once, so the labels of a screen draw from one texture; a line too large for a sheet, or
// that of a label whose text changes once it has been drawn or more than once before (a
// counter), is rasterised at its draw onto a picture of its own.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/sprite/Texture.h"
#include "engine/ui/TextSheet.h"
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
  // The picture the line is drawn from (null until drawn with pixels, or when the font is
  // missing), and the line's texels on it: a text sheet's, or its own.
  const Texture* texture() const { return texture_.get(); }
  const Rect& textureRect() const { return rect_; }
  // Whether the line is on a text sheet shared with other labels.
  bool onSheet() const { return sheet_.get() != nullptr; }

 private:
  void remeasure();
  // Rasterises the line onto a sheet or, when `ownPicture` or it does not fit one, a
  // picture of its own.
  void rasterise(bool ownPicture);

  std::string text_;
  std::string font_ = kDefaultFont;
  float fontSize_ = kDefaultFontSize;
  Color color_{255, 255, 255, 255};
  RefPtr<Texture> texture_;
  RefPtr<TextSheet> sheet_;  // the sheet the line is on, until its picture is made
  Rect rect_;
  bool stale_ = true;     // the texture does not show the current text
  bool drawn_ = false;    // a line of this label has been drawn
  int placements_ = 0;    // lines placed on sheets
  bool changes_ = false;  // a changing label: its lines get pictures of their own
};

}  // namespace mb
