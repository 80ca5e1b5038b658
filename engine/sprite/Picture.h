#pragma once
// Decoding picture files into sizes and RGBA8 pixels: PNG and JPEG, and the game's own
// compressed texture container. The format is told by the file's first bytes, not its name.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/sprite/TextureKey.h"

namespace mb {

struct Picture {
  int width = 0;
  int height = 0;
  // RGBA8, rows top first; empty when only the size was asked for.
  std::vector<std::uint8_t> pixels;
};

// Pictures beyond this on either side are refused as corrupt.
constexpr int kMaxPictureSide = 16384;

// Decodes a whole picture file. With `withPixels` false only the header is read where the
// format allows it. `key` deciphers enciphered containers and may be null. On failure returns
// nothing and a one-line reason.
std::optional<Picture> decodePicture(std::span<const std::uint8_t> bytes, bool withPixels,
                                     const TextureKey* key, std::string* error = nullptr);

// --- the texture container ---------------------------------------------------------------
// Little-endian header of 24 bytes, then the payload:
//   0 "MBTX"   4 u16 version (1)   6 u16 flags (bit 0: payload enciphered)
//   8 u32 width   12 u32 height   16 u32 payload size   20 u32 CRC-32 of the RGBA8 pixels
// The payload is the zlib stream of width * height * 4 bytes of RGBA8, rows top first,
// enciphered after compression when the flag is set.
constexpr std::size_t kTextureContainerHeaderSize = 24;
bool isTextureContainer(std::span<const std::uint8_t> bytes);
std::optional<Picture> readTextureContainer(std::span<const std::uint8_t> bytes, bool withPixels,
                                            const TextureKey* key, std::string* error = nullptr);
// The container for `rgba` (width * height * 4 bytes), enciphered when `key` is given.
// Empty when the size and the pixel count disagree.
std::vector<std::uint8_t> encodeTextureContainer(int width, int height,
                                                 std::span<const std::uint8_t> rgba,
                                                 const TextureKey* key = nullptr);

}  // namespace mb
