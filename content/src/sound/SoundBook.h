#pragma once
// The game's sounds as data: one-shot effects in sounds/effects.json (keyed by the file's
// content path), shared instruments in sounds/instruments.json and one track per music file
// in sounds/tracks/<file name without extension>.json.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/src/common/DataDir.h"
#include "content/src/sound/Mp3Encoder.h"
#include "content/src/sound/Sequencer.h"
#include "content/src/sound/Synth.h"

namespace mb::content {

struct SoundRecipe {
  bool isTrack = false;
  EffectDesc effect;
  TrackDesc track;
  Mp3Options mp3;
};

VoiceDesc parseVoice(const nlohmann::json& j);
Instrument parseInstrument(const nlohmann::json& j);
// Instruments named in `shared` may be overridden or added to by the track's own table.
TrackDesc parseTrack(const nlohmann::json& j, const nlohmann::json& shared);

class SoundBook {
 public:
  explicit SoundBook(const DataDir& data) : data_(data) {}
  // The recipe of a "music/..." path; throws std::runtime_error when none is written.
  SoundRecipe recipe(const std::string& path) const;
  Sound render(const SoundRecipe& recipe) const;
  // Renders and encodes the file named by `path`.
  std::vector<std::uint8_t> makeFile(const std::string& path) const;

 private:
  const DataDir& data_;
  mutable std::optional<nlohmann::json> effects_;
};

}  // namespace mb::content
