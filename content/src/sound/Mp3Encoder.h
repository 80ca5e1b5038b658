#pragma once
// MP3 encoding through libmp3lame. The first frame of the file is LAME's tag frame (an
// "Info" frame for constant bit rate) carrying the encoder delay and padding, so decoders
// that honour it trim LAME's priming silence and a looping track restarts without a gap.
#include <cstdint>
#include <vector>

#include "content/src/sound/Synth.h"

namespace mb::content {

struct Mp3Options {
  int kbps = 128;
  int quality = 5;  // LAME's 0 (best, slow) .. 9 (fast)
};

// Encodes 44.1 kHz float samples (mono or stereo). Throws std::runtime_error when LAME fails.
std::vector<std::uint8_t> encodeMp3(const Sound& sound, const Mp3Options& options);

}  // namespace mb::content
