#pragma once
// The silent backend: plays nothing, keeps the last calls in order as readable entries, and
// tracks what would be audible. Used for headless runs, for tests, for the state dump, and
// whenever no sound device can be opened. Nothing here measures a sound's length, so a
// one-shot effect counts as ended at once and a non-looping track as playing until stopped.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioBackend.h"
#include "engine/platform/FileUtils.h"

namespace mb {

// One call as the game made it. `path` is empty for calls that take none; `effect` is the
// id a playEffect returned or the one a stopEffect named.
struct AudioCall {
  std::string call;
  std::string path;
  bool loop = false;
  float pitch = 1.0f;
  float pan = 0.0f;
  float gain = 1.0f;
  EffectId effect = 0;

  // "playEffect music/kan1.mp3 loop=0 pitch=1 pan=0 gain=1 -> 3", "stopAllEffects", ...
  std::string describe() const;
  nlohmann::json toJson() const;
  bool operator==(const AudioCall&) const = default;
};

class RecordingBackend : public AudioBackend {
 public:
  static constexpr std::size_t kDefaultKept = 256;
  explicit RecordingBackend(std::size_t kept = kDefaultKept);

  const char* name() const override { return "recording"; }
  bool playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override { return musicOn_ && !musicPaused_; }
  bool isMusicPaused() const override { return musicOn_ && musicPaused_; }
  EffectId playEffect(const std::string& path, const EffectSettings& settings) override;
  void stopEffect(EffectId id) override;
  void stopAllEffects() override;
  void preloadEffect(const std::string& path) override;
  void pauseEffects() override;
  void resumeEffects() override;

  // The kept calls, oldest first, and how many were made in all.
  const std::deque<AudioCall>& calls() const { return calls_; }
  std::size_t totalCalls() const { return total_; }
  std::vector<std::string> describeCalls() const;
  // The last `count` kept calls as a JSON array, oldest first.
  nlohmann::json toJson(std::size_t count = kDefaultKept) const;
  void clearCalls() { calls_.clear(); }

  // What would be heard now.
  const std::string& musicPath() const { return musicPath_; }
  bool musicLoops() const { return musicLoop_; }
  const std::vector<EffectId>& loopingEffects() const { return looping_; }
  bool effectsPaused() const { return effectsPaused_; }

 private:
  void record(AudioCall call);
  // True when the file could be read as `kind` (see readFile); otherwise reports it once.
  bool checkSoundFile(const std::string& path, FileKind kind);

  std::size_t kept_;
  std::size_t total_ = 0;
  std::deque<AudioCall> calls_;
  std::string musicPath_;
  bool musicLoop_ = false;
  bool musicOn_ = false;
  bool musicPaused_ = false;
  bool effectsPaused_ = false;
  EffectId nextEffect_ = 1;
  std::vector<EffectId> looping_;
};

}  // namespace mb
