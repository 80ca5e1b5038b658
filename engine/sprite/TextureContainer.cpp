/*
 * Reads and writes a picture as a little-endian header followed by one zlib stream of its RGBA
 * pixels, optionally enciphered. Reading goes from cheap to costly: the header fields are checked
 * against each other and the byte count, and only then is the payload copied, deciphered, inflated
 * and compared with the checksum. Writing runs the same steps backwards, so a change to the field
 * offsets or the step order on one side must be made on the other. No state is kept between calls.
 */
#include <zlib.h>

#include <cstring>

#include "engine/sprite/Picture.h"

namespace mb {

namespace {

constexpr std::uint8_t kMagic[4] = {'M', 'B', 'T', 'X'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint16_t kFlagEnciphered = 1;
// deflate cannot shrink data by more than about 1032:1; a header that claims more pixels than
// its payload could hold is corrupt, and is refused before anything is allocated for it.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Slack added to the payload size before the ratio is applied, so that a very small payload is not
// refused by rounding.
constexpr std::uint64_t kZlibOverhead = 64;
// The largest sheet the content generators make is 4096 x 4096; a container that claims more
// is not one of ours and would ask for gigabytes.
constexpr std::uint32_t kMaxContainerSide = 4096;

std::uint16_t readU16(const std::uint8_t* p) {
  // Built from single bytes, so the result does not depend on the host's byte order or on the
  // pointer's alignment: bytes 01 02 give 0x0201.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void putU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Lets each check refuse in one statement; a caller that does not want the reason passes null.
std::optional<Picture> failWith(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

bool isTextureContainer(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), kMagic, 4) == 0;
}

std::optional<Picture> readTextureContainer(std::span<const std::uint8_t> bytes, bool withPixels,
                                            const TextureKey* key, std::string* error) {
  if (bytes.size() < kTextureContainerHeaderSize) return failWith(error, "truncated header");
  const std::uint8_t* h = bytes.data();
  if (!isTextureContainer(bytes)) return failWith(error, "not a texture container");
  if (readU16(h + 4) != kVersion) return failWith(error, "unsupported version");
  std::uint16_t flags = readU16(h + 6);
  // Any bit other than the known one refuses the file: flags of 3 leave 2 after the mask.
  if (flags & ~kFlagEnciphered) return failWith(error, "unknown flags");
  std::uint32_t width = readU32(h + 8), height = readU32(h + 12);
  std::uint32_t payloadSize = readU32(h + 16), crc = readU32(h + 20);
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return failWith(error, "bad size");
  if (width > kMaxContainerSide || height > kMaxContainerSide)
    return failWith(error, "larger than 4096 x 4096");
  // The size must match exactly, so both a cut file and one with bytes appended are refused. The
  // subtraction cannot wrap, as the header's length was checked first.
  if (payloadSize != bytes.size() - kTextureContainerHeaderSize)
    return failWith(error, "payload size mismatch");
  bool enciphered = flags & kFlagEnciphered;
  // Checked in both modes, so a headless run fails where a drawing one would.
  if (enciphered && !key) return failWith(error, "enciphered and no texture key was set");
  std::uint64_t rawSize = std::uint64_t{width} * height * 4;
  // A 4096 x 4096 picture claims 67,108,864 bytes, so its payload must have at least 64,964.
  if (rawSize > (payloadSize + kZlibOverhead) * kMaxInflateRatio)
    return failWith(error, "payload too short");

  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  // Sizes-only callers get empty pixels, and damage inside the payload goes unnoticed here.
  if (!withPixels) return picture;

  // A copy, because the keystream is applied in place and the input is a read-only view.
  std::vector<std::uint8_t> payload(bytes.begin() + kTextureContainerHeaderSize, bytes.end());
  if (enciphered) applyTextureKeystream(*key, payload.data(), payload.size());
  picture.pixels.resize(rawSize);
  // Both counts go in as buffer sizes and come back as the bytes really written and read.
  uLongf produced = static_cast<uLongf>(rawSize);
  uLong consumed = static_cast<uLong>(payload.size());
  int rc = uncompress2(picture.pixels.data(), &produced, payload.data(), &consumed);
  // Comparing both counts also refuses a stream that inflates to too few pixels or ends before the
  // payload does.
  if (rc != Z_OK || produced != rawSize || consumed != payload.size())
    return failWith(error, enciphered ? "corrupt payload or wrong texture key" : "corrupt payload");
  // The checksum covers the plain pixels, so it is the last test of the key as well as of the
  // data.
  if (crc32(0L, picture.pixels.data(), static_cast<uInt>(picture.pixels.size())) != crc)
    return failWith(error,
                    enciphered ? "checksum mismatch or wrong texture key" : "checksum mismatch");
  return picture;
}

std::vector<std::uint8_t> encodeTextureContainer(int width, int height,
                                                 std::span<const std::uint8_t> rgba,
                                                 const TextureKey* key) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return {};
  // The worst-case size, so incompressible pixels still fit; the excess is cut off once the packed
  // size is known.
  uLongf bound = compressBound(static_cast<uLong>(rgba.size()));
  std::vector<std::uint8_t> out(kTextureContainerHeaderSize + bound);
  uLongf packed = bound;
  if (compress2(out.data() + kTextureContainerHeaderSize, &packed, rgba.data(),
                static_cast<uLong>(rgba.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(kTextureContainerHeaderSize + packed);
  std::memcpy(out.data(), kMagic, 4);
  putU16(out.data() + 4, kVersion);
  putU16(out.data() + 6, key ? kFlagEnciphered : 0);
  putU32(out.data() + 8, static_cast<std::uint32_t>(width));
  putU32(out.data() + 12, static_cast<std::uint32_t>(height));
  putU32(out.data() + 16, static_cast<std::uint32_t>(packed));
  putU32(out.data() + 20,
         static_cast<std::uint32_t>(crc32(0L, rgba.data(), static_cast<uInt>(rgba.size()))));
  // Must come after compression, since enciphered bytes would hardly shrink.
  if (key) applyTextureKeystream(*key, out.data() + kTextureContainerHeaderSize, packed);
  return out;
}

}  // namespace mb
