#pragma once
// The content's manifest (LoadingSceneContent::kManifest) says how the content was packed;
// the loading screen reads the key of enciphered sheet textures from it, so the key belongs
// to the content it opens and is never built into the game.
#include <optional>
#include <string>

#include "engine/sprite/TextureKey.h"

// The key in a manifest's text: 32 hex digits give k0..k3, eight digits each; an empty
// string gives none. Anything else is reported in `error` and gives none.
std::optional<mb::TextureKey> parseManifestTextureKey(const std::string& manifestText,
                                                      std::string& error);

// Hands the texture cache the key of the content's manifest, or clears it when the manifest
// gives none. A missing or malformed manifest writes one log line and leaves no key set.
void applyManifestTextureKey();
