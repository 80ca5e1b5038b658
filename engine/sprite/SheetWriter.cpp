#include "engine/sprite/SheetWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "engine/sprite/Picture.h"
#include "engine/sprite/Plist.h"

namespace mb {

namespace {

// Writes beside the target and renames over it, so a failed write never leaves half a file
// where the game would find it.
bool writeWhole(const std::string& path, const void* data, size_t size) {
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool writeTextureContainer(const std::string& path, int width, int height,
                           std::span<const std::uint8_t> rgba, const TextureKey* key) {
  std::vector<std::uint8_t> bytes = encodeTextureContainer(width, height, rgba, key);
  return !bytes.empty() && writeWhole(path, bytes.data(), bytes.size());
}

bool writeSpritePlist(const std::string& path, const SheetData& sheet) {
  std::string text = writePlist(sheetToPlist(sheet));
  return writeWhole(path, text.data(), text.size());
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
