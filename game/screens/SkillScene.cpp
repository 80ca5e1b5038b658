/*
 * Builds the skill screen from a layout and keeps it current by polling: init looks up the widgets
 * once, then three timers reread the shared Global and rewrite labels, prices and locks. Taps
 * split two ways. Skill and combo buttons play a move on the preview hero, while level-up, lock
 * and exit buttons hand over to the screen's routes. None of the callbacks writes soul or levels,
 * and the tag set in init, a row or step number, is what links a tap to its meaning.
 */
#include "game/screens/SkillScene.h"

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Text.h"
#include "game/app/Global.h"
#include "game/app/HostEvents.h"
#include "game/hero/Hero.h"
#include "game/screens/DartMarker.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = SkillSceneContent;

namespace {
// What the preview hero does for each skill row (the row is the button's tag).
struct SkillDemo {
  int row;
  // A pointer to member, so calling it needs a live Hero; skillButtonCallBack tests previewHero
  // first.
  void (Hero::*play)();
};
constexpr std::array<SkillDemo, 6> kSkillDemos = {{
    {1, &Hero::playMoonSlash},
    {2, &Hero::playDownForwardSlash},
    {3, &Hero::playSwordEdge},
    {4, &Hero::playWindmill},
    {5, &Hero::playDownSlash},
    {6, &Hero::playJumpDownSlash},
}};

// Searches by row instead of indexing, so a tag outside 1 to 6 gives null rather than a read past
// the table. The result points into static storage and stays valid.
const SkillDemo* demoFor(int row) {
  for (const SkillDemo& demo : kSkillDemos)
    if (demo.row == row) return &demo;
  return nullptr;
}

constexpr int kComboSteps = 12;

// The click handlers learn which row or step was tapped from this tag alone, so a button wired
// without it would act for the wrong one.
mb::Button* taggedButton(mb::Widget* root, const std::string& name, int tag) {
  mb::Button* button = widgetIn<mb::Button>(root, name);
  if (button) button->setTag(tag);
  return button;
}

// A dialog asked for in this frame arrives at the next one; a second tap before then must
// not stack a second dialog over the first.
bool dialogOnItsWay() { return mb::Director::shared().hasPendingSceneChange(); }
}  // namespace

mb::Scene* SkillScene::createScene() { return sceneWithLayer<SkillScene>(); }

bool SkillScene::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  Global* global = Global::init();
  visibleSize = mb::Director::shared().getVisibleSize();
  root = addLayout(this, Content::kLayout);

  soulNum = widgetIn<mb::LabelAtlas>(root, Content::kSoulNum);
  showNumber(soulNum, global->heroSoul);

  skillCount = static_cast<int>(kSkillRows.size());
  for (const SkillRow& row : kSkillRows)
    onClick(taggedButton(root, Content::skillButton(row.row), row.row),
            [this](mb::Widget* sender) { skillButtonCallBack(sender); });
  // The arrays are indexed by row - 1 without a check, so kSkillRows may hold only rows 1 to 6; a
  // row 7 would write past the six slots.
  for (const SkillRow& row : kSkillRows) {
    mb::Button* levelUp = taggedButton(root, Content::levelUpButton(row.row), row.row);
    onClick(levelUp, [this](mb::Widget* sender) { levelUpCallBack(sender); });
    // A button that reaches the top level while the screen is open stays until it is rebuilt.
    if (global->*row.level >= kMaxSkillLevel) setNodeVisible(levelUp, false);
    levelLabels[row.row - 1] = widgetIn<mb::LabelAtlas>(root, Content::levelLabel(row.row));
    showNumber(levelLabels[row.row - 1], global->*row.level);
    levelUpButtons[row.row - 1] = levelUp;
    priceLabels[row.row - 1] = widgetIn<mb::Text>(root, Content::levelPrice(row.row));
  }

  comboCount = kComboSteps;
  for (int step = 1; step <= comboCount; ++step)
    onClick(taggedButton(root, Content::comboButton(step), step),
            [this](mb::Widget* sender) { comboButtonCallBack(sender); });
  // Seven slots hold steps 6 to 12: step 6 goes to index 0 and step 12 to index 6, the last.
  for (int step = kFirstLockedComboStep; step <= kLastComboStep; ++step) {
    mb::Button* lock = taggedButton(root, Content::comboLock(step), step);
    comboLocks[step - kFirstLockedComboStep] = lock;
    onClick(lock, [this](mb::Widget* sender) { comboUnLockCallBack(sender); });
    // A true flag means still locked. The pointer is dereferenced untested, so comboLockFor must
    // have an entry for every step of this loop.
    if (!*global->comboLockFor(step)) setNodeVisible(lock, false);
  }

  comboPrice = widgetIn<mb::Text>(root, Content::kComboPrice);
  // Needs the labels, level-up buttons and locks gathered above. Without this call the prices
  // would stay unset until the first level refresh.
  showPrices();

  backButton = widgetIn<mb::Button>(root, Content::kBackButton);
  statusButton = widgetIn<mb::Button>(root, Content::kStatusButton);
  mapButton = widgetIn<mb::Button>(root, Content::kMapButton);
  skillButtonUI = widgetIn<mb::Button>(root, Content::kSkillMarker);
  onClick(backButton, [this](mb::Widget* sender) { backButtonCallBack(sender); });
  onClick(statusButton, [this](mb::Widget* sender) { statusButtonCallBack(sender); });
  onClick(mapButton, [this](mb::Widget* sender) { mapButtonCallBack(sender); });
  // "skillButtonUI" marks this screen and does nothing.

  addPreviewHero();
  darts = DartMarker::play(this, kDartAnchor, kDartFlight);

  schedule(kSoulNumUpdate, kLabelRefreshSeconds, [this](float dt) { soulNumUpdate(dt); });
  schedule(kLevelNumUpdate, kLabelRefreshSeconds, [this](float dt) { levelNumUpdate(dt); });
  schedule(kLockButtonUpdate, kLockRefreshSeconds, [this](float dt) { lockButtonUpdate(dt); });
  sendHostEvent(HostEvent::EnterSkill);
  return true;
}

// A view of 800 by 480 gives (640, 130). flySword also starts from here when there is no hero.
mb::Vec2 SkillScene::heroPlace() const {
  return {visibleSize.width * 4 / 5, visibleSize.height / 4 + 10};
}

void SkillScene::addPreviewHero() {
  previewHero = Hero::create();
  if (!previewHero) return;  // logged by the hero; the buttons then show nothing
  addChild(previewHero);
  previewHero->setScale(kHeroScale);
  // Must follow setScale, which would otherwise set x back to a positive scale and undo the
  // mirroring.
  previewHero->setScaleX(-kHeroScale);  // facing left
  previewHero->setPosition(heroPlace());
  previewHero->playReady();
}

void SkillScene::skillButtonCallBack(mb::Widget* sender) {
  const SkillDemo* demo = sender ? demoFor(sender->getTag()) : nullptr;
  if (!demo) {
    mb::log("---SkillScene::skillButtonCallBack() error!---");
    return;
  }
  if (previewHero) (previewHero->*demo->play)();
  // Stands outside the hero test above, so row 3 sends its sword even when the preview hero is
  // missing.
  if (demo->row == kSwordRow) flySword();
}

// Each call adds a sprite of its own, so quick taps put several swords in flight. The flight time
// is fixed: from x = 640 on a view 800 wide, the sword covers 1440 units in 1.5 s.
void SkillScene::flySword() {
  mb::Sprite* sword = mb::Sprite::createWithSpriteFrameName(Content::kSwordFrame);
  if (!sword) return;
  mb::Vec2 from = previewHero ? previewHero->getPosition() : heroPlace();
  sword->setScaleX(-1);  // pointing left
  sword->setPosition(from);
  addChild(sword);
  // Off the left edge, where it stays until the screen goes.
  sword->runAction(mb::MoveTo::create(kSwordSeconds, {-visibleSize.width, from.y}));
}

// Passes the tag on as the step number and does not look at the lock flags; a lock is a separate
// button with its own handler.
void SkillScene::comboButtonCallBack(mb::Widget* sender) {
  if (previewHero && sender) previewHero->playSlash(sender->getTag());
}

// The tap is dropped while any scene change is pending, not just a dialog's. The tag travels with
// the route, so one handler serves every row.
void SkillScene::levelUpCallBack(mb::Widget* sender) {
  if (!sender || dialogOnItsWay()) return;
  followRoute(Screen::Skill, Content::kLevelUpPrefix, sender->getTag());
}

void SkillScene::comboUnLockCallBack(mb::Widget* sender) {
  if (!sender || dialogOnItsWay()) return;
  followRoute(Screen::Skill, Content::kComboLockPrefix, sender->getTag());
}

// These three differ only in the widget they pass, which is what leaveBy has to tell the exits
// apart.
void SkillScene::backButtonCallBack(mb::Widget* sender) { leaveBy(Screen::Skill, sender); }
void SkillScene::statusButtonCallBack(mb::Widget* sender) { leaveBy(Screen::Skill, sender); }
void SkillScene::mapButtonCallBack(mb::Widget* sender) { leaveBy(Screen::Skill, sender); }

// The elapsed time is ignored because the value is reread whole, so a late or missed run loses
// nothing.
void SkillScene::soulNumUpdate(float) { showNumber(soulNum, Global::init()->heroSoul); }

void SkillScene::levelNumUpdate(float) {
  Global* global = Global::init();
  for (const SkillRow& row : kSkillRows) showNumber(levelLabels[row.row - 1], global->*row.level);
  showPrices();
}

void SkillScene::lockButtonUpdate(float) {
  // Hides the locks of steps opened since; a hidden lock is never shown again.
  Global* global = Global::init();
  for (int step = kFirstLockedComboStep; step <= kLastComboStep; ++step)
    if (!*global->comboLockFor(step))
      setNodeVisible(comboLocks[step - kFirstLockedComboStep], false);
}

// Reads the labels and locks as displayed, not Global, so it can trail a purchase until the next
// refresh. A lock that was not found counts as not shown.
nlohmann::json SkillScene::dumpState() const {
  nlohmann::json levels = nlohmann::json::object();
  for (const SkillRow& row : kSkillRows)
    levels[Content::levelLabel(row.row)] = labelText(levelLabels[row.row - 1]);
  nlohmann::json locks = nlohmann::json::object();
  for (int step = kFirstLockedComboStep; step <= kLastComboStep; ++step) {
    mb::Button* lock = comboLocks[step - kFirstLockedComboStep];
    locks[Content::comboLock(step)] = lock && lock->isVisible();
  }
  return {{"soulNum", labelText(soulNum)},
          {"levels", levels},
          {"locksShown", locks},
          {"previewHero", previewHero ? previewHero->currentMovement() : ""}};
}

void SkillScene::showPrices() {
  // Every offer keeps its price in sight; one the soul does not reach is greyed and says how
  // much more it needs. The buttons still open their dialogs, which say the same.
  Global* global = Global::init();
  const int soul = global->heroSoul;
  for (const SkillRow& row : kSkillRows) {
    mb::Text* label = priceLabels[row.row - 1];
    const int level = global->*row.level;
    setNodeVisible(label, level < kMaxSkillLevel);
    // Keeps skillLevelUpPrice to levels below the top, where a next level exists.
    if (level >= kMaxSkillLevel) continue;
    const int price = skillLevelUpPrice(row, level);
    // Strictly less: at a price of 1200, a soul of 900 reads "1200: needs 300 more", while exactly
    // 1200 reads "next: 1200 soul".
    const bool unaffordable = soul < price;
    // Done before the label test, so a row without a price label still gets its button greyed or
    // lit.
    if (mb::Button* button = levelUpButtons[row.row - 1]) button->setBright(!unaffordable);
    if (!label) continue;
    label->setString(unaffordable ? mb::format("%d: needs %d more", price, price - soul)
                                  : mb::format("next: %d soul", price));
    label->setTextColor(unaffordable ? kShortColor : kPriceColor);
  }
  // One price covers every step, so all locks grey together. At a price of 300, a soul of 120
  // gives "needs 180 more".
  const bool comboShort = soul < kComboUnlockPrice;
  for (mb::Button* lock : comboLocks)
    if (lock) lock->setBright(!comboShort);
  if (comboPrice) {
    comboPrice->setString(comboShort ? mb::format("a step: %d soul, needs %d more",
                                                  kComboUnlockPrice, kComboUnlockPrice - soul)
                                     : mb::format("a step: %d soul", kComboUnlockPrice));
    comboPrice->setTextColor(comboShort ? kShortColor : kPriceColor);
  }
}
