#include "engine/render/sdl/PictureCells.h"

#include <algorithm>
#include <cstring>

namespace mb {

std::vector<std::uint8_t> classifyCells(const std::uint8_t* px, int w, int h, int cellsX,
                                        int cellsY) {
  std::vector<std::uint8_t> minAlpha(static_cast<size_t>(cellsX) * cellsY, 255),
      maxAlpha(minAlpha.size(), 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = px + static_cast<size_t>(y) * w * 4 + 3;
    // Every cell whose bordered area holds row y: one, or two near a cell edge.
    const int cy0 = std::max(0, (y - 1) / kCell), cy1 = std::min(cellsY - 1, (y + 1) / kCell);
    for (int cx = 0; cx < cellsX; ++cx) {
      const int x0 = std::max(0, cx * kCell - 1), x1 = std::min(w, cx * kCell + kCell + 1);
      std::uint8_t lo = 255, hi = 0;
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t a = row[static_cast<size_t>(x) * 4];
        lo = std::min(lo, a);
        hi = std::max(hi, a);
      }
      for (int cy = cy0; cy <= cy1; ++cy) {
        const size_t i = static_cast<size_t>(cy) * cellsX + cx;
        minAlpha[i] = std::min(minAlpha[i], lo);
        maxAlpha[i] = std::max(maxAlpha[i], hi);
      }
    }
  }
  std::vector<std::uint8_t> kinds(minAlpha.size());
  for (size_t i = 0; i < kinds.size(); ++i)
    kinds[i] = maxAlpha[i] == 0 ? kEmptyCell : minAlpha[i] == 255 ? kOpaqueCell : kMixedCell;
  return kinds;
}

namespace {

// A run of non-empty cells, as the texels copied for it: the cells and a texel around them,
// inside the picture.
struct Run {
  int cy, cx0, cx1;      // its row of cells and its cells cx0..cx1-1
  int x0, y0, x1, y1;    // the texels copied, bordered
  int packedX, packedY;  // where the copy's top-left lands
};

}  // namespace

std::optional<PackedCells> packNonEmptyCells(const std::uint8_t* rgba, int w, int h, int cellsX,
                                             int cellsY, const std::vector<std::uint8_t>& kinds) {
  if (w <= 0 || h <= 0 || kinds.size() != static_cast<size_t>(cellsX) * cellsY) return {};
  std::vector<Run> runs;
  for (int cy = 0; cy < cellsY; ++cy)
    for (int cx = 0; cx < cellsX;) {
      if (kinds[static_cast<size_t>(cy) * cellsX + cx] == kEmptyCell) {
        ++cx;
        continue;
      }
      int end = cx + 1;
      while (end < cellsX && kinds[static_cast<size_t>(cy) * cellsX + end] != kEmptyCell) ++end;
      runs.push_back({cy, cx, end, std::max(0, cx * kCell - 1), std::max(0, cy * kCell - 1),
                      std::min(w, end * kCell + 1), std::min(h, (cy + 1) * kCell + 1), 0, 0});
      cx = end;
    }

  // Shelves in reading order: a run goes right of the last one, or starts the next shelf.
  int shelfY = 0, shelfH = 0, cursor = 0;
  for (Run& run : runs) {
    const int rw = run.x1 - run.x0, rh = run.y1 - run.y0;
    if (cursor > 0 && cursor + rw > w) {
      shelfY += shelfH;
      shelfH = cursor = 0;
    }
    run.packedX = cursor;
    run.packedY = shelfY;
    cursor += rw;
    shelfH = std::max(shelfH, rh);
  }
  const int packedH = std::max(1, shelfY + shelfH);
  if (static_cast<long>(packedH) * 4 > static_cast<long>(h) * 3) return {};

  PackedCells packed;
  packed.width = w;
  packed.height = packedH;
  packed.rgba.assign(static_cast<size_t>(w) * packedH * 4, 0);
  packed.shift.assign(kinds.size(), {});
  for (const Run& run : runs) {
    const size_t bytes = static_cast<size_t>(run.x1 - run.x0) * 4;
    for (int y = run.y0; y < run.y1; ++y)
      std::memcpy(
          &packed.rgba[(static_cast<size_t>(run.packedY + y - run.y0) * w + run.packedX) * 4],
          &rgba[(static_cast<size_t>(y) * w + run.x0) * 4], bytes);
    const CellShift shift{static_cast<std::int16_t>(run.packedX - run.x0),
                          static_cast<std::int16_t>(run.packedY - run.y0)};
    for (int cx = run.cx0; cx < run.cx1; ++cx)
      packed.shift[static_cast<size_t>(run.cy) * cellsX + cx] = shift;
  }
  return packed;
}

}  // namespace mb
