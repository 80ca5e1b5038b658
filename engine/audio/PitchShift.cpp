/*
 * Resamples interleaved audio by reading the input at steps of `pitch` frames and blending the two
 * nearest frames, channel by channel. Both public overloads share one template and differ only in
 * how toSample() stores the result.
 */
#include "engine/audio/PitchShift.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace mb::audio_detail {

namespace {

template <class Sample>
Sample toSample(double value) {
  if constexpr (std::is_integral_v<Sample>) {
    // Integer samples are clamped, then rounded to nearest; a plain cast would truncate towards
    // zero.
    double low = std::numeric_limits<Sample>::min(), high = std::numeric_limits<Sample>::max();
    return static_cast<Sample>(std::lround(std::clamp(value, low, high)));
  } else {
    return static_cast<Sample>(value);
  }
}

template <class Sample>
std::vector<Sample> resample(std::span<const Sample> samples, int channels, double pitch) {
  // Written as a negation so that a NaN pitch is refused too.
  if (channels <= 0 || !(pitch > 0.0)) return {};
  const std::size_t width = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / width;
  // Must precede `frames - 1`, which would wrap around at zero.
  if (frames == 0) return {};
  // Output frame i sits at input position i * pitch; the last one must not pass the last
  // input frame.
  const std::size_t outFrames = static_cast<std::size_t>(std::floor((frames - 1) / pitch)) + 1;
  std::vector<Sample> out(outFrames * width);
  for (std::size_t i = 0; i < outFrames; ++i) {
    // Four frames at pitch 1.5 give floor(3 / 1.5) + 1 = 3 outputs, at 0, 1.5 and 3. Output 1
    // mixes frames 1 and 2 equally; at output 2, `k` is held to the last frame.
    const double at = static_cast<double>(i) * pitch;
    const std::size_t j = std::min(static_cast<std::size_t>(at), frames - 1);
    const std::size_t k = std::min(j + 1, frames - 1);
    const double f = at - static_cast<double>(j);
    for (std::size_t c = 0; c < width; ++c) {
      double a = samples[j * width + c], b = samples[k * width + c];
      out[i * width + c] = toSample<Sample>(a + (b - a) * f);
    }
  }
  return out;
}

}  // namespace

std::vector<std::int16_t> pitchShift(std::span<const std::int16_t> samples, int channels,
                                     double pitch) {
  return resample(samples, channels, pitch);
}

std::vector<float> pitchShift(std::span<const float> samples, int channels, double pitch) {
  return resample(samples, channels, pitch);
}

}  // namespace mb::audio_detail
