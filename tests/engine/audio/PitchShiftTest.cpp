// Resampling for effect pitch.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/audio/PitchShift.h"

namespace mb::audio_detail {
namespace {

TEST(PitchShift, TableOfCases) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> in;
    int channels;
    double pitch;
    std::vector<std::int16_t> out;
  };
  // Output frame i is read at input position i * pitch, until the position passes the last input
  // frame. At pitch 2, five frames are read at 0, 2 and 4; at 0.5, three frames give five, from
  // position 0 to 2. A position of 0.5 between 0 and 1 yields 0.5, which rounds to 1.
  const std::vector<Case> cases = {
      {"unity keeps the samples", {1, 2, 3, 4}, 1, 1.0, {1, 2, 3, 4}},
      {"double speed takes every other frame", {0, 10, 20, 30, 40}, 1, 2.0, {0, 20, 40}},
      {"half speed interpolates between frames", {0, 10, 20}, 1, 0.5, {0, 5, 10, 15, 20}},
      {"stereo frames stay paired", {0, 100, 10, 110, 20, 120}, 2, 2.0, {0, 100, 20, 120}},
      {"a partial frame is dropped", {0, 100, 10}, 2, 1.0, {0, 100}},
      {"halfway rounds away from zero", {0, 1}, 1, 0.5, {0, 1, 1}},
      {"no samples", {}, 1, 1.5, {}},
      {"a bad pitch gives silence, not a hang", {1, 2, 3}, 1, 0.0, {}},
      {"no channels", {1, 2, 3}, 0, 1.0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pitchShift(std::span<const std::int16_t>(c.in), c.channels, c.pitch), c.out)
        << c.name;
  }
}

TEST(PitchShift, LengthScalesWithPitchAndExtremesDoNotOverflow) {
  std::vector<std::int16_t> loud(44100);
  // Neighbouring samples differ by 65535, more than 16 bits can hold, so interpolating in 16-bit
  // arithmetic would overflow.
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = (i % 2) ? 32767 : -32768;
  for (double pitch : {0.5, 0.75, 1.25, 2.0}) {
    auto out = pitchShift(std::span<const std::int16_t>(loud), 1, pitch);
    // The result ends at the last input frame, so at 0.5 it has 88199 samples and not 88200; hence
    // the tolerance of one.
    EXPECT_NEAR(static_cast<double>(out.size()), loud.size() / pitch, 1.0) << pitch;
  }
  auto half = pitchShift(std::span<const std::int16_t>(loud), 1, 0.5);
  // Even indexes at half speed fall exactly on input frames, so the extremes must come through
  // unchanged.
  EXPECT_EQ(half[0], -32768);
  EXPECT_EQ(half[2], 32767);
}

TEST(PitchShift, FloatSamples) {
  std::vector<float> in = {0.0f, 1.0f, -1.0f};
  // Floats are not rounded: the midpoint of 0 and 1 stays 0.5.
  EXPECT_EQ(pitchShift(std::span<const float>(in), 1, 0.5),
            (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f, -1.0f}));
}

}  // namespace
}  // namespace mb::audio_detail
