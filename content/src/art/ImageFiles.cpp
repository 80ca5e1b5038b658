/*
 * Encodes an Image in memory, PNG through a Cairo surface and JPEG through libjpeg. Neither path
 * can pass the pixels on as they are: Cairo surfaces hold colour already multiplied by alpha, and
 * JPEG has no alpha, so it is folded into the colour. An encoder failure comes out as
 * std::runtime_error.
 */
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
// After <cstdio>: jpeglib.h uses size_t and FILE without declaring them.
#include <jpeglib.h>

#include <stdexcept>

#include "content/src/art/Image.h"

namespace mb::content {

std::vector<std::uint8_t> encodePng(const Image& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("png: no surface");
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      const std::uint32_t a = p[3];
      // Rounds to the nearest step: c = 128, a = 128 gives (16384 + 127) / 255 = 64, which
      // imageFromSurface turns back into 128.
      auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
    }
  }
  // Cairo must be told that its pixels were changed from outside before it reads them again.
  cairo_surface_mark_dirty(surface);
  std::vector<std::uint8_t> out;
  const auto status = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        // Cairo delivers the file in pieces, so each call appends.
        auto* v = static_cast<std::vector<std::uint8_t>*>(closure);
        v->insert(v->end(), bytes, bytes + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("png: encoding failed");
  return out;
}

std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // Comes before jpeg_create_compress, which can already report errors, and before error_exit is
  // replaced, because jpeg_std_error fills in the whole table.
  info.err = jpeg_std_error(&errors);
  // libjpeg's default handler exits the process; turn its errors into exceptions instead.
  errors.error_exit = [](j_common_ptr) { throw std::runtime_error("jpeg: encoding failed"); };
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> out;
  try {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and reset the quality, so this call goes between the
    // two.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width) * 3);
    while (info.next_scanline < info.image_height) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.pixel(x, static_cast<int>(info.next_scanline));
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<unsigned char>(p[c] * p[3] / 255);
      }
      JSAMPROW rows[1] = {row.data()};
      jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress has written out the last bytes.
    out.assign(buffer, buffer + size);
  } catch (...) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    throw;
  }
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace mb::content
