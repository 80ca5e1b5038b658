/*
 * Manages the renderer's handle slot and copies rectangles out of the decoded pixels.
 */
#include "engine/render/TextureImage.h"

#include <algorithm>

namespace mb {

void TextureImage::setRendererHandle(void* handle, ReleaseHandle release) {
  // Setting the same handle again must not release it, as it stays in use.
  if (handle_ && release_ && handle_ != handle) release_(handle_);
  handle_ = handle;
  release_ = release;
}

std::vector<std::uint8_t> TextureImage::regionPixels(int x, int y, int w, int h) const {
  const int width = this->width();
  // Subtracting avoids overflow in x + w: at width 100 and w 30, x may be 70 but not 71.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > width - w || y > height() - h) return {};
  if (!hasPixels()) return {};
  const std::vector<std::uint8_t>& all = pixels();
  if (all.empty()) return {};
  std::vector<std::uint8_t> part(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  for (int row = 0; row < h; ++row)
    std::copy_n(all.data() + (static_cast<size_t>(y + row) * width + x) * 4, rowBytes,
                part.data() + static_cast<size_t>(row) * rowBytes);
  return part;
}

TextureImage::~TextureImage() {
  if (handle_ && release_) release_(handle_);
}

}  // namespace mb
