#include "engine/sprite/SheetWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

#include "engine/platform/FileUtils.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/Plist.h"

namespace mb {

namespace {

// Sheets are written beside their target and renamed over it (see writeFileReplacing), so
// a failed write never leaves half a file where the game would find it.
constexpr const char* kPartSuffix = ".part";

// The pictures' sizes in whole pixels, or nothing when one is negative or wider than `maxWidth`.
std::optional<std::vector<std::pair<int, int>>> wholeSizes(const std::vector<Size>& sizes,
                                                           int maxWidth) {
  std::vector<std::pair<int, int>> whole;
  for (const Size& s : sizes) {
    if (!(s.width >= 0 && s.height >= 0) || std::ceil(s.width) > maxWidth) return std::nullopt;
    whole.emplace_back(static_cast<int>(std::ceil(s.width)), static_cast<int>(std::ceil(s.height)));
  }
  return whole;
}

// The pictures laid out on a texture `width` wide: each, tallest first, lowest on the outline
// of those placed before. Every picture takes `padding` more on its right and below, so the
// outline spans `width + padding`.
PackedSheet packOnOutline(const std::vector<std::pair<int, int>>& sizes,
                          const std::vector<size_t>& order, int width, int padding) {
  struct Step {
    int x, width, top;  // a stretch of the outline: below `top` everything is taken
  };
  std::vector<Step> outline{{0, width + padding, 0}};
  PackedSheet sheet;
  sheet.positions.resize(sizes.size());
  int usedWidth = 0, usedHeight = 0;
  for (size_t i : order) {
    const auto [w, h] = sizes[i];
    if (w == 0 || h == 0) continue;  // takes no room; placed at the corner
    const int span = w + padding;
    // The stretches go left to right, so the leftmost wins a tie. The first starts at 0 and
    // no picture is wider than the texture, so one always fits.
    int bestX = 0, bestTop = std::numeric_limits<int>::max();
    for (size_t first = 0; first < outline.size(); ++first) {
      const int x = outline[first].x;
      if (x + w > width) break;
      int top = 0;
      for (size_t k = first; k < outline.size() && outline[k].x < x + span; ++k)
        top = std::max(top, outline[k].top);
      if (top < bestTop) {
        bestX = x;
        bestTop = top;
      }
    }
    sheet.positions[i] = {static_cast<float>(bestX), static_cast<float>(bestTop)};
    usedWidth = std::max(usedWidth, bestX + w);
    usedHeight = std::max(usedHeight, bestTop + h);
    // The outline now has the picture's bottom (and padding) over [bestX, bestX + span):
    // bestX starts a stretch, and the last stretch it covers keeps what lies beyond.
    std::vector<Step> next;
    for (const Step& s : outline) {
      const int end = s.x + s.width;
      if (end <= bestX || s.x >= bestX + span) {
        next.push_back(s);
        continue;
      }
      if (s.x == bestX) next.push_back({bestX, span, bestTop + h + padding});
      if (end > bestX + span) next.push_back({bestX + span, end - bestX - span, s.top});
    }
    outline.clear();
    for (const Step& s : next) {
      if (!outline.empty() && outline.back().top == s.top)
        outline.back().width += s.width;
      else
        outline.push_back(s);
    }
  }
  sheet.size = {static_cast<float>(usedWidth), static_cast<float>(usedHeight)};
  return sheet;
}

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
  const auto whole = wholeSizes(sizes, maxWidth);
  if (!whole) return std::nullopt;
  // Tallest first keeps rows tight; ties keep the given order so the layout is stable.
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return (*whole)[a].second > (*whole)[b].second; });
  PackedSheet sheet;
  sheet.positions.resize(sizes.size());
  int x = 0, y = 0, rowHeight = 0, width = 0;
  for (size_t i : order) {
    const auto [w, h] = (*whole)[i];
    if (x > 0 && x + w > maxWidth) {
      y += rowHeight + padding;
      x = 0;
      rowHeight = 0;
    }
    sheet.positions[i] = {static_cast<float>(x), static_cast<float>(y)};
    width = std::max(width, x + w);
    rowHeight = std::max(rowHeight, h);
    x += w + padding;
  }
  sheet.size = {static_cast<float>(width), static_cast<float>(y + rowHeight)};
  return sheet;
}

std::optional<PackedSheet> packSheetTight(const std::vector<Size>& sizes, int maxWidth,
                                          int padding) {
  padding = std::max(padding, 0);
  const auto whole = wholeSizes(sizes, maxWidth);
  if (!whole) return std::nullopt;
  std::vector<size_t> order(whole->size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto &sa = (*whole)[a], &sb = (*whole)[b];
    return sa.second != sb.second ? sa.second > sb.second : sa.first > sb.first;
  });
  int widest = 1;
  for (const auto& s : *whole) widest = std::max(widest, s.first);
  std::optional<PackedSheet> best;
  const auto key = [](const PackedSheet& s) {
    const long w = static_cast<long>(s.size.width), h = static_cast<long>(s.size.height);
    return std::tuple(w * h, std::max(w, h), w);
  };
  for (int width = widest; width <= std::max(widest, maxWidth); ++width) {
    PackedSheet sheet = packOnOutline(*whole, order, width, padding);
    if (!best || key(sheet) < key(*best)) best = std::move(sheet);
  }
  return best;
}

}  // namespace mb
