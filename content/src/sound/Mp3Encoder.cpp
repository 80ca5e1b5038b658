/*
 * Turns a Sound into the bytes of a constant bit rate MP3, held in memory. The samples are split
 * into two clamped channel buffers, fed to LAME in chunks, flushed, and then the first frame is
 * overwritten with the finished tag. That order matters, since the tag describes the whole stream
 * and can be filled in only after the flush.
 */
#include "content/src/sound/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace mb::content {

std::vector<std::uint8_t> encodeMp3(const Sound& sound, const Mp3Options& options) {
  if (sound.channels != 1 && sound.channels != 2)
    throw std::runtime_error("mp3: 1 or 2 channels only");
  // The deleter closes the encoder on every way out, including the throws below.
  std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
  if (!lame) throw std::runtime_error("mp3: lame_init failed");
  lame_set_in_samplerate(lame.get(), kSampleRate);
  lame_set_out_samplerate(lame.get(), kSampleRate);
  lame_set_num_channels(lame.get(), sound.channels);
  lame_set_mode(lame.get(), sound.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame.get(), options.kbps);
  lame_set_quality(lame.get(), options.quality);
  lame_set_bWriteVbrTag(lame.get(), 1);            // reserve the first frame for the tag
  lame_set_write_id3tag_automatic(lame.get(), 0);  // no ID3: the tag frame must come first
  if (lame_init_params(lame.get()) < 0) throw std::runtime_error("mp3: bad encoder parameters");

  const std::size_t frames = sound.frames();
  std::vector<float> left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    left[i] = std::clamp(sound.samples[i * sound.channels], -1.0f, 1.0f);
    // For stereo this reads index i * 2 + 1. For mono the offset is 0, so right is a copy of left.
    right[i] = std::clamp(sound.samples[i * sound.channels + sound.channels - 1], -1.0f, 1.0f);
  }

  std::vector<std::uint8_t> out;
  constexpr std::size_t kChunk = 8192;
  // LAME's stated worst case is 1.25 bytes per sample plus 7200, here 8192 * 5 / 4 + 7200 = 17440
  // bytes for a full chunk.
  std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
  for (std::size_t at = 0; at < frames; at += kChunk) {
    const int n = static_cast<int>(std::min(kChunk, frames - at));
    const int bytes =
        lame_encode_buffer_ieee_float(lame.get(), left.data() + at, right.data() + at, n,
                                      buffer.data(), static_cast<int>(buffer.size()));
    if (bytes < 0) throw std::runtime_error("mp3: encoding failed");
    out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
  }
  // LAME holds samples back between calls; the flush pads and emits the last frames, without which
  // the end of the sound would be lost.
  const int bytes = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (bytes < 0) throw std::runtime_error("mp3: flush failed");
  out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);

  // The stream began with a placeholder frame of the tag's size; the finished tag replaces it.
  std::vector<unsigned char> tag(out.size());
  // LAME returns the size it needs when the buffer is too small, so a result larger than the
  // stream is rejected before the copy.
  const std::size_t tagSize = lame_get_lametag_frame(lame.get(), tag.data(), tag.size());
  if (tagSize == 0 || tagSize > out.size()) throw std::runtime_error("mp3: no LAME tag frame");
  std::memcpy(out.data(), tag.data(), tagSize);
  return out;
}

}  // namespace mb::content
