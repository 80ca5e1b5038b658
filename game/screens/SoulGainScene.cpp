/*
 * Asks for one of two soul gains and moves on. Both buttons and the back key end in choose, which
 * stores the answer, has it kept and follows the route named after the chosen button. The first
 * answer is final, whichever way it comes.
 */
#include "game/screens/SoulGainScene.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/HostScreens.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = SoulGainSceneContent;

mb::Scene* SoulGainScene::createScene() { return sceneWithLayer<SoulGainScene>(); }

bool SoulGainScene::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  mb::Widget* root = addLayout(this, Content::kLayout);
  classicButton = widgetIn<mb::Button>(root, Content::kClassic);
  relaxedButton = widgetIn<mb::Button>(root, Content::kRelaxed);
  onClick(classicButton, [this](mb::Widget*) { choose(SoulGain::Classic); });
  onClick(relaxedButton, [this](mb::Widget*) { choose(SoulGain::Relaxed); });
  // The note points at the options screen, which only some hosts have.
  setNodeVisible(widgetIn<mb::Text>(root, Content::kNote), hostHasOptions());

  auto keys = mb::KeyListener::create();
  keys->onKeyReleased = [this](int code) {
    if (code == mb::KeyCode::kBack) choose(SoulGain::Classic);
  };
  mb::Director::shared().getEventDispatcher().addKeyListener(keys, this);
  return true;
}

void SoulGainScene::choose(SoulGain gain) {
  // Disabling the buttons does not stop the back key, so this flag is what keeps a second answer
  // from following the route again.
  if (chosen) return;
  chosen = true;
  for (mb::Button* button : {classicButton, relaxedButton})
    if (button) button->setEnabled(false);
  // Must come before keepPlayerChoices, which takes no argument and so depends on the new value
  // being in place.
  playerChoices().soulGain = gain;
  keepPlayerChoices();
  followRoute(Screen::SoulGain, gain == SoulGain::Relaxed ? Content::kRelaxed : Content::kClassic);
}

nlohmann::json SoulGainScene::dumpState() const {
  return {{"chosen", chosen},
          {"soulGain", playerChoices().soulGain == SoulGain::Relaxed ? "relaxed" : "classic"}};
}
