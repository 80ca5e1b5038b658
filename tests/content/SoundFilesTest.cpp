// The generated sound files: every listed one is a real MP3 that SDL_mixer decodes, starts
// with LAME's tag frame, and the looping tracks come back round without a click.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "content/src/sound/SoundBook.h"
#include "tests/content/ContentFixture.h"

namespace mb::content::test {
namespace {

class SoundFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  }
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    SDL_Quit();
  }
};

struct Decoded {
  std::vector<Sint16> samples;  // interleaved stereo
  std::size_t frames() const { return samples.size() / 2; }
};

Decoded decode(const std::filesystem::path& path) {
  Decoded d;
  Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
  if (!chunk) return d;
  d.samples.assign(reinterpret_cast<Sint16*>(chunk->abuf),
                   reinterpret_cast<Sint16*>(chunk->abuf + chunk->alen));
  Mix_FreeChunk(chunk);
  return d;
}

// The first MPEG frame: sync bits, then LAME's "Info" (constant rate) or "Xing" (variable
// rate) header inside it, and the "LAME" encoder tag after that.
bool startsWithLameTag(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 200 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  const std::string head(bytes.begin(), bytes.begin() + 200);
  const auto info = std::min(head.find("Info"), head.find("Xing"));
  return info != std::string::npos && head.find("LAME", info) != std::string::npos;
}

TEST_F(SoundFiles, EveryListedSoundIsAnMp3ThatDecodes) {
  const auto sounds = listedWith("music/");
  ASSERT_FALSE(sounds.empty());
  for (const auto& path : sounds) {
    SCOPED_TRACE(path);
    const auto file = contentDir() / path;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(startsWithLameTag(readBytes(file)));
    const Decoded d = decode(file);
    ASSERT_GT(d.frames(), kSampleRate / 100u) << Mix_GetError();
    Sint16 peak = 0;
    for (Sint16 s : d.samples) peak = std::max<Sint16>(peak, static_cast<Sint16>(std::abs(s)));
    EXPECT_GT(peak, 3000) << "nearly silent";
  }
}

TEST_F(SoundFiles, LoopingTracksAreGaplessAndSeamless) {
  DataDir data(dataDir());
  SoundBook book(data);
  int loops = 0;
  for (const auto& path : listedWith("music/")) {
    const SoundRecipe recipe = book.recipe(path);
    if (!recipe.isTrack || !recipe.track.loop) continue;
    ++loops;
    SCOPED_TRACE(path);
    const Decoded d = decode(contentDir() / path);
    // The tag frame lets the decoder drop LAME's priming and padding: the decoded track is
    // exactly one loop long, so nothing is inserted at the seam.
    EXPECT_EQ(d.frames(), loopFrames(recipe.track));
    const double seconds = static_cast<double>(d.frames()) / kSampleRate;
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
    ASSERT_GT(d.frames(), 2u);
    // Across the seam the wave goes on like it does on either side of it: a click would be a
    // jump far larger than any step between neighbouring samples around the seam.
    for (int c = 0; c < 2; ++c) {
      auto sample = [&](std::size_t frame) { return static_cast<int>(d.samples[frame * 2 + c]); };
      int local = 0;
      for (std::size_t i = 1; i < 256; ++i) {
        local = std::max(local, std::abs(sample(i) - sample(i - 1)));
        local = std::max(local, std::abs(sample(d.frames() - i) - sample(d.frames() - i - 1)));
      }
      const int seam = std::abs(sample(0) - sample(d.frames() - 1));
      EXPECT_LE(seam, 2 * local + 200) << "channel " << c;
      EXPECT_LT(seam, 4000) << "channel " << c;
    }
    // No tail: the end of the loop is still music, not a fade to silence.
    double energy = 0;
    for (std::size_t i = d.frames() - kSampleRate / 10; i < d.frames(); ++i)
      energy += std::abs(d.samples[i * 2]);
    EXPECT_GT(energy / (kSampleRate / 10), 200.0);
  }
  EXPECT_EQ(loops, 8);  // menu, five maps, boss, story
}

TEST_F(SoundFiles, StingersEndInSilence) {
  for (const std::string path : {"music/GameWin.mp3", "music/GameOver.MP3"}) {
    SCOPED_TRACE(path);
    DataDir data(dataDir());
    EXPECT_FALSE(SoundBook(data).recipe(path).track.loop);
    const Decoded d = decode(contentDir() / path);
    ASSERT_GT(d.frames(), 0u);
    EXPECT_LT(std::abs(d.samples[(d.frames() - 1) * 2]), 64);
  }
}

}  // namespace
}  // namespace mb::content::test
