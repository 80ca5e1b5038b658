#pragma once
// The picture cache: a file is decoded once, and every later request for the same path gets
// the same Texture. Headless runs switch pixel decoding off and keep only sizes, read from
// the file headers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/sprite/Texture.h"
#include "engine/sprite/TextureKey.h"

namespace mb {

struct Picture;

class TextureCache {
 public:
  static TextureCache& shared();

  // The texture of a picture file (PNG, JPEG or texture container), loading it on the first
  // request. A missing or undecodable file yields null and one log line naming it.
  Texture* addImage(const std::string& path);
  // The same, but a failure is not logged: its reason goes to `error` for the caller's line.
  Texture* addImage(const std::string& path, std::string* error);
  // Like addImage, but only the file's header is read now (the file is kept in memory): its
  // pixels are decoded when first needed or, with `ahead`, at once on a worker thread. A
  // file that then fails to decode logs one line and shows nothing. Sizes-only caches load
  // as addImage does. A texture container of kReadInPartsBytes or more is read in parts
  // (ContainerParts), by addImage too: `ahead` then makes only the checking pass over it on
  // a worker (addImage makes it at once), and the regions drawn are decoded alone
  // (Texture::regionPixels), so it is never held whole unless pixels() asks for all of it.
  Texture* addImageDeferred(const std::string& path, bool ahead);
  // The two sheets (the map sets, 59 MB decoded, and the menus' and the fighting's pictures,
  // 11 MB) are read in parts, and the renderer uploads such a picture a region per source
  // drawn: a screen then holds only what it shows.
  static constexpr std::size_t kReadInPartsBytes = std::size_t{8} << 20;
  // Files already cached; null for a path never loaded (no loading, no log line).
  Texture* textureForKey(const std::string& key) const;
  // Registers a texture made in code under `key` (replacing one there).
  void addTexture(const std::string& key, Texture* texture);
  void removeTextureForKey(const std::string& key);
  // Drops every cached texture; sprites that still show one keep it alive.
  void removeAll();
  std::size_t count() const { return textures_.size(); }

  // Decode pixels (the default) or sizes only. Affects later loads only.
  void setDecodePixels(bool decode) { decodePixels_ = decode; }
  bool decodePixels() const { return decodePixels_; }

  // The 128-bit key that deciphers enciphered textures loaded after the call.
  void setTextureKey(std::uint32_t k0, std::uint32_t k1, std::uint32_t k2, std::uint32_t k3);
  void clearTextureKey() { key_.reset(); }

  // How many files were decoded since start (the cache's own test of "once per path").
  std::size_t decodeCount() const { return decodes_; }

  // The memory the cached textures' pixels take (width x height x 4 bytes each) may not pass
  // this budget: a file whose pixels would is refused, by its header, before it is decoded.
  // The game's whole content takes about a third of the default.
  static constexpr std::size_t kDefaultDecodedBudget = std::size_t{512} << 20;
  void setDecodedBudget(std::size_t bytes) { decodedBudget_ = bytes; }
  std::size_t decodedBudget() const { return decodedBudget_; }
  std::size_t decodedBytes() const;

 private:
  // Whether the file is a texture container of kReadInPartsBytes or more.
  static bool readsInParts(std::span<const std::uint8_t> bytes, const Picture& header);
  // Its texture, read in parts; with `check` its payload is checked now. Null with the reason.
  Texture* readInParts(const std::string& path, std::span<const std::uint8_t> bytes,
                       const Picture& header, bool ahead, bool check, std::string& why);
  // False, with the reason, when a picture of the header's size would pass the budget.
  bool fitsBudget(const Picture& header, std::string& why) const;
  std::unordered_map<std::string, RefPtr<Texture>> textures_;
  bool decodePixels_ = true;
  std::optional<TextureKey> key_;  // held in memory only; never logged
  std::size_t decodes_ = 0;
  std::size_t decodedBudget_ = kDefaultDecodedBudget;
};

}  // namespace mb
