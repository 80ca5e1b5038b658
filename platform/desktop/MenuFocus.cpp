#include "platform/desktop/MenuFocus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/armature/Armature.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "game/screens/MapScene.h"

namespace mb::desktop {

namespace {

constexpr Size kScreen{800, 480};
// A touch target this much of the screen or more is a backdrop (a dialog's dimmed panel, the
// battle's joystick layer, the map picture), not a button: what lies under it is covered.
// The joystick's layer is the exception: it takes only touches on its circle.
constexpr float kBackdropShare = 0.6f;
// The battle's joystick layer: while no panel lies under it, directions are the hero's.
constexpr const char* kJoystickClass = "Joystick";
// The names of the screens' main actions, where the ring starts.
constexpr std::array<const char*, 6> kMainActions = {"play",  "resume",    "next",
                                                     "retry", "yesButton", "yes"};
// The ring stands this far outside the button.
constexpr float kRingMargin = 4.0f;

bool isBackdrop(const Node* node) {
  Rect box = node->getWorldBoundingBox();
  return box.size.width * box.size.height >= kBackdropShare * kScreen.width * kScreen.height;
}

bool onScreen(Vec2 p) {
  return p.x >= 0 && p.x <= kScreen.width && p.y >= 0 && p.y <= kScreen.height;
}

Vec2 centreOf(const Node* node) { return node->getWorldBoundingBox().center(); }

// Buttons side by side: their centres differ in height by less than half the lower one.
bool sameRow(const Node* a, const Node* b) {
  Rect ra = a->getWorldBoundingBox(), rb = b->getWorldBoundingBox();
  float tolerance = std::min(ra.size.height, rb.size.height) / 2;
  return std::fabs(ra.center().y - rb.center().y) < tolerance;
}

MapScene* mapOf(Scene* scene) {
  if (!scene) return nullptr;
  for (Node* child : scene->getChildren())
    if (auto* map = dynamic_cast<MapScene*>(child)) return map;
  return nullptr;
}

}  // namespace

void MenuFocus::refresh() {
  Director& director = Director::shared();
  Scene* scene = director.getRunningScene();
  targets_.clear();
  reachable_.clear();
  if (scene && !director.hasPendingSceneChange()) {
    // The joystick layer may lie over a battle's end panel: it is passed over, and only a
    // battle with no panel below it is in play.
    bool joystick = false, covered = false;
    for (const EventDispatcher::TouchTarget& t :
         director.getEventDispatcher().touchTargets(scene)) {
      if (isBackdrop(t.node)) {
        if (t.node->className() == kJoystickClass) {
          joystick = true;
          continue;
        }
        covered = true;
        break;
      }
      auto* widget = dynamic_cast<Widget*>(t.node);
      if (widget && !widget->isEnabled()) continue;
      if (!onScreen(centreOf(t.node))) continue;
      targets_.push_back(t.node);
    }
    reachable_ = targets_;
    if (joystick && !covered) targets_.clear();  // a battle in play: directions are the hero's
    keepOpenTollgates(scene);
  }
  noteAppearance(scene);
  if (scene != scene_) focused_ = nullptr;
  scene_ = scene;
  if (!focused_ || std::find(targets_.begin(), targets_.end(), focused_.get()) == targets_.end()) {
    focused_ = mainAction();
    column_.reset();
  }
}

// Buttons where there were none, on another scene, or none of the buttons seen before: a
// screen, panel or dialog has just appeared.
void MenuFocus::noteAppearance(Scene* scene) {
  bool kept = false;
  for (const Node* node : targets_)
    kept = kept || std::find(before_.begin(), before_.end(), node) != before_.end();
  if (!targets_.empty() && (scene != scene_ || !kept)) ++appearances_;
  before_.assign(targets_.begin(), targets_.end());
}

Node* MenuFocus::reachable(const std::string& name) const {
  for (Node* node : reachable_)
    if (node->getName() == name) return node;
  return nullptr;
}

void MenuFocus::tap(Vec2 point) {
  Director& director = Director::shared();
  director.handleTouch(TouchPhase::Began, kPressTouch, point);
  director.handleTouch(TouchPhase::Ended, kPressTouch, point);
}

void MenuFocus::tap(Node* node) {
  RefPtr<Node> keep(node);
  tap(centreOf(node));
}

// On the map the ring walks the open tollgates only: a locked one answers a tap (it shakes),
// but there is nothing to choose there.
void MenuFocus::keepOpenTollgates(Scene* scene) {
  MapScene* map = mapOf(scene);
  if (!map || !map->map) return;
  std::vector<Node*> open;
  for (int tollgate : map->openTollgates()) open.push_back(map->markerFor(tollgate));
  std::erase_if(targets_, [&](Node* node) {
    bool onMap = false;
    for (Node* n = node->getParent(); n && !onMap; n = n->getParent())
      onMap = n == static_cast<Node*>(map->map);
    return onMap && std::find(open.begin(), open.end(), node) == open.end();
  });
}

Node* MenuFocus::mainAction() const {
  if (targets_.empty()) return nullptr;
  for (const char* name : kMainActions)
    for (Node* node : targets_)
      if (node->getName() == name) return node;
  if (MapScene* map = mapOf(scene_); map && !map->openTollgates().empty()) {
    Node* marker = map->markerFor(map->openTollgates().back());
    if (std::find(targets_.begin(), targets_.end(), marker) != targets_.end()) return marker;
  }
  // Else the first in reading order: top row first, then left to right.
  return *std::min_element(targets_.begin(), targets_.end(), [](Node* a, Node* b) {
    Vec2 pa = centreOf(a), pb = centreOf(b);
    return std::fabs(pa.y - pb.y) > 1 ? pa.y > pb.y : pa.x < pb.x;
  });
}

// The map's tollgates are walked in playing order by left and right.
Node* MenuFocus::nextTollgate(Step step) const {
  MapScene* map = mapOf(scene_);
  if (!map || (step != Step::Left && step != Step::Right)) return nullptr;
  const std::vector<int>& open = map->openTollgates();
  for (size_t i = 0; i < open.size(); ++i) {
    if (map->markerFor(open[i]) != focused_.get()) continue;
    if (step == Step::Left && i == 0) return focused_.get();
    if (step == Step::Right && i + 1 == open.size()) return focused_.get();
    return map->markerFor(open[step == Step::Left ? i - 1 : i + 1]);
  }
  return nullptr;
}

// Screens are read as rows of buttons. Up and down go to the next row that way, to the button
// nearest the column the ring keeps while it moves up and down; left and right go to the next
// button of the same row. Null when there is none that way: the ring stays.
Node* MenuFocus::nextInRows(Step step) {
  if (step == Step::Left || step == Step::Right) {
    Node* next = alongRow(step == Step::Right ? 1.0f : -1.0f);
    if (next) column_.reset();
    return next;
  }
  return acrossRows(step == Step::Up ? 1.0f : -1.0f);
}

// The next button of the focused one's row, rightwards (`sign` 1) or leftwards (-1).
Node* MenuFocus::alongRow(float sign) const {
  Node* from = focused_.get();
  const float x = centreOf(from).x;
  Node* best = nullptr;
  for (Node* node : targets_) {
    float ahead = (centreOf(node).x - x) * sign;
    if (node == from || !sameRow(node, from) || ahead <= 1) continue;
    if (!best || ahead < (centreOf(best).x - x) * sign) best = node;
  }
  return best;
}

// The button of the next row up (`sign` 1) or down (-1) nearest the kept column.
Node* MenuFocus::acrossRows(float sign) {
  Node* from = focused_.get();
  const Vec2 at = centreOf(from);
  auto ahead = [&](const Node* node) { return (centreOf(node).y - at.y) * sign; };
  Node* row = nullptr;  // the nearest button beyond the focused one's row
  for (Node* node : targets_) {
    if (node == from || sameRow(node, from) || ahead(node) <= 0) continue;
    if (!row || ahead(node) < ahead(row)) row = node;
  }
  if (!row) return nullptr;
  const float column = column_.value_or(at.x);
  Node* best = row;
  // Nearest the column; of two as near, the left one, as a line is read.
  auto fartherThan = [column](const Node* a, const Node* b) {
    float da = std::fabs(centreOf(a).x - column), db = std::fabs(centreOf(b).x - column);
    return std::fabs(da - db) > 1 ? da > db : centreOf(a).x > centreOf(b).x;
  };
  for (Node* node : targets_) {
    if (!sameRow(node, row) || ahead(node) <= 0) continue;
    if (fartherThan(best, node)) best = node;
  }
  column_ = column;
  return best;
}

bool MenuFocus::move(Step step) {
  refresh();
  if (!active()) return false;
  if (!shown_) {
    shown_ = true;  // the first key only brings the ring back
    return true;
  }
  Node* next = nextTollgate(step);
  if (!next) next = nextInRows(step);
  if (next) focused_ = next;
  return true;
}

bool MenuFocus::focusNamed(const std::string& name) {
  refresh();
  for (Node* node : targets_)
    if (node->getName() == name) {
      focused_ = node;
      column_.reset();
      return true;
    }
  return false;
}

bool MenuFocus::press() {
  refresh();
  if (!active() || !focused_) return false;
  shown_ = true;
  tap(focused_.get());
  return true;
}

std::optional<Rect> MenuFocus::ring() const {
  if (!shown_ || !focused_ || !active()) return std::nullopt;
  Rect box = focused_->getWorldBoundingBox();
  return Rect(box.origin.x - kRingMargin, box.origin.y - kRingMargin,
              box.size.width + 2 * kRingMargin, box.size.height + 2 * kRingMargin);
}

}  // namespace mb::desktop
