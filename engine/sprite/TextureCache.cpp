/*
 * Turns picture files into shared textures, keeping one per path in `textures_`. A load looks in
 * that map first, then reads the file and decodes its header alone; when pixels are wanted, the
 * header's size must fit the budget before anything larger is allocated. Big containers then go to
 * `readInParts`, while other pictures are decoded whole, now by `addImage` or later by
 * `addImageDeferred`. Each texture carries closures that can produce its pixels later without the
 * cache. The map is written last, so a failed load leaves no entry and the next request tries
 * again.
 */
#include "engine/sprite/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/services/Services.h"
#include "engine/sprite/ContainerParts.h"
#include "engine/sprite/Picture.h"

namespace mb {

namespace {

// The pixels of a picture read again from its file after they were freed (the renderer let
// its upload go and wants it back). The budget let the picture in at its size when it was
// first read, and its texture is counted at that size still, so the file is decoded only when
// its header gives the same size: a file replaced meanwhile by a larger picture would
// otherwise pass the budget unseen. Empty, with a log line, when it cannot be had.
std::vector<std::uint8_t> readAgain(const std::string& path, const TextureKey* key, int width,
                                    int height) {
  FileRead again = FileUtils::shared().read(path, FileKind::Picture);
  if (!again.ok()) return {};
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(again.bytes.data()),
                                      again.bytes.size());
  std::string why;
  std::optional<Picture> header = decodePicture(bytes, false, key, &why);
  if (header && (header->width != width || header->height != height)) {
    log("TextureCache: \"%s\" is %dx%d on disk now, not the %dx%d it was read at; not read again",
        path.c_str(), header->width, header->height, width, height);
    return {};
  }
  // When the header fails, this decode is skipped and `why` still holds the header's reason for
  // the log line.
  std::optional<Picture> decoded = header ? decodePicture(bytes, true, key, &why) : std::nullopt;
  if (!decoded) log("TextureCache: cannot read \"%s\" again: %s", path.c_str(), why.c_str());
  return decoded ? std::move(decoded->pixels) : std::vector<std::uint8_t>{};
}

}  // namespace

TextureCache& TextureCache::shared() { return Services::current().textures(); }

Texture* TextureCache::addImage(const std::string& path) {
  std::string why;
  Texture* texture = addImage(path, &why);
  if (!texture) log("TextureCache: cannot load \"%s\": %s", path.c_str(), why.c_str());
  return texture;
}

Texture* TextureCache::addImage(const std::string& path, std::string* error) {
  // A hit returns before the key or `decodePixels_` is looked at, so changing either does not
  // affect a texture already cached; `error` is left untouched too.
  if (Texture* cached = textureForKey(path)) return cached;
  std::string ignored;
  std::string& why = error ? *error : ignored;
  FileRead file = FileUtils::shared().read(path, FileKind::Picture);
  if (!file.ok()) {
    why = file.status == FileReadStatus::Missing ? "file not found" : file.reason;
    return nullptr;
  }
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                      file.bytes.size());
  // Sizes-only loads skip the budget, since they hold no pixels.
  if (decodePixels_) {
    auto header = decodePicture(bytes, false, key_ ? &*key_ : nullptr, &why);
    if (!header || !fitsBudget(*header, why)) return nullptr;
    // `check` is true here, so a corrupt payload fails this call instead of showing up at the
    // first draw.
    if (readsInParts(bytes, *header)) return readInParts(path, bytes, *header, false, true, why);
  }
  auto picture = decodePicture(bytes, decodePixels_, key_ ? &*key_ : nullptr, &why);
  if (!picture) return nullptr;
  ++decodes_;
  Texture* texture = Texture::create(picture->width, picture->height, std::move(picture->pixels));
  if (!texture) {
    why = "bad size";
    return nullptr;
  }
  texture->setPath(path);
  if (decodePixels_) {
    // The closure takes copies of the path, key and size: a later `setTextureKey` or
    // `clearTextureKey` cannot change how this file is deciphered. It holds no reference to the
    // texture, which would otherwise keep itself alive.
    std::optional<TextureKey> key = key_;
    const int width = texture->width(), height = texture->height();
    texture->setPixelSource([path, key, width, height]() -> std::vector<std::uint8_t> {
      return readAgain(path, key ? &*key : nullptr, width, height);
    });
  }
  textures_[path] = texture;
  return texture;
}

Texture* TextureCache::addImageDeferred(const std::string& path, bool ahead) {
  if (Texture* cached = textureForKey(path)) return cached;
  if (!decodePixels_) return addImage(path);
  // Shared because the pixel source below needs the bytes after this function returns; the
  // closure's copy keeps them in memory.
  auto file = std::make_shared<FileRead>(FileUtils::shared().read(path, FileKind::Picture));
  std::string why = file->status == FileReadStatus::Missing ? "file not found" : file->reason;
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file->bytes.data()),
                                      file->bytes.size());
  std::optional<Picture> header;
  if (file->ok()) {
    header = decodePicture(bytes, false, key_ ? &*key_ : nullptr, &why);
    // Dropping the header sends an over-budget picture down the same failure path as an unreadable
    // one, with `why` already set.
    if (header && !fitsBudget(*header, why)) header.reset();
  }
  if (header && readsInParts(bytes, *header)) {
    Texture* parts = readInParts(path, bytes, *header, ahead, false, why);
    if (!parts) log("TextureCache: cannot load \"%s\": %s", path.c_str(), why.c_str());
    return parts;
  }
  Texture* texture = header ? Texture::create(header->width, header->height) : nullptr;
  if (!texture) {
    log("TextureCache: cannot load \"%s\": %s", path.c_str(), header ? "bad size" : why.c_str());
    return nullptr;
  }
  // Counted now, although the pixels may be decoded much later or not at all.
  ++decodes_;
  texture->setPath(path);
  std::optional<TextureKey> key = key_;
  // With `ahead` this may run on a worker thread, so it uses its own captures and no member of the
  // cache.
  texture->deferPixels(
      [file, key]() -> std::vector<std::uint8_t> {
        std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(file->bytes.data()), file->bytes.size());
        auto decoded = decodePicture(bytes, true, key ? &*key : nullptr);
        return decoded ? std::move(decoded->pixels) : std::vector<std::uint8_t>{};
      },
      ahead);
  textures_[path] = texture;
  return texture;
}

// The decoded size decides, not the file's size: 2048 x 1024 x 4 is exactly 8 MiB and is read in
// parts, 2048 x 1023 is not. Widening before multiplying keeps large sizes from overflowing int.
bool TextureCache::readsInParts(std::span<const std::uint8_t> bytes, const Picture& header) {
  return isTextureContainer(bytes) &&
         std::size_t(header.width) * std::size_t(header.height) * 4 >= kReadInPartsBytes;
}

Texture* TextureCache::readInParts(const std::string& path, std::span<const std::uint8_t> bytes,
                                   const Picture& header, bool ahead, bool check,
                                   std::string& why) {
  auto parts = ContainerParts::open(bytes, key_ ? &*key_ : nullptr, &why);
  if (!parts) return nullptr;
  if (check && !parts->index()) {
    // A wrong key deciphers to garbage, which looks the same as a damaged file, so the message
    // names both when a key is set.
    why = key_ ? "corrupt payload or wrong texture key" : "corrupt payload";
    return nullptr;
  }
  Texture* texture = Texture::create(header.width, header.height);
  if (!texture) {
    why = "bad size";
    return nullptr;
  }
  ++decodes_;
  texture->setPath(path);
  // The last argument is false even when `ahead` is set: decoding the whole picture on a worker
  // would hold everything that reading in parts avoids. `ahead` starts just the indexing pass,
  // below.
  texture->deferPixels(
      [parts]() { return parts->index() ? parts->whole() : std::vector<std::uint8_t>{}; }, false);
  // Between reads of regions the payload goes; the next read takes it from the file again.
  parts->setReread([path]() -> std::vector<std::uint8_t> {
    FileRead again = FileUtils::shared().read(path, FileKind::Picture);
    if (!again.ok()) return {};
    return {again.bytes.begin(), again.bytes.end()};
  });
  // Both closures share one `parts` with the pixel source above, so dropping the payload here
  // affects whole reads as well.
  texture->setRegionSource(
      [parts](int x, int y, int w, int h) { return parts->region(x, y, w, h); },
      [parts]() { parts->dropPayload(); });
  if (ahead) parts->indexAhead();
  textures_[path] = texture;
  return texture;
}

bool TextureCache::fitsBudget(const Picture& header, std::string& why) const {
  const std::size_t need = std::size_t(header.width) * std::size_t(header.height) * 4;
  const std::size_t used = decodedBytes();
  // The first test guarantees that the subtraction cannot wrap below zero, and `used + need` is
  // never formed, so it cannot overflow. With a budget of 512 MiB and 448 in use, a picture of 64
  // MiB still fits and one byte more is refused.
  if (need > decodedBudget_ || used > decodedBudget_ - need) {
    why = format(
        "its %zu MiB of pixels would pass the budget of %zu MiB for decoded textures (%zu MiB in "
        "use)",
        need >> 20, decodedBudget_ >> 20, used >> 20);
    return false;
  }
  return true;
}

// Counts full size even for textures whose pixels are released, because they can be decoded again
// at any time: a released 1024 x 1024 picture still counts 4 MiB. Textures removed from the map
// are not counted, even if a sprite keeps them alive.
std::size_t TextureCache::decodedBytes() const {
  std::size_t total = 0;
  for (const auto& [key, texture] : textures_)
    if (texture->hasPixels())
      total += std::size_t(texture->width()) * std::size_t(texture->height()) * 4;
  return total;
}

Texture* TextureCache::textureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
  if (!texture) return;
  // A texture that already has a path keeps it, so registering it under a second key does not
  // change its name in diagnostics.
  if (texture->path().empty()) texture->setPath(key);
  textures_[key] = texture;
}

void TextureCache::removeTextureForKey(const std::string& key) { textures_.erase(key); }

void TextureCache::removeAll() { textures_.clear(); }

void TextureCache::setTextureKey(std::uint32_t k0, std::uint32_t k1, std::uint32_t k2,
                                 std::uint32_t k3) {
  key_ = TextureKey{{k0, k1, k2, k3}};
}

}  // namespace mb
