#pragma once
// Writing sheets and textures, for the tools that generate the game's content: the texture
// container, the sheet descriptor, and a packer that lays frames out on one texture.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/sprite/SheetData.h"
#include "engine/sprite/TextureKey.h"

namespace mb {

// Writes `rgba` (width * height * 4 bytes, rows top first) as a texture container,
// enciphered when `key` is given. False, with the file left as it was, on any failure.
bool writeTextureContainer(const std::string& path, int width, int height,
                           std::span<const std::uint8_t> rgba, const TextureKey* key = nullptr);

// Writes the descriptor of `sheet`. False on any failure.
bool writeSpritePlist(const std::string& path, const SheetData& sheet);
bool writeSpritePlist(const std::string& path, const std::string& textureFileName, Size textureSize,
                      const std::vector<SheetFrame>& frames);

struct PackedSheet {
  Size size;                    // the texture's size
  std::vector<Vec2> positions;  // top-left corner of each picture, in the order given
};

// Lays pictures of the given sizes out without overlap on a texture at most `maxWidth` wide,
// `padding` pixels apart, tallest first in rows. Nothing when a picture is wider than
// `maxWidth` or a size is negative.
std::optional<PackedSheet> packSheet(const std::vector<Size>& sizes, int maxWidth = 2048,
                                     int padding = 2);

// Lays the same pictures out on the smallest texture it finds, for a sheet uploaded whole
// (a fighter's parts): tallest first, each goes where its bottom is highest up on the
// outline of those placed before (leftmost on a tie), at every texture width from the
// widest picture's to `maxWidth`; the width giving the least area wins (the squarer, then
// the narrower, on a tie). Rows of very different heights would leave the space under the
// short pictures empty, and the driver holds that space too. Nothing when a picture is wider
// than `maxWidth` or a size is negative.
std::optional<PackedSheet> packSheetTight(const std::vector<Size>& sizes, int maxWidth = 2048,
                                          int padding = 2);

}  // namespace mb
