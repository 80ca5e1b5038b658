#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/PitchShift.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace mb {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
constexpr int kFirstMixChannels = 16;
// A game that leaks looping effects must not take the mixer down with it.
constexpr int kMaxMixChannels = 256;

// SDL_mixer is one per process.
bool deviceOpen = false;

bool hasMp3Extension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".mp3";
}

// Pitch is resampled in steps of 1/100; pitch 1 plays the decoded chunk itself.
int pitchKey(float pitch) { return static_cast<int>(std::lround(pitch * 100.0f)); }

}  // namespace

struct SdlMixerBackend::State {
  // A resampled copy of a chunk. The mixer does not own `samples` (QuickLoad_RAW).
  struct Pitched {
    std::vector<Uint8> samples;
    Mix_Chunk* chunk = nullptr;
    long lastPlayed = 0;  // the copy's place in the order copies were asked for
  };

  Uint16 format = MIX_DEFAULT_FORMAT;
  int outputChannels = kOutputChannels;
  // Decoded effects by full path; null marks a file that failed, so it is not retried.
  std::map<std::string, Mix_Chunk*> chunks;
  // Copies are made as effects are asked for at pitches they do not have yet. Every effect
  // at every pitch step would be tens of megabytes, reached only over an hour or more of
  // play, so the copies are kept within a budget instead: past it, those played least
  // recently go (none that a channel is playing), and are made again when asked for.
  std::map<std::pair<std::string, int>, Pitched> pitched;
  std::size_t pitchedBytes = 0;
  std::size_t pitchedBudget = SdlMixerBackend::kResampledBudget;
  long pitchedAsked = 0;
  std::map<std::string, Mix_Music*> music;
  // A track streams from its file's bytes while it plays, so they are kept with it.
  std::map<std::string, std::string> musicBytes;
  // Which effect each mixer channel was last given: a stale id never stops a newer sound.
  std::vector<EffectId> owners;
  EffectId nextEffect = 1;

  ~State() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [key, p] : pitched) Mix_FreeChunk(p.chunk);
    for (auto& [path, chunk] : chunks)
      if (chunk) Mix_FreeChunk(chunk);
    for (auto& [path, track] : music)
      if (track) Mix_FreeMusic(track);
  }

  Mix_Chunk* resampled(const std::string& full, Mix_Chunk* base, int key);
  // Frees the copies played least recently, none playing now, until `more` bytes fit.
  void makeRoomForCopy(std::size_t more);
  bool chunkPlaying(const Mix_Chunk* chunk) const;
  int freeChannel();
};

bool SdlMixerBackend::State::chunkPlaying(const Mix_Chunk* chunk) const {
  const int channels = Mix_AllocateChannels(-1);
  for (int c = 0; c < channels; ++c)
    if (Mix_Playing(c) && Mix_GetChunk(c) == chunk) return true;
  return false;
}

void SdlMixerBackend::State::makeRoomForCopy(std::size_t more) {
  while (pitchedBytes + more > pitchedBudget) {
    auto oldest = pitched.end();
    for (auto it = pitched.begin(); it != pitched.end(); ++it)
      if ((oldest == pitched.end() || it->second.lastPlayed < oldest->second.lastPlayed) &&
          !chunkPlaying(it->second.chunk))
        oldest = it;
    if (oldest == pitched.end()) return;  // all playing: they go once they have ended
    pitchedBytes -= oldest->second.samples.size();
    Mix_FreeChunk(oldest->second.chunk);
    pitched.erase(oldest);
  }
}

Mix_Chunk* SdlMixerBackend::State::resampled(const std::string& full, Mix_Chunk* base, int key) {
  auto found = pitched.find({full, key});
  if (found != pitched.end()) {
    found->second.lastPlayed = ++pitchedAsked;
    return found->second.chunk;
  }
  const double pitch = key / 100.0;
  Pitched p;
  if (format == AUDIO_S16SYS) {
    std::span<const Sint16> in(reinterpret_cast<const Sint16*>(base->abuf), base->alen / 2);
    auto out = audio_detail::pitchShift(in, outputChannels, pitch);
    p.samples.resize(out.size() * sizeof(Sint16));
    std::memcpy(p.samples.data(), out.data(), p.samples.size());
  } else if (format == AUDIO_F32SYS) {
    std::span<const float> in(reinterpret_cast<const float*>(base->abuf), base->alen / 4);
    auto out = audio_detail::pitchShift(in, outputChannels, pitch);
    p.samples.resize(out.size() * sizeof(float));
    std::memcpy(p.samples.data(), out.data(), p.samples.size());
  } else {
    // Another device format: play the chunk at its own pitch rather than not at all.
    return base;
  }
  if (p.samples.empty()) return base;
  makeRoomForCopy(p.samples.size());
  p.chunk = Mix_QuickLoad_RAW(p.samples.data(), static_cast<Uint32>(p.samples.size()));
  if (!p.chunk) return base;
  Mix_Chunk* chunk = p.chunk;
  p.lastPlayed = ++pitchedAsked;
  pitchedBytes += p.samples.size();
  pitched.emplace(std::make_pair(full, key), std::move(p));
  return chunk;
}

int SdlMixerBackend::State::freeChannel() {
  int channel = Mix_GroupAvailable(-1);
  if (channel >= 0) return channel;
  const int count = Mix_AllocateChannels(-1);
  if (count >= kMaxMixChannels) return -1;
  Mix_AllocateChannels(std::min(count * 2, kMaxMixChannels));
  owners.resize(static_cast<std::size_t>(Mix_AllocateChannels(-1)), 0);
  return Mix_GroupAvailable(-1);
}

std::unique_ptr<AudioBackend> SdlMixerBackend::open() {
  if (deviceOpen) {
    log("audio: the sound device is already open; this output plays nothing");
    return std::make_unique<RecordingBackend>();
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio: no sound device (%s); playing nothing", SDL_GetError());
    return std::make_unique<RecordingBackend>();
  }
  // MP3 support is probed, not required: without it music logs "cannot open" per file.
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
    log("audio: no sound device (%s); playing nothing", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<RecordingBackend>();
  }
  auto state = std::make_unique<State>();
  int frequency = 0;
  Mix_QuerySpec(&frequency, &state->format, &state->outputChannels);
  state->owners.assign(static_cast<std::size_t>(Mix_AllocateChannels(kFirstMixChannels)), 0);
  deviceOpen = true;
  return std::unique_ptr<AudioBackend>(new SdlMixerBackend(std::move(state)));
}

SdlMixerBackend::SdlMixerBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

SdlMixerBackend::~SdlMixerBackend() {
  state_.reset();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  deviceOpen = false;
}

bool SdlMixerBackend::playMusic(const std::string& path, bool loop) {
  // The old track goes even when the new one cannot play: the screen asked for its own.
  Mix_HaltMusic();
  const std::string full = FileUtils::shared().fullPath(path);
  auto found = state_->music.find(full);
  if (found == state_->music.end()) {
    Mix_Music* track = nullptr;
    FileRead read = readFile(full, FileKind::Music);
    std::string problem = read.reason;
    if (read.ok()) {
      const std::string& bytes = state_->musicBytes[full] = std::move(read.bytes);
      // The decoder is chosen from the file's content, or named for ".mp3" in any case.
      SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
      if (file) track = Mix_LoadMUSType_RW(file, hasMp3Extension(full) ? MUS_MP3 : MUS_NONE, 1);
      if (!track) {
        problem = Mix_GetError();
        state_->musicBytes.erase(full);
      }
    }
    if (!track) reportUnopenable(full, problem);
    found = state_->music.emplace(full, track).first;
  }
  if (!found->second) return false;
  if (Mix_PlayMusic(found->second, loop ? -1 : 1) != 0) return false;
  // A pause from the previous track must not hold the new one.
  Mix_ResumeMusic();
  return true;
}

void SdlMixerBackend::stopMusic() { Mix_HaltMusic(); }
void SdlMixerBackend::pauseMusic() { Mix_PauseMusic(); }
void SdlMixerBackend::resumeMusic() { Mix_ResumeMusic(); }
bool SdlMixerBackend::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
bool SdlMixerBackend::isMusicPaused() const { return Mix_PlayingMusic() && Mix_PausedMusic(); }

EffectId SdlMixerBackend::playEffect(const std::string& path, const EffectSettings& settings) {
  const std::string full = FileUtils::shared().fullPath(path);
  preloadEffect(path);
  Mix_Chunk* chunk = state_->chunks[full];
  if (!chunk) return 0;
  const int key = pitchKey(settings.pitch);
  if (key != 100) chunk = state_->resampled(full, chunk, key);

  const int channel = state_->freeChannel();
  if (channel < 0) return 0;
  // Balance, not constant power: pan 0 leaves both sides at full level.
  const float pan = settings.pan;
  const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
  const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
  Mix_SetPanning(channel, left, right);
  Mix_Volume(channel, static_cast<int>(std::lround(settings.gain * MIX_MAX_VOLUME)));
  if (Mix_PlayChannel(channel, chunk, settings.loop ? -1 : 0) < 0) return 0;

  EffectId id = state_->nextEffect++;
  if (state_->nextEffect == 0) state_->nextEffect = 1;
  auto& owners = state_->owners;
  if (static_cast<std::size_t>(channel) >= owners.size()) owners.resize(channel + 1, 0);
  owners[static_cast<std::size_t>(channel)] = id;
  return id;
}

int SdlMixerBackend::channelOf(EffectId id) const {
  if (id == 0) return -1;
  const auto& owners = state_->owners;
  auto at = std::find(owners.begin(), owners.end(), id);
  if (at == owners.end()) return -1;
  int channel = static_cast<int>(at - owners.begin());
  return Mix_Playing(channel) ? channel : -1;
}

void SdlMixerBackend::stopEffect(EffectId id) {
  int channel = channelOf(id);
  if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlMixerBackend::stopAllEffects() {
  Mix_HaltChannel(-1);
  std::fill(state_->owners.begin(), state_->owners.end(), 0);
}

void SdlMixerBackend::preloadEffect(const std::string& path) {
  const std::string full = FileUtils::shared().fullPath(path);
  if (state_->chunks.count(full)) return;
  Mix_Chunk* chunk = nullptr;
  FileRead read = readFile(full, FileKind::Sound);
  std::string problem = read.reason;
  if (read.ok()) {
    // The chunk is decoded at once; the file's bytes are not needed after.
    SDL_RWops* file = SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size()));
    if (file) chunk = Mix_LoadWAV_RW(file, 1);
    if (!chunk) problem = Mix_GetError();
  }
  if (!chunk) reportUnopenable(full, problem);
  state_->chunks.emplace(full, chunk);
}

void SdlMixerBackend::pauseEffects() {
  // SDL_mixer marks a paused channel with the tick count, so a pause in SDL's first
  // millisecond (tick 0) would leave every channel playing: wait that millisecond out.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  Mix_Pause(-1);
}
void SdlMixerBackend::resumeEffects() { Mix_Resume(-1); }
int SdlMixerBackend::channelCount() const { return Mix_AllocateChannels(-1); }

std::size_t SdlMixerBackend::resampledBytes() const { return state_->pitchedBytes; }
std::size_t SdlMixerBackend::resampledCopies() const { return state_->pitched.size(); }
void SdlMixerBackend::setResampledBudget(std::size_t bytes) { state_->pitchedBudget = bytes; }

}  // namespace mb
