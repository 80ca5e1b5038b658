#include "platform/autoplay/Autoplay.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/director/Transition.h"
#include "platform/autoplay/ShopPlan.h"

namespace mb::autoplay {

namespace {

constexpr int kLastTollgate = ProgressView::kTollgates;
// Purchases that show no effect before the bot stops trying on that screen.
constexpr int kMaxFailedPurchases = 3;
// Frames a screen change is given after a navigation tap before the tap is tried again.
constexpr int kNavigationWait = 45;

bool shown(const std::string& name) {
  Scene* scene = Director::shared().getRunningScene();
  Node* node = scene ? scene->findDescendant(name) : nullptr;
  return node && node->isVisibleInTree();
}

}  // namespace

Autoplay::Autoplay(AutoplayOptions options) : options_(options) {}

bool Autoplay::frame() {
  if (outcome_ != Outcome::Playing) return false;
  // The saved progress does not change while a battle is being fought (only its end banks
  // soul), so then the progress last read is kept and only the battle is read afresh.
  GameView view = readGameView(fighting_ ? std::optional<ProgressView>(progress_) : std::nullopt);
  progress_ = view.progress;
  fighting_ = view.battle && !view.battle->isGameEnd;
  frame_ = static_cast<long>(view.frame);
  noticeScene(view);
  if (dynamic_cast<TransitionScene*>(Director::shared().getRunningScene())) return true;

  if (view.scene == "GameScene") {
    onBattle(view);
  } else {
    if (framesOnScene_ > kMaxMenuFrames)
      giveUp("stuck on " + view.scene);
    else if (framesOnScene_ >= nextAction_) {
      if (view.scene == "MainMenu")
        onMainMenu();
      else if (view.scene == "MapScene")
        onMap(view);
      else if (view.scene == "AttributeScene")
        onAttributes(view);
      else if (view.scene == "SkillScene")
        onSkills(view);
      else if (view.scene == "ComboUnlockScene" || view.scene == "LevelUpScene")
        onDialog();
      // The loading screen goes on by itself.
    }
  }
  return outcome_ == Outcome::Playing;
}

void Autoplay::noticeScene(const GameView& view) {
  Scene* running = Director::shared().getRunningScene();
  if (running == scene_) {
    ++framesOnScene_;
    return;
  }
  // Leaving a scene cancelled whatever was held on it.
  fingers_.forgetScene();
  scene_ = running;
  sceneName_ = view.scene;
  framesOnScene_ = 0;
  nextAction_ = kSettleFrames;
  if (view.scene == "MapScene" || view.scene == "MainMenu") {
    soulAtPurchase_ = -1;
    failedPurchases_ = 0;
  }
  if (view.scene == "GameScene" && !dynamic_cast<TransitionScene*>(running)) {
    Battle b;
    b.tollgate = view.battle ? view.battle->tollgate : view.progress.currentTollgate;
    b.startFrame = frame_;
    b.soulBefore = view.progress.heroSoul;
    battle_ = b;
    tactics_.reset();
  } else if (view.scene != "GameScene") {
    battle_.reset();
  }
}

bool Autoplay::menuTap(const std::string& widget) {
  if (!fingers_.tap(widget)) return false;
  nextAction_ = framesOnScene_ + kNavigationWait;
  return true;
}

bool Autoplay::purchaseTap(const GameView& view, const std::string& widget) {
  // The last purchase left the soul where it was: it did not take.
  if (soulAtPurchase_ == view.progress.heroSoul) ++failedPurchases_;
  if (failedPurchases_ >= kMaxFailedPurchases) return false;
  if (!fingers_.tap(widget)) {
    ++failedPurchases_;
    return false;
  }
  soulAtPurchase_ = view.progress.heroSoul;
  nextAction_ = framesOnScene_ + kMenuPace;
  return true;
}

void Autoplay::onMainMenu() { menuTap("play"); }

int Autoplay::targetTollgate(const ProgressView& progress) const {
  int open = progress.highestOpenTollgate();
  int goal = options_.untilTollgate ? std::min(open, *options_.untilTollgate) : open;
  // Farming: a tollgate below, already won, pays soul for the upgrades the goal needs.
  return farmLeft_ > 0 && goal > 1 ? farmTollgate(goal) : goal;
}

int Autoplay::farmTollgate(int goal) const {
  // The nearest one below without a boss: a boss's tollgate pays well per win, but the bot
  // that has only just beaten the boss loses there too often for it to be worth farming.
  for (int t = goal - 1; t > 1; --t)
    if (!bossMet_[static_cast<size_t>(t)]) return t;
  return 1;
}

void Autoplay::onMap(const GameView& view) {
  noteTarget(view.progress);
  if (wantShop_ && failedPurchases_ < kMaxFailedPurchases && shoppingWorthwhile(view.progress)) {
    if (menuTap("statusButton")) return;
  }
  wantShop_ = false;
  // The spot of an open tollgate is hidden under its marker, which takes the tap.
  std::optional<Vec2> spot =
      Fingers::centreOf("tollgate" + std::to_string(targetTollgate(view.progress)));
  if (!spot) {
    giveUp("no tollgate " + std::to_string(targetTollgate(view.progress)) + " on the map");
    return;
  }
  fingers_.tapAt(*spot);
  nextAction_ = framesOnScene_ + kNavigationWait;
}

void Autoplay::noteTarget(const ProgressView& progress) {
  int open = progress.highestOpenTollgate();
  int goal = options_.untilTollgate ? std::min(open, *options_.untilTollgate) : open;
  if (goal != target_) {
    target_ = goal;
    defeatsInARow_ = defeatsOnTarget_ = farmLeft_ = 0;
  }
}

void Autoplay::onAttributes(const GameView& view) {
  if (heapPending_) {
    // The battle's scene is gone now: what is left on the heap is what outlives battles.
    heapPending_ = false;
    report_.setLastHeap(liveHeapBytes());
    if (finishing_) {
      outcome_ = Outcome::Done;
      return;
    }
  }
  ShopChoice choice = wantShop_ ? nextAttributePurchase(view.progress) : ShopChoice{};
  if (choice.what != Purchase::None && purchaseTap(view, purchaseWidget(choice))) return;
  if (!menuTap("skillButton")) menuTap("mapButton");
}

void Autoplay::onSkills(const GameView& view) {
  ShopChoice choice = wantShop_ ? nextSkillScreenPurchase(view.progress) : ShopChoice{};
  if (choice.what != Purchase::None && purchaseTap(view, purchaseWidget(choice))) return;
  // What was bought here may have been what the attribute screen was saving for.
  const bool attributesToBuy = wantShop_ && failedPurchases_ < kMaxFailedPurchases &&
                               nextAttributePurchase(view.progress).what != Purchase::None;
  if (attributesToBuy && menuTap("statusButton")) return;
  wantShop_ = false;
  menuTap("mapButton");
}

void Autoplay::onDialog() {
  // The bot opens a dialog only for what it can pay; "yes" buys and closes it.
  if (!menuTap("yesButton")) menuTap("noButton");
}

void Autoplay::onBattle(const GameView& view) {
  if (!battle_ || !view.battle) return;
  Battle& b = *battle_;
  if (view.battle->isGameEnd && b.decidedFrame < 0) b.decidedFrame = frame_;

  // Both end panels carry "retry"; the win panel also its stars. They come only once the
  // battle is decided (and searching the tree every frame is not free).
  if (view.battle->isGameEnd && Fingers::findPressable("retry")) {
    fingers_.holdStick(Stick::None);
    if (!b.recorded) {
      recordBattle(view);
      b.panelFrame = framesOnScene_;
    }
    if (framesOnScene_ - b.panelFrame >= kPanelFrames) afterPanel();
    return;
  }
  if (view.battle->paused) {
    fingers_.holdStick(Stick::None);
    fingers_.tap("resume");
    return;
  }
  if (framesOnScene_ > kMaxBattleFrames) {
    giveUp("no result on tollgate " + std::to_string(b.tollgate) + " after " +
           std::to_string(kMaxBattleFrames / 60) + " s");
    return;
  }
  const bool bossHere = std::any_of(view.battle->enemies.begin(), view.battle->enemies.end(),
                                    [](const EnemyView& e) { return e.isBoss(); });
  if (bossHere && b.tollgate >= 1 && b.tollgate <= ProgressView::kTollgates)
    bossMet_[static_cast<size_t>(b.tollgate)] = true;
  BattleOrders orders = tactics_.decide(*view.battle, view.progress);
  fingers_.holdStick(orders.stick);
  if (orders.button != Button::None) fingers_.tap(widgetOf(orders.button));
}

void Autoplay::recordBattle(const GameView& view) {
  Battle& b = *battle_;
  b.recorded = true;
  BattleRecord r;
  r.tollgate = b.tollgate;
  r.won = Fingers::centreOf("star1").has_value();
  b.won = r.won;
  long decided = b.decidedFrame >= 0 ? b.decidedFrame : frame_;
  r.seconds = static_cast<double>(decided - b.startFrame) / 60.0;
  r.souls = view.progress.heroSoul - b.soulBefore;
  if (r.won)
    for (const char* star : {"star1", "star2", "star3"}) r.stars += shown(star) ? 1 : 0;
  r.maxCombo = view.battle->maxComboNum;
  if (view.battle->hero) {
    r.heroHp = std::max(0, view.battle->hero->hp);
    r.heroMaxHp = view.battle->hero->maxHp;
  }
  report_.add(r);
  heapPending_ = true;
}

void Autoplay::afterPanel() {
  const BattleRecord& last = report_.records().back();
  if (battle_->leaving) {
    // The menu tap did not take (yet): press it again.
    fingers_.tap("menu");
    battle_->panelFrame = framesOnScene_;
    return;
  }
  battle_->leaving = true;
  const int goal = options_.untilTollgate.value_or(kLastTollgate);
  if (last.tollgate < target_) {
    // A farming battle.
    if (farmLeft_ > 0 && last.won) --farmLeft_;
  } else if (last.won) {
    defeatsInARow_ = defeatsOnTarget_ = farmLeft_ = 0;
    // Done once the battle is gone and its heap is measured, on the attribute screen.
    if (last.tollgate >= goal) finishing_ = true;
  } else {
    ++defeatsInARow_;
    if (++defeatsOnTarget_ >= options_.maxDefeats) {
      giveUp("lost tollgate " + std::to_string(last.tollgate) + " " +
             std::to_string(defeatsOnTarget_) + " times");
      return;
    }
    if (defeatsInARow_ >= options_.defeatsBeforeFarming) {
      defeatsInARow_ = 0;
      farmLeft_ = options_.farmBattles;
    }
  }
  // To the shop (the attribute screen measures the heap first), then back to the map.
  wantShop_ = true;
  if (!fingers_.tap("menu")) giveUp("the end panel has no menu button");
  battle_->panelFrame = framesOnScene_;
}

void Autoplay::giveUp(const std::string& why) {
  fingers_.holdStick(Stick::None);
  outcome_ = Outcome::GaveUp;
  reason_ = why;
}

bool Autoplay::finish(const std::string& csvPath) {
  const auto& records = report_.records();
  for (size_t i = 0; i < records.size(); ++i)
    log("autoplay: %s", BattleReport::logLine(i, records[i]).c_str());
  long won =
      std::count_if(records.begin(), records.end(), [](const BattleRecord& r) { return r.won; });
  int best = 0;
  for (const BattleRecord& r : records)
    if (r.won) best = std::max(best, r.tollgate);
  const char* how = outcome_ == Outcome::Done     ? "goal reached"
                    : outcome_ == Outcome::GaveUp ? "gave up"
                                                  : "stopped";
  log("autoplay: %zu battles, %ld won, highest tollgate won %d; %s%s%s", records.size(), won, best,
      how, reason_.empty() ? "" : ": ", reason_.c_str());
  if (csvPath.empty()) return true;
  std::string why;
  if (report_.writeCsv(csvPath, &why)) return true;
  log("autoplay: cannot write the report %s: %s", csvPath.c_str(), why.c_str());
  return false;
}

}  // namespace mb::autoplay
