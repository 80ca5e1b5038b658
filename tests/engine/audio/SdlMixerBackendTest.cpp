// The SDL_mixer output on SDL's dummy audio driver, playing MP3 files encoded by the test.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Log.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MB_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MB_TEST_ASAN 1
#endif
#ifdef MB_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace mb {
namespace {

// The bytes the process's heap holds in live blocks now.
long liveHeapBytes() {
#ifdef MB_TEST_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

// Runs the engine on a real SDL_mixer output. Tests act through audio(), then compare its answers
// with what SDL_mixer itself reports through the Mix_ functions.
class SdlMixerBackendTest : public ::testing::Test {
 protected:
  // The final 0 keeps a driver already chosen in the environment. The variable has to be set
  // before SetUp opens the device.
  static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }
  void SetUp() override {
    // For each test, in its own services (ctest runs every test in a process of its own, so
    // a folder shared by the suite would save no encoding).
    folder = std::make_unique<test::ContentFolder>();
    // The one-second tone is long enough to be still playing when a test looks at it, and the 50
    // ms blip short enough to wait for. bad.mp3 exists but holds no MP3 data, so it fails in
    // decoding rather than in opening.
    folder->writeTone("music/Tone.MP3", 1.0);
    folder->writeTone("music/blip.mp3", 0.05, 880.0);
    folder->write("music/bad.mp3", std::string(2000, 'z'));
    audio().setBackend(SdlMixerBackend::open());
    // open() falls back to the recording backend when it gets no device. Stopping here keeps the
    // test body from running, where the cast in mixer() would then be invalid.
    ASSERT_STREQ(audio().backend().name(), "sdl-mixer");
  }
  // While one mixer is open, another open() yields only a recorder, so this one has to go before
  // the next SetUp in the same process.
  void TearDown() override { audio().setBackend(nullptr); }

  static AudioEngine& audio() { return AudioEngine::shared(); }
  static SdlMixerBackend& mixer() { return static_cast<SdlMixerBackend&>(audio().backend()); }

  std::unique_ptr<test::ContentFolder> folder;
};

TEST_F(SdlMixerBackendTest, PlaysMusicAndAnEffectFromMp3Files) {
  audio().playBackgroundMusic("music/Tone.MP3");
  EXPECT_TRUE(Mix_PlayingMusic());
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());

  EffectId id = audio().playEffect("music/Tone.MP3");
  ASSERT_NE(id, 0u);
  int channel = mixer().channelOf(id);
  ASSERT_GE(channel, 0);
  EXPECT_TRUE(Mix_Playing(channel));

  audio().stopAllEffects();
  // Channel -1 asks SDL_mixer for the number of channels playing. An id whose effect has ended or
  // was stopped maps to -1.
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(mixer().channelOf(id), -1);
  audio().stopBackgroundMusic();
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(SdlMixerBackendTest, PauseResumeAndReplaceMusic) {
  audio().playBackgroundMusic("music/Tone.MP3");
  audio().pauseBackgroundMusic();
  // Mix_PlayingMusic also counts paused music as playing, so the pause is checked with
  // Mix_PausedMusic and with the engine's own two answers.
  EXPECT_TRUE(Mix_PausedMusic());
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_TRUE(audio().isBackgroundMusicPaused());
  audio().resumeBackgroundMusic();
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());

  // A new track replaces the paused one and is heard at once.
  audio().pauseBackgroundMusic();
  audio().playBackgroundMusic("music/blip.mp3");
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
  EXPECT_FALSE(Mix_PausedMusic());
}

TEST_F(SdlMixerBackendTest, BackgroundHoldsMusicAndEffects) {
  audio().playBackgroundMusic("music/Tone.MP3");
  // Looping, so that the effect cannot end before the pause is checked.
  EffectId id = audio().playEffect("music/Tone.MP3", true);
  int channel = mixer().channelOf(id);
  ASSERT_GE(channel, 0);
  audio().pauseAll();
  EXPECT_TRUE(Mix_PausedMusic());
  EXPECT_TRUE(Mix_Paused(channel));
  audio().resumeAll();
  EXPECT_FALSE(Mix_PausedMusic());
  EXPECT_FALSE(Mix_Paused(channel));
  EXPECT_TRUE(audio().isBackgroundMusicPlaying());
}

TEST_F(SdlMixerBackendTest, ChannelsGrowForManyEffectsAndStopOneById) {
  std::vector<EffectId> ids;
  std::set<int> channels;
  // Loops do not end by themselves, so no channel becomes free for reuse and forty effects need
  // forty different channels. SDL_mixer starts with fewer, so the backend has to add some.
  for (int i = 0; i < 40; ++i) {
    EffectId id = audio().playEffect("music/Tone.MP3", true);
    ASSERT_NE(id, 0u) << i;
    ids.push_back(id);
    channels.insert(mixer().channelOf(id));
  }
  EXPECT_EQ(channels.size(), 40u);
  EXPECT_FALSE(channels.count(-1));
  EXPECT_GE(mixer().channelCount(), 40);

  // Looked up before the stop, because the id has no channel afterwards.
  const int stopped = mixer().channelOf(ids[7]);
  audio().stopEffect(ids[7]);
  EXPECT_FALSE(Mix_Playing(stopped));
  EXPECT_EQ(Mix_Playing(-1), 39);
}

TEST_F(SdlMixerBackendTest, AnEndedEffectsIdNeverStopsTheNextSoundOnItsChannel) {
  EffectId blip = audio().playEffect("music/blip.mp3");
  ASSERT_NE(blip, 0u);
  // The dummy driver consumes audio in real time; the blip lasts about 50 ms.
  for (int waited = 0; mixer().channelOf(blip) >= 0 && waited < 2000; waited += 10) SDL_Delay(10);
  // The wait above gives up after about two seconds; this tells an ended blip from a timeout.
  ASSERT_EQ(mixer().channelOf(blip), -1);

  EffectId next = audio().playEffect("music/Tone.MP3", true);
  int channel = mixer().channelOf(next);
  ASSERT_GE(channel, 0);
  // The new loop may have been given the channel the blip left. The old id must not reach it, so
  // ids have to be matched to the sound and not just to a channel number.
  audio().stopEffect(blip);
  EXPECT_TRUE(Mix_Playing(channel));
}

TEST_F(SdlMixerBackendTest, GainPanAndPitchAreApplied) {
  struct Case {
    float pitch, pan, gain;
    int volume;
  };
  // The volume is gain times MIX_MAX_VOLUME, which is 128: a gain of 0.25 gives 32. At gain 0 the
  // effect still occupies a channel and counts as playing.
  const Case cases[] = {{1.0f, 0.0f, 1.0f, MIX_MAX_VOLUME},
                        {2.0f, -1.0f, 0.5f, MIX_MAX_VOLUME / 2},
                        {0.5f, 1.0f, 0.0f, 0},
                        {1.37f, 0.25f, 0.25f, MIX_MAX_VOLUME / 4}};
  for (const auto& c : cases) {
    EffectId id = audio().playEffect("music/Tone.MP3", false, c.pitch, c.pan, c.gain);
    int channel = mixer().channelOf(id);
    ASSERT_GE(channel, 0) << c.pitch;
    EXPECT_TRUE(Mix_Playing(channel));
    // A volume of -1 reads the current value without changing it.
    EXPECT_EQ(Mix_Volume(channel, -1), c.volume) << c.gain;
  }
}

// What the mixer sends to the device, collected from the first audible sample on.
struct MixCapture {
  // Guards `samples`, which SDL's audio thread fills while the test thread polls its size.
  std::mutex lock;
  std::vector<Sint16> samples;
  size_t wanted = 0;

  // Post-mix callback: takes the mixed output as interleaved 16-bit samples, left then right, and
  // stops adding once `wanted` is reached.
  static void collect(void* self, Uint8* stream, int bytes) {
    auto* capture = static_cast<MixCapture*>(self);
    std::lock_guard<std::mutex> guard(capture->lock);
    const auto* in = reinterpret_cast<const Sint16*>(stream);
    // Whole stereo frames, so the first kept sample is always a left one.
    for (int i = 0; i + 1 < bytes / 2 && capture->samples.size() < capture->wanted; i += 2) {
      // Skips silence before the sound starts. Once something has been kept, zero frames are kept
      // too, so the timing within the recording stays true.
      if (capture->samples.empty() && in[i] == 0 && in[i + 1] == 0) continue;
      capture->samples.push_back(in[i]);
      capture->samples.push_back(in[i + 1]);
    }
  }

  // Runs `play` and collects `frames` stereo frames of what follows it.
  static std::vector<Sint16> record(size_t frames, const std::function<void()>& play) {
    MixCapture capture;
    capture.wanted = frames * 2;
    // Installed before play() runs, so the beginning of the sound is not missed.
    Mix_SetPostMix(&MixCapture::collect, &capture);
    play();
    // Gives up after about three seconds and returns what there is, so callers must check the
    // size.
    for (int waited = 0; waited < 3000; waited += 10) {
      {
        // The inner scope releases the lock before the delay; held through it, the lock would
        // block the audio thread and slow the filling.
        std::lock_guard<std::mutex> guard(capture.lock);
        if (capture.samples.size() >= capture.wanted) break;
      }
      SDL_Delay(10);
    }
    // `capture` is a local variable, so the callback must be removed before the function returns.
    Mix_SetPostMix(nullptr, nullptr);
    std::lock_guard<std::mutex> guard(capture.lock);
    return capture.samples;
  }
};

// Per side, the RMS level and the number of sign changes between successive samples. The level
// tells whether a side is heard, the sign changes give its frequency.
struct SideLevels {
  double left = 0, right = 0;
  int leftCrossings = 0, rightCrossings = 0;
};

// Expects interleaved stereo with at least one frame, since the sums are divided by the frame
// count.
SideLevels measure(const std::vector<Sint16>& stereo) {
  SideLevels m;
  double l = 0, r = 0;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    l += double(stereo[i]) * stereo[i];
    r += double(stereo[i + 1]) * stereo[i + 1];
    // The previous sample of the same side is two places back, so the first frame has nothing to
    // compare with. A silent side stays at zero and counts no crossings.
    if (i >= 2 && (stereo[i] >= 0) != (stereo[i - 2] >= 0)) ++m.leftCrossings;
    if (i >= 2 && (stereo[i + 1] >= 0) != (stereo[i - 1] >= 0)) ++m.rightCrossings;
  }
  const size_t stereoFrames = stereo.size() / 2;
  const double frames = static_cast<double>(stereoFrames);
  m.left = std::sqrt(l / frames);
  m.right = std::sqrt(r / frames);
  return m;
}

TEST_F(SdlMixerBackendTest, TheDeviceHearsThePannedAndPitchedTone) {
  int frequency = 0, outputChannels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &outputChannels);
  // The capture reads the stream as pairs of Sint16, so any other device format would be misread.
  if (format != AUDIO_S16SYS || outputChannels != 2) GTEST_SKIP() << "device is not 16-bit stereo";
  const size_t frames = static_cast<size_t>(frequency) / 10;  // 0.1 s

  struct Case {
    const char* name;
    float pitch, pan;
    bool leftHeard, rightHeard;
    double hertz;
  };
  const Case cases[] = {{"centre", 1.0f, 0.0f, true, true, 440.0},
                        {"hard left, octave up", 2.0f, -1.0f, true, false, 880.0},
                        {"hard right, octave down", 0.5f, 1.0f, false, true, 220.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tone of the previous case loops; left running, it would be recorded in place of the new
    // one.
    audio().stopAllEffects();
    auto out = MixCapture::record(
        frames, [&] { audio().playEffect("music/Tone.MP3", true, c.pitch, c.pan); });
    ASSERT_EQ(out.size(), frames * 2);
    SideLevels m = measure(out);
    // The tone has a peak of 12000, an RMS of about 8500 at full level, so 1000 clearly separates
    // a heard side from a silent one.
    EXPECT_EQ(m.left > 1000.0, c.leftHeard) << m.left;
    EXPECT_EQ(m.right > 1000.0, c.rightHeard) << m.right;
    const int crossings = c.leftHeard ? m.leftCrossings : m.rightCrossings;
    // A sine changes sign twice per period: 88 crossings in 0.1 s are 44 periods, or 440 Hz. The
    // 10% margin allows for partial periods at the ends and for encoding.
    EXPECT_NEAR(crossings / 2.0 / 0.1, c.hertz, c.hertz * 0.1);
  }
}

// The game varies each effect's pitch by a few percent, and each pitch step plays a copy of
// the effect resampled to it. Over a long run every effect comes at every step: the copies
// kept for the next time stay within their budget however many steps were asked for, and
// one still playing is never freed under it.
TEST_F(SdlMixerBackendTest, ResampledCopiesStayWithinTheirBudgetOverManyPitches) {
  audio().preloadEffect("music/Tone.MP3");
  const long before = liveHeapBytes();
  const EffectId held = audio().playEffect("music/Tone.MP3", true, 0.6f);  // loops to the end
  ASSERT_NE(held, 0u);
  // 140 steps of a tone of a second: about 20 MB of copies if all were kept.
  for (int step = 61; step <= 200; ++step) {
    const EffectId id = audio().playEffect("music/Tone.MP3", false, step / 100.0f);
    ASSERT_NE(id, 0u) << step;
    audio().stopEffect(id);
  }
  const long grown = liveHeapBytes() - before;
  EXPECT_LT(grown, static_cast<long>(SdlMixerBackend::kResampledBudget + (1 << 20)))
      << "the copies hold " << grown << " bytes";
  EXPECT_LE(mixer().resampledBytes(), SdlMixerBackend::kResampledBudget);
  EXPECT_GE(mixer().channelOf(held), 0) << "the copy still playing was freed";
  // Asked for again, a copy that went is made anew and plays.
  const EffectId again = audio().playEffect("music/Tone.MP3", false, 0.61f);
  EXPECT_GE(mixer().channelOf(again), 0);
}

TEST_F(SdlMixerBackendTest, MissingAndUndecodableFilesLogOncePerPath) {
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(audio().playEffect("music/nothere.mp3"), 0u);
    EXPECT_EQ(audio().playEffect("music/bad.mp3"), 0u);
    // The extension differs in case from the effect above, so this is another path and gets its
    // own log line.
    audio().playBackgroundMusic("music/nothere.MP3");
  }
  EXPECT_FALSE(audio().isBackgroundMusicPlaying());
  EXPECT_EQ(log.count("audio: cannot open " + folder->path("music/nothere.mp3") +
                      ": No such file or directory"),
            1u);
  EXPECT_EQ(log.count("audio: cannot open " + folder->path("music/nothere.MP3") +
                      ": No such file or directory"),
            1u);
  // Just the start of the message is compared, as the rest is the decoder's own wording.
  EXPECT_EQ(log.count("audio: cannot open " + folder->path("music/bad.mp3") + ": "), 1u);
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(SdlMixerBackendTest, ASecondOpenFallsBackToSilence) {
  LogCapture log;
  // The device is already held by the backend from SetUp, so this call logs one line and returns a
  // recorder.
  auto second = SdlMixerBackend::open();
  EXPECT_STREQ(second->name(), "recording");
  EXPECT_EQ(log.lines().size(), 1u);
  // The first output is untouched.
  audio().playBackgroundMusic("music/Tone.MP3");
  EXPECT_TRUE(Mix_PlayingMusic());
}

// Uses no fixture, because no mixer may be open here and no sound files are needed.
TEST(SdlMixerBackendFallback, NoSoundDeviceMeansTheRecordingBackend) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, since setenv may invalidate the pointer. Afterwards `before` only tells
  // whether the variable was set at all.
  const std::string saved = before ? before : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  auto backend = SdlMixerBackend::open();
  // Restored ahead of the checks, because a failing ASSERT returns early and would leave the bad
  // driver name in place for later tests.
  if (before)
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_STREQ(backend->name(), "recording");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("audio: no sound device (", 0), 0u) << log.lines()[0];
}

}  // namespace
}  // namespace mb
