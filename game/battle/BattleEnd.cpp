// The end of a battle and the pause overlay. Both end panels are laid over the battle, which
// keeps running underneath; both bank the souls of the battle into the savings the moment
// they are shown. The win panel also rates the battle and opens the next tollgate.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/ClickSound.h"
#include "game/app/Global.h"
#include "game/app/HostEvents.h"
#include "game/app/HostScreens.h"
#include "game/app/SceneFlow.h"
#include "game/battle/BattleContent.h"
#include "game/battle/BattleLayers.h"
#include "game/battle/GameScene.h"
#include "game/battle/StarRating.h"
#include "game/hero/Hero.h"

namespace {

constexpr const char* kDefeatLayout = BattleContent::kDefeatLayout;
constexpr const char* kWinLayout = BattleContent::kWinLayout;
constexpr const char* kPauseLayout = BattleContent::kPauseLayout;
constexpr const char* kDefeatSound = BattleContent::kDefeatSound;
constexpr const char* kWinSound = BattleContent::kWinSound;

constexpr int kPanelZ = BattleLayers::kPanels;
constexpr int kPauseZ = BattleLayers::kPause;
constexpr float kDefeatBarStart = 1;
// The bar climbs from 1 by 4 a frame: 24 steps bring it to 97 and the 25th carries it past 100,
// which ends the filling.
constexpr float kDefeatBarStep = 4;
constexpr float kFadeInSeconds = 2.0f;
constexpr float kStarScaleFrom = 10;
constexpr float kStarScaleSeconds = 0.5f;
constexpr float kStarSpinSeconds = 0.4f;
// Seconds before each star drops, by star index. The gap matches kStarScaleSeconds, so one star
// has finished shrinking when the next one starts.
constexpr float kStarDelays[3] = {0.0f, 0.5f, 1.0f};

std::string digits(int n) {
  // Sixteen bytes hold any 32-bit int: a sign, ten digits and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

// The battle music stops even with sound switched off; only the end sound depends on the player's
// setting.
void playEndSound(const char* path) {
  mb::AudioEngine& audio = mb::AudioEngine::shared();
  audio.stopBackgroundMusic();
  if (Global::init()->soundOn) audio.playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

// Puts the battle's souls into the savings; called once per panel, as it is shown.
void bankSouls(int soulNum) {
  // soulNum is not cleared here, so a second call would add the same souls again. The frame loop's
  // isGameEnd flag prevents that: it lets only one of the two panels be scheduled.
  Global* global = Global::init();
  global->heroSoul = addSouls(global->heroSoul, soulNum);
  global->saveHeroData();
}

void onClick(mb::Widget* root, const char* name, GameScene* battle,
             void (GameScene::*handler)(mb::Widget*)) {
  // A name that is missing from the layout, or is not a button, is skipped without an error, so a
  // layout may leave a button out.
  if (auto* button = mb::findWidgetAs<mb::Button>(root, name))
    // The click after the handler: leaving stops every effect first.
    button->addClickEventListener([battle, handler](mb::Widget* sender) {
      (battle->*handler)(sender);
      playClickSound();
    });
}

void showNumber(mb::Widget* root, const char* name, int n) {
  if (auto* label = mb::findWidgetAs<mb::LabelAtlas>(root, name)) label->setStringValue(digits(n));
}

// A navigation button takes no second tap while its screen change is on its way.
void disable(mb::Widget* sender) {
  if (sender) sender->setEnabled(false);
}

}  // namespace

// Scheduled by update() two seconds after the hero falls. The battle still goes on behind the
// panel, so the bar can be filled by a per-frame timer.
void GameScene::showGameOver(float) {
  playEndSound(kDefeatSound);

  if (mb::Widget* panel = mb::LayoutReader::widgetFromFile(kDefeatLayout)) {
    addChild(panel, kPanelZ);
    // Kept as a member because loseBlood, called on later frames, needs to find it again.
    overBloodBar = mb::findWidgetAs<mb::LoadingBar>(panel, "bloodBar");
    if (overBloodBar) overBloodBar->setPercent(kDefeatBarStart);
    onClick(panel, "menu", this, &GameScene::returnMenu);
    onClick(panel, "retry", this, &GameScene::retry);
    scheduleEveryFrame("battle.loseBlood", [this](float dt) { loseBlood(dt); });
    for (const char* name : {"bg", "menu", "retry"}) {
      // The zero-length fade-out makes the widget transparent first, so that the fade-in starts
      // from nothing.
      if (mb::Widget* widget = mb::findWidgetByName(panel, name))
        widget->runAction(
            mb::Sequence::create({mb::FadeOut::create(0), mb::FadeIn::create(kFadeInSeconds)}));
    }
  }

  // Outside the panel block, so the souls are saved and the host is told even when the layout does
  // not load.
  bankSouls(soulNum);
  sendHostEvent(HostEvent::GameOver);
}

// Despite its name it fills the bar of the defeat panel and leaves the hero's blood alone. It
// removes its own timer, either when the bar is full or at once when the panel has no bar.
void GameScene::loseBlood(float) {
  if (!overBloodBar) {
    unschedule("battle.loseBlood");
    return;
  }
  overBloodBar->setPercent(overBloodBar->getPercent() + kDefeatBarStep);
  if (overBloodBar->getPercent() >= 100) unschedule("battle.loseBlood");
}

void GameScene::showGameWin(float) {
  playEndSound(kWinSound);
  Global* global = Global::init();
  // Read once, so the rating, the button and the unlocking below all refer to the tollgate just
  // won.
  const int tollgate = global->currentTollgate;
  const bool lastTollgate = tollgate >= Global::kTollgateCount;

  if (mb::Widget* panel = mb::LayoutReader::widgetFromFile(kWinLayout)) {
    addChild(panel, kPanelZ);
    // There is nothing to go on to after the last tollgate; nextMission repeats the test for
    // itself.
    if (lastTollgate) {
      if (mb::Widget* next = mb::findWidgetByName(panel, "next")) next->setVisible(false);
    }
    showNumber(panel, "enemyKillNum", spawnedEnemyNum);
    showNumber(panel, "maxComboNum", maxComboNum);
    showNumber(panel, "soulCatchNum", soulNum);
    onClick(panel, "menu", this, &GameScene::returnMenu);
    onClick(panel, "next", this, &GameScene::nextMission);
    onClick(panel, "retry", this, &GameScene::retry);

    // The share of life left feeds the rating: 30 of 40 gives 0.75. Without a hero it counts as 0.
    const float life = hero ? static_cast<float>(hero->hp) / static_cast<float>(hero->maxHp) : 0.0f;
    const int stars = starsFor(life, maxComboNum);
    global->recordTollgateStars(tollgate, stars);
    const char* names[3] = {"star1", "star2", "star3"};
    for (int i = 0; i < 3; ++i) {
      auto* star = mb::findWidgetAs<mb::ImageView>(panel, names[i]);
      if (!star) continue;
      // A star beyond the rating stays hidden; its actions still run, unseen.
      if (i >= stars) star->setVisible(false);
      // Each star starts at ten times its size and shrinks onto the panel.
      star->setScale(kStarScaleFrom);
      // Both run together: the full turn ends at 0.4 s, the shrinking at 0.5 s.
      mb::Action* land = mb::Spawn::create(
          {mb::ScaleTo::create(kStarScaleSeconds, 1), mb::RotateBy::create(kStarSpinSeconds, 360)});
      if (i == 0) {
        star->runAction(land);
      } else {
        // A waiting star is transparent, or it would cover the panel at ten times its size until
        // its delay ends. The instant fade-in shows it just as it starts to land.
        star->setOpacity(0);
        star->runAction(mb::Sequence::create(
            {mb::DelayTime::create(kStarDelays[i]), mb::FadeIn::create(0), land}));
      }
    }
  }

  {
    // The banked souls and the opened tollgate reach the save together.
    mb::SettingsStore::Batch batch(mb::SettingsStore::shared());
    // The batch closes at the end of this inner block, before the host is told.
    bankSouls(soulNum);
    if (!lastTollgate) global->unLockTollgate(tollgate + 1);
  }
  // A win sends the same event as a defeat.
  sendHostEvent(HostEvent::GameOver);
}

void GameScene::PauseClickCallBack(mb::Widget*) {
  // The pause button stays reachable under the overlay; one overlay at a time.
  if (pauseLayer) return;
  // showGamePause only builds the overlay and tells the host; stopping the game is left to the
  // Director call after it.
  showGamePause();
  mb::Director::shared().pause();
}

void GameScene::showGamePause() {
  pauseLayer = mb::LayoutReader::widgetFromFile(kPauseLayout);
  if (pauseLayer) {
    addChild(pauseLayer, kPauseZ);
    onClick(pauseLayer, "resume", this, &GameScene::ResumeCallBack);
    onClick(pauseLayer, "menu", this, &GameScene::menuCallBack);
    showHostOptions(pauseLayer);
  }
  sendHostEvent(HostEvent::Pause);
}

void GameScene::ResumeCallBack(mb::Widget*) {
  mb::Director::shared().resume();
  if (pauseLayer) {
    pauseLayer->removeFromParent(true);
    // Clearing the pointer lets the next tap on the pause button through the test in
    // PauseClickCallBack.
    pauseLayer = nullptr;
  }
  sendHostEvent(HostEvent::Resume);
}

void GameScene::menuCallBack(mb::Widget* sender) {
  // The Director is shared and outlives this battle, so its pause has to be lifted before leaving,
  // or the next screen would inherit it.
  mb::Director::shared().resume();
  disable(sender);
  followRoute(Screen::Game, "pauseMenu");
}

void GameScene::returnMenu(mb::Widget* sender) {
  // Cuts off an end sound that may still be playing.
  mb::AudioEngine::shared().stopAllEffects();
  disable(sender);
  followRoute(Screen::Game, "menu");
}

// Leaves currentTollgate as it is, unlike nextMission, which raises it before following its route.
void GameScene::retry(mb::Widget* sender) {
  mb::AudioEngine::shared().stopAllEffects();
  disable(sender);
  followRoute(Screen::Game, "retry");
}

void GameScene::nextMission(mb::Widget* sender) {
  mb::AudioEngine::shared().stopAllEffects();
  Global* global = Global::init();
  if (global->currentTollgate >= Global::kTollgateCount) return;
  // Disabled before the number is raised: a second tap during the screen change would otherwise
  // skip a tollgate, going from 5 to 7.
  disable(sender);
  ++global->currentTollgate;
  followRoute(Screen::Game, "next");
}
