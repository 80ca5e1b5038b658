#include "engine/ui/TextSheet.h"

#include <algorithm>
#include <cstring>

namespace mb {

TextSheet::Shelf* TextSheet::shelfFor(int w, int h) {
  // A line goes on the first shelf of its own height with room; lines of one font and size
  // are all of one height, so shelves fill without waste.
  for (Shelf& shelf : shelves_)
    if (shelf.height == h && shelf.used + w <= kWidth) return &shelf;
  const int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
  if (top + h > kMaxHeight) return nullptr;
  shelves_.push_back({top, h, 0});
  growTo(top + h);
  return &shelves_.back();
}

void TextSheet::growTo(int height) {
  if (height <= height_) return;
  height_ = std::min(kMaxHeight, (height + kRowStep - 1) / kRowStep * kRowStep);
  rgba_.resize(static_cast<std::size_t>(kWidth) * height_ * 4, 0);
}

std::uint8_t* TextSheet::texel(int x, int y) {
  return rgba_.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
}

void TextSheet::extrudeEdges(int x, int y, int w, int h) {
  // The gap repeats the line's edge texels: a quad sampled linearly at its edge then reads
  // what it read at the edge of a picture of its own (clamped there), not a neighbour nor a
  // clear texel.
  for (int row = y; row < y + h; ++row) {
    std::memcpy(texel(x - 1, row), texel(x, row), 4);
    std::memcpy(texel(x + w, row), texel(x + w - 1, row), 4);
  }
  const std::size_t span = static_cast<std::size_t>(w + 2) * 4;
  std::memcpy(texel(x - 1, y - 1), texel(x - 1, y), span);
  std::memcpy(texel(x - 1, y + h), texel(x - 1, y + h - 1), span);
}

std::optional<Rect> TextSheet::place(const std::string& key, const std::uint8_t* rgba, int w,
                                     int h) {
  if (auto found = placed_.find(key); found != placed_.end()) return found->second;
  if (closed() || w <= 0 || h <= 0 || w > kMaxLineWidth || h > kMaxLineHeight) return {};
  Shelf* shelf = shelfFor(w + 2 * kGap, h + 2 * kGap);
  if (!shelf) return {};
  const int x = shelf->used + kGap, y = shelf->y + kGap;
  shelf->used += w + 2 * kGap;
  for (int row = 0; row < h; ++row)
    std::memcpy(texel(x, y + row), rgba + static_cast<std::size_t>(row) * w * 4,
                static_cast<std::size_t>(w) * 4);
  extrudeEdges(x, y, w, h);
  const Rect rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                  static_cast<float>(h));
  placed_.emplace(key, rect);
  return rect;
}

Texture* TextSheet::picture() {
  if (!picture_ && height_ > 0) {
    picture_ = Texture::create(kWidth, height_, std::move(rgba_));
    if (picture_) picture_->setPath("text sheet");
    rgba_.clear();
  }
  return picture_.get();
}

TextSheets::Place TextSheets::place(const std::string& key, const std::uint8_t* rgba, int w,
                                    int h) {
  if (w > TextSheet::kMaxLineWidth || h > TextSheet::kMaxLineHeight) return {};
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!open_ || open_->closed()) {
      open_ = TextSheet::create();
      ++made_;
    }
    if (auto rect = open_->place(key, rgba, w, h)) return {open_, *rect};
    open_.reset();  // full: the next line starts a fresh sheet
  }
  return {};
}

}  // namespace mb
