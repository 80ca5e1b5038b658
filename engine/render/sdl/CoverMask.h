#pragma once
// Which output pixels a frame's opaque pieces cover, gathered from the last piece drawn back
// to the first: a piece shows only where nothing opaque drawn after it covers, so the SDL
// renderer leaves out what a picture in front would paint over anyway (the backdrop behind a
// layer's solid ground, a far layer behind a nearer one).
#include <cstdint>
#include <vector>

namespace mb {

// Whole output pixels [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  constexpr bool operator==(const PixelRect&) const = default;
};

class CoverMask {
 public:
  // A part not covered is cut at the lines of this grid of square blocks; a block partly
  // covered is drawn whole.
  static constexpr int kBlock = 16;

  // Nothing covered, over an output of width x height pixels.
  void reset(int width, int height);
  // Marks the pixels of `r` (cut to the output) as covered.
  void cover(PixelRect r);
  // True when every pixel of `r` inside the output is covered.
  bool covers(PixelRect r) const;
  // The parts of `r` (cut to the output) not wholly covered, as rectangles that together
  // hold every pixel of `r` not covered, and no pixel twice: each row of blocks is cut into
  // runs of blocks not wholly covered, and rows cut alike are joined. Replaces `out`.
  void uncovered(PixelRect r, std::vector<PixelRect>& out) const;

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  PixelRect clip(PixelRect r) const;
  bool rowCovers(int y, int x0, int x1) const;

  int width_ = 0, height_ = 0;
  int words_ = 0;                            // 64-bit words a row
  std::vector<std::uint64_t> bits_;          // a bit a pixel, rows top first
  mutable std::vector<std::uint64_t> band_;  // the rows of one row of blocks, AND-ed
};

}  // namespace mb
