#pragma once
// What a sound output must offer the audio engine. Paths are the game's own ("music/x.mp3");
// a backend resolves them through FileUtils. A file that cannot be opened or decoded is
// reported once per path through reportUnopenable(), and the call plays nothing.
#include <cstdint>
#include <set>
#include <string>

namespace mb {

// Names one playing effect; 0 means "nothing is playing".
using EffectId = std::uint32_t;

// How one effect is played. The engine hands backends values already brought into range:
// pitch in [kMinPitch, kMaxPitch], pan in [-1, 1] (left to right), gain in [0, 1].
struct EffectSettings {
  static constexpr float kMinPitch = 0.5f;
  static constexpr float kMaxPitch = 2.0f;
  bool loop = false;
  float pitch = 1.0f;
  float pan = 0.0f;
  float gain = 1.0f;
};

class AudioBackend {
 public:
  AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;
  virtual ~AudioBackend() = default;

  // Short name for logs and the state dump ("sdl-mixer", "recording").
  virtual const char* name() const = 0;

  // Replaces whatever track is loaded by `path`, unpaused. False when it cannot play.
  virtual bool playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  // A track has been started, is not paused and has not ended.
  virtual bool isMusicPlaying() const = 0;
  virtual bool isMusicPaused() const = 0;

  // Starts a one-shot (or looping) effect; returns its id, or 0 when nothing plays.
  virtual EffectId playEffect(const std::string& path, const EffectSettings& settings) = 0;
  // Stops that effect if it is still playing; an id that has ended or was never given is
  // ignored (it never stops a later effect).
  virtual void stopEffect(EffectId id) = 0;
  virtual void stopAllEffects() = 0;
  // Loads the effect now so its first play does not stall a frame.
  virtual void preloadEffect(const std::string& path) = 0;
  virtual void pauseEffects() = 0;
  virtual void resumeEffects() = 0;

 protected:
  // Logs "audio: cannot open <full path>: <reason>" the first time `fullPath` fails.
  void reportUnopenable(const std::string& fullPath, const std::string& reason);

 private:
  std::set<std::string> reported_;
};

}  // namespace mb
