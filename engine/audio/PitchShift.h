#pragma once
// Engine-internal: changing an effect's pitch by resampling its decoded samples once, since
// the mixer plays every chunk at the device rate. Playing the result `pitch` times faster
// raises it by the same factor (and shortens it), as a tape played fast would.
#include <cstdint>
#include <span>
#include <vector>

namespace mb::audio_detail {

// `samples` are interleaved frames of `channels` samples each; a partial frame at the end is
// dropped. Linear interpolation between neighbouring frames.
std::vector<std::int16_t> pitchShift(std::span<const std::int16_t> samples, int channels,
                                     double pitch);
std::vector<float> pitchShift(std::span<const float> samples, int channels, double pitch);

}  // namespace mb::audio_detail
