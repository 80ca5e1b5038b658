// The synth and the sequencer on small fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "content/src/art/Painter.h"
#include "content/src/sound/SoundBook.h"

namespace mb::content {
namespace {

TEST(Sequencer, ParsesNotesAndSteps) {
  struct Case {
    std::string token;
    Step::Kind kind;
    std::vector<int> midi;
  };
  // The numbers follow MIDI with C4 at 60: F#2 is two octaves down and six semitones up, 60 - 24 +
  // 6 = 42. The "x" token is a hit without a pitch, so it is a Notes step with an empty list.
  const std::vector<Case> cases = {{"A4", Step::Notes, {69}},
                                   {"C4", Step::Notes, {60}},
                                   {"Bb3", Step::Notes, {58}},
                                   {"F#2", Step::Notes, {42}},
                                   {"C4+E4+G4", Step::Notes, {60, 64, 67}},
                                   {".", Step::Rest, {}},
                                   {"-", Step::Hold, {}},
                                   {"x", Step::Notes, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    const Step s = parseStep(c.token);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.midi, c.midi);
  }
  // The capital letter marks the accented hit.
  EXPECT_GT(parseStep("X").velocity, parseStep("x").velocity);
  // These cover an unknown letter, a missing octave, trailing text, an octave out of range, an
  // empty token and an empty note inside a chord.
  for (const std::string bad : {"H4", "C", "C4x", "Cb", "C9", "", "C4++E4"})
    EXPECT_THROW(parseStep(bad), std::runtime_error) << bad;
}

// Builds a track with a single sine instrument from one line of step tokens. The song lists the
// pattern twice, so it lasts twice as long as the line, and the 0.5 s tail matters only when the
// track does not loop.
TrackDesc oneNoteTrack(const std::string& line, bool loop) {
  const auto j = nlohmann::json::parse(R"({
    "bpm": 120, "steps": 4, "loop": )" +
                                       std::string(loop ? "true" : "false") + R"(, "tail": 0.5,
    "instruments": {"tone": {"voices": [{"wave": "sine", "env": [0.002, 0.01, 1.0, 0.4]}]}},
    "patterns": {"P": {"tone": ")" + line +
                                       R"("}},
    "song": ["P", "P:+12"]})");
  return parseTrack(j, nlohmann::json::object());
}

TEST(Sequencer, LoopLengthIsTheSongAndTailsWrapToTheStart) {
  // Two bars of eight sixteenths at 120 bpm: 16 steps of 0.125 s = 2 s.
  const TrackDesc track = oneNoteTrack(". . . . . . . A4", true);
  EXPECT_EQ(loopFrames(track), 2u * kSampleRate);
  const Sound s = renderTrack(track);
  ASSERT_EQ(s.frames(), 2u * kSampleRate);
  // The note on the last step releases over 0.4 s, which must sound at the start of the loop.
  double startEnergy = 0;
  // The samples are interleaved stereo, so i * 2 reads the left channel. The first seven steps are
  // rests, so sound in this first tenth of a second can only come from the wrapped release.
  for (std::size_t i = 0; i < kSampleRate / 10; ++i) startEnergy += std::abs(s.samples[i * 2]);
  EXPECT_GT(startEnergy / (kSampleRate / 10), 0.05);
  // Without looping the same song keeps its tail instead.
  const Sound once = renderTrack(oneNoteTrack(". . . . . . . A4", false));
  // Two seconds of song plus the half-second tail.
  EXPECT_EQ(once.frames(), 2u * kSampleRate + kSampleRate / 2);
  double onceStart = 0;
  for (std::size_t i = 0; i < kSampleRate / 10; ++i) onceStart += std::abs(once.samples[i * 2]);
  // Exact silence is expected: the first note comes at step 7, 0.875 s in, and no release is
  // folded back.
  EXPECT_EQ(onceStart, 0.0);
}

TEST(Sequencer, RejectsLinesThatDoNotFitTheirPattern) {
  // A three-step line cannot fill a four-step pattern.
  TrackDesc uneven = oneNoteTrack("A4 . . .", true);
  // The second line gets a valid instrument, so that its length is the only thing wrong with the
  // track.
  uneven.instruments["tone2"] = uneven.instruments.at("tone");
  uneven.patterns.at("P").lines["tone2"] = {parseStep("A4"), parseStep("."), parseStep(".")};
  EXPECT_THROW(renderTrack(uneven), std::runtime_error);
  TrackDesc track = oneNoteTrack("A4", true);
  // The song now names a pattern that the track does not define.
  track.song.push_back({"Missing", 0});
  EXPECT_THROW(renderTrack(track), std::runtime_error);
}

TEST(Synth, EffectsAreNormalisedAndStartAndEndAtRest) {
  EffectDesc effect;
  VoiceDesc v;
  v.wave = Wave::Square;
  v.freq = 220;
  v.gate = 0.2;
  v.env = {0.0001, 0.01, 1.0, 0.0};  // an abrupt square: the fades must still tame the ends
  effect.voices = {v};
  effect.level = 0.7;
  const Sound s = renderEffect(effect);
  float peak = 0;
  for (float x : s.samples) peak = std::max(peak, std::abs(x));
  // The peak lands on the effect's level, whatever the voice's own loudness.
  EXPECT_NEAR(peak, 0.7f, 1e-4);
  EXPECT_EQ(s.samples.front(), 0.0f);
  EXPECT_EQ(s.samples.back(), 0.0f);
}

TEST(Synth, SweepsMovePitch) {
  // A sine swept from 200 Hz to 800 Hz crosses zero about four times as often at its end.
  VoiceDesc v;
  v.freq = 200;
  v.freqEnd = 800;
  v.gate = 1.0;
  v.env = {0.001, 0.01, 1.0, 0.0};
  const auto samples = renderVoice(v);
  auto crossings = [&](std::size_t from, std::size_t to) {
    int n = 0;
    // Counts sign changes, with zero taken as positive. A steady 200 Hz sine has two per cycle, so
    // about 40 in a tenth of a second.
    for (std::size_t i = from + 1; i < to; ++i) n += (samples[i - 1] < 0) != (samples[i] < 0);
    return n;
  };
  const std::size_t tenth = kSampleRate / 10;
  // Both windows are equally long, so the ratio of the counts is the ratio of the average
  // frequencies. It stays below 4 because each window covers part of the sweep, not just its end
  // point.
  const double ratio =
      static_cast<double>(crossings(samples.size() - tenth - 1, samples.size() - 1)) /
      crossings(0, tenth);
  EXPECT_NEAR(ratio, 3.3, 0.5);  // 200 Hz averaged over the first tenth vs ~760 Hz at the end
}

TEST(Painter, ParsesColoursAndRefusesBadOnes) {
  const Rgba c = parseColor("#ff8000");
  EXPECT_DOUBLE_EQ(c.r, 1.0);
  EXPECT_NEAR(c.g, 128 / 255.0, 1e-9);
  EXPECT_DOUBLE_EQ(c.a, 1.0);
  // Eight digits carry alpha in the last pair; six digits mean opaque.
  EXPECT_NEAR(parseColor("#00000080").a, 128 / 255.0, 1e-9);
  for (const std::string bad : {"ff8000", "#ff80", "#gg0000", "#ff800", "red"})
    EXPECT_THROW(parseColor(bad), std::runtime_error) << bad;
}

TEST(Painter, UnknownPaletteNamesAndSymbolsAreErrors) {
  // The symbol draws itself, which would recurse without end if the painter did not refuse it.
  const auto symbols = nlohmann::json::parse(R"({"loop": {"shapes": [{"use": "loop"}]}})");
  // The name "a" reaches its colour through "b", so the first drawing also checks that palette
  // references are followed.
  const auto palette = nlohmann::json::parse(R"({"a": "$b", "b": "#102030"})");
  Painter painter(symbols, palette);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(surface);
  EXPECT_NO_THROW(painter.draw(
      cr, nlohmann::json::parse(R"([{"rect": [0, 0, 8, 8], "fill": "$a"}])"), 8, 8, nullptr));
  // Cairo requires a flush before the surface's memory is read directly.
  cairo_surface_flush(surface);
  const auto pixel = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  // ARGB32 pixels are native 32-bit words with alpha in the top byte, so this value holds for
  // either byte order.
  EXPECT_EQ(pixel, 0xff102030u);
  EXPECT_THROW(painter.draw(cr, nlohmann::json::parse(R"([{"rect": [0, 0, 8, 8], "fill": "$c"}])"),
                            8, 8, nullptr),
               std::runtime_error);
  EXPECT_THROW(painter.draw(cr, nlohmann::json::parse(R"([{"use": "loop"}])"), 8, 8, nullptr),
               std::runtime_error);
  // Here the shape's kind itself is unknown.
  EXPECT_THROW(painter.draw(cr, nlohmann::json::parse(R"([{"blob": 1}])"), 8, 8, nullptr),
               std::runtime_error);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace mb::content
