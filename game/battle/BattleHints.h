#pragma once
// The first battles of a new save teach the controls: one short hint at a time, with the
// player's own keys ("J: attack - press again to chain strokes"), shown until the player does
// what it says and then never again. A hint never covers the hero or an enemy: it takes the
// first of its places clear of every fighter, and waits out of sight while none is.
//
// Which hints have been seen is the host's to keep (PlayerChoices::hintsSeen, in its own
// settings): no save key and nothing of the dump's game sections changes.
#include <array>
#include <string>

#include "engine/core/Node.h"

class GameScene;
struct BattleKeys;
namespace mb {
class Text;
}

class BattleHints : public mb::Node {
 public:
  enum Hint : unsigned { kMove = 1u << 0, kAttack = 1u << 1, kSkills = 1u << 2 };
  static constexpr std::array<Hint, 3> kOrder = {kMove, kAttack, kSkills};

  // Hints show on the first two tollgates while the save is new (the third is still locked).
  static constexpr int kLastTollgate = 2;
  // The first waits for the tollgate's caption; each next one this long after the last went.
  static constexpr float kFirstDelay = 2.2f;
  static constexpr float kGap = 1.0f;

  static BattleHints* create(int tollgate) { return mb::makeAutoreleased<BattleHints>(tollgate); }
  using mb::Node::init;
  bool init(int tollgate);

  // The hint's words with these keys (a host without keys gets the touch words).
  static std::string textOf(Hint hint, const BattleKeys& keys);
  // Whether the battle shows the player doing what the hint teaches.
  static bool used(Hint hint, const GameScene& battle);

  // Once a frame, after the rules.
  void refresh(float dt, const GameScene& battle);
  void draw(mb::Renderer& renderer, const mb::Transform& world, float opacity) override;

  bool enabled() const { return enabled_; }
  // The hint on screen now, or 0.
  unsigned shown() const { return shownVisible_ ? current_ : 0u; }
  const std::string& shownText() const;
  // Where the hint's plate is, in the battle's coordinates.
  mb::Rect plate() const { return plate_; }

 private:
  // The first of the places where the hint's plate of `size` covers no fighter, if any; with
  // `keepPlace`, the plate's place now while it stays clear.
  bool placeClear(const GameScene& battle, mb::Size size, bool keepPlace);

  bool enabled_ = false;
  unsigned current_ = 0;
  bool shownVisible_ = false;
  float wait_ = kFirstDelay;
  mb::Rect plate_;
  mb::Text* label_ = nullptr;
  mb::Text* shadow_ = nullptr;
};
