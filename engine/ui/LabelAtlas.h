#pragma once
// A label drawn from a character atlas: a picture cut into equal cells, the first cell
// showing `startChar` and each next cell the next character code, row by row. Every
// character of the text becomes one quad of one cell; characters the atlas has no cell for
// keep their place but draw nothing.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/TextureSource.h"
#include "engine/ui/Widget.h"
#include "engine/ui/detail/PictureRef.h"

namespace mb {

class LabelAtlas : public Widget {
 public:
  static LabelAtlas* create() { return makeAutoreleased<LabelAtlas>(); }
  static LabelAtlas* create(const std::string& text, const std::string& atlas, float cellWidth,
                            float cellHeight, char startChar,
                            TextureSource source = TextureSource::File) {
    return makeAutoreleased<LabelAtlas>(text, atlas, cellWidth, cellHeight, startChar, source);
  }
  using Widget::init;
  bool init(const std::string& text, const std::string& atlas, float cellWidth, float cellHeight,
            char startChar, TextureSource source);
  const char* kind() const override { return "LabelAtlas"; }

  // Sets the atlas and the text. False (one log line) when the atlas picture cannot be had
  // or the cells are not positive; the text is kept either way.
  bool setProperty(const std::string& text, const std::string& atlas, float cellWidth,
                   float cellHeight, char startChar, TextureSource source = TextureSource::File);
  void setStringValue(const std::string& text);
  const std::string& getStringValue() const { return text_; }

  const std::string& atlasName() const { return atlas_.name; }
  Size cellSize() const { return cell_; }
  char startChar() const { return startChar_; }
  // The number of cells the atlas holds (0 without an atlas).
  int cellCount() const;

  void draw(Renderer& renderer, const Transform& world, float opacity) override;

 private:
  void resize();

  uidetail::PictureRef atlas_;
  Size cell_;
  char startChar_ = '0';
  std::string text_;
};

}  // namespace mb
