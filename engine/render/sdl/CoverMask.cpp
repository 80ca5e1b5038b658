#include "engine/render/sdl/CoverMask.h"

#include <algorithm>

namespace mb {

namespace {

// The bits of pixels [x0, x1) of one word-aligned row; 0 <= x0 < x1, and the word one of those
// the pixels fall in (so both shifts stay in 0..64).
std::uint64_t wordBits(int word, int x0, int x1) {
  const int lo = std::max(x0 - word * 64, 0), hi = std::min(x1 - word * 64, 64);
  // Shifting a 64-bit value by 64 is undefined, so a range that reaches the word's end takes all
  // ones instead. Pixels [60, 70) give bits 60 to 63 in word 0 and bits 0 to 5 in word 1.
  const std::uint64_t upTo = hi == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hi) - 1;
  return upTo & ~((std::uint64_t{1} << lo) - 1);
}

// True when pixels [x0, x1) of the row are all set; 0 <= x0 and x1 within the row. An empty
// span is set: it holds no pixel that is not.
bool allSet(const std::uint64_t* row, int x0, int x1) {
  if (x0 >= x1) return true;
  for (int w = x0 / 64; w <= (x1 - 1) / 64; ++w) {
    const std::uint64_t want = wordBits(w, x0, x1);
    if ((row[w] & want) != want) return false;
  }
  return true;
}

}  // namespace

void CoverMask::reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  words_ = (width_ + 63) / 64;
  bits_.assign(static_cast<size_t>(words_) * height_, 0);
}

PixelRect CoverMask::clip(PixelRect r) const {
  return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width_), std::min(r.y1, height_)};
}

void CoverMask::cover(PixelRect r) {
  r = clip(r);
  if (r.empty()) return;
  for (int y = r.y0; y < r.y1; ++y) {
    std::uint64_t* row = bits_.data() + static_cast<size_t>(y) * words_;
    for (int w = r.x0 / 64; w <= (r.x1 - 1) / 64; ++w) row[w] |= wordBits(w, r.x0, r.x1);
  }
}

bool CoverMask::rowCovers(int y, int x0, int x1) const {
  return allSet(bits_.data() + static_cast<size_t>(y) * words_, x0, x1);
}

bool CoverMask::covers(PixelRect r) const {
  r = clip(r);
  // Nothing of it on the output (left of it, above it, or no pixel at all): nothing to cover.
  // Cut to the output such a rectangle can still have a width or a height below zero.
  if (r.empty()) return true;
  for (int y = r.y0; y < r.y1; ++y)
    if (!rowCovers(y, r.x0, r.x1)) return false;
  return true;
}

void CoverMask::uncovered(PixelRect r, std::vector<PixelRect>& out) const {
  out.clear();
  r = clip(r);
  if (r.empty()) return;
  const int w0 = r.x0 / 64, w1 = (r.x1 - 1) / 64;
  band_.resize(static_cast<size_t>(words_));
  // Where the rectangles of the row of blocks above begin and end in `out`.
  size_t previous = 0, previousEnd = 0;
  for (int by = r.y0 / kBlock; by <= (r.y1 - 1) / kBlock; ++by) {
    const int y0 = std::max(r.y0, by * kBlock), y1 = std::min(r.y1, by * kBlock + kBlock);
    // A pixel of the band is covered when it is in every row of it.
    std::fill(band_.begin() + w0, band_.begin() + w1 + 1, ~std::uint64_t{0});
    for (int y = y0; y < y1; ++y) {
      const std::uint64_t* row = bits_.data() + static_cast<size_t>(y) * words_;
      for (int w = w0; w <= w1; ++w) band_[static_cast<size_t>(w)] &= row[w];
    }
    const size_t start = out.size();
    // With [16, 32) x [0, 32) covered and r = [0, 40) x [0, 40), the first row of blocks gives the
    // x ranges [0, 16) and [32, 40), the second lengthens both to y 32, and the third adds [0, 40)
    // x [32, 40).
    for (int bx = r.x0 / kBlock; bx <= (r.x1 - 1) / kBlock;) {
      auto coveredBlock = [&](int b) {
        return allSet(band_.data(), std::max(r.x0, b * kBlock),
                      std::min(r.x1, b * kBlock + kBlock));
      };
      if (coveredBlock(bx)) {
        ++bx;
        continue;
      }
      int end = bx + 1;
      while (end <= (r.x1 - 1) / kBlock && !coveredBlock(end)) ++end;
      out.push_back({std::max(r.x0, bx * kBlock), y0, std::min(r.x1, end * kBlock), y1});
      bx = end;
    }
    // A row cut as the one above it lengthens that row's rectangles instead.
    const size_t count = out.size() - start;
    // The counts are compared before out[previous] is read: at the first row, or after a wholly
    // covered one, the row above has no rectangles and that index may lie past the end.
    bool same = count > 0 && count == previousEnd - previous && out[previous].y1 == y0;
    for (size_t i = 0; same && i < count; ++i)
      same = out[start + i].x0 == out[previous + i].x0 && out[start + i].x1 == out[previous + i].x1;
    if (same) {
      for (size_t i = 0; i < count; ++i) out[previous + i].y1 = y1;
      out.resize(start);
    } else {
      previous = start;
      previousEnd = out.size();
    }
  }
}

}  // namespace mb
