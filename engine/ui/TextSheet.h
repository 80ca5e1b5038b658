#pragma once
// Short text lines rasterised side by side onto one picture, so that the labels of a screen
// draw from one texture and the renderer joins neighbouring labels into one batch instead of
// one each.
//
// The renderer uploads a picture when it is first drawn and takes no new pixels on it after,
// so a sheet takes lines only until its picture is made, which is at the first draw of any
// line on it (picture()). The labels of a screen are made, and rasterised, before its first
// frame, so they share a sheet; a line asked for later starts the next one. A sheet lives as
// long as a label draws from it. Its picture is as tall as its lines need (in steps of
// kRowStep, up to kMaxHeight), so a sheet of a few labels takes little room in the driver.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/sprite/Texture.h"

namespace mb {

class TextSheet : public Ref {
 public:
  static constexpr int kWidth = 256;
  static constexpr int kMaxHeight = 256;
  static constexpr int kRowStep = 32;
  // Texels around every line, copies of its edge, so a label drawn scaled (and sampled
  // linearly) reads nothing of its neighbours and looks as it would on a picture of its own.
  static constexpr int kGap = 1;
  // The largest line a sheet takes; a larger one is rasterised onto a picture of its own.
  static constexpr int kMaxLineWidth = 128;
  static constexpr int kMaxLineHeight = 48;

  static TextSheet* create() { return makeAutoreleased<TextSheet>(); }
  bool init() { return true; }

  // Where the line `key` (w x h RGBA8 texels, rows top first) is on the sheet, placing it
  // there first unless it is there already. Null when the sheet is closed, the line is
  // larger than kMaxLineWidth x kMaxLineHeight, or there is no room left.
  std::optional<Rect> place(const std::string& key, const std::uint8_t* rgba, int w, int h);
  // The sheet's picture, made (and the sheet closed) at the first call.
  Texture* picture();
  bool closed() const { return picture_.get() != nullptr; }
  int height() const { return height_; }
  std::size_t lines() const { return placed_.size(); }

 private:
  struct Shelf {
    int y = 0, height = 0, used = 0;
  };
  // The shelf a line of w x h texels (its gap included) goes on, opened if need be; null
  // when there is no room.
  Shelf* shelfFor(int w, int h);
  void growTo(int height);
  std::uint8_t* texel(int x, int y);
  // Copies the edge texels of the line at (x, y, w, h) into the gap around it.
  void extrudeEdges(int x, int y, int w, int h);

  std::vector<Shelf> shelves_;
  std::map<std::string, Rect> placed_;
  std::vector<std::uint8_t> rgba_;  // kWidth x height_, until the picture takes it
  int height_ = 0;
  RefPtr<Texture> picture_;
};

// The sheets labels are rasterised onto: the one taking lines now, and a fresh one when it
// is closed or full.
class TextSheets {
 public:
  struct Place {
    RefPtr<TextSheet> sheet;
    Rect rect;
  };
  // The line on a sheet; no sheet when it is too large for any (it needs a picture of its
  // own).
  Place place(const std::string& key, const std::uint8_t* rgba, int w, int h);
  // Sheets made so far (for tests and diagnostics).
  long sheetsMade() const { return made_; }

 private:
  RefPtr<TextSheet> open_;
  long made_ = 0;
};

}  // namespace mb
