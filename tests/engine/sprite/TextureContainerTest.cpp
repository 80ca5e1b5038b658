/*
 * Encodes small pictures into texture containers in memory, reads them back, and checks the
 * pixels, sizes and error texts that come out. Plain and enciphered payloads are covered, then the
 * keystream alone, then a table of ways to damage a valid container, where each row names a phrase
 * the error must contain. The last test goes through decodePicture, which has only the bytes to
 * tell the format by. The tests share a constant key and no changing state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "PictureFixture.h"
#include "engine/sprite/Picture.h"

namespace mb {
namespace {

using test::patternPixels;

const TextureKey kKey{{0x12345678u, 0x9abcdef0u, 0x0badf00du, 0xfeedbeefu}};

TEST(TextureContainer, PixelsSurviveTheRoundTrip) {
  // 1 x 1 is the smallest picture, and the other two are not square, so a swap of width and height
  // would show.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{64, 17}}) {
    auto pixels = patternPixels(w, h);
    auto bytes = encodeTextureContainer(w, h, pixels);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto picture = readTextureContainer(bytes, true, nullptr, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->width, w);
    EXPECT_EQ(picture->height, h);
    EXPECT_EQ(picture->pixels, pixels);
  }
}

TEST(TextureContainer, SizeOnlyReadSkipsThePixels) {
  auto bytes = encodeTextureContainer(7, 9, patternPixels(7, 9));
  auto picture = readTextureContainer(bytes, false, nullptr);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 7);
  EXPECT_EQ(picture->height, 9);
  // With false as the second argument a picture still comes back with its size, but its pixel
  // vector is empty and must not be indexed.
  EXPECT_TRUE(picture->pixels.empty());
}

TEST(TextureContainer, EncoderRefusesAWrongPixelCount) {
  // Refusal is an empty vector. 4 x 3 supplies 12 pixels where 4 x 4 needs 16.
  EXPECT_TRUE(encodeTextureContainer(4, 4, patternPixels(4, 3)).empty());
  // Zero pixels do match 0 x 4, so the count alone would pass and the zero side itself has to be
  // refused.
  EXPECT_TRUE(encodeTextureContainer(0, 4, {}).empty());
}

TEST(TextureContainer, EncipheredPayloadNeedsTheKey) {
  auto pixels = patternPixels(16, 16);
  auto plain = encodeTextureContainer(16, 16, pixels);
  auto secret = encodeTextureContainer(16, 16, pixels, &kKey);
  // Enciphering must not change the length. The loop below also indexes both vectors with one i,
  // so a mismatch has to stop the test here.
  ASSERT_EQ(plain.size(), secret.size());
  // Same header but the flag; a payload that no longer looks like the plain one.
  EXPECT_EQ(secret[6] & 1, 1);
  EXPECT_EQ(plain[6] & 1, 0);
  size_t same = 0;
  // Each equal byte adds 1. Unrelated bytes agree about once in 256, so a limit of one in eight
  // leaves ample room for chance.
  for (size_t i = kTextureContainerHeaderSize; i < plain.size(); ++i) same += plain[i] == secret[i];
  EXPECT_LT(same, (plain.size() - kTextureContainerHeaderSize) / 8);

  std::string error;
  auto opened = readTextureContainer(secret, true, &kKey, &error);
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->pixels, pixels);

  EXPECT_FALSE(readTextureContainer(secret, true, nullptr, &error));
  EXPECT_NE(error.find("no texture key"), std::string::npos) << error;
  // The flag is checked in size-only mode too, so headless runs fail like drawing ones.
  EXPECT_FALSE(readTextureContainer(secret, false, nullptr, &error));

  TextureKey wrong = kKey;
  // One flipped bit in the last part must be enough for a refusal with its own message, not a
  // picture of noise.
  wrong.parts[3] ^= 1;
  EXPECT_FALSE(readTextureContainer(secret, true, &wrong, &error));
  EXPECT_NE(error.find("wrong texture key"), std::string::npos) << error;
}

TEST(TextureKeystream, IsItsOwnInverseAndDependsOnEveryKeyPart) {
  // 37 bytes make four whole 8-byte cipher blocks and 5 bytes over, so a partial last block is
  // tested too.
  std::vector<std::uint8_t> text(37);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>(i);
  auto data = text;
  applyTextureKeystream(kKey, data.data(), data.size());
  EXPECT_NE(data, text);
  auto twice = data;
  applyTextureKeystream(kKey, twice.data(), twice.size());
  EXPECT_EQ(twice, text);
  for (int part = 0; part < 4; ++part) {
    TextureKey other = kKey;
    // Only one bit of one part changes. The result is compared with the first ciphertext, so a
    // part that the cipher ignored would give equal bytes and fail.
    other.parts[part] ^= 0x80000000u;
    auto changed = text;
    applyTextureKeystream(other, changed.data(), changed.size());
    EXPECT_NE(changed, data) << "key part " << part;
  }
}

TEST(TextureKeystream, BlockZeroIsTheXteaOfTheCounter) {
  // The keystream of an all-zero key over eight zero bytes is XTEA(0, {0, 0}): the published
  // test vector 0xDEE9D4D8 0xF7131ED9, stored little-endian.
  std::uint8_t block[8] = {};
  applyTextureKeystream(TextureKey{}, block, 8);
  const std::uint8_t expected[8] = {0xD8, 0xD4, 0xE9, 0xDE, 0xD9, 0x1E, 0x13, 0xF7};
  EXPECT_EQ(std::memcmp(block, expected, 8), 0);
}

// One row of the damage table. The name becomes part of the test name, so it must be unique and
// alphanumeric; damage edits the bytes in place and may resize them; reason is searched for inside
// the error.
struct Corruption {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> damage;
  const char* reason;
};

// Stores the low byte first: 4096, or 0x1000, becomes 00 10 00 00. There is no bounds check, so at
// + 4 must not exceed the size of b.
void putU32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

class TextureContainerRejects : public ::testing::TestWithParam<Corruption> {};

TEST_P(TextureContainerRejects, CorruptFiles) {
  // Every row starts from its own fresh, valid, unenciphered file, so the damage is the only thing
  // that can be refused.
  auto bytes = encodeTextureContainer(8, 8, patternPixels(8, 8));
  GetParam().damage(bytes);
  std::string error;
  EXPECT_FALSE(readTextureContainer(bytes, true, nullptr, &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, TextureContainerRejects,
    ::testing::Values(
        Corruption{"TruncatedHeader", [](auto& b) { b.resize(10); }, "truncated header"},
        Corruption{"Empty", [](auto& b) { b.clear(); }, "truncated header"},
        Corruption{"BadMagic", [](auto& b) { b[0] = 'X'; }, "not a texture container"},
        Corruption{"NewerVersion", [](auto& b) { b[4] = 2; }, "unsupported version"},
        Corruption{"UnknownFlag", [](auto& b) { b[6] |= 4; }, "unknown flags"},
        Corruption{"ZeroWidth", [](auto& b) { putU32(b, 8, 0); }, "bad size"},
        Corruption{"HugeHeight", [](auto& b) { putU32(b, 12, 0x7fffffff); }, "bad size"},
        Corruption{"SizeBeyondPayload",
                   [](auto& b) {
                     // Both sides sit exactly on the 4096 limit, so the size is accepted and the
                     // short payload must be what is reported. The next row goes one past the
                     // limit.
                     putU32(b, 8, 4096);
                     putU32(b, 12, 4096);
                   },
                   "payload too short"},
        Corruption{"SideBeyondTheLargestSheet", [](auto& b) { putU32(b, 8, 4097); },
                   "larger than 4096 x 4096"},
        Corruption{"TruncatedPayload", [](auto& b) { b.pop_back(); }, "payload size mismatch"},
        Corruption{"ExtraBytes", [](auto& b) { b.push_back(0); }, "payload size mismatch"},
        Corruption{"LengthLies", [](auto& b) { putU32(b, 16, 5); }, "payload size mismatch"},
        Corruption{"WrongChecksum", [](auto& b) { b[20] ^= 1; }, "checksum mismatch"},
        Corruption{"DamagedStreamTrailer", [](auto& b) { b.back() ^= 0x55; }, "corrupt payload"},
        Corruption{"WidthDisagreesWithPayload", [](auto& b) { putU32(b, 8, 4); },
                   "corrupt payload"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Picture, FormatIsToldByContentNotName) {
  auto container = encodeTextureContainer(2, 3, patternPixels(2, 3));
  auto picture = decodePicture(container, true, nullptr);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 2);
  std::string error;
  // Five bytes without a terminator. The message is compared whole here, not searched for a
  // phrase.
  const std::uint8_t junk[] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(decodePicture(junk, true, nullptr, &error));
  EXPECT_EQ(error, "unknown picture format");
}

}  // namespace
}  // namespace mb
