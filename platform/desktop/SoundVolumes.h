#pragma once
// The player's music and effects volumes (0..100) put on an audio output: effects are played
// at their gain times the effects volume; the music volume is the mixer's.
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace mb::desktop {

class VolumeBackend : public AudioBackend {
 public:
  VolumeBackend(std::unique_ptr<AudioBackend> inner, int musicVolume, int sfxVolume);

  const char* name() const override { return inner_->name(); }
  bool playMusic(const std::string& path, bool loop) override {
    return inner_->playMusic(path, loop);
  }
  void stopMusic() override { inner_->stopMusic(); }
  void pauseMusic() override { inner_->pauseMusic(); }
  void resumeMusic() override { inner_->resumeMusic(); }
  bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }
  bool isMusicPaused() const override { return inner_->isMusicPaused(); }
  EffectId playEffect(const std::string& path, const EffectSettings& settings) override;
  void stopEffect(EffectId id) override { inner_->stopEffect(id); }
  void stopAllEffects() override { inner_->stopAllEffects(); }
  void preloadEffect(const std::string& path) override { inner_->preloadEffect(path); }
  void pauseEffects() override { inner_->pauseEffects(); }
  void resumeEffects() override { inner_->resumeEffects(); }

  AudioBackend& inner() { return *inner_; }
  // The options screen's changes, heard at once: the music's volume now, effects from the
  // next one played. Muted plays everything at volume 0.
  void setVolumes(int musicVolume, int sfxVolume, bool muted);

 private:
  std::unique_ptr<AudioBackend> inner_;
  float sfxGain_;
};

}  // namespace mb::desktop
