/*
 * Makes a keystream by enciphering the index of each 8-byte block, and XORs it over the caller's
 * buffer in place.
 */
#include "engine/sprite/TextureKey.h"

namespace mb {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9;
constexpr int kCycles = 32;

// Only this direction is needed, as deciphering XORs the same stream again. The unsigned sums wrap
// by design.
void xteaEncipher(const std::uint32_t key[4], std::uint32_t& v0, std::uint32_t& v1) {
  std::uint32_t sum = 0;
  for (int i = 0; i < kCycles; ++i) {
    v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
    // Must stay between the two halves: each uses a different sum to pick its key word.
    sum += kDelta;
    v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
  }
}

}  // namespace

void applyTextureKeystream(const TextureKey& key, std::uint8_t* data, std::size_t size) {
  for (std::size_t block = 0; block * 8 < size; ++block) {
    std::uint64_t counter = block;
    std::uint32_t v0 = static_cast<std::uint32_t>(counter);
    std::uint32_t v1 = static_cast<std::uint32_t>(counter >> 32);
    xteaEncipher(key.parts, v0, v1);
    std::uint8_t stream[8];
    for (int i = 0; i < 4; ++i) {
      stream[i] = static_cast<std::uint8_t>(v0 >> (8 * i));
      stream[4 + i] = static_cast<std::uint8_t>(v1 >> (8 * i));
    }
    std::size_t start = block * 8;
    // The last block may be partial: 20 bytes take three blocks, the third using 4 stream bytes.
    for (std::size_t i = 0; i < 8 && start + i < size; ++i) data[start + i] ^= stream[i];
  }
}

}  // namespace mb
