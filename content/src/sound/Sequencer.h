#pragma once
// A step sequencer for the game's music. A track is a tempo, a set of instruments built from
// synth voices, named patterns (one line of steps per instrument) and a song: the order in
// which the patterns play, each with a transposition. A looping track is rendered into a
// ring exactly one song long, so note tails and echoes that run past the end sound again at
// the start: the last bar flows into the first with no gap and no tail.
#include <map>
#include <string>
#include <vector>

#include "content/src/sound/Synth.h"

namespace mb::content {

struct Instrument {
  // Voices of one note. Unless `fixedPitch`, freq and freqEnd are multiples of the note's
  // frequency; start is an offset from the note's step.
  std::vector<VoiceDesc> voices;
  bool fixedPitch = false;
  double legato = 0.9;  // fraction of the written length that the gate is held
  double gain = 1.0;
  double pan = 0.0;
  std::string hitNote = "C4";  // the note an "x" step plays
};

// One step of a pattern line.
struct Step {
  enum Kind { Rest, Hold, Notes } kind = Rest;
  std::vector<int> midi;  // chord notes (Notes only)
  double velocity = 1.0;
};

struct Pattern {
  std::map<std::string, std::vector<Step>> lines;  // instrument name -> steps
  int length = 0;                                  // steps; shorter lines repeat to fill it
};

struct SongEntry {
  std::string pattern;
  int transpose = 0;  // semitones
};

struct Echo {
  double time = 0.0;  // seconds; 0 = no echo
  double feedback = 0.3;
  double mix = 0.25;
};

struct TrackDesc {
  double bpm = 120.0;
  int stepsPerBeat = 4;
  bool loop = true;
  double tail = 0.0;    // seconds kept after the last step when not looping
  double level = 0.85;  // peak the mix is normalised to
  Echo echo;
  std::map<std::string, Instrument> instruments;
  std::map<std::string, Pattern> patterns;
  std::vector<SongEntry> song;
};

// Parses one step token: "." rest, "-" hold, "x"/"X" hit (X accented), a note such as
// "C4", "F#3", "Bb5", or a chord "C4+E4+G4". Throws std::runtime_error on anything else.
Step parseStep(const std::string& token);
// MIDI number of a note name ("A4" = 69). Throws std::runtime_error when malformed.
int noteNumber(const std::string& name);

// Frames a looping track lasts: the song's steps at the tempo, rounded once for the whole
// song so the loop length does not drift with the step count.
std::size_t loopFrames(const TrackDesc& track);

// Renders a stereo track. Throws std::runtime_error when a pattern or instrument is unknown.
Sound renderTrack(const TrackDesc& track);

}  // namespace mb::content
