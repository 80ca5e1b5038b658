#pragma once
// The dialog that unlocks a combo step, pushed over the skill screen. Whatever lock was
// pressed, it offers the lowest step still locked, so steps open in order 6, 7, ..., 12;
// "yes" unlocks it for 300 soul when the soul suffices and saves at once; both buttons close
// the dialog. With no step left locked it offers nothing and "yes" only closes.
#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Button;
class Widget;
}  // namespace mb

class ComboUnlockScene : public mb::Layer, public DumpedScreen {
 public:
  static constexpr int kNoStep = 0;

  // The step pressed on the skill screen does not choose the offer, so it is not asked for.
  static mb::Scene* createScene();
  static ComboUnlockScene* create() { return mb::makeAutoreleased<ComboUnlockScene>(); }
  bool init() override;

  // The lowest locked step, or kNoStep.
  static int lowestLockedStep();

  void yesCallBack(mb::Widget* sender);
  void noCallBack(mb::Widget* sender);

  nlohmann::json dumpState() const override;

  int comboNum = kNoStep;
  mb::Button* yesButton = nullptr;
  mb::Button* noButton = nullptr;
};
