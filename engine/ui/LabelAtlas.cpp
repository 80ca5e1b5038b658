/*
 * Draws text by mapping each byte to a cell of an atlas picture. Setting the text or the atlas
 * recomputes the content size as one row of cells, and draw() finds each byte's cell from its
 * distance to the start character. A missing atlas or a rejected cell size gives a cell count of
 * 0, which stops drawing.
 */
#include "engine/ui/LabelAtlas.h"

#include <cmath>

#include "engine/core/Log.h"

namespace mb {

namespace {
// Counts whole cells, so 100 / 32 gives 3. The small addition keeps a quotient rounded to just
// under a whole number, such as 2.99999, from losing a cell.
int cellsAcross(float length, float cell) {
  return cell > 0 ? static_cast<int>(std::floor(length / cell + 1e-4f)) : 0;
}
}  // namespace

bool LabelAtlas::init(const std::string& text, const std::string& atlas, float cellWidth,
                      float cellHeight, char startChar, TextureSource source) {
  setProperty(text, atlas, cellWidth, cellHeight, startChar, source);
  return true;
}

bool LabelAtlas::setProperty(const std::string& text, const std::string& atlas, float cellWidth,
                             float cellHeight, char startChar, TextureSource source) {
  text_ = text;
  startChar_ = startChar;
  bool ok = true;
  if (!(cellWidth > 0 && cellHeight > 0 && std::isfinite(cellWidth) && std::isfinite(cellHeight))) {
    log("LabelAtlas '%s': cell size %g x %g is not positive", getName().c_str(), cellWidth,
        cellHeight);
    cell_ = {};
    ok = false;
  } else {
    cell_ = {cellWidth, cellHeight};
  }
  // Replaces the old atlas even when loading fails, unlike the picture loads of Button and
  // ImageView.
  atlas_ = uidetail::loadPicture(atlas, source, std::string("LabelAtlas '") + getName() + "'");
  resize();
  return ok && atlas_.valid();
}

void LabelAtlas::setStringValue(const std::string& text) {
  text_ = text;
  resize();
}

int LabelAtlas::cellCount() const {
  if (!atlas_.valid()) return 0;
  return cellsAcross(atlas_.size.width, cell_.width) *
         cellsAcross(atlas_.size.height, cell_.height);
}

void LabelAtlas::resize() {
  setContentSize({cell_.width * static_cast<float>(text_.size()), cell_.height});
}

void LabelAtlas::draw(Renderer& renderer, const Transform& world, float opacity) {
  int columns = atlas_.valid() ? cellsAcross(atlas_.size.width, cell_.width) : 0;
  int cells = cellCount();
  // Also guards the division below: a nonzero cell count means columns is nonzero.
  if (cells == 0) return;
  Color tint = uidetail::tintFor({}, opacity);
  for (size_t i = 0; i < text_.size(); ++i) {
    // Going through unsigned char keeps bytes above 127 from turning negative where char is
    // signed.
    int index = static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(startChar_);
    if (index < 0 || index >= cells) continue;
    // With 5 columns and start character '0', '7' has index 7: row 1, column 2.
    const int row = index / columns;
    Rect cell{static_cast<float>(index % columns) * cell_.width,
              static_cast<float>(row) * cell_.height, cell_.width, cell_.height};
    Rect area{static_cast<float>(i) * cell_.width, 0, cell_.width, cell_.height};
    uidetail::drawPictureCell(renderer, world, atlas_, cell, area, tint);
  }
}

}  // namespace mb
