/*
 * Each request becomes an entry in a bounded log, while a few flags model what would be heard.
 * Play calls still resolve the path and check the file, so an unusable sound is reported and
 * refused although nothing is played. Every request goes through record(), which alone grows the
 * log and the total. describe() and AudioCall::toJson() choose their fields by the call's name, so
 * the strings given to named() must match the ones compared there.
 */
#include "engine/audio/RecordingBackend.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace mb {

namespace {
AudioCall named(const char* call, const std::string& path = {}) {
  AudioCall entry;
  entry.call = call;
  entry.path = path;
  return entry;
}
}  // namespace

std::string AudioCall::describe() const {
  std::string text = call;
  if (!path.empty()) text += " " + path;
  if (call == "playBackgroundMusic") text += format(" loop=%d", loop ? 1 : 0);
  if (call == "playEffect")
    text +=
        format(" loop=%d pitch=%g pan=%g gain=%g -> %u", loop ? 1 : 0, pitch, pan, gain, effect);
  if (call == "stopEffect") text += format(" %u", effect);
  return text;
}

nlohmann::json AudioCall::toJson() const {
  nlohmann::json entry = {{"call", call}};
  if (!path.empty()) entry["path"] = path;
  if (call == "playBackgroundMusic") entry["loop"] = loop;
  if (call == "playEffect") {
    entry["loop"] = loop;
    entry["pitch"] = pitch;
    entry["pan"] = pan;
    entry["gain"] = gain;
  }
  if (call == "playEffect" || call == "stopEffect") entry["effect"] = effect;
  return entry;
}

// A limit of 0 becomes 1, so the newest call stays readable until the log is cleared.
RecordingBackend::RecordingBackend(std::size_t kept) : kept_(std::max<std::size_t>(kept, 1)) {}

void RecordingBackend::record(AudioCall call) {
  // The total also counts entries dropped below: with a limit of 2, three calls leave two entries
  // and a total of 3.
  ++total_;
  calls_.push_back(std::move(call));
  if (calls_.size() > kept_) calls_.pop_front();
}

bool RecordingBackend::checkSoundFile(const std::string& path, FileKind kind) {
  const std::string full = FileUtils::shared().fullPath(path);
  FileRead check = checkFile(full, kind);
  if (check.ok()) return true;
  reportUnopenable(full, check.reason);
  return false;
}

bool RecordingBackend::playMusic(const std::string& path, bool loop) {
  AudioCall call = named("playBackgroundMusic", path);
  call.loop = loop;
  // Logged before the file is checked, so a track that cannot play still shows as requested.
  record(std::move(call));
  // The old track goes even when the new one cannot play: the screen asked for its own.
  musicOn_ = checkSoundFile(path, FileKind::Music);
  // A failed start clears the path and the loop flag too, so neither describes a track that is not
  // on.
  musicPath_ = musicOn_ ? path : std::string();
  musicLoop_ = musicOn_ && loop;
  musicPaused_ = false;
  return musicOn_;
}

void RecordingBackend::stopMusic() {
  record(named("stopBackgroundMusic"));
  musicOn_ = false;
  musicPaused_ = false;
  musicPath_.clear();
}

void RecordingBackend::pauseMusic() {
  record(named("pauseBackgroundMusic"));
  // With no track on there is nothing to hold: the call is logged but the flag stays false.
  if (musicOn_) musicPaused_ = true;
}

void RecordingBackend::resumeMusic() {
  record(named("resumeBackgroundMusic"));
  musicPaused_ = false;
}

EffectId RecordingBackend::playEffect(const std::string& path, const EffectSettings& settings) {
  AudioCall call = named("playEffect", path);
  call.loop = settings.loop;
  call.pitch = settings.pitch;
  call.pan = settings.pan;
  call.gain = settings.gain;
  if (checkSoundFile(path, FileKind::Sound)) {
    call.effect = nextEffect_++;
    // Id 0 means that no effect was started, so the counter skips it when it wraps round.
    if (nextEffect_ == 0) nextEffect_ = 1;
    if (settings.loop) looping_.push_back(call.effect);
  }
  // The entry is logged last because it carries the new id, which stays 0 when the file failed.
  // The id is taken out before the entry is moved away.
  EffectId id = call.effect;
  record(std::move(call));
  return id;
}

void RecordingBackend::stopEffect(EffectId id) {
  AudioCall call = named("stopEffect");
  call.effect = id;
  record(std::move(call));
  // An id that is not looping, such as a one-shot's or 0, removes nothing.
  std::erase(looping_, id);
}

void RecordingBackend::stopAllEffects() {
  record(named("stopAllEffects"));
  looping_.clear();
}

void RecordingBackend::preloadEffect(const std::string& path) {
  record(named("preloadEffect", path));
  checkSoundFile(path, FileKind::Sound);
}

void RecordingBackend::pauseEffects() {
  record(named("pauseAllEffects"));
  // The looping list is left alone, so loopingEffects() still names loops that are paused.
  effectsPaused_ = true;
}

void RecordingBackend::resumeEffects() {
  record(named("resumeAllEffects"));
  effectsPaused_ = false;
}

std::vector<std::string> RecordingBackend::describeCalls() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& c : calls_) out.push_back(c.describe());
  return out;
}

nlohmann::json RecordingBackend::toJson(std::size_t count) const {
  nlohmann::json out = nlohmann::json::array();
  // With 5 kept calls and a count of 2 this skips 3. Comparing first keeps the unsigned
  // subtraction from wrapping when fewer calls are kept than asked for.
  std::size_t skip = calls_.size() > count ? calls_.size() - count : 0;
  for (std::size_t i = skip; i < calls_.size(); ++i) out.push_back(calls_[i].toJson());
  return out;
}

}  // namespace mb
