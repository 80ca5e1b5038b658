#pragma once
// The question a new save is asked once, after its first story: "Classic" (the game's own
// rewards) or "Relaxed" (three times the souls of every kill), one line each saying what it
// means. The answer becomes the player's soul gain choice and goes to the host to keep, as
// the options screen's "Soul gain" row does; then the main menu. The back key answers
// Classic, the default.
#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"
#include "game/app/PlayerChoices.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Button;
class Widget;
}  // namespace mb

class SoulGainScene : public mb::Layer, public DumpedScreen {
 public:
  static mb::Scene* createScene();
  static SoulGainScene* create() { return mb::makeAutoreleased<SoulGainScene>(); }
  bool init() override;

  // Sets the choice, hands it to the host and goes on to the main menu; once.
  void choose(SoulGain gain);

  nlohmann::json dumpState() const override;

  mb::Button* classicButton = nullptr;
  mb::Button* relaxedButton = nullptr;
  bool chosen = false;
};
