#pragma once
// Sound through SDL_mixer: MP3 music streamed from its file, effects decoded once and kept
// by path, one mixer channel per playing effect (more channels are made when all are busy).
// Only one can be open at a time, since the mixer is one per process.
#include <cstddef>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace mb {

class SdlMixerBackend : public AudioBackend {
 public:
  // Opens the default sound device. When there is none (or one is already open) it logs one
  // line and returns a recording backend, so the game runs on without sound.
  static std::unique_ptr<AudioBackend> open();
  ~SdlMixerBackend() override;

  const char* name() const override { return "sdl-mixer"; }
  bool playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override;
  bool isMusicPaused() const override;
  EffectId playEffect(const std::string& path, const EffectSettings& settings) override;
  void stopEffect(EffectId id) override;
  void stopAllEffects() override;
  void preloadEffect(const std::string& path) override;
  void pauseEffects() override;
  void resumeEffects() override;

  // The mixer channel an effect is playing on, or -1 once it has ended.
  int channelOf(EffectId id) const;
  int channelCount() const;

  // An effect asked for at another pitch plays a resampled copy of it. The copies are kept
  // for the next time within this many bytes; past it, those played least recently go
  // (never one still playing, so a burst of sounds may pass it until they end).
  static constexpr std::size_t kResampledBudget = std::size_t{4} << 20;
  std::size_t resampledBytes() const;
  std::size_t resampledCopies() const;
  void setResampledBudget(std::size_t bytes);

 private:
  struct State;
  explicit SdlMixerBackend(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace mb
