#pragma once
// The autoplay bot: plays the game through the same touches a player makes. Once a frame,
// before the frame runs, it reads the game's view (the values the state dump shows) and
// acts on the running screen: the main menu's "play", the shop screens (attributes, skills,
// combo steps) when there is soul to spend, the highest open tollgate on the map, and in
// battle the joystick, the attack button and the skills. After each battle it goes to the
// attribute screen through the panel's "menu" (where it measures the heap the battle left).
// When a tollgate is lost twice in a row it wins some battles below it for soul (and spends
// it) before it tries again.
// Each battle's result is kept for the report.
//
// Deterministic: it decides from that view alone, keeps no clock and draws no random
// numbers, so with the game's seed and pinned clock the same run comes out every time (and
// its touches, recorded with --record, replay it).
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/autoplay/BattleReport.h"
#include "platform/autoplay/BattleTactics.h"
#include "platform/autoplay/Fingers.h"
#include "platform/autoplay/GameView.h"

namespace mb {
class Scene;
}

namespace mb::autoplay {

struct AutoplayOptions {
  // Stop once this tollgate has been won; without it the run goes on to tollgate 44.
  std::optional<int> untilTollgate;
  // Give up on a tollgate after this many defeats on it (farming battles between them do
  // not count, wins elsewhere do not reset it).
  int maxDefeats = 60;
  // After this many defeats in a row on the tollgate to win, the bot wins `farmBattles`
  // battles below it for soul (on the nearest tollgate where it met no boss), shops, and
  // tries again.
  int defeatsBeforeFarming = 2;
  int farmBattles = 6;
};

class Autoplay {
 public:
  enum class Outcome { Playing, Done, GaveUp };

  explicit Autoplay(AutoplayOptions options = {});

  // Reads the running game (readGameView) and acts. False once the run is over (goal
  // reached, or given up): the caller stops running frames.
  bool frame();

  Outcome outcome() const { return outcome_; }
  // Why the bot gave up ("" while playing or done).
  const std::string& reason() const { return reason_; }
  const BattleReport& report() const { return report_; }

  // Writes the report to the log (one line per battle and a summary) and, when `csvPath` is
  // not empty, to that CSV file. False when the CSV could not be written.
  bool finish(const std::string& csvPath);

  // Frames a screen is left to settle (its buttons fly and fade in) before the bot acts.
  static constexpr int kSettleFrames = 20;
  // Frames between two purchases or menu taps.
  static constexpr int kMenuPace = 8;
  // Frames the end panel is looked at before its button is pressed.
  static constexpr int kPanelFrames = 90;
  // A battle without a result after this long, or a menu the bot cannot leave, ends the run.
  static constexpr int kMaxBattleFrames = 60 * 60 * 10;
  static constexpr int kMaxMenuFrames = 60 * 60;

 private:
  void noticeScene(const GameView& view);
  void onMainMenu();
  void onMap(const GameView& view);
  void onAttributes(const GameView& view);
  void onSkills(const GameView& view);
  void onDialog();
  void onBattle(const GameView& view);
  void recordBattle(const GameView& view);
  void afterPanel();
  bool menuTap(const std::string& widget);
  // A purchase tap, or false when the last one did not take (nothing to see for it).
  bool purchaseTap(const GameView& view, const std::string& widget);
  void giveUp(const std::string& why);
  // The tollgate to play next, and the one the bot is trying to win.
  int targetTollgate(const ProgressView& progress) const;
  // Where to farm for `goal`: the nearest tollgate below it where no boss was met.
  int farmTollgate(int goal) const;
  void noteTarget(const ProgressView& progress);

  AutoplayOptions options_;
  Outcome outcome_ = Outcome::Playing;
  std::string reason_;
  BattleReport report_;
  BattleTactics tactics_;
  Fingers fingers_;

  // The running screen and how long it has been shown.
  Scene* scene_ = nullptr;
  std::string sceneName_;
  long framesOnScene_ = 0;
  long nextAction_ = 0;  // framesOnScene_ at which the next menu tap may come

  // Shopping: whether this visit still wants to buy, and the last purchase tapped.
  bool wantShop_ = true;
  // The last battle's heap is measured on the attribute screen that follows it; after the
  // goal battle that is where the run ends.
  bool heapPending_ = false;
  bool finishing_ = false;
  int soulAtPurchase_ = -1;
  int failedPurchases_ = 0;

  // The battle under way.
  struct Battle {
    int tollgate = 0;
    long startFrame = 0;
    long decidedFrame = -1;
    int soulBefore = 0;
    long panelFrame = -1;
    bool recorded = false;
    bool won = false;
    bool leaving = false;  // the panel's menu button has been pressed
  };
  std::optional<Battle> battle_;
  // The saved progress as last read, and whether a battle is under way (then only the
  // battle is read afresh).
  ProgressView progress_;
  bool fighting_ = false;
  long frame_ = 0;
  int target_ = 0;         // the tollgate the bot is trying to win
  int defeatsInARow_ = 0;  // on target_
  int defeatsOnTarget_ = 0;
  int farmLeft_ = 0;  // farming wins still to play below target_
  // The tollgates on which the bot has met a boss (index 1..44).
  std::bitset<ProgressView::kTollgates + 1> bossMet_;
};

}  // namespace mb::autoplay
