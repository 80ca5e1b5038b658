#pragma once
// What the keyboard and gamepad can do, which keys and buttons do it, and the player's
// rebinding file (controls.conf, described in docs/controls.md).
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mb::desktop {

enum class Control {
  Left,
  Right,
  Up,
  Down,  // push the joystick
  Attack,
  Skill1,
  Skill2,
  Skill3,
  Skill4,
  Pause,
  Back,     // the back key (engine key code 6)
  Confirm,  // the screen's main button
  Help,     // the help overlay
  Fullscreen,
  DebugBoxes,  // the overlay of bodies, hurt boxes and attack boxes
  Options,     // the options screen
};

struct ControlInfo {
  Control control;
  const char* name;            // as written in controls.conf
  const char* description;     // for the help overlay
  const char* defaultKeys;     // SDL key names, comma-separated
  const char* defaultButtons;  // SDL game controller button names, comma-separated
};

inline constexpr std::array<ControlInfo, 16> kControls = {{
    {Control::Left, "left", "joystick left", "Left, A", "dpleft"},
    {Control::Right, "right", "joystick right", "Right, D", "dpright"},
    {Control::Up, "up", "joystick up (jump)", "Up, W", "dpup"},
    {Control::Down, "down", "joystick down", "Down, S", "dpdown"},
    {Control::Attack, "attack", "attack", "J, Space", "a"},
    {Control::Skill1, "skill1", "skill 1", "U, 1", "x"},
    {Control::Skill2, "skill2", "skill 2", "I, 2", "y"},
    {Control::Skill3, "skill3", "skill 3", "O, 3", "b"},
    {Control::Skill4, "skill4", "skill 4", "K, 4", "rightshoulder"},
    {Control::Pause, "pause", "pause", "P", "start"},
    {Control::Back, "back", "back", "Escape", "back"},
    {Control::Confirm, "confirm", "main button (play, resume, next, yes)", "Return, Keypad Enter",
     "leftshoulder"},
    {Control::Help, "help", "this help", "F1", ""},
    {Control::Fullscreen, "fullscreen", "full screen (also Alt+Enter)", "F11", ""},
    {Control::DebugBoxes, "debug", "show bodies, hurt and attack boxes", "F2", ""},
    {Control::Options, "options", "options (volumes, full screen, soul gain)", "F10", ""},
}};

const ControlInfo& controlInfo(Control control);

// Which key (SDL keycode) and which gamepad button (SDL game controller button) does what.
class Bindings {
 public:
  // The defaults of kControls.
  Bindings();
  // Reads a controls.conf. Each sound line replaces the keys (or buttons) of its control; a
  // bad line is reported in `problems` as "FILE line N: why" and its control keeps what it
  // had.
  static Bindings parse(const std::string& text, const std::string& fileName,
                        std::vector<std::string>& problems);

  // The control of a key or button; false when it does nothing.
  bool forKey(int keycode, Control& out) const;
  bool forButton(int button, Control& out) const;
  // The options screen's set-up: `key` (or `button`) alone does `control` from now on. When
  // it did another control, that control takes over the first key (button) `control` had, so
  // the two swap and nothing is left unbound.
  void rebindKey(Control control, int key);
  void rebindButton(Control control, int button);
  // controls.conf text that reads back to these bindings, one line a control.
  std::string toConfig() const;

  // Display names ("J, Space") of what is bound to a control.
  std::string keysOf(Control control) const;
  std::string buttonsOf(Control control) const;
  // The gamepad buttons as players know them ("RB", "D-pad left"), for the screens.
  std::string buttonLabelsOf(Control control) const;

 private:
  static void rebind(std::map<int, Control>& bound, Control control, int code);
  void bindKeys(Control control, const std::vector<int>& keys);
  void bindButtons(Control control, const std::vector<int>& buttons);
  std::map<int, Control> keys_;
  std::map<int, Control> buttons_;
};

// A gamepad button's name as printed on the pad ("A", "RB", "D-pad left"); "?" for none.
const char* buttonLabel(int button);

// Where the player's files live: $XDG_CONFIG_HOME/moonblade, else ~/.config/moonblade
// ("" without a home folder). A relative $XDG_CONFIG_HOME is ignored, as the XDG rules ask.
std::string configDirectory();

// The sound volumes of the config folder's settings.conf ("music-volume = 80",
// "sfx-volume = 100", each 0..100); bad lines are reported like those of controls.conf.
struct Volumes {
  int music = 100;
  int sfx = 100;
};
// The lines "NAME = VALUE" of a config file ('#' starts a comment): `setting` returns "" or
// why its line is bad, which goes to `problems` as "FILE line N: why".
void forEachSetting(
    const std::string& text, const std::string& fileName, std::vector<std::string>& problems,
    const std::function<std::string(const std::string&, const std::string&)>& setting);
Volumes parseVolumes(const std::string& text, const std::string& fileName,
                     std::vector<std::string>& problems);

}  // namespace mb::desktop
