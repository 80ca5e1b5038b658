/*
 * Builds the title screen from its layout file and wires the play button, two picture switches and
 * the back key. init() looks the widgets up first, since the listeners and the delayed intro work
 * on the stored pointers, and tells the host last, when the screen is set up. The switches flip
 * the musicOn and soundOn flags in Global, which init() reads back to pick the frames to show.
 * Widgets may be null, so each use checks for that or goes through a helper that accepts it.
 */
#include "game/screens/MainMenu.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/app/Global.h"
#include "game/app/HostEvents.h"
#include "game/app/HostScreens.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = MainMenuContent;

namespace {
constexpr float kIntroDelay = 0.5f;
constexpr float kIntroSeconds = 0.5f;
constexpr float kLogoTurn = 360.0f;
constexpr float kPulseSeconds = 1.0f;
// A scale factor: the play button swells from 1.0 to 1.06 in one second and shrinks back in the
// next, so a full pulse takes two seconds.
constexpr float kPulseLargest = 1.06f;

void showFrame(mb::ImageView* picture, const char* frame) {
  if (picture) picture->loadTexture(frame, mb::TextureSource::Sheet);
}

// The box is taken in world coordinates because the touch location is too; a missing picture is
// never hit.
bool touchesPicture(const mb::ImageView* picture, const mb::Touch& touch) {
  return picture && picture->getWorldBoundingBox().containsPoint(touch.getLocation());
}
}  // namespace

mb::Scene* MainMenu::createScene() { return sceneWithLayer<MainMenu>(); }

bool MainMenu::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  Global* global = Global::init();
  mb::Widget* root = addLayout(this, Content::kLayout);
  logo = widgetIn<mb::ImageView>(root, Content::kLogo);
  // At scale 0 the logo can't be seen until startIntro() grows it to full size, so that step must
  // run for it to appear.
  if (logo) logo->setScale(0);
  play = widgetIn<mb::Button>(root, Content::kPlay);
  onClick(play, [this](mb::Widget* sender) { playEventCallBack(sender); });

  music = widgetIn<mb::ImageView>(root, Content::kMusic);
  sound = widgetIn<mb::ImageView>(root, Content::kSound);
  // A fade of zero length hides the switches at once, ready for the FadeIn in startIntro().
  for (mb::ImageView* picture : {music, sound})
    if (picture) picture->runAction(mb::FadeOut::create(0));
  // The layout shows the "on" frames.
  if (!global->musicOn) showFrame(music, Content::kMusicOffFrame);
  if (!global->soundOn) showFrame(sound, Content::kSoundOffFrame);
  // The host's options screen, when it has one; the button stays hidden otherwise.
  showHostOptions(root);
  listenForTouches(music, &MainMenu::musicTouchBegan);
  listenForTouches(sound, &MainMenu::soundTouchBegan);

  // The intro waits half a second and its logo and switch effects take another half, so they end
  // about one second after this action starts.
  runAction(mb::Sequence::create(
      {mb::DelayTime::create(kIntroDelay), mb::CallFunc::create([this] { startIntro(); })}));

  if (global->musicOn)
    mb::AudioEngine::shared().continueBackgroundMusic(MenuContent::kMenuMusic, true);

  auto keys = mb::KeyListener::create();
  keys->onKeyReleased = [this](int code) { onKeyReleased(code); };
  mb::Director::shared().getEventDispatcher().addKeyListener(keys, this);

  sendHostEvent(HostEvent::EnterMainMenu);
  return true;
}

// Both switches share this set-up; `began` is the member function that answers for the given
// picture. A missing picture gets no listener.
void MainMenu::listenForTouches(mb::ImageView* picture, bool (MainMenu::*began)(const mb::Touch&)) {
  if (!picture) return;
  auto listener = mb::TouchListener::create();
  listener->onTouchBegan = [this, began](const mb::Touch& touch) { return (this->*began)(touch); };
  mb::Director::shared().getEventDispatcher().addTouchListener(listener, picture);
}

void MainMenu::startIntro() {
  // Growing and turning run together; the turn is relative and a full 360 degrees, so the logo
  // ends at the angle it started from.
  if (logo)
    logo->runAction(mb::Spawn::create({mb::ScaleTo::create(kIntroSeconds, 1.0f),
                                       mb::RotateBy::create(kIntroSeconds, kLogoTurn)}));
  for (mb::ImageView* picture : {music, sound})
    if (picture) picture->runAction(mb::FadeIn::create(kIntroSeconds));
  // The play button breathes, growing a little and back, instead of fading: a fade let the
  // town behind show through it, and the first button a player needs must stay solid.
  if (play)
    play->runAction(mb::RepeatForever::create(
        mb::Sequence::create({mb::ScaleTo::create(kPulseSeconds, kPulseLargest),
                              mb::ScaleTo::create(kPulseSeconds, 1.0f)})));
}

bool MainMenu::musicTouchBegan(const mb::Touch& touch) {
  if (touchesPicture(music, touch)) {
    Global* global = Global::init();
    // Only later screens are affected: the track playing now goes on, and none is started.
    global->musicOn = !global->musicOn;
    // The flag has already been flipped, so the frame shows the new state: going from on to off
    // loads the "off" frame.
    showFrame(music, global->musicOn ? Content::kMusicOnFrame : Content::kMusicOffFrame);
  }
  return true;
}

bool MainMenu::soundTouchBegan(const mb::Touch& touch) {
  if (touchesPicture(sound, touch)) {
    Global* global = Global::init();
    global->soundOn = !global->soundOn;
    showFrame(sound, global->soundOn ? Content::kSoundOnFrame : Content::kSoundOffFrame);
    // Unlike the music switch, this one acts on the current track at once, pausing it so that it
    // can be resumed later.
    if (global->soundOn)
      mb::AudioEngine::shared().resumeBackgroundMusic();
    else
      mb::AudioEngine::shared().pauseBackgroundMusic();
  }
  return true;
}

// The route is found by the sender's widget name, so renaming the button in the layout affects
// where it leads.
void MainMenu::playEventCallBack(mb::Widget* sender) { leaveBy(Screen::MainMenu, sender); }

void MainMenu::onKeyReleased(int keyCode) {
  if (keyCode == mb::KeyCode::kBack) sendHostEvent(HostEvent::Exit);
}

// Reports each flag beside the frame its picture shows, so a mismatch between them is visible; a
// missing picture gives an empty name.
nlohmann::json MainMenu::dumpState() const {
  Global* global = Global::init();
  return {{"musicOn", global->musicOn},
          {"soundOn", global->soundOn},
          {"musicFrame", music ? music->textureName() : ""},
          {"soundFrame", sound ? sound->textureName() : ""}};
}
