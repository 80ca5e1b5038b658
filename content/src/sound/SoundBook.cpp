/*
 * Finds the JSON recipe for a sound path and turns it into MP3 bytes. makeFile runs the whole
 * chain: recipe picks a track or an effect and parses it, render sends it to renderTrack or
 * renderEffect, and encodeMp3 packs the samples at the recipe's bit rate. Tracks are parsed into
 * self-contained descriptions, with shared instruments and inherited patterns already merged, so
 * the sequencer sees no "like" references. Malformed data throws, and no partial result is
 * returned.
 */
#include "content/src/sound/SoundBook.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace mb::content {
namespace {

// Names outside the table throw, so a misspelt wave in the data stops the build of that sound
// instead of falling back to a sine.
Wave parseWave(const std::string& s) {
  static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                     {"tri", Wave::Triangle},
                                                     {"saw", Wave::Saw},
                                                     {"square", Wave::Square},
                                                     {"noise", Wave::Noise}};
  auto it = kWaves.find(s);
  if (it == kWaves.end()) throw std::runtime_error("unknown wave '" + s + "'");
  return it->second;
}

FilterKind parseFilterKind(const std::string& s) {
  static const std::map<std::string, FilterKind> kKinds = {
      {"lp", FilterKind::LowPass}, {"hp", FilterKind::HighPass}, {"bp", FilterKind::BandPass}};
  auto it = kKinds.find(s);
  if (it == kKinds.end()) throw std::runtime_error("unknown filter '" + s + "'");
  return it->second;
}

// "C4 - | x ." gives four steps, as the bar takes no time. Empty text gives no steps, and
// renderTrack refuses such a line when the song plays its pattern.
std::vector<Step> parseLine(const std::string& text) {
  std::vector<Step> steps;
  std::stringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "|") continue;  // bar separator, for reading only
    steps.push_back(parseStep(token));
  }
  return steps;
}

}  // namespace

// Scalar settings left out of the JSON fall back to a default. Array settings go by position: at()
// throws when a required element is missing, and the size checks make the trailing ones optional.
// An envelope therefore needs all four numbers, while a filter needs its kind and cutoff and may
// add an end cutoff and a q.
VoiceDesc parseVoice(const nlohmann::json& j) {
  VoiceDesc v;
  v.wave = parseWave(j.value("wave", "sine"));
  v.freq = j.value("freq", v.freq);
  v.freqEnd = j.value("to", 0.0);
  v.sweepTime = j.value("sweep", 0.0);
  v.start = j.value("at", 0.0);
  v.gate = j.value("len", v.gate);
  if (j.contains("env")) {
    const auto& e = j.at("env");
    v.env = {e.at(0).get<double>(), e.at(1).get<double>(), e.at(2).get<double>(),
             e.at(3).get<double>()};
  }
  if (j.contains("filter")) {
    const auto& f = j.at("filter");
    v.filter.kind = parseFilterKind(f.at(0).get<std::string>());
    v.filter.cutoff = f.at(1).get<double>();
    if (f.size() > 2) v.filter.cutoffEnd = f.at(2).get<double>();
    if (f.size() > 3) v.filter.q = f.at(3).get<double>();
  }
  if (j.contains("formants")) v.formants = j.at("formants").get<std::vector<double>>();
  v.formantQ = j.value("fq", v.formantQ);
  if (j.contains("fm")) {
    const auto& f = j.at("fm");
    v.fmRatio = f.at(0).get<double>();
    v.fmIndex = f.at(1).get<double>();
    if (f.size() > 2) v.fmIndexEnd = f.at(2).get<double>();
  }
  if (j.contains("vib")) {
    v.vibratoRate = j.at("vib").at(0).get<double>();
    v.vibratoDepth = j.at("vib").at(1).get<double>();
  }
  if (j.contains("unison")) {
    v.unison = j.at("unison").at(0).get<int>();
    v.detuneCents = j.at("unison").at(1).get<double>();
  }
  v.pulseWidth = j.value("pw", v.pulseWidth);
  v.gain = j.value("gain", v.gain);
  v.pan = j.value("pan", v.pan);
  v.seed = j.value("seed", v.seed);
  return v;
}

Instrument parseInstrument(const nlohmann::json& j) {
  Instrument inst;
  inst.fixedPitch = j.value("fixed", false);
  for (const auto& vj : j.at("voices")) {
    VoiceDesc v = parseVoice(vj);
    // parseVoice would leave the default gate here. renderTrack takes a gate of 0 as the sign to
    // compute the length from the written note, so the two must agree on that value.
    if (!vj.contains("len")) v.gate = 0.0;  // follows the note
    // In a pitched instrument frequencies are multiples of the note, so 1.0 plays the note itself;
    // parseVoice's default is meant as an absolute frequency. A "to" of 2 then ends an octave
    // above the note.
    if (!inst.fixedPitch && !vj.contains("freq")) v.freq = 1.0;
    inst.voices.push_back(v);
  }
  inst.legato = j.value("legato", inst.legato);
  inst.gain = j.value("gain", inst.gain);
  inst.pan = j.value("pan", inst.pan);
  inst.hitNote = j.value("hit", inst.hitNote);
  return inst;
}

TrackDesc parseTrack(const nlohmann::json& j, const nlohmann::json& shared) {
  TrackDesc t;
  t.bpm = j.at("bpm").get<double>();
  t.stepsPerBeat = j.value("steps", 4);
  t.loop = j.value("loop", true);
  t.tail = j.value("tail", 0.0);
  t.level = j.value("level", t.level);
  if (j.contains("echo"))
    t.echo = {j.at("echo").at(0).get<double>(), j.at("echo").at(1).get<double>(),
              j.at("echo").at(2).get<double>()};
  // Each instrument may be taken from the shared table with a few settings changed.
  for (const auto& [name, desc] : j.at("instruments").items()) {
    // The merge works on a copy and replaces whole top-level keys. An instrument that is like
    // another but gives its own "voices" drops all the shared voices, and one that gives only
    // "gain" keeps them.
    nlohmann::json merged = desc;
    if (desc.is_string())
      merged = shared.at(desc.get<std::string>());
    else if (desc.contains("like")) {
      merged = shared.at(desc.at("like").get<std::string>());
      for (const auto& [k, v] : desc.items())
        if (k != "like") merged[k] = v;
    }
    t.instruments[name] = parseInstrument(merged);
  }
  // A pattern may start as a copy of another ("like", chains allowed) and add or replace lines.
  const auto& raw = j.at("patterns");
  for (const auto& [name, own] : raw.items()) {
    nlohmann::json pj = own;
    // Each turn puts the pattern's own lines over its base and takes on the base's "like", so the
    // loop climbs one link at a time. If C is like B and B is like A, the first turn lays C over B
    // and the second lays that over A; where names clash, C wins over B and B over A.
    for (int depth = 0; pj.contains("like"); ++depth) {
      // Nine links are followed; a longer chain is reported as a circle, even if it would have
      // ended.
      if (depth > 8)
        throw std::runtime_error("pattern '" + name + "': 'like' goes round in a circle");
      const std::string base = pj.at("like").get<std::string>();
      if (!raw.contains(base))
        throw std::runtime_error("pattern '" + name + "': no pattern '" + base + "'");
      nlohmann::json merged = raw.at(base);
      merged.erase("like");
      // The base's link is read from the raw table and must survive the merge, or the chain would
      // stop after one step. The loop below skips the pattern's own "like" so that it cannot
      // overwrite this one.
      if (raw.at(base).contains("like")) merged["like"] = raw.at(base).at("like");
      for (const auto& [k, v] : pj.items())
        if (k != "like") merged[k] = v;
      pj = std::move(merged);
    }
    Pattern p;
    // No "like" is left by now, so each remaining key is taken as an instrument name.
    for (const auto& [inst, line] : pj.items()) {
      p.lines[inst] = parseLine(line.get<std::string>());
      // The longest line sets the pattern's length: lines of 16 and 4 steps make 16, and the
      // shorter one repeats four times.
      p.length = std::max<int>(p.length, static_cast<int>(p.lines[inst].size()));
    }
    t.patterns[name] = std::move(p);
  }
  // Song entries: "A" or "A:+2" / "A:-5" for a transposed repeat.
  for (const auto& e : j.at("song")) {
    const std::string s = e.get<std::string>();
    const auto colon = s.find(':');
    // Without a colon, substr takes the whole string and the transposition is 0. "A:+2" gives
    // pattern "A" and 2, since stoi accepts a leading plus.
    SongEntry entry{s.substr(0, colon),
                    colon == std::string::npos ? 0 : std::stoi(s.substr(colon + 1))};
    t.song.push_back(entry);
  }
  return t;
}

SoundRecipe SoundBook::recipe(const std::string& path) const {
  SoundRecipe r;
  // A music file has a track of its own name; anything else is a one-shot effect.
  const std::string stem = std::filesystem::path(path).stem().string();
  const std::string trackFile = "sounds/tracks/" + stem + ".json";
  if (data_.exists(trackFile)) {
    const auto j = data_.readJson(trackFile);
    r.isTrack = true;
    r.track = parseTrack(j, data_.readJson("sounds/instruments.json"));
    r.mp3.kbps = j.value("kbps", 160);
    return r;
  }
  // Loaded at the first request for an effect and kept for later ones. Effects are looked up by
  // the full path, not by the stem.
  if (!effects_) effects_ = data_.readJson("sounds/effects.json");
  if (!effects_->contains(path)) throw std::runtime_error("no sound recipe for " + path);
  const auto& j = effects_->at(path);
  for (const auto& v : j.at("voices")) r.effect.voices.push_back(parseVoice(v));
  r.effect.level = j.value("level", r.effect.level);
  // Effects default to 96 kbps and tracks to 160, so the default in Mp3Options does not apply to
  // recipes made here.
  r.mp3.kbps = j.value("kbps", 96);
  return r;
}

Sound SoundBook::render(const SoundRecipe& r) const {
  return r.isTrack ? renderTrack(r.track) : renderEffect(r.effect);
}

// Returns the encoded bytes and leaves writing them to the caller.
std::vector<std::uint8_t> SoundBook::makeFile(const std::string& path) const {
  const SoundRecipe r = recipe(path);
  return encodeMp3(render(r), r.mp3);
}

}  // namespace mb::content
