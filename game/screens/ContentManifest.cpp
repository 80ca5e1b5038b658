/*
 * Parsing and its effect are kept apart: parseManifestTextureKey only turns text into a key, while
 * applyManifestTextureKey reads the file and passes the result to the shared texture cache. The
 * parser can end three ways: with a key, with no key and `error` untouched, or with no key and a
 * reason in `error`. The caller therefore starts with an empty `error` and logs only when it was
 * filled.
 */
#include "game/screens/ContentManifest.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/TextureCache.h"
#include "game/screens/ScreenContent.h"

namespace {
constexpr size_t kHexDigitsPerPart = 8;
constexpr size_t kKeyParts = 4;
}  // namespace

std::optional<mb::TextureKey> parseManifestTextureKey(const std::string& manifestText,
                                                      std::string& error) {
  // The false argument turns exceptions off, so malformed text comes back as a discarded value.
  nlohmann::json manifest = nlohmann::json::parse(manifestText, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  auto it = manifest.find(LoadingSceneContent::kManifestTextureKey);
  if (it == manifest.end()) return std::nullopt;
  if (!it->is_string()) {
    error = std::string("\"") + LoadingSceneContent::kManifestTextureKey + "\" must be a string";
    return std::nullopt;
  }
  const std::string& hex = it->get_ref<const std::string&>();
  if (hex.empty()) return std::nullopt;
  bool allHex = true;
  // The cast matters because isxdigit is undefined for negative char values.
  for (char c : hex) allHex = allHex && std::isxdigit(static_cast<unsigned char>(c));
  if (hex.size() != kHexDigitsPerPart * kKeyParts || !allHex) {
    error = std::string("\"") + LoadingSceneContent::kManifestTextureKey +
            "\" must be empty or 32 hex digits";
    return std::nullopt;
  }
  mb::TextureKey key;
  // Part i takes digits 8i to 8i + 7, so part 1 reads digits 8 to 15. Eight hex digits fit 32
  // bits, and the check above keeps stoul from throwing.
  for (size_t i = 0; i < kKeyParts; ++i)
    key.parts[i] = static_cast<std::uint32_t>(
        std::stoul(hex.substr(i * kHexDigitsPerPart, kHexDigitsPerPart), nullptr, 16));
  return key;
}

void applyManifestTextureKey() {
  mb::TextureCache& cache = mb::TextureCache::shared();
  // Clearing first means no early return can leave an earlier key behind.
  cache.clearTextureKey();
  const char* path = LoadingSceneContent::kManifest;
  auto text = mb::FileUtils::shared().readText(path, mb::FileKind::Manifest);
  if (!text) {
    mb::log("LoadingScene: no content manifest \"%s\"; sheets load without a texture key", path);
    return;
  }
  std::string error;
  auto key = parseManifestTextureKey(*text, error);
  // The key itself is never written to the log.
  if (!error.empty())
    mb::log("LoadingScene: content manifest \"%s\": %s; no texture key set", path, error.c_str());
  if (key) cache.setTextureKey(key->parts[0], key->parts[1], key->parts[2], key->parts[3]);
}
