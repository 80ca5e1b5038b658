#pragma once
// What the battle shows the player beyond the classic HUD: the tollgate's number for two
// seconds at the start with the battle's goal under it, the count of enemies still to beat in
// a corner, the names of the hero's two bars, a life bar with the boss's name at the top while a
// boss is on stage, the blood bar pulsing once the blood runs low (before the drain starts costing
// life), and the combo count kept out of sight until the first stroke lands (from the battle's
// first drawn frame on). It reads the battle and writes only what is drawn.
#include <cstdint>
#include <string>

#include "engine/core/Node.h"

namespace mb {
class Text;
}
class BattleHints;
class GameScene;

// A line of text with a dark copy just behind it, readable on any sky.
struct ShadowedText {
  mb::Text* shadow = nullptr;
  mb::Text* label = nullptr;
  void setVisible(bool visible);
  void setOpacity(std::uint8_t opacity);
  void setAnchorPoint(mb::Vec2 anchor);
  void setString(const std::string& text);
};

class BattleOverlay : public mb::Node {
 public:
  static BattleOverlay* create(int tollgate) {
    return mb::makeAutoreleased<BattleOverlay>(tollgate);
  }
  using mb::Node::init;
  bool init(int tollgate);

  // Once a frame, after the rules have run.
  void refresh(float dt, GameScene& battle);
  void draw(mb::Renderer& renderer, const mb::Transform& world, float opacity) override;

  static constexpr float kCaptionSeconds = 2.0f;
  // The blood bar warns at or below this share of the hero's blood.
  static constexpr float kLowBlood = 0.25f;

  // For tests and the dump-free checks: what is shown now.
  bool captionShown() const;
  const std::string& captionText() const;
  const std::string& goalText() const;
  bool leftCountShown() const;
  const std::string& leftCountText() const;
  bool bossBarShown() const { return bossShare_ >= 0; }
  float bossShare() const { return bossShare_; }
  const std::string& bossName() const;
  BattleHints* hints() const { return hints_; }

 private:
  void addBarNames();
  void refreshLeftCount(const GameScene& battle);

  ShadowedText caption_;
  ShadowedText goal_;
  ShadowedText leftCount_;
  ShadowedText bossLabel_;
  int quota_ = 0;
  BattleHints* hints_ = nullptr;  // a child
  float elapsed_ = 0;
  float bossShare_ = -1;    // the boss's life share, or -1 with no boss on stage
  bool comboSeen_ = false;  // a stroke has landed: the count stays in sight from then on
};
