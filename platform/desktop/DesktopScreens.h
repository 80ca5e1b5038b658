#pragma once
// The desktop program's own screens, drawn by the engine from generated layouts like the
// game's: the options screen (F10, or "Options" on the main menu) and the question before
// quitting from the main menu. Each is pushed over the running screen and popped when done,
// so the screen below comes back as it was. The game never sees them; what they change goes
// to the host program through OptionsHooks, and the game's own choices to playerChoices().
#include <functional>

#include "engine/director/Scene.h"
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
  const MenuFocus* focus = nullptr;  // for the focused item's hint
};

class OptionsScreen : public Layer {
 public:
  static constexpr const char* kLayout = "OptionsScene_1/OptionsScene_1.ExportJson";
  static Scene* createScene(OptionsHooks hooks);
  static OptionsScreen* create(OptionsHooks hooks);
  // The one-line hint of an item by its widget name ("" for none).
  static const char* hintFor(const std::string& widgetName);

 private:
  bool build(OptionsHooks hooks);
  void showValues();
  void close();
  void on(const char* name, std::function<void()> action);

  OptionsHooks hooks_;
  Node* root_ = nullptr;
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
