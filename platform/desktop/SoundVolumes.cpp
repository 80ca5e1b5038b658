/*
 * Wraps another audio output and scales each effect's gain on its way through, while the music
 * volume goes straight to SDL_mixer, past the wrapped output.
 */
#include "platform/desktop/SoundVolumes.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <string>

namespace mb::desktop {

VolumeBackend::VolumeBackend(std::unique_ptr<AudioBackend> inner, int musicVolume, int sfxVolume)
    : inner_(std::move(inner)) {
  setVolumes(musicVolume, sfxVolume, false);
}

void VolumeBackend::setVolumes(int musicVolume, int sfxVolume, bool muted) {
  // Out-of-range volumes are clamped, so 150 acts as 100; 50 gives effects a factor of 0.5.
  sfxGain_ = muted ? 0.0f : static_cast<float>(std::clamp(sfxVolume, 0, 100)) / 100.0f;
  // The mixer keeps one music volume for every track it plays.
  if (std::string(inner_->name()) == "sdl-mixer")
    Mix_VolumeMusic(muted ? 0 : std::clamp(musicVolume, 0, 100) * MIX_MAX_VOLUME / 100);
}

EffectId VolumeBackend::playEffect(const std::string& path, const EffectSettings& settings) {
  EffectSettings scaled = settings;
  scaled.gain = settings.gain * sfxGain_;
  return inner_->playEffect(path, scaled);
}

}  // namespace mb::desktop
