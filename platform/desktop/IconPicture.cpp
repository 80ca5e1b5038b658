/*
 * Loads a picture file for use as an icon in stages: read the bytes, decode the header alone,
 * check the size it gives, and only then decode the pixels and shrink them. A failure at any stage
 * before the shrinking returns nothing and leaves the reason in `why`.
 */
#include "platform/desktop/IconPicture.h"

#include <algorithm>
#include <span>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace mb::desktop {

std::optional<Picture> readIconPicture(const std::string& path, std::string& why) {
  // Read as every picture of the game is: checked and bounded.
  FileRead file = readFile(path, FileKind::Picture);
  if (!file.ok()) {
    why = file.status == FileReadStatus::Missing ? "file not found" : file.reason;
    return std::nullopt;
  }
  // A view into file.bytes, not a copy: `file` has to outlive both decodes.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                      file.bytes.size());
  std::optional<Picture> header = decodePicture(bytes, false, nullptr, &why);
  if (!header) return std::nullopt;
  // Widened before multiplying, since large header dimensions could overflow an int.
  const std::size_t decoded = std::size_t(header->width) * std::size_t(header->height) * 4;
  // 2048 x 2048 x 4 is exactly the limit and still passes.
  if (decoded > kIconDecodeBytes) {
    why = format("%dx%d is too large to decode for an icon (at most %zu MiB of pixels)",
                 header->width, header->height, kIconDecodeBytes >> 20);
    return std::nullopt;
  }
  std::optional<Picture> picture = decodePicture(bytes, true, nullptr, &why);
  if (!picture) return std::nullopt;
  return scaledToFit(*picture, kIconSide);
}

Picture scaledToFit(const Picture& picture, int side) {
  const int longer = std::max(picture.width, picture.height);
  // Also keeps a zero or negative `side` away from the division below.
  if (longer <= side || side <= 0) return picture;
  // Each pixel of the result stands for a block of `step` x `step` pixels (fewer at the
  // right and bottom edges).
  const int step = (longer + side - 1) / side;
  Picture out;
  // Rounded up so leftover pixels keep a column of their own. For 257 x 100 and side 256, step is
  // 2 and the result 129 x 50, its last column averaging blocks one pixel wide. Whole steps can
  // thus land well under `side`.
  out.width = (picture.width + step - 1) / step;
  out.height = (picture.height + step - 1) / step;
  out.pixels.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
  for (int oy = 0; oy < out.height; ++oy)
    for (int ox = 0; ox < out.width; ++ox) {
      std::uint64_t r = 0, g = 0, b = 0, a = 0, count = 0;
      for (int y = oy * step; y < std::min(picture.height, (oy + 1) * step); ++y)
        for (int x = ox * step; x < std::min(picture.width, (ox + 1) * step); ++x) {
          const std::uint8_t* p =
              &picture.pixels[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4];
          r += std::uint64_t{p[0]} * p[3];
          g += std::uint64_t{p[1]} * p[3];
          b += std::uint64_t{p[2]} * p[3];
          a += p[3];
          ++count;
        }
      std::uint8_t* q =
          &out.pixels[(std::size_t(oy) * std::size_t(out.width) + std::size_t(ox)) * 4];
      // A wholly transparent block has no weight to divide by and keeps the zeros from assign. One
      // opaque red pixel beside one clear pixel gives full red, 255, at alpha (255 + 1) / 2 = 128.
      if (a > 0) {
        q[0] = static_cast<std::uint8_t>((r + a / 2) / a);
        q[1] = static_cast<std::uint8_t>((g + a / 2) / a);
        q[2] = static_cast<std::uint8_t>((b + a / 2) / a);
      }
      // Divided by the pixels really counted, not step x step, so the smaller edge blocks do not
      // fade.
      q[3] = static_cast<std::uint8_t>((a + count / 2) / count);
    }
  return out;
}

}  // namespace mb::desktop
