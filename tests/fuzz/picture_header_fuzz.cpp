// Feeds arbitrary bytes to the picture header readers (PNG, JPEG, texture container), which
// size a picture without decoding it. A size they give must be one the game accepts, and for
// a small picture that also decodes whole, the decoded size must be the header's.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzServices.h"
#include "engine/sprite/Picture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  auto header = mb::decodePicture(bytes, false, nullptr);
  if (!header) return 0;
  if (header->width <= 0 || header->height <= 0 || header->width > mb::kMaxPictureSide ||
      header->height > mb::kMaxPictureSide || !header->pixels.empty())
    __builtin_trap();
  // Decoding whole is bounded by the size checked above; keep the fuzzer fast.
  if (std::size_t(header->width) * std::size_t(header->height) > (std::size_t{1} << 20)) return 0;
  auto whole = mb::decodePicture(bytes, true, nullptr);
  if (!whole) return 0;
  if (whole->width != header->width || whole->height != header->height ||
      whole->pixels.size() != std::size_t(whole->width) * std::size_t(whole->height) * 4)
    __builtin_trap();
  return 0;
}
