/*
 * Turns voice descriptions into float samples. renderEffect() sizes one mono buffer, adds each
 * voice's renderVoice() output at that voice's start, then scales the mix to the wanted peak and
 * fades its ends. Within a voice, samples pass from pitch through oscillator or noise, filter and
 * formants to the envelope and gain. Phases, filter memory and noise state are local to one
 * renderVoice() call, so voices do not influence each other.
 */
#include "content/src/sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mb::content {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Zero-delay state-variable filter: stable under fast cutoff sweeps, which the swishes need.
class StateVariableFilter {
 public:
  // Sets only the coefficients and keeps the filter's memory, so it can be called in the middle of
  // a sound. It has to run before the first step(), as the initial zeros give no low or band
  // output.
  void tune(double cutoff, double q) {
    // The upper limit, 19845 Hz, keeps the tangent's argument below pi/2, where it would blow up.
    cutoff = std::clamp(cutoff, 10.0, 0.45 * kSampleRate);
    g_ = std::tan(std::numbers::pi * cutoff / kSampleRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  // Returns low, band (unity peak) and high outputs for one input sample.
  void step(double in, double& low, double& band, double& high) {
    const double v3 = in - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low = v2;
    // Scaling by k_ holds the band's peak at 1 whatever q is; the three outputs add up to the
    // input.
    band = k_ * v1;
    high = in - k_ * v1 - v2;
  }

 private:
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Band-limited step correction for the saw and square edges.
double polyBlep(double t, double dt) {
  // t is the phase in 0..1 and dt its step per sample, so only samples next to the wrap change. A
  // saw at p = 0 becomes -1 - (-1) = 0, the middle of its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Moves by equal ratios in equal times: 400 to 100 Hz over 1 s passes 200 Hz at 0.5 s. A zero end
// or time means no sweep; after `time` the target is held.
double sweep(double from, double to, double t, double time) {
  if (to <= 0.0 || from <= 0.0 || time <= 0.0) return from;
  const double x = std::min(t / time, 1.0);
  return from * std::pow(to / from, x);
}

double envelopeHeld(const Envelope& e, double t) {
  if (t < e.attack) return t / e.attack;
  const double d = t - e.attack;
  if (d < e.decay) {
    const double x = 1.0 - d / e.decay;
    return e.sustain + (1.0 - e.sustain) * x * x;
  }
  return e.sustain;
}

double envelope(const Envelope& e, double gate, double t) {
  if (t <= gate) return envelopeHeld(e, t);
  if (e.release <= 0.0) return 0.0;
  // The release starts from the level reached at the gate's end, so a gate shorter than the attack
  // makes no jump: attack 0.1 with gate 0.05 releases from 0.5.
  const double x = 1.0 - (t - gate) / e.release;
  return x <= 0.0 ? 0.0 : envelopeHeld(e, gate) * x * x;
}

class Noise {
 public:
  // A zero state would stay zero under the shifts and xors, so seed 0 is replaced.
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

}  // namespace

double voiceLength(const VoiceDesc& v) { return v.gate + v.env.release; }

std::vector<float> renderVoice(const VoiceDesc& v) {
  const auto n = static_cast<std::size_t>(std::ceil(voiceLength(v) * kSampleRate));
  std::vector<float> out(n);
  const int copies = std::max(1, v.unison);
  std::vector<double> phase(copies), detune(copies);
  for (int c = 0; c < copies; ++c) {
    // Spread the copies' phases so unison voices do not start in lockstep.
    phase[c] = std::fmod(0.37 * c, 1.0);
    // Runs from -1 to 1: three copies at 10 cents sit at -10, 0 and +10. A single copy stays on
    // pitch and avoids dividing by zero.
    const double spread = copies == 1 ? 0.0 : 2.0 * c / (copies - 1) - 1.0;
    detune[c] = std::pow(2.0, spread * v.detuneCents / 1200.0);
  }
  double modPhase = 0.0;
  Noise noise(v.seed);
  StateVariableFilter filter;
  std::vector<StateVariableFilter> formants(v.formants.size());
  const double sweepTime = v.sweepTime > 0.0 ? v.sweepTime : v.gate;
  const double indexEnd = v.fmIndexEnd < 0.0 ? v.fmIndex : v.fmIndexEnd;
  const double norm = 1.0 / std::sqrt(static_cast<double>(copies));

  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // True at sample 0 too, so the filters are tuned before their first step().
    if (i % 32 == 0) {
      // Coefficients change slowly; retuning every 32 samples keeps sweeps smooth and cheap.
      if (v.filter.kind != FilterKind::None) {
        const double end = v.filter.cutoffEnd > 0.0 ? v.filter.cutoffEnd : v.filter.cutoff;
        filter.tune(sweep(v.filter.cutoff, end, t, v.gate), v.filter.q);
      }
      for (std::size_t f = 0; f < formants.size(); ++f) formants[f].tune(v.formants[f], v.formantQ);
    }
    double freq = sweep(v.freq, v.freqEnd, t, sweepTime);
    if (v.vibratoRate > 0.0)
      freq *= std::pow(2.0, v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * t) / 12.0);

    double s = 0.0;
    if (v.wave == Wave::Noise) {
      s = noise.next();
    } else {
      double fm = 0.0;
      if (v.fmRatio > 0.0) {
        const double index =
            v.fmIndex + (indexEnd - v.fmIndex) * std::min(t / std::max(v.gate, 1e-6), 1.0);
        fm = index * std::sin(kTwoPi * modPhase);
        // Accumulating the phase, instead of computing it from t, keeps the wave continuous while
        // freq changes.
        modPhase = std::fmod(modPhase + freq * v.fmRatio / kSampleRate, 1.0);
      }
      for (int c = 0; c < copies; ++c) {
        const double dt = std::min(freq * detune[c] / kSampleRate, 0.5);
        const double p = phase[c];
        switch (v.wave) {
          case Wave::Sine:
            s += std::sin(kTwoPi * p + fm);
            break;
          case Wave::Triangle:
            s += 4.0 * std::abs(p - 0.5) - 1.0;
            break;
          case Wave::Saw:
            s += 2.0 * p - 1.0 - polyBlep(p, dt);
            break;
          case Wave::Square: {
            const double pw = std::clamp(v.pulseWidth, 0.05, 0.95);
            // The wave rises at phase 0 and falls at pw; the second correction shifts the phase so
            // that p = pw maps to 0.
            s += (p < pw ? 1.0 : -1.0) + polyBlep(p, dt) -
                 polyBlep(std::fmod(p + 1.0 - pw, 1.0), dt);
            break;
          }
          case Wave::Noise:
            break;
        }
        phase[c] = std::fmod(p + dt, 1.0);
      }
      s *= norm;
    }

    if (v.filter.kind != FilterKind::None) {
      double low, band, high;
      filter.step(s, low, band, high);
      s = v.filter.kind == FilterKind::LowPass    ? low
          : v.filter.kind == FilterKind::HighPass ? high
                                                  : band;
    }
    if (!formants.empty()) {
      double sum = 0.0;
      for (auto& f : formants) {
        double low, band, high;
        f.step(s, low, band, high);
        sum += band;
      }
      s = sum;
    }
    out[i] = static_cast<float>(s * envelope(v.env, v.gate, t) * v.gain);
  }
  return out;
}

Sound renderEffect(const EffectDesc& effect) {
  double length = 0.0;
  for (const auto& v : effect.voices) length = std::max(length, v.start + voiceLength(v));
  Sound sound;
  sound.channels = 1;
  // The extra sample keeps the buffer non-empty even for an effect without voices.
  sound.samples.assign(static_cast<std::size_t>(std::ceil(length * kSampleRate)) + 1, 0.0f);
  for (const auto& v : effect.voices) {
    const auto offset = static_cast<std::size_t>(std::llround(v.start * kSampleRate));
    const auto voice = renderVoice(v);
    for (std::size_t i = 0; i < voice.size() && offset + i < sound.samples.size(); ++i)
      sound.samples[offset + i] += voice[i];
  }
  float peak = 0.0f;
  for (float s : sound.samples) peak = std::max(peak, std::abs(s));
  const float scale = peak > 0.0f ? static_cast<float>(effect.level) / peak : 0.0f;
  // 220 samples, about 5 ms, but at most a quarter of the sound so the two fades cannot overlap.
  // Under four samples it is 0 and neither division below runs.
  const std::size_t fade = std::min<std::size_t>(sound.samples.size() / 4, kSampleRate / 200);
  for (std::size_t i = 0; i < sound.samples.size(); ++i) {
    float g = scale;
    if (i < fade) g *= static_cast<float>(i) / fade;
    const std::size_t fromEnd = sound.samples.size() - 1 - i;
    if (fromEnd < fade) g *= static_cast<float>(fromEnd) / fade;
    sound.samples[i] *= g;
  }
  return sound;
}

}  // namespace mb::content
