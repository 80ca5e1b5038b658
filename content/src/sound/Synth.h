#pragma once
// A small additive/subtractive synth. Every sound of the game is a list of voices described
// as data; a voice is one oscillator (or noise) with a pitch sweep, an envelope, an optional
// filter sweep, formants, FM and vibrato. Rendering is plain arithmetic on doubles and a
// seeded noise generator, so the same table always gives the same samples.
#include <cstdint>
#include <vector>

namespace mb::content {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Triangle, Saw, Square, Noise };
enum class FilterKind { None, LowPass, HighPass, BandPass };

struct Envelope {
  double attack = 0.002;  // seconds to full level
  double decay = 0.05;    // seconds from full level to `sustain`
  double sustain = 1.0;   // level held until the gate closes
  double release = 0.05;  // seconds from the gate's end to silence
};

struct FilterDesc {
  FilterKind kind = FilterKind::None;
  double cutoff = 1000.0;  // Hz at the voice's start
  double cutoffEnd = 0.0;  // Hz at the end of the gate; 0 keeps `cutoff`
  double q = 0.707;
};

struct VoiceDesc {
  Wave wave = Wave::Sine;
  double freq = 440.0;     // Hz (or a multiple of the note, see Instrument)
  double freqEnd = 0.0;    // sweep target; 0 means no sweep
  double sweepTime = 0.0;  // seconds the sweep takes; 0 = the whole gate
  double start = 0.0;      // seconds after the sound begins
  double gate = 0.1;       // seconds the voice is held before its release
  Envelope env;
  FilterDesc filter;
  std::vector<double> formants;  // band-pass centres summed after the filter (vowels)
  double formantQ = 8.0;
  double fmRatio = 0.0;  // sine modulator at freq x ratio; 0 = off
  double fmIndex = 0.0;
  double fmIndexEnd = -1.0;   // negative keeps fmIndex
  double vibratoRate = 0.0;   // Hz
  double vibratoDepth = 0.0;  // semitones
  int unison = 1;             // detuned copies spread over +-detuneCents
  double detuneCents = 0.0;
  double pulseWidth = 0.5;  // square wave duty
  double gain = 1.0;
  double pan = 0.0;        // -1 left .. 1 right (stereo tracks only)
  std::uint32_t seed = 1;  // noise seed
};

// Seconds from the voice's own start until it is silent.
double voiceLength(const VoiceDesc& v);

// One voice as mono samples, starting at its own time zero (`start` is the caller's business).
std::vector<float> renderVoice(const VoiceDesc& v);

// Interleaved float samples in -1..1.
struct Sound {
  int channels = 1;
  std::vector<float> samples;
  std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

struct EffectDesc {
  std::vector<VoiceDesc> voices;
  double level = 0.9;  // peak the effect is normalised to
};

// Mixes the voices of a one-shot effect into a mono sound, normalised to `level`, with a
// few milliseconds of fade at both ends so no effect starts or stops with a click.
Sound renderEffect(const EffectDesc& effect);

}  // namespace mb::content
