/*
 * Passes music and effect requests to the installed backend, first bringing effect settings into
 * the range backends are promised. The engine itself remembers the track last asked for and the
 * pitch variation; whether something is playing is asked of the backend.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/RecordingBackend.h"
#include "engine/services/Services.h"

namespace mb {

namespace {
// NaN is handled first because std::clamp would pass it through.
float clampOr(float value, float low, float high, float neutral) {
  if (std::isnan(value)) return neutral;
  return std::clamp(value, low, high);
}
}  // namespace

AudioEngine& AudioEngine::shared() { return Services::current().audio(); }

AudioEngine::AudioEngine() : backend_(std::make_unique<RecordingBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  // The old output goes first so its sounds stop before the new one is heard.
  backend_.reset();
  // The other methods use `backend_` unchecked, so it must not stay null.
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingBackend>();
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  // Recorded even if the track fails to start; continueBackgroundMusic() also asks whether music
  // is playing, so a failed track is tried again.
  musicPath_ = path;
  backend_->playMusic(path, loop);
}

void AudioEngine::continueBackgroundMusic(const std::string& path, bool loop) {
  if (path == musicPath_ && backend_->isMusicPlaying() && !backend_->isMusicPaused()) return;
  playBackgroundMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic() {
  musicPath_.clear();
  backend_->stopMusic();
}
void AudioEngine::pauseBackgroundMusic() { backend_->pauseMusic(); }
void AudioEngine::resumeBackgroundMusic() { backend_->resumeMusic(); }
bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }
bool AudioEngine::isBackgroundMusicPaused() const { return backend_->isMusicPaused(); }

EffectId AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
  EffectSettings settings;
  settings.loop = loop;
  settings.pitch = clampOr(pitch, EffectSettings::kMinPitch, EffectSettings::kMaxPitch, 1.0f);
  // Applied after clamping, yet still in range: the spread is at most 0.25, giving 0.75 to 1.25. A
  // NaN pitch has become 1 and is varied too.
  if (pitchSpread_ > 0 && settings.pitch == 1.0f) {
    std::uniform_real_distribution<float> spread(-pitchSpread_, pitchSpread_);
    settings.pitch += spread(pitchRandom_);
  }
  settings.pan = clampOr(pan, -1.0f, 1.0f, 0.0f);
  settings.gain = clampOr(gain, 0.0f, 1.0f, 1.0f);
  return backend_->playEffect(path, settings);
}

void AudioEngine::stopEffect(EffectId id) {
  if (id != 0) backend_->stopEffect(id);
}

void AudioEngine::stopAllEffects() { backend_->stopAllEffects(); }
void AudioEngine::preloadEffect(const std::string& path) { backend_->preloadEffect(path); }

void AudioEngine::varyEffectPitch(float spread, unsigned seed) {
  pitchSpread_ = std::clamp(spread, 0.0f, 0.25f);
  pitchRandom_.seed(seed);
}

void AudioEngine::pauseAll() {
  backend_->pauseMusic();
  backend_->pauseEffects();
}

void AudioEngine::resumeAll() {
  backend_->resumeMusic();
  backend_->resumeEffects();
}

}  // namespace mb
