/*
 * Copies a Cairo surface into an Image and undoes the alpha multiplication on the way; the result
 * outlives the surface.
 */
#include "content/src/art/CairoImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace mb::content {

Image imageFromSurface(cairo_surface_t* surface) {
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  Image image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      std::uint8_t* out = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
      // Divides by alpha with rounding: a = 128, c = 64 gives (16320 + 64) / 128 = 128. Alpha 0
      // gives 0 instead of a division by zero, and the cap covers a colour above its alpha.
      auto unpre = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)
                                           : 0);
      };
      out[0] = unpre((p >> 16) & 0xff);
      out[1] = unpre((p >> 8) & 0xff);
      out[2] = unpre(p & 0xff);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return image;
}

}  // namespace mb::content
