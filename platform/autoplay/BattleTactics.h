#pragma once
// How the bot fights, frame by frame, from what the battle shows: walk to the nearest enemy,
// face it, keep slashing while the previous stroke has ended (that is what keeps a combo
// going), fire a skill whenever its cool-down bar is full, and jump when a dart or a silk
// shot is thrown from out of reach. Decisions only: the caller turns them into touches.
#include "platform/autoplay/Fingers.h"
#include "platform/autoplay/GameView.h"

namespace mb::autoplay {

enum class Button { None, Attack, Skill1, Skill2, Skill3, Skill4 };

// The widget a button press goes to.
const char* widgetOf(Button button);

struct BattleOrders {
  Stick stick = Stick::None;
  Button button = Button::None;
  bool operator==(const BattleOrders&) const = default;
};

struct TacticsTuning {
  // An enemy this close (horizontally, in points) is within a stroke.
  float reach = 80;
  // The flying sword is thrown at an enemy in front no farther than this.
  float swordRange = 420;
  // Frames the joystick is held up for a jump (the climb stops at y 340 anyway).
  int jumpFrames = 18;
  // An enemy this far above the hero is hanging out of reach of ground strokes.
  float highAbove = 110;
  bool jumpMissiles = true;
  bool risingSlash = true;
};

class BattleTactics {
 public:
  explicit BattleTactics(TacticsTuning tuning = {}) : tuning_(tuning) {}
  // One frame's orders. `progress` gives the skills' cooling times (a skill is ready when
  // the hero's counter has climbed up to it).
  BattleOrders decide(const BattleView& battle, const ProgressView& progress);
  // A new battle: forget the last one's missiles and jump.
  void reset();

  // The nearest enemy still fighting, by horizontal distance; null when there is none.
  static const EnemyView* nearestEnemy(const BattleView& battle, float heroX);
  static bool skillReady(const HeroView& hero, const ProgressView& progress, int skill);

 private:
  // Where the target stands from the hero: the signed and plain distance, whether the hero
  // faces it and whether the hero stands free to act.
  struct Approach {
    float dx;
    float distance;
    bool facing;
    bool free;
  };
  static Approach approach(const HeroView& hero, const EnemyView& target);
  // The orders of each case of decide().
  BattleOrders continueJump(const HeroView& hero, const EnemyView* target);
  BattleOrders startJump(Stick stick);
  BattleOrders inTheAir(const Approach& a) const;
  BattleOrders fromAfar(const HeroView& hero, const ProgressView& progress,
                        const Approach& a) const;
  BattleOrders withinReach(const HeroView& hero, const EnemyView& target,
                           const ProgressView& progress, const Approach& a);

  TacticsTuning tuning_;
  int lastMissiles_ = 0;
  int jumpLeft_ = 0;
  Stick jumpStick_ = Stick::Up;
};

}  // namespace mb::autoplay
