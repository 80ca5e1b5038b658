/*
 * Turns step text into notes and a whole track description into finished stereo samples.
 * renderTrack walks the song entry by entry, renders each voice of each note and adds it into one
 * buffer at a position computed from the absolute step number. Echo, soft limiting, level scaling
 * and, for a track that does not loop, a closing fade then run over the full mix in that order.
 * Looping tracks use a buffer of exactly loopFrames frames, and voices that pass its end wrap to
 * its start.
 */
#include "content/src/sound/Sequencer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace mb::content {
namespace {

// At 120 bpm with 4 steps per beat, a step lasts 60 / 120 / 4 = 0.125 s.
double stepSeconds(const TrackDesc& t) { return 60.0 / t.bpm / t.stepsPerBeat; }

// A pattern counts once for each time the song plays it. renderTrack calls this first, so an
// unknown pattern throws here, before any voice is rendered.
std::size_t songSteps(const TrackDesc& t) {
  std::size_t steps = 0;
  for (const auto& e : t.song) {
    auto it = t.patterns.find(e.pattern);
    if (it == t.patterns.end()) throw std::runtime_error("unknown pattern '" + e.pattern + "'");
    steps += static_cast<std::size_t>(it->second.length);
  }
  return steps;
}

// Rounds the absolute position instead of adding up rounded steps. At 130 bpm with 4 steps per
// beat a step is about 5088.46 frames, so step 16 falls on frame 81415, where sixteen rounded
// steps would reach only 81408.
std::size_t frameOfStep(const TrackDesc& t, std::size_t step) {
  return static_cast<std::size_t>(
      std::llround(static_cast<double>(step) * stepSeconds(t) * kSampleRate));
}

double midiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Stereo feedback echo over the whole buffer. For a loop it runs twice round the ring and
// keeps the second pass, so the echo entering the start is the one leaving the end.
void applyEcho(std::vector<float>& stereo, const Echo& echo, bool loop) {
  if (echo.time <= 0.0) return;
  const std::size_t frames = stereo.size() / 2;
  const auto delay = static_cast<std::size_t>(std::llround(echo.time * kSampleRate));
  // A delay that rounds to nothing, or is as long as the buffer or longer, leaves the sound
  // unchanged.
  if (delay == 0 || delay >= frames) return;
  std::vector<float> line(delay * 2, 0.0f);
  std::vector<float> dry = stereo;
  // The position and the delay line carry over from the first pass to the second; resetting either
  // would lose the tail that has to sound at the loop's start.
  std::size_t pos = 0;
  const int passes = loop ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < frames; ++i) {
      for (int c = 0; c < 2; ++c) {
        // Ping-pong: each repeat comes from the other side.
        const float delayed = line[pos * 2 + (1 - c)];
        const float in = dry[i * 2 + c];
        line[pos * 2 + c] = in * 0.5f + delayed * static_cast<float>(echo.feedback);
        if (pass == passes - 1) stereo[i * 2 + c] = in + delayed * static_cast<float>(echo.mix);
      }
      pos = (pos + 1) % delay;
    }
  }
}

}  // namespace

// The octave is raised by one because MIDI puts C4 at 60. "A4" gives 12 * 5 + 9 = 69, and "Bb5"
// gives 12 * 6 + 11 - 1 = 82. Accidentals may repeat, each moving the note by one semitone.
int noteNumber(const std::string& name) {
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    throw std::runtime_error("bad note '" + name + "'");
  int semis = kSemitone[name[0] - 'A'];
  std::size_t i = 1;
  while (i < name.size() && (name[i] == '#' || name[i] == 'b')) semis += name[i++] == '#' ? 1 : -1;
  if (i >= name.size()) throw std::runtime_error("bad note '" + name + "'");
  int octave = 0;
  std::size_t used = 0;
  try {
    octave = std::stoi(name.substr(i), &used);
  } catch (const std::exception&) {
    throw std::runtime_error("bad note '" + name + "'");
  }
  // stoi stops at the first character it cannot use, so comparing the count rejects trailing text
  // such as "C4x".
  if (used != name.size() - i || octave < 0 || octave > 8)
    throw std::runtime_error("bad note '" + name + "'");
  return 12 * (octave + 1) + semis;
}

Step parseStep(const std::string& token) {
  Step s;
  if (token == ".") return s;
  if (token == "-") {
    s.kind = Step::Hold;
    return s;
  }
  s.kind = Step::Notes;
  if (token == "x" || token == "X") {
    s.velocity = token == "X" ? 1.0 : 0.7;
    return s;  // no pitch: the instrument's hit note
  }
  std::stringstream in(token);
  std::string part;
  while (std::getline(in, part, '+')) s.midi.push_back(noteNumber(part));
  // Reached without notes only for an empty token, since a malformed part throws in noteNumber.
  if (s.midi.empty()) throw std::runtime_error("bad step '" + token + "'");
  return s;
}

std::size_t loopFrames(const TrackDesc& track) { return frameOfStep(track, songSteps(track)); }

Sound renderTrack(const TrackDesc& track) {
  const std::size_t steps = songSteps(track);
  const std::size_t loopLength = frameOfStep(track, steps);
  const std::size_t total =
      track.loop ? loopLength
                 : loopLength + static_cast<std::size_t>(std::ceil(track.tail * kSampleRate));
  Sound out;
  out.channels = 2;
  out.samples.assign(total * 2, 0.0f);
  const double stepLen = stepSeconds(track);

  auto addVoice = [&](const Instrument& inst, VoiceDesc v, std::size_t at) {
    const auto offset = at + static_cast<std::size_t>(std::llround(v.start * kSampleRate));
    const auto mono = renderVoice(v);
    const double pan = std::clamp(inst.pan + v.pan, -1.0, 1.0);
    // Constant-power panning: the squares of the two gains add up to 1. The centre gives about
    // 0.707 on each side, and -1 gives 1 on the left and 0 on the right.
    const auto left = static_cast<float>(std::cos((pan + 1.0) * 0.25 * 3.14159265358979));
    const auto right = static_cast<float>(std::sin((pan + 1.0) * 0.25 * 3.14159265358979));
    for (std::size_t i = 0; i < mono.size(); ++i) {
      std::size_t f = offset + i;
      // The modulo lets a voice longer than the whole loop go round more than once. Without a
      // loop, whatever passes the tail is cut off.
      if (track.loop)
        f %= total;
      else if (f >= total)
        break;
      out.samples[f * 2] += mono[i] * left;
      out.samples[f * 2 + 1] += mono[i] * right;
    }
  };

  std::size_t songStep = 0;
  for (const auto& entry : track.song) {
    const Pattern& pattern = track.patterns.at(entry.pattern);
    for (const auto& [name, line] : pattern.lines) {
      auto it = track.instruments.find(name);
      if (it == track.instruments.end())
        throw std::runtime_error("unknown instrument '" + name + "'");
      const Instrument& inst = it->second;
      // Repeats must fit a whole number of times: a 4-step line fills 16 steps, while a 6-step
      // line is refused.
      if (line.empty() || pattern.length % static_cast<int>(line.size()) != 0)
        throw std::runtime_error("line '" + name + "' does not divide its pattern");
      for (int s = 0; s < pattern.length; ++s) {
        const Step& step = line[s % line.size()];
        if (step.kind != Step::Notes) continue;
        // A note lasts its own step plus the holds written after it.
        int held = 1;
        // The count follows the line into its next repeat but stops at the pattern's end, so a
        // hold that opens the next pattern does not lengthen this note.
        while (s + held < pattern.length && line[(s + held) % line.size()].kind == Step::Hold)
          ++held;
        std::vector<int> notes = step.midi;
        if (notes.empty()) notes.push_back(noteNumber(inst.hitNote));
        for (int midi : notes) {
          // Fixed-pitch instruments, such as drums, ignore both the note's frequency and the song
          // entry's transposition.
          const double hz = midiToHz(midi + (inst.fixedPitch ? 0 : entry.transpose));
          for (VoiceDesc v : inst.voices) {
            if (!inst.fixedPitch) {
              v.freq *= hz;
              v.freqEnd *= hz;
            }
            // A voice without a length of its own follows the written note.
            if (v.gate <= 0.0) v.gate = held * stepLen * inst.legato;
            // Dividing by the root of the note count keeps a chord's power near that of a single
            // note: each of three notes gets about 0.577 of the gain.
            v.gain *= inst.gain * step.velocity / std::sqrt(static_cast<double>(notes.size()));
            addVoice(inst, v, frameOfStep(track, songStep + s));
          }
        }
      }
    }
    // Advanced after all the lines, because the lines of one pattern play together from the same
    // first step.
    songStep += static_cast<std::size_t>(pattern.length);
  }

  // The echo goes in before limiting and scaling, so its repeats count towards the peak that sets
  // the final level.
  applyEcho(out.samples, track.echo, track.loop);

  // Soft limiting is memoryless, so it cannot open a seam in the loop.
  float peak = 0.0f;
  for (float& s : out.samples) {
    s = std::tanh(s);
    peak = std::max(peak, std::abs(s));
  }
  // A silent mix has a peak of 0 and stays silent instead of dividing by zero.
  const float scale = peak > 0.0f ? static_cast<float>(track.level) / peak : 0.0f;
  for (float& s : out.samples) s *= scale;
  if (!track.loop) {
    // A stinger ends in silence: fade its last 50 ms.
    const std::size_t fade = std::min<std::size_t>(total, kSampleRate / 20);
    // Counts back from the end: i = 0 is the last frame and is multiplied by 0, and the factor
    // rises towards 1 at the start of the fade.
    for (std::size_t i = 0; i < fade; ++i)
      for (int c = 0; c < 2; ++c)
        out.samples[(total - 1 - i) * 2 + c] *= static_cast<float>(i) / fade;
  }
  return out;
}

}  // namespace mb::content
