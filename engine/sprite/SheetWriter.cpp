#include "engine/sprite/SheetWriter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/platform/FileUtils.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/Plist.h"

namespace mb {

namespace {

// Sheets are written beside their target and renamed over it (see writeFileReplacing), so
// a failed write never leaves half a file where the game would find it.
constexpr const char* kPartSuffix = ".part";

}  // namespace

bool writeTextureContainer(const std::string& path, int width, int height,
                           std::span<const std::uint8_t> rgba, const TextureKey* key) {
  std::vector<std::uint8_t> bytes = encodeTextureContainer(width, height, rgba, key);
  return !bytes.empty() &&
         writeFileReplacing(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                            kPartSuffix);
}

bool writeSpritePlist(const std::string& path, const SheetData& sheet) {
  std::string text = writePlist(sheetToPlist(sheet));
  return writeFileReplacing(path, text, kPartSuffix);
}

bool writeSpritePlist(const std::string& path, const std::string& textureFileName, Size textureSize,
                      const std::vector<SheetFrame>& frames) {
  return writeSpritePlist(path, SheetData{textureFileName, textureSize, frames});
}

std::optional<PackedSheet> packSheet(const std::vector<Size>& sizes, int maxWidth, int padding) {
  padding = std::max(padding, 0);
  for (const Size& s : sizes)
    if (!(s.width >= 0 && s.height >= 0) || std::ceil(s.width) > maxWidth) return std::nullopt;
  // Tallest first keeps rows tight; ties keep the given order so the layout is stable.
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sizes[a].height > sizes[b].height; });
  PackedSheet sheet;
  sheet.positions.resize(sizes.size());
  float x = 0, y = 0, rowHeight = 0, width = 0;
  for (size_t i : order) {
    float w = std::ceil(sizes[i].width), h = std::ceil(sizes[i].height);
    if (x > 0 && x + w > maxWidth) {
      y += rowHeight + padding;
      x = 0;
      rowHeight = 0;
    }
    sheet.positions[i] = {x, y};
    width = std::max(width, x + w);
    rowHeight = std::max(rowHeight, h);
    x += w + padding;
  }
  sheet.size = {width, y + rowHeight};
  return sheet;
}

}  // namespace mb
