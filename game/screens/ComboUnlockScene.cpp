#include "game/screens/ComboUnlockScene.h"

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Text.h"
#include "game/app/Global.h"
#include "game/app/SceneFlow.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = ComboUnlockSceneContent;

mb::Scene* ComboUnlockScene::createScene() { return sceneWithLayer<ComboUnlockScene>(); }

int ComboUnlockScene::lowestLockedStep() {
  Global* global = Global::init();
  for (int step = kFirstLockedComboStep; step <= kLastComboStep; ++step)
    if (*global->comboLockFor(step)) return step;
  return kNoStep;
}

bool ComboUnlockScene::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  comboNum = lowestLockedStep();
  if (comboNum == kNoStep) mb::log("---ComboUnlockScene::init() comboNum error!---");
  mb::Widget* root = addLayout(this, Content::kLayout);
  auto* stepLabel = widgetIn<mb::LabelAtlas>(root, Content::kComboNum);
  auto* costLabel = widgetIn<mb::LabelAtlas>(root, Content::kCost);
  if (comboNum != kNoStep) {
    showNumber(stepLabel, comboNum);
    showNumber(costLabel, kComboUnlockPrice);
    // Said before the player presses: "yes" with too little soul closes without a purchase.
    const int missing = kComboUnlockPrice - Global::init()->heroSoul;
    auto* shortCaption = widgetIn<mb::Text>(root, Content::kShortCaption);
    if (shortCaption) shortCaption->setString(mb::format("needs %d more soul", missing));
    setNodeVisible(shortCaption, missing > 0);
  } else {
    // Nothing is for sale: no step and no price.
    setNodeVisible(stepLabel, false);
    setNodeVisible(costLabel, false);
  }
  yesButton = widgetIn<mb::Button>(root, Content::kYes);
  noButton = widgetIn<mb::Button>(root, Content::kNo);
  onClick(yesButton, [this](mb::Widget* sender) { yesCallBack(sender); });
  onClick(noButton, [this](mb::Widget* sender) { noCallBack(sender); });
  return true;
}

// Each button disables itself: a second tap before the dialog has closed would otherwise
// pay twice for one step, or close the skill screen below as well.
void ComboUnlockScene::yesCallBack(mb::Widget* sender) {
  if (sender) sender->setEnabled(false);
  Global* global = Global::init();
  if (comboNum != kNoStep && global->heroSoul >= kComboUnlockPrice) {
    // The price and the unlocked step reach the save together.
    mb::SettingsStore::Batch batch(mb::SettingsStore::shared());
    global->heroSoul -= kComboUnlockPrice;
    global->saveHeroData();
    *global->comboLockFor(comboNum) = false;
    global->saveHeroComboData();
  }
  followRoute(Screen::ComboUnlock, Content::kYes);
}

void ComboUnlockScene::noCallBack(mb::Widget* sender) {
  if (sender) sender->setEnabled(false);
  followRoute(Screen::ComboUnlock, Content::kNo);
}

nlohmann::json ComboUnlockScene::dumpState() const {
  nlohmann::json out = {{"offeredStep", comboNum}};
  if (comboNum != kNoStep) out["price"] = kComboUnlockPrice;
  return out;
}
