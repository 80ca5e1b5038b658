#pragma once
// The title screen: "play" leads to the map, two picture switches set whether music may start
// and whether sound plays. It is the only screen that listens to the back key, and there it
// only asks the host to leave ("Exit" 8); quitting is the host's decision.
#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Button;
class ImageView;
class Ref;
struct Touch;
class Widget;
}  // namespace mb

class MainMenu : public mb::Layer, public DumpedScreen {
 public:
  static mb::Scene* createScene();
  static MainMenu* create() { return mb::makeAutoreleased<MainMenu>(); }
  bool init() override;

  void playEventCallBack(mb::Widget* sender);
  void onKeyReleased(int keyCode);
  // The switches claim every touch they are offered, and act only on touches that begin on
  // their picture; they let other listeners see the touch too.
  bool musicTouchBegan(const mb::Touch& touch);
  bool soundTouchBegan(const mb::Touch& touch);

  nlohmann::json dumpState() const override;

  mb::ImageView* logo = nullptr;
  mb::Button* play = nullptr;
  mb::ImageView* music = nullptr;
  mb::ImageView* sound = nullptr;

 private:
  void listenForTouches(mb::ImageView* picture, bool (MainMenu::*began)(const mb::Touch&));
  void startIntro();
};
