#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

#include "engine/sprite/Picture.h"

namespace mb {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t readBigU32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
unsigned readBigU16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }

bool isPng(std::span<const std::uint8_t> b) {
  return b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0;
}
bool isJpeg(std::span<const std::uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

std::optional<Picture> failWith(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

std::optional<Picture> sized(std::uint32_t w, std::uint32_t h, std::string* error) {
  if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide)
    return failWith(error, "bad size");
  Picture p;
  p.width = static_cast<int>(w);
  p.height = static_cast<int>(h);
  return p;
}

// The first chunk of every PNG is IHDR, which starts with the width and height.
std::optional<Picture> pngSize(std::span<const std::uint8_t> b, std::string* error) {
  if (b.size() < 24 || readBigU32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
    return failWith(error, "truncated PNG header");
  return sized(readBigU32(b.data() + 16), readBigU32(b.data() + 20), error);
}

// Every chunk's length must fit in the bytes that are left, and the chunks must end with
// IEND. The PNG library is fed through a reader that cannot report the end of the data: it
// trusts each length and reads on past the end, so a few damaged bytes claiming a 2 GiB chunk,
// or a file cut short, would hold the game for minutes or for ever.
bool pngChunksFit(std::span<const std::uint8_t> b, std::string* error) {
  std::size_t pos = 8;
  while (pos + 12 <= b.size()) {
    const std::uint64_t length = readBigU32(b.data() + pos);
    if (length > b.size() - pos - 12) {
      if (error) *error = "a PNG chunk runs past the end of the file";
      return false;
    }
    if (std::memcmp(b.data() + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + static_cast<std::size_t>(length);
  }
  if (error) *error = "truncated PNG (no IEND chunk)";
  return false;
}

// Walks the JPEG segments up to the first start-of-frame marker, which holds the size.
std::optional<Picture> jpegSize(std::span<const std::uint8_t> b, std::string* error) {
  size_t pos = 2;
  while (pos + 1 < b.size()) {
    if (b[pos] != 0xFF) return failWith(error, "malformed JPEG segment");
    std::uint8_t marker = b[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }  // fill byte
    pos += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length field
    if (marker == 0xD9 || marker == 0xDA) break;  // image data before any frame header
    if (pos + 2 > b.size()) break;
    unsigned length = readBigU16(b.data() + pos);
    if (length < 2 || pos + length > b.size()) break;
    bool startOfFrame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (length < 7) break;
      return sized(readBigU16(b.data() + pos + 5), readBigU16(b.data() + pos + 3), error);
    }
    pos += length;
  }
  return failWith(error, "no JPEG frame header");
}

std::optional<Picture> decodeWithSdlImage(std::span<const std::uint8_t> b, std::string* error) {
  if (b.size() > static_cast<size_t>(INT32_MAX)) return failWith(error, "file too large");
  SDL_RWops* rw = SDL_RWFromConstMem(b.data(), static_cast<int>(b.size()));
  if (!rw) return failWith(error, SDL_GetError());
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) return failWith(error, std::string("cannot decode: ") + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return failWith(error, std::string("cannot convert: ") + SDL_GetError());
  auto picture =
      sized(static_cast<std::uint32_t>(rgba->w), static_cast<std::uint32_t>(rgba->h), error);
  if (picture) {
    size_t row = static_cast<size_t>(rgba->w) * 4;
    picture->pixels.resize(row * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(picture->pixels.data() + row * static_cast<size_t>(y),
                  static_cast<const std::uint8_t*>(rgba->pixels) +
                      static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y),
                  row);
    SDL_UnlockSurface(rgba);
  }
  SDL_FreeSurface(rgba);
  return picture;
}

}  // namespace

std::optional<Picture> decodePicture(std::span<const std::uint8_t> bytes, bool withPixels,
                                     const TextureKey* key, std::string* error) {
  if (isTextureContainer(bytes)) return readTextureContainer(bytes, withPixels, key, error);
  bool png = isPng(bytes), jpeg = isJpeg(bytes);
  if (!png && !jpeg) return failWith(error, "unknown picture format");
  if (!withPixels) return png ? pngSize(bytes, error) : jpegSize(bytes, error);
  if (png && !pngChunksFit(bytes, error)) return std::nullopt;
  return decodeWithSdlImage(bytes, error);
}

}  // namespace mb
