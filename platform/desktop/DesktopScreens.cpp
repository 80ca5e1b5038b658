#include "platform/desktop/DesktopScreens.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/PlayerChoices.h"
#include "game/screens/ScreenWidgets.h"
#include "game/screens/StoryScene.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/OptionsFile.h"

namespace mb::desktop {

namespace {

// Volumes run from 0 to 100, so ten presses go from full to silent.
constexpr int kVolumeStep = 10;

struct Hint {
  const char* widget;
  const char* text;
};
constexpr std::array<Hint, 17> kHints = {{
    {"musicDown", "Music volume: quieter (left and right also change it)"},
    {"musicUp", "Music volume: louder"},
    {"sfxDown", "Sound effects volume: quieter"},
    {"sfxUp", "Sound effects volume: louder"},
    {"mute", "Silence the music and every sound effect"},
    {"fullscreen", "Fill the screen; the picture keeps its shape (also F11 or Alt+Enter)"},
    {"scale", "The window's size: 1x is 800 x 480 (only the sizes this display has room for)"},
    {"soulGain", "Classic: the game's own rewards. Relaxed: three times the souls of every kill"},
    {"screenShake", "Heavy strokes shake the view a little"},
    {"story", "Show the story from the beginning"},
    {"onScreenControls",
     "Auto: a small row while you play with keys or a gamepad. Always: full. Hidden: none"},
    {"vibration", "Hits and kills pulse the gamepad (or the phone) a moment"},
    {"back", "Back to the game (Escape or gamepad B)"},
    {"controls", "Set the keys and gamepad buttons of each action"},
    {"defaults", "Put every key and button back as the game first had them"},
    {"yesButton", ""},
    {"noButton", ""},
}};

// Pops the scene of a desktop screen's layer, when it is the one showing (a second back in the
// same frame does nothing).
void popIfOnTop(Layer* layer) {
  // The layer's parent is the scene inScene made for it, so the comparison tells whether this
  // screen is running. Without the pending check, two closes before the change takes place would
  // pop the scene below too.
  Director& director = Director::shared();
  if (director.getRunningScene() == layer->getParent() && !director.hasPendingSceneChange())
    director.popScene();
}

// Closes the desktop screen on the back key (Escape, gamepad B).
void closeOnBack(Node* owner, std::function<void()> close) {
  // The listener is registered with `owner` and acts when the key is released, not when it goes
  // down.
  auto keys = KeyListener::create();
  keys->onKeyReleased = [close = std::move(close)](int code) {
    if (code == KeyCode::kBack) close();
  };
  Director::shared().getEventDispatcher().addKeyListener(keys, owner);
}

// Puts a new T in a scene of its own. When T::create fails the result is null, not an empty scene.
template <class T, class... Args>
Scene* inScene(Args&&... args) {
  T* layer = T::create(std::forward<Args>(args)...);
  if (!layer) return nullptr;
  Scene* scene = Scene::create();
  scene->addChild(layer);
  return scene;
}

// The caption of a label or of a button.
void setText(Node* root, const std::string& name, const std::string& text) {
  // A missing root, an unknown name or a widget of another type is passed over silently, since a
  // dynamic_cast of null gives null.
  Widget* widget = root ? findWidgetByName(root, name) : nullptr;
  if (auto* label = dynamic_cast<Text*>(widget)) label->setString(text);
  if (auto* button = dynamic_cast<Button*>(widget)) button->setTitleText(text);
}

// A caption keeps this far from its button's sides (the rim), and is never set smaller.
constexpr float kCaptionRim = 12.0f;
constexpr float kSmallestCaption = 9.0f;

// Writes a button's caption at `largest` (the layout's size) and shrinks the type a point at a
// time until the caption fits within the button's rim: "Left Ctrl, Keypad 4" in a key's button.
void setFittedTitle(Button* button, const std::string& text, float largest) {
  if (!button || !button->titleLabel()) return;
  button->setTitleText(text);
  const float room = button->getContentSize().width - kCaptionRim;
  auto fits = [button, room] { return button->titleLabel()->getContentSize().width <= room; };
  for (float size = largest; size >= kSmallestCaption; size -= 1.0f) {
    button->setTitleFontSize(size);
    if (fits()) return;
  }
  // Still too long at the smallest size: the last names give way to an ellipsis (the help
  // screen lists them all).
  std::string shown = text;
  for (size_t cut; !fits() && (cut = shown.rfind(", ")) != std::string::npos;) {
    shown.erase(cut);
    button->setTitleText(shown + ", …");
  }
}

// Hides a row of the options (its button `name` and the label "<name>Label") and moves the
// rows below it up into its place, above the hint line.
void closeUpRow(Node* root, const std::string& name) {
  Widget* button = root ? findWidgetByName(root, name) : nullptr;
  Widget* hint = root ? findWidgetByName(root, "hint") : nullptr;
  if (!button || !hint) return;
  constexpr float kRowHeight = 36;  // the layout's rows are this far apart
  const float rowY = button->getPositionY(), hintY = hint->getPositionY();
  button->setVisible(false);
  if (Widget* label = findWidgetByName(root, name + "Label")) label->setVisible(false);
  Node* rows = button->getParent();
  if (!rows) return;
  for (Node* child : rows->getChildren()) {
    const float y = child->getPositionY();
    if (y < rowY - 1 && y > hintY + 1) child->setPositionY(y + kRowHeight);
  }
}

// %g drops trailing zeros: 1.0 gives "1x" and 1.5 gives "1.5x".
std::string scaleName(float scale) { return format("%gx", static_cast<double>(scale)); }

// The on-screen controls' choices in the order the button walks them.
OnScreenControls nextControlsLook(OnScreenControls look) {
  switch (look) {
    case OnScreenControls::Auto:
      return OnScreenControls::Always;
    case OnScreenControls::Always:
      return OnScreenControls::Hidden;
    case OnScreenControls::Hidden:
      break;
  }
  return OnScreenControls::Auto;
}

std::string controlsLookTitle(OnScreenControls look) {
  std::string name = onScreenControlsName(look);
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace

// A linear search by exact name. The result points to a string literal, so it stays valid and
// nobody frees it.
const char* OptionsScreen::hintFor(const std::string& widgetName) {
  for (const Hint& h : kHints)
    if (widgetName == h.widget) return h.text;
  return "";
}

Scene* OptionsScreen::createScene(OptionsHooks hooks) {
  return inScene<OptionsScreen>(std::move(hooks));
}

// When build fails the caller gets null, and the half-built layer is left to the autorelease pool.
OptionsScreen* OptionsScreen::create(OptionsHooks hooks) {
  auto* screen = makeAutoreleased<OptionsScreen>();
  if (screen && !screen->build(std::move(hooks))) return nullptr;
  return screen;
}

// Ties a click to a change of the settings. The order matters: the action edits them first,
// `changed` then applies and saves the new values, and showValues reads them back into the
// captions. `changed` is called untested, so the host has to set it.
void OptionsScreen::on(const char* name, std::function<void()> action) {
  onClick(widgetIn<Widget>(root_, name), [this, action = std::move(action)](Widget*) {
    action();
    hooks_.changed();
    showValues();
  });
}

bool OptionsScreen::build(OptionsHooks hooks) {
  if (!Layer::init() || !hooks.settings) return false;
  hooks_ = std::move(hooks);
  root_ = addLayout(this, kLayout);
  DesktopSettings& s = *hooks_.settings;
  auto volume = [](int& v, int by) { v = std::clamp(v + by, 0, 100); };
  on("musicDown", [&s, volume] { volume(s.volumes.music, -kVolumeStep); });
  on("musicUp", [&s, volume] { volume(s.volumes.music, kVolumeStep); });
  on("sfxDown", [&s, volume] { volume(s.volumes.sfx, -kVolumeStep); });
  on("sfxUp", [&s, volume] { volume(s.volumes.sfx, kVolumeStep); });
  on("mute", [&s] { s.mute = !s.mute; });
  on("fullscreen", [this, &s] {
    if (hooks_.toggleFullscreen) hooks_.toggleFullscreen();
    s.fullscreen = hooks_.fullscreen ? hooks_.fullscreen() : !s.fullscreen;
  });
  on("scale", [this, &s] {
    // The next size up that fits the display, and from the largest back to 1x.
    float next = DesktopSettings::kScales[0];
    for (float scale : DesktopSettings::kScales)
      if (scale > s.windowScale + 0.01f && (!hooks_.scaleFits || hooks_.scaleFits(scale))) {
        next = scale;
        break;
      }
    s.windowScale = next;
    if (hooks_.setWindowScale) hooks_.setWindowScale(next);
  });
  on("soulGain", [&s] {
    s.soulGain = s.soulGain == SoulGain::Classic ? SoulGain::Relaxed : SoulGain::Classic;
    playerChoices().soulGain = s.soulGain;
  });
  on("screenShake", [&s] {
    s.screenShake = !s.screenShake;
    playerChoices().screenShake = s.screenShake;
  });
  on("onScreenControls", [&s] {
    s.onScreenControls = nextControlsLook(s.onScreenControls);
    playerChoices().onScreenControls = s.onScreenControls;
  });
  on("vibration", [&s] { s.vibration = !s.vibration; });
  onClick(widgetIn<Widget>(root_, "story"), [](Widget*) {
    Director& director = Director::shared();
    director.popScene();
    director.replaceScene(StoryScene::createScene());
  });
  onClick(widgetIn<Widget>(root_, "back"), [this](Widget*) { close(); });
  onClick(widgetIn<Widget>(root_, "controls"), [this](Widget*) {
    Director& director = Director::shared();
    if (hooks_.bindings && !director.hasPendingSceneChange())
      director.pushScene(ControlsScreen::createScene(hooks_));
  });
  closeOnBack(this, [this] { close(); });
  scheduleEveryFrame("hint", [this](float) {
    const Node* focused = hooks_.focus ? hooks_.focus->focused() : nullptr;
    setText(root_, "hint", focused ? hintFor(focused->getName()) : "");
    showFullscreen();
  });
  // Full screen changes without this screen (the browser grants it a moment after the press,
  // and has its own way out; the window manager): followed at each frame's start, which runs
  // even while a battle under this screen is paused.
  if (hooks_.fullscreen)
    followHook_ = Director::shared().addFrameStartHook(
        [this] { setText(root_, "fullscreen", hooks_.fullscreen() ? "On" : "Off"); });
  // A host whose window has no size of its own (the browser page) has no scale row.
  if (!hooks_.setWindowScale) closeUpRow(root_, "scale");
  showValues();
  return true;
}

void OptionsScreen::showValues() {
  const DesktopSettings& s = *hooks_.settings;
  setText(root_, "musicValue", std::to_string(s.volumes.music));
  setText(root_, "sfxValue", std::to_string(s.volumes.sfx));
  setText(root_, "mute", s.mute ? "On" : "Off");
  showFullscreen();
  setText(root_, "scale", scaleName(s.windowScale));
  setText(root_, "soulGain", s.soulGain == SoulGain::Relaxed ? "Relaxed" : "Classic");
  setText(root_, "screenShake", s.screenShake ? "On" : "Off");
  setText(root_, "story", "Show");
  setText(root_, "onScreenControls", controlsLookTitle(s.onScreenControls));
  setText(root_, "vibration", s.vibration ? "On" : "Off");
}

// The window's own state, whatever changed it (F11, Alt+Enter, a refused switch).
void OptionsScreen::showFullscreen() {
  bool on = hooks_.fullscreen ? hooks_.fullscreen() : hooks_.settings->fullscreen;
  setText(root_, "fullscreen", on ? "On" : "Off");
}

void OptionsScreen::close() { popIfOnTop(this); }

OptionsScreen::~OptionsScreen() {
  if (followHook_ >= 0) Director::shared().removeFrameStartHook(followHook_);
}

ControlsScreen::~ControlsScreen() {
  if (followHook_ >= 0) Director::shared().removeFrameStartHook(followHook_);
}

namespace {
// The actions of the set-up, in the layout's rows ("key_attack", "pad_attack").
constexpr std::array<Control, 10> kBindable = {
    Control::Left,   Control::Right,  Control::Up,     Control::Down,   Control::Attack,
    Control::Skill1, Control::Skill2, Control::Skill3, Control::Skill4, Control::Pause};

// Separates the actions a player may move from those of the menus and the window, which waitFor
// leaves alone.
bool isBindable(Control control) {
  return std::find(kBindable.begin(), kBindable.end(), control) != kBindable.end();
}
}  // namespace

Scene* ControlsScreen::createScene(OptionsHooks hooks) {
  return inScene<ControlsScreen>(std::move(hooks));
}

ControlsScreen* ControlsScreen::create(OptionsHooks hooks) {
  auto* screen = makeAutoreleased<ControlsScreen>();
  if (screen && !screen->build(std::move(hooks))) return nullptr;
  return screen;
}

bool ControlsScreen::build(OptionsHooks hooks) {
  if (!Layer::init() || !hooks.bindings) return false;
  hooks_ = std::move(hooks);
  root_ = addLayout(this, kLayout);
  for (Control control : kBindable) {
    std::string name = controlInfo(control).name;
    onClick(widgetIn<Widget>(root_, "key_" + name),
            [this, control](Widget*) { waitFor(control, false); });
    onClick(widgetIn<Widget>(root_, "pad_" + name),
            [this, control](Widget*) { waitFor(control, true); });
  }
  onClick(widgetIn<Widget>(root_, "defaults"), [this](Widget*) {
    *hooks_.bindings = Bindings();
    if (hooks_.bindingsChanged) hooks_.bindingsChanged();
    showBindings();
  });
  auto close = [this] { popIfOnTop(this); };
  onClick(widgetIn<Widget>(root_, "back"), [close](Widget*) { close(); });
  closeOnBack(this, close);
  scheduleEveryFrame("hint", [this](float) {
    if (!waiting_.empty()) {
      setText(root_, "hint", waiting_);
      return;
    }
    const Node* focused = hooks_.focus ? hooks_.focus->focused() : nullptr;
    std::string name = focused ? focused->getName() : "";
    std::string hint = OptionsScreen::hintFor(name);
    if (hint.empty() && name.find('_') != std::string::npos)
      hint = name.rfind("pad_", 0) == 0 ? "Press to set this action's gamepad button"
                                        : "Press to set this action's key";
    setText(root_, "hint", hint);
  });
  // At each frame's start, which runs even while a battle under this screen is paused.
  if (hooks_.gamepadConnected) {
    showGamepadColumn(hooks_.gamepadConnected());
    followHook_ = Director::shared().addFrameStartHook(
        [this] { showGamepadColumn(hooks_.gamepadConnected()); });
  }
  showBindings();
  return true;
}

// Starts a wait and returns at once; the binding is made later, in the handler given to
// captureNext. Without that hook a click does nothing.
void ControlsScreen::waitFor(Control control, bool pad) {
  if (!hooks_.captureNext) return;
  const ControlInfo& info = controlInfo(control);
  waiting_ = std::string(pad ? "Press a gamepad button for " : "Press a key for ") +
             info.description + " (Escape cancels)";
  // The handler holds a counted reference, so the screen still exists if the input arrives after
  // it was closed.
  RefPtr<ControlsScreen> self(this);
  hooks_.captureNext([self, control, pad](InputRouter::Captured what, int code) {
    self->waiting_.clear();
    // Refused: a key the config file cannot hold (its name has a comma or a '#'), and the keys
    // and buttons of the menus and the window (back, confirm, help, options, ...), which the
    // set-up does not move.
    Bindings& bindings = *self->hooks_.bindings;
    Control holder;
    bool bound = false;
    // The kind of input has to match the column clicked. Otherwise neither branch runs and the
    // bindings stay as they were.
    if (what == InputRouter::Captured::Key && !pad) {
      std::string name = SDL_GetKeyName(code);
      bool window = bindings.forKey(code, holder) && !isBindable(holder);
      // F10 is refused by default, since it belongs to Options, outside kBindable. J is accepted
      // for Left: its holder, Attack, is bindable and takes over a key of Left's.
      if (!window && !name.empty() && name.find_first_of(",#") == std::string::npos) {
        self->hooks_.bindings->rebindKey(control, code);
        bound = true;
      }
    } else if (what == InputRouter::Captured::Button && pad) {
      if (!bindings.forButton(code, holder) || isBindable(holder)) {
        bindings.rebindButton(control, code);
        bound = true;
      }
    }
    // The host is told to save after a real change only, while the captions are refreshed either
    // way.
    if (bound && self->hooks_.bindingsChanged) self->hooks_.bindingsChanged();
    self->showBindings();
  });
}

void ControlsScreen::showGamepadColumn(bool shown) {
  if (Widget* heading = findWidgetByName(root_, "padHeading")) heading->setVisible(shown);
  for (Control control : kBindable)
    if (Widget* pad = findWidgetByName(root_, "pad_" + std::string(controlInfo(control).name)))
      pad->setVisible(shown);
}

void ControlsScreen::showBindings() {
  for (Control control : kBindable) {
    std::string name = controlInfo(control).name;
    std::string keys = hooks_.bindings->keysOf(control);
    std::string pads = hooks_.bindings->buttonLabelsOf(control);
    showBinding("key_" + name, keys.empty() ? "-" : keys);
    showBinding("pad_" + name, pads.empty() ? "-" : pads);
  }
}

void ControlsScreen::showBinding(const std::string& widget, const std::string& text) {
  auto* button = widgetIn<Button>(root_, widget);
  if (!button || !button->titleLabel()) return;
  // The layout's size is the largest; a long binding is set smaller to fit.
  auto size = captionSizes_.try_emplace(widget, button->titleLabel()->getFontSize()).first;
  setFittedTitle(button, text, size->second);
}

Scene* QuitDialog::createScene(std::function<void()> quit) {
  // The question stands over the dimmed main menu it was asked from.
  Scene* scene = inScene<QuitDialog>(std::move(quit));
  if (scene) scene->setShowsSceneBelow(true);
  return scene;
}

QuitDialog* QuitDialog::create(std::function<void()> quit) {
  auto* dialog = makeAutoreleased<QuitDialog>();
  if (dialog && !dialog->build(std::move(quit))) return nullptr;
  return dialog;
}

// `quit` is called untested on Yes, so it must not be empty. Yes does not pop the dialog; what
// follows is up to the host.
bool QuitDialog::build(std::function<void()> quit) {
  if (!Layer::init()) return false;
  Node* root = addLayout(this, kLayout);
  auto close = [this] { popIfOnTop(this); };
  onClick(widgetIn<Widget>(root, "yesButton"), [quit = std::move(quit)](Widget*) { quit(); });
  onClick(widgetIn<Widget>(root, "noButton"), [close](Widget*) { close(); });
  closeOnBack(this, close);
  return true;
}

}  // namespace mb::desktop
