#pragma once
// The 128-bit key of enciphered textures and the stream it drives. The cipher is XTEA run in
// counter mode: block i of the keystream is XTEA(key, i), XORed over the payload, so the same
// call enciphers and deciphers and any length works. It keeps casual readers from lifting the
// art out of the package; it is not meant to stand up to an attacker who has the game.
#include <cstddef>
#include <cstdint>

namespace mb {

struct TextureKey {
  std::uint32_t parts[4] = {0, 0, 0, 0};
  bool operator==(const TextureKey&) const = default;
};

// XORs the keystream of `key` over `data` (enciphers plain text, deciphers cipher text).
void applyTextureKeystream(const TextureKey& key, std::uint8_t* data, std::size_t size);

}  // namespace mb
