// The audio engine's behaviour as the game sees it, through the recording backend.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Log.h"

namespace mb {
namespace {

// The engine is one object shared by the whole process, so each test gets its own recorder and its
// own content folder. Tests drive the engine through audio() and then look at what arrived in the
// recorder.
class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files have to exist, because a path that cannot be opened yields effect id 0 or silent
    // music. Their content does not matter to the recorder.
    for (const char* file : {"music/MainBg.MP3", "music/GameBg1.mp3", "music/kan1.mp3",
                             "music/shoutKan1.mp3", "music/GameOver.MP3"})
      content.write(file, "not decoded by the recorder");
    auto backend = std::make_unique<RecordingBackend>();
    // The pointer is taken before the move, since the engine owns the backend from then on. It is
    // good until the next setBackend; the tests that install another backend do not use it
    // afterwards.
    recorder = backend.get();
    audio().setBackend(std::move(backend));
  }
  // A null backend makes the engine install a fresh recorder, so nothing of this test's recorder
  // carries over into the next one.
  void TearDown() override { audio().setBackend(nullptr); }

  static AudioEngine& audio() { return AudioEngine::shared(); }

  // Constructed before SetUp, it makes relative paths such as music/kan1.mp3 resolve in a scratch
  // folder. It is destroyed after TearDown, when the former content root comes back.
  test::ContentFolder content;
  RecordingBackend* recorder = nullptr;
};

// One scenario: `run` drives the engine, and `calls` is the complete list the recorder must
// describe afterwards, in order.
struct CallSequence {
  const char* name;
  std::function<void(AudioEngine&)> run;
  std::vector<std::string> calls;
};

TEST_F(AudioEngineTest, RecorderSeesCallsInOrder) {
  // The number after the arrow is the id the play returned, counted from 1 in each scenario. The
  // last scenario expects an empty list, because id 0 stands for an effect that did not start and
  // the engine drops the request.
  const std::vector<CallSequence> cases = {
      {"menu music",
       [](AudioEngine& a) { a.playBackgroundMusic("music/MainBg.MP3"); },
       {"playBackgroundMusic music/MainBg.MP3 loop=1"}},
      {"story music once through",
       [](AudioEngine& a) { a.playBackgroundMusic("music/GameBg1.mp3", false); },
       {"playBackgroundMusic music/GameBg1.mp3 loop=0"}},
      {"shout then slash",
       [](AudioEngine& a) {
         a.playEffect("music/shoutKan1.mp3");
         a.playEffect("music/kan1.mp3");
       },
       {"playEffect music/shoutKan1.mp3 loop=0 pitch=1 pan=0 gain=1 -> 1",
        "playEffect music/kan1.mp3 loop=0 pitch=1 pan=0 gain=1 -> 2"}},
      {"defeat panel",
       [](AudioEngine& a) {
         a.playBackgroundMusic("music/GameBg1.mp3");
         a.stopBackgroundMusic();
         a.playEffect("music/GameOver.MP3");
         a.stopAllEffects();
       },
       {"playBackgroundMusic music/GameBg1.mp3 loop=1", "stopBackgroundMusic",
        "playEffect music/GameOver.MP3 loop=0 pitch=1 pan=0 gain=1 -> 1", "stopAllEffects"}},
      {"background and foreground",
       [](AudioEngine& a) {
         // Each of these becomes two backend calls, music first and then effects, even though
         // nothing is playing.
         a.pauseAll();
         a.resumeAll();
       },
       {"pauseBackgroundMusic", "pauseAllEffects", "resumeBackgroundMusic", "resumeAllEffects"}},
      {"looping effect stopped by id",
       [](AudioEngine& a) {
         a.preloadEffect("music/kan1.mp3");
         // The settings lie within the allowed ranges, so they reach the backend unchanged. The
         // preload before it takes no id, which is why this play still gets 1.
         EffectId id = a.playEffect("music/kan1.mp3", true, 1.5f, -0.5f, 0.25f);
         a.stopEffect(id);
       },
       {"preloadEffect music/kan1.mp3",
        "playEffect music/kan1.mp3 loop=1 pitch=1.5 pan=-0.5 gain=0.25 -> 1", "stopEffect 1"}},
      {"stopping nothing is not forwarded", [](AudioEngine& a) { a.stopEffect(0); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder per scenario empties the call list and restarts the ids. It also replaces the
    // one from SetUp, so the calls are read through `rec` and not through `recorder`.
    audio().setBackend(std::make_unique<RecordingBackend>());
    auto& rec = static_cast<RecordingBackend&>(audio().backend());
    c.run(audio());
    EXPECT_EQ(rec.describeCalls(), c.calls);
  }
}

TEST_F(AudioEngineTest, StartingATrackReplacesThePlayingOne) {
  audio().playBackgroundMusic("music/MainBg.MP3");
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(recorder->musicPath(), "music/MainBg.MP3");

  audio().playBackgroundMusic("music/GameBg1.mp3", false);
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(recorder->musicPath(), "music/GameBg1.mp3");
  EXPECT_FALSE(recorder->musicLoops());
}

TEST_F(AudioEngineTest, ContinuingTheTrackPlayingLetsItCarryOn) {
  audio().continueBackgroundMusic("music/MainBg.MP3");
  audio().continueBackgroundMusic("music/MainBg.MP3");  // the next screen of the same music
  int starts = 0;
  // The comparison adds 1 for a start and 0 for any other call.
  for (const AudioCall& call : recorder->calls()) starts += call.call == "playBackgroundMusic";
  EXPECT_EQ(starts, 1);
  audio().continueBackgroundMusic("music/GameBg1.mp3");  // another track starts as ever
  EXPECT_EQ(recorder->musicPath(), "music/GameBg1.mp3");
  audio().stopBackgroundMusic();
  audio().continueBackgroundMusic("music/GameBg1.mp3");  // a stopped track starts again
  starts = 0;
  for (const AudioCall& call : recorder->calls()) starts += call.call == "playBackgroundMusic";
  // The recorder's list was not cleared, so the count is cumulative: MainBg once, GameBg1 once
  // when the track changed and once more after the stop.
  EXPECT_EQ(starts, 3);
  audio().pauseBackgroundMusic();
  audio().continueBackgroundMusic("music/GameBg1.mp3");  // and so does a paused one
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, EffectPitchVariesWithinItsSpreadAndReplaysWithItsSeed) {
  // Sets the variation, plays 20 effects at the default pitch and one at 1.5, and returns the 21
  // pitches the recorder saw. Setting the seed again restarts the sequence, which is what lets two
  // runs be compared.
  auto pitches = [&](float spread, unsigned seed) {
    audio().varyEffectPitch(spread, seed);
    // Without this the pitches of an earlier run would be returned along with the new ones.
    recorder->clearCalls();
    for (int i = 0; i < 20; ++i) audio().playEffect("music/kan1.mp3");
    audio().playEffect("music/kan1.mp3", false, 1.5f);  // a pitch asked for is kept
    std::vector<float> out;
    for (const AudioCall& call : recorder->calls()) out.push_back(call.pitch);
    return out;
  };
  const std::vector<float> first = pitches(0.04f, 7);
  ASSERT_EQ(first.size(), 21u);
  // Both start beyond the expected range on the wrong side, so the first pitch replaces them.
  float low = 2, high = 0;
  for (size_t i = 0; i < 20; ++i) {
    low = std::min(low, first[i]);
    high = std::max(high, first[i]);
  }
  EXPECT_GE(low, 0.96f);
  EXPECT_LE(high, 1.04f);
  // A spread of 0.04 allows 0.96 to 1.04, a width of 0.08. Twenty plays must cover more than a
  // quarter of it.
  EXPECT_GT(high - low, 0.02f) << "repeated effects do not all sound the same";
  EXPECT_FLOAT_EQ(first[20], 1.5f);
  EXPECT_EQ(pitches(0.04f, 7), first);
  // A spread of 0 gives exactly 1 again. It also leaves the shared engine without variation, which
  // later tests in the same process rely on when they compare pitches.
  for (float p : pitches(0, 7)) EXPECT_TRUE(p == 1.0f || p == 1.5f);
}

TEST_F(AudioEngineTest, PauseHoldsTheTrackAndResumeGoesOn) {
  audio().playBackgroundMusic("music/MainBg.MP3");
  audio().pauseBackgroundMusic();
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_TRUE(audio().isBackgroundMusicPaused());
  EXPECT_EQ(recorder->musicPath(), "music/MainBg.MP3");

  audio().resumeBackgroundMusic();
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_FALSE(audio().isBackgroundMusicPaused());
}

// resumeAll does not keep apart a pause asked for by the game and one caused by leaving the
// foreground: the music plays again after either.
TEST_F(AudioEngineTest, ForegroundResumesMusicPausedByTheGame) {
  audio().playBackgroundMusic("music/MainBg.MP3");
  audio().pauseBackgroundMusic();  // the sound switch turned off
  audio().pauseAll();              // then the app went to the background
  EXPECT_TRUE(recorder->effectsPaused());
  audio().resumeAll();
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_FALSE(recorder->effectsPaused());
}

// The pause belongs to the track and not to the engine, so starting another track ends it.
TEST_F(AudioEngineTest, NewTrackPlaysEvenWhileMusicWasPaused) {
  audio().playBackgroundMusic("music/MainBg.MP3");
  audio().pauseBackgroundMusic();
  audio().playBackgroundMusic("music/GameBg1.mp3");
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, StopAndPauseWithoutMusicChangeNothing) {
  // With no track there is nothing to hold: the pause leaves no paused state behind, and the
  // resume starts nothing.
  audio().pauseBackgroundMusic();
  EXPECT_FALSE(audio().isBackgroundMusicPaused());
  audio().resumeBackgroundMusic();
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  audio().playBackgroundMusic("music/MainBg.MP3");
  audio().stopBackgroundMusic();
  // Stopping forgets the track, unlike pausing, so a resume has nothing to bring back and the path
  // is empty.
  audio().resumeBackgroundMusic();
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(recorder->musicPath(), "");
}

TEST_F(AudioEngineTest, EffectSettingsAreBroughtIntoRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float pitch, pan, gain;
    float wantPitch, wantPan, wantGain;
  };
  // Pitch is held to 0.5..2, pan to -1..1 and gain to 0..1, so {3, 2, 5} arrives as {2, 1, 1}. NaN
  // needs a row of its own because its comparisons are false and a plain clamp would let it
  // through; it turns into the defaults 1, 0 and 1.
  const Case cases[] = {
      {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f},    {3.0f, 2.0f, 5.0f, 2.0f, 1.0f, 1.0f},
      {0.1f, -7.0f, -1.0f, 0.5f, -1.0f, 0.0f}, {-1.0f, 0.3f, 0.5f, 0.5f, 0.3f, 0.5f},
      {nan, nan, nan, 1.0f, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that exactly one call is left to inspect.
    recorder->clearCalls();
    audio().playEffect("music/kan1.mp3", false, c.pitch, c.pan, c.gain);
    ASSERT_EQ(recorder->calls().size(), 1u);
    const AudioCall& call = recorder->calls().back();
    EXPECT_FLOAT_EQ(call.pitch, c.wantPitch) << c.pitch;
    EXPECT_FLOAT_EQ(call.pan, c.wantPan) << c.pan;
    EXPECT_FLOAT_EQ(call.gain, c.wantGain) << c.gain;
  }
}

TEST_F(AudioEngineTest, MissingFileLogsOncePerPathAndPlaysNothing) {
  LogCapture log;
  EXPECT_EQ(audio().playEffect("music/nothere.mp3"), 0u);
  EXPECT_EQ(audio().playEffect("music/nothere.mp3"), 0u);
  // Preloading shares the record of reported paths with playing, so this adds no third line to the
  // log.
  audio().preloadEffect("music/nothere.mp3");
  audio().playBackgroundMusic("music/alsoMissing.MP3");
  audio().playBackgroundMusic("music/alsoMissing.MP3");

  const std::string first =
      "audio: cannot open " + content.path("music/nothere.mp3") + ": No such file or directory";
  const std::string second =
      "audio: cannot open " + content.path("music/alsoMissing.MP3") + ": No such file or directory";
  EXPECT_EQ(log.count(first), 1u);
  EXPECT_EQ(log.count(second), 1u);
  // Five requests for two missing paths leave two lines, and nothing else was logged.
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  // Every call is still recorded, so a headless run shows what the game asked for.
  EXPECT_EQ(recorder->totalCalls(), 5u);
}

TEST_F(AudioEngineTest, MissingTrackSilencesThePreviousOne) {
  audio().playBackgroundMusic("music/MainBg.MP3");
  // Capturing starts after the first track, so the single line counted below comes from the
  // missing one.
  LogCapture log;
  audio().playBackgroundMusic("music/missing.mp3");
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(AudioEngineTest, AFolderIsNotASoundFile) {
  // Writing a file inside it creates music/folder.mp3 as a directory, so the path exists and has a
  // sound file's name but cannot be played.
  content.write("music/folder.mp3/inside", "x");
  LogCapture log;
  EXPECT_EQ(audio().playEffect("music/folder.mp3"), 0u);
  EXPECT_TRUE(log.contains(": not a regular file"));
}

TEST_F(AudioEngineTest, EffectIdsAreDistinctAndMissingFilesTakeNone) {
  EffectId a = audio().playEffect("music/kan1.mp3");
  EffectId none = audio().playEffect("music/missing.mp3");
  EffectId b = audio().playEffect("music/kan1.mp3");
  EXPECT_EQ(none, 0u);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
}

TEST_F(AudioEngineTest, LoopingEffectsLastUntilStopped) {
  EffectId loop1 = audio().playEffect("music/kan1.mp3", true);
  EffectId loop2 = audio().playEffect("music/kan1.mp3", true);
  audio().playEffect("music/kan1.mp3");
  // Loops are listed in the order they were started. The third effect is a one-shot and does not
  // appear.
  EXPECT_EQ(recorder->loopingEffects(), (std::vector<EffectId>{loop1, loop2}));
  audio().stopEffect(loop1);
  EXPECT_EQ(recorder->loopingEffects(), (std::vector<EffectId>{loop2}));
  audio().stopAllEffects();
  EXPECT_TRUE(recorder->loopingEffects().empty());
}

TEST_F(AudioEngineTest, NullBackendInstallsAFreshRecorder) {
  // This replaces the recorder from SetUp, so the rest of the test asks the engine and leaves
  // `recorder` alone.
  audio().setBackend(nullptr);
  EXPECT_STREQ(audio().backend().name(), "recording");
  audio().playBackgroundMusic("music/MainBg.MP3");
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

}  // namespace
}  // namespace mb
