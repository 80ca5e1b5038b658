#pragma once
// What a sprite-sheet descriptor says, before any texture is bound to it: the texture's file
// name and size and, for every frame, where its picture lies in the texture. Loaded once per
// sheet; the frame cache turns it into shared SpriteFrame objects.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/sprite/Plist.h"

namespace mb {

struct SheetFrame {
  std::string name;
  // Where the picture lies in the texture, in texture pixels from the top left, with the
  // picture's upright width and height. A rotated picture is stored turned a quarter turn
  // clockwise, so it covers rect.size.height x rect.size.width texels from rect.origin.
  Rect rect;
  bool rotated = false;
  // Trimmed pictures: the centre of `rect` relative to the centre of the untrimmed picture
  // (y up), and the untrimmed size, which is what a sprite shows as its content size.
  Vec2 offset;
  Size sourceSize;

  bool operator==(const SheetFrame&) const = default;
};

struct SheetData {
  std::string textureFileName;     // relative to the descriptor's folder
  Size textureSize;                // as the descriptor states it; 0 x 0 when absent
  std::vector<SheetFrame> frames;  // in file order

  bool operator==(const SheetData&) const = default;
};

// The texels a frame covers in its texture (width and height swapped when rotated).
Rect storedRect(const SheetFrame& frame);

// Reads a parsed descriptor. Fails, with a one-line reason, on a missing or mistyped key, a
// malformed rectangle, or a frame that lies outside the stated texture size.
std::optional<SheetData> readSheetData(const PlistValue& root, std::string* error = nullptr);
std::optional<SheetData> parseSheetData(std::string_view xml, std::string* error = nullptr);

// The descriptor document for `sheet`, which parseSheetData() reads back equal.
PlistValue sheetToPlist(const SheetData& sheet);

}  // namespace mb
