#pragma once
// A picture in memory: straight (not premultiplied) RGBA, rows from the top.
#include <cstdint>
#include <vector>

namespace mb::content {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4
  const std::uint8_t* pixel(int x, int y) const {
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

// PNG bytes (8-bit RGBA) and JPEG bytes (RGB, alpha composited on black) of an image.
std::vector<std::uint8_t> encodePng(const Image& image);
std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality);

}  // namespace mb::content
