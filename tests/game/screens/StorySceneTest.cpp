// The story slideshow on the fixture's 52 pictures: the stack, the taps through it, the skip
// button and the single switch to the main menu.
#include "ScreenTestSupport.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/TextureCache.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/StoryScene.h"

namespace {

using screentest::ScreenTest;

// Each test opens the slideshow and taps through its pictures or skips it, then checks what is
// left in the picture list, the texture cache and the host's events. Leaving is judged by how
// often the main menu was entered, since a repeated switch would report a second entry.
class StorySceneTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    preload();
  }
  StoryScene* open() {
    StoryScene* story = show<StoryScene>(Screen::Story);
    EXPECT_NE(story, nullptr);
    return story;
  }
  // This point is far from the skip button at {740, 450}, so the touch goes to the pictures.
  void tapPicture() { tapAt({200, 200}); }
  size_t menusEntered() const {
    size_t n = 0;
    for (const std::string& e : hostEvents()) n += e == "Enter MainMenu 0";
    return n;
  }
};

TEST_F(StorySceneTest, FiftyTwoPicturesAreStackedWithTheFirstOnTop) {
  StoryScene* story = open();
  ASSERT_NE(story, nullptr);
  ASSERT_EQ(story->storyPictures.size(), 52u);
  for (int k = 1; k <= 52; ++k) {
    SCOPED_TRACE(k);
    mb::Sprite* picture = story->storyPictures[k - 1];
    ASSERT_NE(picture->getTexture(), nullptr);
    EXPECT_EQ(picture->getTexture()->path(), "StoryShow/StoryShow_0" + std::to_string(k) + ".jpg");
    // Earlier pictures lie higher: the first at 99, the last at 48, all below the skip button at
    // 100.
    EXPECT_EQ(picture->getLocalZOrder(), 100 - k);
    EXPECT_EQ(picture->getPosition(), mb::Vec2(400, 240));
  }
  ASSERT_NE(story->skipButton, nullptr);
  EXPECT_EQ(story->skipButton->getLocalZOrder(), 100);
  EXPECT_EQ(story->skipButton->getPosition(), mb::Vec2(800 - 60, 480 - 30));
  EXPECT_EQ(audio_->musicPath(), "music/storyBg.mp3");
  EXPECT_FALSE(audio_->musicLoops());
  EXPECT_TRUE(hostEvents().empty());
}

TEST_F(StorySceneTest, EachTapUncoversTheNextAndTheTapAfterTheLastLeavesOnce) {
  StoryScene* story = open();
  ASSERT_NE(story, nullptr);
  for (int k = 1; k <= 52; ++k) {
    // Holds the sprite past its removal, so that its parent and count can still be read.
    mb::RefPtr<mb::Sprite> top(story->storyPictures.front());
    EXPECT_EQ(top->getLocalZOrder(), 100 - k);
    tapPicture();
    EXPECT_EQ(top->getParent(), nullptr) << k;
    EXPECT_EQ(top->referenceCount(), 1) << k;  // only the test holds it now
    EXPECT_EQ(story->storyPictures.size(), 52u - k);
    frames(1);
  }
  // The 52nd tap removes the last picture but does not leave; that takes a 53rd.
  EXPECT_FALSE(story->leaving);
  EXPECT_EQ(running(), "StoryScene");
  tapPicture();
  EXPECT_TRUE(story->leaving);
  tapPicture();
  story->SkipCallBack(story->skipButton);
  frames(1);
  // The menu replaces the story directly, with no transition between them.
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(running(), "MainMenu");
  // Gives a second switch, if one had been queued, time to report its entry.
  frames(2);
  EXPECT_EQ(menusEntered(), 1u);
}

// Only the page on top and the one under it are drawn; a page taken away leaves the picture
// cache, so its picture (and the renderer's upload of it) goes with the sprite.
TEST_F(StorySceneTest, OnlyThePageShownAndTheNextAreDrawnAndPassedPagesLetGo) {
  StoryScene* story = open();
  ASSERT_NE(story, nullptr);
  mb::TextureCache& cache = mb::TextureCache::shared();
  for (int k = 1; k <= 52; ++k) {
    SCOPED_TRACE(k);
    // Before tap k there are 53 - k pages: 52 at first, 1 before the last tap.
    ASSERT_EQ(story->storyPictures.size(), 53u - k);
    for (size_t i = 0; i < story->storyPictures.size(); ++i)
      EXPECT_EQ(story->storyPictures[i]->isVisible(), i < 2) << "page " << k + i;
    mb::RefPtr<mb::Sprite> top(story->storyPictures.front());
    const std::string path = top->getTexture()->path();
    EXPECT_EQ(cache.textureForKey(path), top->getTexture());
    tapPicture();
    EXPECT_EQ(cache.textureForKey(path), nullptr);
    // The test holds the sprite and the sprite holds the texture, so a count of 1 means the cache
    // has dropped its share.
    EXPECT_EQ(top->getTexture()->referenceCount(), 1) << "held by the page's sprite alone";
    frames(1);
  }
  EXPECT_TRUE(story->storyPictures.empty());
  EXPECT_EQ(running(), "StoryScene");
}

TEST_F(StorySceneTest, SkipLeavesAtOnceAndOnlyOnce) {
  StoryScene* story = open();
  ASSERT_NE(story, nullptr);
  // Takes one page off first, so the 51 below shows that the tap on the skip button removed no
  // other.
  tapPicture();
  tap(story->skipButton);
  EXPECT_EQ(story->storyPictures.size(), 51u);  // the skip button took its own touch
  EXPECT_TRUE(story->leaving);
  for (int k = 1; k <= 52; ++k)  // nor does the cache keep the pages never reached
    EXPECT_EQ(mb::TextureCache::shared().textureForKey(StorySceneContent::picture(k)), nullptr)
        << k;
  tap(story->skipButton);
  story->SkipCallBack(story->skipButton);
  frames(1);
  EXPECT_EQ(running(), "MainMenu");
  frames(2);
  EXPECT_EQ(menusEntered(), 1u);
  // The story was replaced and not left underneath the menu.
  EXPECT_EQ(mb::Director::shared().sceneStack().size(), 1u);
}

TEST_F(StorySceneTest, WithMusicOffTheTrackBeforeKeepsPlaying) {
  // Plays the part of the screen before. This is the single call counted below, so the story must
  // add none.
  mb::AudioEngine::shared().playBackgroundMusic("music/MainBg.MP3", true);
  Global::init()->musicOn = false;
  ASSERT_NE(open(), nullptr);
  EXPECT_EQ(countCalls("playBackgroundMusic"), 1u);
  EXPECT_EQ(audio_->musicPath(), "music/MainBg.MP3");
  EXPECT_TRUE(audio_->isMusicPlaying());
}

}  // namespace
