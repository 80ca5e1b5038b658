#pragma once
// The game's application callbacks: display set-up on launch, and what going to the
// background and back does.
#include "engine/director/Application.h"

class GameApp : public mb::Application {
 public:
  void configureSurface(mb::SurfaceAttributes& attributes) override;
  bool onLaunch() override;
  void onEnterBackground() override;
  void onEnterForeground() override;
};
