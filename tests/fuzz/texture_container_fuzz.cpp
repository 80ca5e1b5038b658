// Feeds arbitrary bytes to the texture container reader (plain, enciphered, size only) and
// to the PNG and JPEG header readers. A container that reads must encode and read back the
// same pixels. Read in parts, a container must read exactly when a whole decode does, to the
// same pixels, its corner rows alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzServices.h"
#include "engine/sprite/ContainerParts.h"
#include "engine/sprite/Picture.h"

namespace {
// The key the enciphered corpus file was made with.
const mb::TextureKey kKey{{0x4D6F6F6Eu, 0x626C6164u, 0x65466175u, 0x7A7A6572u}};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  mb::readTextureContainer(bytes, false, nullptr);
  mb::readTextureContainer(bytes, true, &kKey);
  mb::decodePicture(bytes, false, &kKey);
  auto picture = mb::readTextureContainer(bytes, true, nullptr);
  if (auto parts = mb::ContainerParts::open(bytes, nullptr)) {
    if (parts->index() != picture.has_value()) __builtin_trap();
    if (picture) {
      if (parts->whole() != picture->pixels) __builtin_trap();
      const int w = picture->width, h = picture->height;
      auto last = parts->region(w / 2, h - 1, w - w / 2, 1);
      if (!std::equal(last.begin(), last.end(),
                      picture->pixels.end() - static_cast<long>(last.size())))
        __builtin_trap();
    }
  }
  if (!picture) return 0;
  auto encoded = mb::encodeTextureContainer(picture->width, picture->height, picture->pixels);
  auto back = mb::readTextureContainer(encoded, true, nullptr);
  if (!back || back->pixels != picture->pixels) __builtin_trap();
  return 0;
}
