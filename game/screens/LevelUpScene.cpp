/*
 * Shows what the next level of one skill brings and carries out the purchase. A SkillRow holds
 * pointers to members of Global, so the same code serves each skill, with or without a cool-down.
 * LevelUpOffer::of turns a row and the current Global into the displayed numbers, for init and
 * dumpState alike, while yesCallBack works on the unrounded values in Global. Both buttons end in
 * followRoute, whether or not anything was bought.
 */
#include "game/screens/LevelUpScene.h"

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Text.h"
#include "game/app/SceneFlow.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = LevelUpSceneContent;

// Example: a factor of 1.5 with 33 attack is 49.5, shown as 49; the next level gives 1.7 x 33 =
// 56.1, shown as 56. The step is added to the factor before multiplying, so the fraction is cut
// only once.
LevelUpOffer LevelUpOffer::of(const SkillRow& row, const Global& global) {
  LevelUpOffer offer;
  const float factor = global.*row.damage;
  const float atk = static_cast<float>(global.heroAtk);
  offer.level = global.*row.level;
  offer.damage = static_cast<int>(factor * atk);
  // A null member pointer marks a skill without a cool-down. It must be tested before each use, as
  // applying it to Global would be undefined behaviour.
  offer.hasCoolDown = row.coolingTime != nullptr;
  if (offer.hasCoolDown) offer.coolDown = static_cast<int>(global.*row.coolingTime);
  offer.atMaxLevel = offer.level >= kMaxSkillLevel;
  // The next-level values are filled in at the highest level too, so users of the offer test
  // atMaxLevel before showing them.
  offer.nextLevel = offer.level + 1;
  offer.nextDamage = static_cast<int>((factor + kSkillDamageStep) * atk);
  if (offer.hasCoolDown)
    offer.nextCoolDown = static_cast<int>(global.*row.coolingTime - kSkillCoolingStep);
  offer.price = skillLevelUpPrice(row, offer.level);
  return offer;
}

namespace {

// The controls count a cool-down in ticks of a tenth of a second; the dialog shows seconds.
constexpr float kCoolingTickSeconds = 0.1f;

// 25 ticks read as "2.5 s".
void showSeconds(mb::Text* label, int ticks) {
  if (label)
    label->setString(mb::format("%.1f s", static_cast<float>(ticks) * kCoolingTickSeconds));
}

}  // namespace

mb::Scene* LevelUpScene::createScene(int skill) { return sceneWithLayer<LevelUpScene>(skill); }

bool LevelUpScene::init(int skill) {
  if (!Layer::init()) return false;
  // Looked up before the dump is registered and the buttons are bound, because dumpState and
  // yesCallBack dereference row_ without a test.
  row_ = skillRowFor(skill);
  if (!row_) {
    mb::log("---LevelUpScene::init() skill %d error!---", skill);
    return false;
  }
  registerScreenDump();
  skillIndex = skill;
  mb::Widget* root = addLayout(this, Content::kLayout);
  yesButton = widgetIn<mb::Button>(root, Content::kYes);
  noButton = widgetIn<mb::Button>(root, Content::kNo);
  onClick(yesButton, [this](mb::Widget* sender) { yesCallBack(sender); });
  onClick(noButton, [this](mb::Widget* sender) { noCallBack(sender); });

  const LevelUpOffer offer = LevelUpOffer::of(*row_, *Global::init());
  showNumber(widgetIn<mb::LabelAtlas>(root, Content::kLevelLeft), offer.level);
  showNumber(widgetIn<mb::LabelAtlas>(root, Content::kDamageLeft), offer.damage);
  if (offer.hasCoolDown) {
    showNumber(widgetIn<mb::LabelAtlas>(root, Content::kCdLeft), offer.coolDown);
    showSeconds(widgetIn<mb::Text>(root, Content::kCdSecondsLeft), offer.coolDown);
  }
  if (!offer.atMaxLevel) {
    showNumber(widgetIn<mb::LabelAtlas>(root, Content::kLevelRight), offer.nextLevel);
    showNumber(widgetIn<mb::LabelAtlas>(root, Content::kDamageRight), offer.nextDamage);
    if (offer.hasCoolDown) {
      showNumber(widgetIn<mb::LabelAtlas>(root, Content::kCdRight), offer.nextCoolDown);
      showSeconds(widgetIn<mb::Text>(root, Content::kCdSecondsRight), offer.nextCoolDown);
    }
    showNumber(widgetIn<mb::LabelAtlas>(root, Content::kCost), offer.price);
    // Said before the player presses: "yes" with too little soul closes without a purchase.
    const int missing = offer.price - Global::init()->heroSoul;
    auto* shortCaption = widgetIn<mb::Text>(root, Content::kShortCaption);
    if (shortCaption) shortCaption->setString(mb::format("needs %d more soul", missing));
    // A price of 800 with 650 soul shows "needs 150 more soul"; with 800 or more nothing is
    // missing and the line is hidden.
    setNodeVisible(shortCaption, missing > 0);
  } else {
    setNodeVisible(widgetIn<mb::ImageView>(root, Content::kLvRight), false);
    setNodeVisible(widgetIn<mb::ImageView>(root, Content::kNext), false);
    if (yesButton) {
      yesButton->setEnabled(false);
      yesButton->setBright(false);
    }
  }
  return true;
}

// Disabling the sender first stops a second tap from buying another level before the dialog has
// closed.
void LevelUpScene::yesCallBack(mb::Widget* sender) {
  if (sender) sender->setEnabled(false);
  Global* global = Global::init();
  // Level and price are taken afresh from Global, and before the level is raised: the price grows
  // with the level, so reading it later would charge for the following one.
  const int level = global->*row_->level;
  const int price = skillLevelUpPrice(*row_, level);
  // The level check keeps a skill from passing the highest level even if "yes" were reached
  // some other way than its (disabled) button.
  if (level < kMaxSkillLevel && global->heroSoul >= price) {
    // The price and the level reach the save together.
    mb::SettingsStore::Batch batch(mb::SettingsStore::shared());
    global->heroSoul -= price;
    global->saveHeroData();
    global->*row_->level += 1;
    // The stored factor grows by the step itself, not by the cut number on display, so fractions
    // are kept from level to level.
    global->*row_->damage += kSkillDamageStep;
    if (row_->coolingTime) global->*row_->coolingTime -= kSkillCoolingStep;
    // The batch is still open here and closes with this block, before the route is followed.
    global->saveHeroSkillData();
  }
  followRoute(Screen::LevelUp, Content::kYes);
}

void LevelUpScene::noCallBack(mb::Widget* sender) {
  if (sender) sender->setEnabled(false);
  followRoute(Screen::LevelUp, Content::kNo);
}

// Computed from Global at the time of the call, so after a purchase it gives the new level while
// the labels still hold the numbers set in init.
nlohmann::json LevelUpScene::dumpState() const {
  const LevelUpOffer offer = LevelUpOffer::of(*row_, *Global::init());
  nlohmann::json out = {
      {"skillIndex", skillIndex}, {"level", offer.level}, {"atMaxLevel", offer.atMaxLevel}};
  // At the highest level the two keys are left out instead of describing a level that cannot be
  // bought.
  if (!offer.atMaxLevel) {
    out["offeredLevel"] = offer.nextLevel;
    out["price"] = offer.price;
  }
  return out;
}
