#pragma once
// The game's audio: one looping (or once-through) background track and any number of
// one-shot effects, all named by content path ("music/MainBg.MP3"). It forwards to a
// backend: the SDL_mixer output in the program, the silent recording one in headless runs
// and tests (the default until the program installs another). A missing or unreadable file
// logs one line the first time and plays nothing.
#include <memory>
#include <random>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace mb {

class AudioEngine {
 public:
  static AudioEngine& shared();

  // Starting a track replaces the one playing, and plays even if music was paused.
  void playBackgroundMusic(const std::string& path, bool loop = true);
  // Starts the track unless it is the one already playing (and not paused), which then
  // carries on where it is: screens that share a track hand it on without a restart.
  void continueBackgroundMusic(const std::string& path, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  bool isBackgroundMusicPaused() const;

  // Pitch is clamped to [0.5, 2], pan to [-1, 1], gain to [0, 1]; NaN gives the neutral
  // value. Returns 0 when nothing plays.
  EffectId playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                      float pan = 0.0f, float gain = 1.0f);
  void stopEffect(EffectId id);
  void stopAllEffects();
  void preloadEffect(const std::string& path);
  // Effects asked for at the neutral pitch play up to `spread` (a fraction, such as 0.04)
  // higher or lower, drawn from a generator of the audio's own seeded with `seed`, so a
  // slash repeated does not sound the same each time. 0 (the default) turns it off.
  void varyEffectPitch(float spread, unsigned seed);

  // The app going to the background and coming back: music and effects hold and go on.
  // Resuming resumes the music even if the game had paused it itself.
  void pauseAll();
  void resumeAll();

  // Installs the output; null installs a fresh recording backend. The old backend (and any
  // sound it was playing) is released. The sound device is one per process, so release an
  // SDL_mixer output (setBackend(nullptr)) before opening another, and before SDL_Quit.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  const AudioBackend& backend() const { return *backend_; }

 private:
  friend class Services;
  AudioEngine();
  std::unique_ptr<AudioBackend> backend_;
  std::string musicPath_;  // the track last started, until it is stopped
  float pitchSpread_ = 0;
  std::minstd_rand pitchRandom_;
};

}  // namespace mb
