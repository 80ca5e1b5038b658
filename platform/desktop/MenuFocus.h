#pragma once
// Menus without a mouse: a focus ring on one of the running screen's buttons, moved by the
// arrow keys, the d-pad or the stick along the screen's rows of buttons (see nextInRows), and
// pressed with a real touch on its centre (begin and end at once), so the game sees exactly
// what a finger would do. The buttons are whatever a touch could reach now (the event
// dispatcher's targets): under a dialog or panel that covers the screen, only the panel's
// own buttons count. In battle, while the joystick takes the directions, the ring is off.
// The ring hides when the mouse or a finger is used and comes back with the next key.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace mb {
class Node;
class Scene;
}  // namespace mb

namespace mb::desktop {

enum class Step { Left, Right, Up, Down };

class MenuFocus {
 public:
  // The touch id of the presses, clear of the mouse, fingers and the on-screen controls.
  static constexpr int kPressTouch = 1100;

  // Reads the running screen's buttons again; the focus stays where it was while that button
  // is still there, else it goes to the screen's main action.
  void refresh();
  // Whether keys navigate the running screen now (it has buttons and is not a battle).
  bool active() const { return !targets_.empty(); }
  // Each refreshes first; false when keys do not navigate now (the key is the game's then).
  bool move(Step step);
  bool press();
  void hide() { shown_ = false; }
  bool shown() const { return shown_; }

  Node* focused() const { return focused_.get(); }
  // Puts the ring on the running screen's button of that name; false when there is none.
  bool focusNamed(const std::string& name);
  // The ring's rectangle in design coordinates, when it is shown.
  std::optional<Rect> ring() const;
  // The buttons found by the last refresh, top first.
  const std::vector<Node*>& targets() const { return targets_; }
  // The node named `name` a touch could reach now, also in a battle in play (the pause
  // button); null when there is none or something covers it. As of the last refresh.
  Node* reachable(const std::string& name) const;
  // A real touch that begins and ends on `node`'s centre, or on a point of the screen.
  static void tap(Node* node);
  static void tap(Vec2 point);
  // Counts the screens, panels and dialogs that have appeared with buttons: it goes up when
  // a refresh finds buttons on a new scene, or only new buttons where there were none or
  // others before (a panel over the screen, a dialog closed).
  unsigned long appearances() const { return appearances_; }

 private:
  void keepOpenTollgates(Scene* scene);
  Node* mainAction() const;
  Node* nextInRows(Step step);
  Node* alongRow(float sign) const;
  Node* acrossRows(float sign);
  Node* nextTollgate(Step step) const;
  void noteAppearance(Scene* scene);

  std::vector<Node*> targets_;
  std::vector<Node*> reachable_;     // targets_ before a battle in play empties it
  std::vector<const Node*> before_;  // the last refresh's buttons, compared by address only
  unsigned long appearances_ = 0;
  std::optional<float> column_;  // the x kept while moving up and down a column
  RefPtr<Node> focused_;
  Scene* scene_ = nullptr;
  bool shown_ = true;
};

}  // namespace mb::desktop
