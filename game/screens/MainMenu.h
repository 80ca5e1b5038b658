#pragma once
// The title screen: play, and the music and sound switches. Its back key asks the host to
// leave.
#include "engine/director/Scene.h"

class MainMenu : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static MainMenu* create() { return mb::makeAutoreleased<MainMenu>(); }
  bool init() override;
};
