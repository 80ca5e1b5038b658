// The main menu on the fixture layout: its intro, the music and sound switches and what they
// do to the track that is playing, the "play" button and the back key.
#include "ScreenTestSupport.h"
#include "game/screens/MainMenu.h"

namespace {

using screentest::ScreenTest;

class MainMenuTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    preload();
  }
  MainMenu* open() {
    MainMenu* menu = show<MainMenu>(Screen::MainMenu);
    EXPECT_NE(menu, nullptr);
    EXPECT_NE(menu->music, nullptr);
    EXPECT_NE(menu->sound, nullptr);
    return menu;
  }
};

TEST_F(MainMenuTest, OpensWithTheMenuTrackAndItsEntryEventThenPlaysTheIntro) {
  MainMenu* menu = open();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(hostEvents(), (std::vector<std::string>{"Enter MainMenu 0"}));
  EXPECT_EQ(audio_->musicPath(), "music/MainBg.MP3");
  EXPECT_TRUE(audio_->musicLoops());
  EXPECT_FLOAT_EQ(menu->logo->getScale(), 0);
  EXPECT_EQ(menu->music->getOpacity(), 0);
  EXPECT_EQ(menu->sound->getOpacity(), 0);
  frames(29);  // the intro waits half a second
  EXPECT_FLOAT_EQ(menu->logo->getScale(), 0);
  frames(31 + 30);
  EXPECT_FLOAT_EQ(menu->logo->getScale(), 1);
  EXPECT_FLOAT_EQ(menu->logo->getRotation(), 360);
  EXPECT_EQ(menu->music->getOpacity(), 255);
  EXPECT_EQ(menu->sound->getOpacity(), 255);
  // "play" pulses, a little larger over a second and back over the next, for as long as
  // the screen lasts, and stays solid all the while: nothing behind it ever shows through.
  int faintest = 255;
  float smallest = 2, largest = 0;
  for (int i = 0; i < 240; ++i) {
    frames(1);
    faintest = std::min<int>(faintest, menu->play->getOpacity());
    smallest = std::min(smallest, menu->play->getScale());
    largest = std::max(largest, menu->play->getScale());
  }
  EXPECT_EQ(faintest, 255);
  EXPECT_NEAR(smallest, 1.0f, 0.01f);
  EXPECT_GT(largest, 1.04f);
  EXPECT_LT(largest, 1.1f);
  EXPECT_EQ(menu->play->numberOfRunningActions(), 1);
}

TEST_F(MainMenuTest, MusicSwitchOnlyDecidesWhetherLaterScreensStartTheirTrack) {
  MainMenu* menu = open();
  ASSERT_NE(menu, nullptr);
  Global* global = Global::init();
  tap(menu->music);
  EXPECT_FALSE(global->musicOn);
  EXPECT_EQ(menu->music->textureName(), "music_ban.png");
  // The track playing goes on: nothing was stopped or paused.
  EXPECT_TRUE(audio_->isMusicPlaying());
  EXPECT_EQ(countCalls("stopBackgroundMusic") + countCalls("pauseBackgroundMusic"), 0u);

  tap(menu->music);
  EXPECT_TRUE(global->musicOn);
  EXPECT_EQ(menu->music->textureName(), "music.png");
  EXPECT_EQ(countCalls("playBackgroundMusic"), 1u);  // switching on starts nothing

  tap(menu->music);
  ASSERT_FALSE(global->musicOn);
  // With music off the attribute screen, and the menu built again, start no track.
  show<mb::Layer>(Screen::Attribute);
  EXPECT_EQ(countCalls("playBackgroundMusic"), 1u);
  MainMenu* again = show<MainMenu>(Screen::MainMenu);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(countCalls("playBackgroundMusic"), 1u);
  EXPECT_EQ(again->music->textureName(), "music_ban.png");
  EXPECT_EQ(again->music->getOpacity(), 0);  // and fades in already showing it
  EXPECT_TRUE(audio_->isMusicPlaying());
}

TEST_F(MainMenuTest, SoundSwitchPausesAndResumesTheTrack) {
  MainMenu* menu = open();
  ASSERT_NE(menu, nullptr);
  Global* global = Global::init();
  tap(menu->sound);
  EXPECT_FALSE(global->soundOn);
  EXPECT_EQ(menu->sound->textureName(), "sound_ban.png");
  EXPECT_TRUE(audio_->isMusicPaused());
  tap(menu->sound);
  EXPECT_TRUE(global->soundOn);
  EXPECT_EQ(menu->sound->textureName(), "sound.png");
  EXPECT_TRUE(audio_->isMusicPlaying());
  EXPECT_EQ(audio_->musicPath(), "music/MainBg.MP3");  // the same track, resumed, not restarted
  EXPECT_EQ(countCalls("playBackgroundMusic"), 1u);
  EXPECT_EQ(countCalls("resumeBackgroundMusic"), 1u);
}

TEST_F(MainMenuTest, TouchesOffBothSwitchesChangeNothing) {
  MainMenu* menu = open();
  ASSERT_NE(menu, nullptr);
  const mb::Rect music = menu->music->getWorldBoundingBox();
  const mb::Vec2 misses[] = {{music.minX() - 1, music.midY()}, {400, 420}, {20, 20}, {780, 470}};
  for (mb::Vec2 at : misses) tapAt(at);
  EXPECT_TRUE(Global::init()->musicOn);
  EXPECT_TRUE(Global::init()->soundOn);
  EXPECT_EQ(menu->music->textureName(), "music.png");
  EXPECT_EQ(menu->sound->textureName(), "sound.png");
  EXPECT_TRUE(audio_->isMusicPlaying());
}

TEST_F(MainMenuTest, PlayDisablesItselfAndTurnsThePageToTheMapOnce) {
  MainMenu* menu = open();
  ASSERT_NE(menu, nullptr);
  tap(menu->play);
  EXPECT_FALSE(menu->play->isEnabled());
  tap(menu->play);  // the second tap of a double tap
  frames(1);
  auto* turn = dynamic_cast<mb::TransitionPageTurn*>(transition());
  ASSERT_NE(turn, nullptr);
  EXPECT_FLOAT_EQ(turn->duration(), 0.5f);
  frames(40);
  EXPECT_EQ(running(), "MapScene");
  EXPECT_EQ(hostEvents(), (std::vector<std::string>{"Enter MainMenu 0", "Enter Map 3"}));
}

TEST_F(MainMenuTest, EachReleaseOfTheBackKeyAsksTheHostOnceAndStays) {
  ASSERT_NE(open(), nullptr);
  for (int i = 0; i < 3; ++i) {
    mb::Director::shared().handleKey(true, mb::KeyCode::kBack);
    mb::Director::shared().handleKey(false, mb::KeyCode::kBack);
    mb::Director::shared().handleKey(false, mb::KeyCode::kBack + 1);
    frames(1);
  }
  EXPECT_EQ(hostEvents(),
            (std::vector<std::string>{"Enter MainMenu 0", "Exit 8", "Exit 8", "Exit 8"}));
  EXPECT_EQ(running(), "MainMenu");
}

}  // namespace
