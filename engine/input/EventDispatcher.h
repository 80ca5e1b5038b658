#pragma once
// Delivers touches and keys to listeners. A touch listener is asked in priority order when a
// touch begins; by returning true from onTouchBegan it claims that touch and then receives
// its moves and its end (or cancel). A swallowing listener that claims a touch hides it from
// the listeners after it. Several touches are tracked at once, each on its own: one finger
// can hold the joystick while another taps a button.
//
// Order when a touch begins: fixed-priority listeners below 0 (lowest first), then listeners
// at a node's scene-graph priority (the node drawn on top first), then fixed priorities
// above 0. Scene-graph listeners of nodes that are not in the running scene, or hidden, are
// skipped.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/input/Touch.h"

namespace mb {

class Node;

struct TouchListener {
  std::function<bool(const Touch&)> onTouchBegan;
  std::function<void(const Touch&)> onTouchMoved;
  std::function<void(const Touch&)> onTouchEnded;
  std::function<void(const Touch&)> onTouchCancelled;
  bool swallowTouches = false;
  bool enabled = true;
  static std::shared_ptr<TouchListener> create() { return std::make_shared<TouchListener>(); }
};

struct KeyListener {
  std::function<void(int keyCode)> onKeyPressed;
  std::function<void(int keyCode)> onKeyReleased;
  bool enabled = true;
  static std::shared_ptr<KeyListener> create() { return std::make_shared<KeyListener>(); }
};

class EventDispatcher {
 public:
  void addTouchListener(std::shared_ptr<TouchListener> listener, Node* node);
  // priority must not be 0 (0 is where the scene-graph listeners sit).
  void addTouchListener(std::shared_ptr<TouchListener> listener, int fixedPriority);
  void addKeyListener(std::shared_ptr<KeyListener> listener, Node* node);
  void addKeyListener(std::shared_ptr<KeyListener> listener, int fixedPriority);
  void removeTouchListener(const std::shared_ptr<TouchListener>& listener);
  void removeKeyListener(const std::shared_ptr<KeyListener>& listener);
  // Called by a node's clean-up and destructor.
  void removeListenersForNode(const Node* node);
  // Hands the node's listeners over to `to`, in their order, after the ones it holds (a node
  // entering a scene of another dispatcher). Touches they claimed here end here.
  void moveListeners(const Node* node, EventDispatcher& to);
  void removeAll();

  // Delivery. `root` is the running scene (scene-graph listeners outside it are skipped).
  void dispatchTouch(TouchPhase phase, int touchId, Vec2 location, Node* root);
  void dispatchKey(bool pressed, int keyCode, Node* root);
  // Ends every claimed touch with a cancel (a scene change or losing focus).
  void cancelAllTouches();

  // The nodes below `root` that a touch could reach now (their listeners enabled, the nodes
  // shown), the one drawn on top first, each node once; with whether its listener swallows.
  // The desktop's keyboard navigation finds a screen's buttons through this.
  struct TouchTarget {
    Node* node;
    bool swallows;
  };
  std::vector<TouchTarget> touchTargets(Node* root) const;

  // While disabled (during a transition) touches and keys are dropped.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  size_t touchListenerCount() const { return touchListeners_.size(); }
  size_t activeTouchCount() const { return touches_.size(); }

 private:
  struct TouchEntry {
    std::shared_ptr<TouchListener> listener;
    Node* node;  // null for fixed priority
    int priority;
    unsigned long order;
  };
  struct KeyEntry {
    std::shared_ptr<KeyListener> listener;
    Node* node;
    int priority;
    unsigned long order;
  };
  struct ActiveTouch {
    Touch touch;
    std::vector<std::shared_ptr<TouchListener>> claimants;
  };

  std::vector<TouchEntry> orderedTouchEntries(Node* root) const;
  bool listenerAlive(const std::shared_ptr<TouchListener>& l) const;

  std::vector<TouchEntry> touchListeners_;
  std::vector<KeyEntry> keyListeners_;
  std::map<int, ActiveTouch> touches_;
  unsigned long nextOrder_ = 0;
  bool enabled_ = true;
};

}  // namespace mb
