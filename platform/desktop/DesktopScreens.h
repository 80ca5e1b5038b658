#pragma once
// The desktop program's own screens, drawn by the engine from generated layouts like the
// game's: the options screen (F10, or "Options" on the main menu) and the question before
// quitting from the main menu. Each is pushed over the running screen and popped when done,
// so the screen below comes back as it was. The game never sees them; what they change goes
// to the host program through OptionsHooks, and the game's own choices to playerChoices().
#include <functional>
#include <map>
#include <string>

#include "engine/director/Scene.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/OptionsFile.h"

namespace mb {
class Button;
class Text;
}  // namespace mb

namespace mb::desktop {

class MenuFocus;

struct OptionsHooks {
  DesktopSettings* settings = nullptr;
  std::function<void()> changed;  // apply the sound and write settings.conf
  std::function<bool()> fullscreen;
  std::function<void()> toggleFullscreen;
  std::function<void(float)> setWindowScale;
  std::function<bool(float)> scaleFits;   // the window at that scale fits the display
  const MenuFocus* focus = nullptr;       // for the focused item's hint
  Bindings* bindings = nullptr;           // the key and gamepad set-up changes these
  std::function<void()> bindingsChanged;  // write controls.conf
  std::function<void(InputRouter::CaptureHandler)> captureNext;
  // Whether a gamepad is connected: the set-up's gamepad column shows only then (unset: always).
  std::function<bool()> gamepadConnected;
};

class OptionsScreen : public Layer {
 public:
  static constexpr const char* kLayout = "OptionsScene_1/OptionsScene_1.ExportJson";
  static Scene* createScene(OptionsHooks hooks);
  static OptionsScreen* create(OptionsHooks hooks);
  // The one-line hint of an item by its widget name ("" for none).
  static const char* hintFor(const std::string& widgetName);
  ~OptionsScreen() override;

 private:
  bool build(OptionsHooks hooks);
  void showValues();
  void showFullscreen();
  void close();
  void on(const char* name, std::function<void()> action);

  OptionsHooks hooks_;
  Node* root_ = nullptr;
  int followHook_ = -1;  // what the host changes by itself, followed even over a paused battle
};

// The key and gamepad set-up, reached from the options screen: one row an action; pressing
// its key or gamepad button waits for the key or button to bind (Escape cancels), a key that
// did another action swaps with it, and "Defaults" puts every binding back.
class ControlsScreen : public Layer {
 public:
  static constexpr const char* kLayout = "ControlsScene_1/ControlsScene_1.ExportJson";
  static Scene* createScene(OptionsHooks hooks);
  static ControlsScreen* create(OptionsHooks hooks);
  ~ControlsScreen() override;

 private:
  bool build(OptionsHooks hooks);
  void showBindings();
  // One binding's caption, shrunk to fit its button.
  void showBinding(const std::string& widget, const std::string& text);
  void showGamepadColumn(bool shown);
  void waitFor(Control control, bool pad);

  OptionsHooks hooks_;
  Node* root_ = nullptr;
  std::string waiting_;                        // the hint while a key is awaited
  std::map<std::string, float> captionSizes_;  // each binding button's caption size in the layout
  int followHook_ = -1;  // the gamepad column, followed even over a paused battle
};

class QuitDialog : public Layer {
 public:
  static constexpr const char* kLayout = "QuitDialog_1/QuitDialog_1.ExportJson";
  // `quit` is called on Yes; No and the back key close the dialog.
  static Scene* createScene(std::function<void()> quit);
  static QuitDialog* create(std::function<void()> quit);

 private:
  bool build(std::function<void()> quit);
};

}  // namespace mb::desktop
