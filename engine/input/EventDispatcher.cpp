/*
 * Keeps a list of touch listeners, a list of key listeners and a map from finger id to the
 * listeners that claimed that finger. A touch that begins walks a sorted copy of the touch list
 * and records who claimed it; later moves and ends skip the sorting and go straight to those
 * claimants. Callbacks may add or remove listeners, so each delivery loops over a copy and looks
 * the listener up in the live list before calling it. One counter numbers touch and key
 * registrations alike, and ties in priority are settled by that number.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Node.h"

namespace mb {

void EventDispatcher::addTouchListener(std::shared_ptr<TouchListener> listener, Node* node) {
  if (!listener || !node) return;
  touchListeners_.push_back({std::move(listener), node, 0, ++nextOrder_});
}

void EventDispatcher::addTouchListener(std::shared_ptr<TouchListener> listener, int fixedPriority) {
  if (!listener) return;
  if (fixedPriority == 0) fixedPriority = 1;  // 0 belongs to the scene graph
  touchListeners_.push_back({std::move(listener), nullptr, fixedPriority, ++nextOrder_});
}

void EventDispatcher::addKeyListener(std::shared_ptr<KeyListener> listener, Node* node) {
  if (!listener || !node) return;
  keyListeners_.push_back({std::move(listener), node, 0, ++nextOrder_});
}

// Priority 0 is kept as given here, unlike for touches. Such a listener then ranks equal to the
// node-bound ones, which also carry 0, and registration order decides between them.
void EventDispatcher::addKeyListener(std::shared_ptr<KeyListener> listener, int fixedPriority) {
  if (!listener) return;
  keyListeners_.push_back({std::move(listener), nullptr, fixedPriority, ++nextOrder_});
}

void EventDispatcher::removeTouchListener(const std::shared_ptr<TouchListener>& listener) {
  // Erases every entry holding this listener, but leaves touches_ alone. A finger it had claimed
  // still lists it, and dispatchTouch passes over it from then on, so it gets neither an end nor a
  // cancel.
  std::erase_if(touchListeners_, [&](const TouchEntry& e) { return e.listener == listener; });
}

void EventDispatcher::removeKeyListener(const std::shared_ptr<KeyListener>& listener) {
  std::erase_if(keyListeners_, [&](const KeyEntry& e) { return e.listener == listener; });
}

void EventDispatcher::removeListenersForNode(const Node* node) {
  // Fixed-priority entries store a null node, so without this check a null argument would erase
  // all of them.
  if (!node) return;
  std::erase_if(touchListeners_, [&](const TouchEntry& e) { return e.node == node; });
  std::erase_if(keyListeners_, [&](const KeyEntry& e) { return e.node == node; });
}

void EventDispatcher::moveListeners(const Node* node, EventDispatcher& to) {
  // Moving to itself would append to the vector being looped over, and the final removal would
  // then erase the copies as well.
  if (!node || &to == this) return;
  for (TouchEntry& e : touchListeners_)
    if (e.node == node)
      to.touchListeners_.push_back({e.listener, e.node, e.priority, ++to.nextOrder_});
  for (KeyEntry& e : keyListeners_)
    if (e.node == node)
      to.keyListeners_.push_back({e.listener, e.node, e.priority, ++to.nextOrder_});
  // Comes last because the loops above copy from these entries. Fresh numbers from the target's
  // counter are what place the copies behind its own listeners.
  removeListenersForNode(node);
}

void EventDispatcher::removeAll() {
  touchListeners_.clear();
  keyListeners_.clear();
  // The claimed touches are forgotten without a cancel callback; call cancelAllTouches first if
  // the listeners must hear of it.
  touches_.clear();
}

bool EventDispatcher::listenerAlive(const std::shared_ptr<TouchListener>& l) const {
  return std::any_of(touchListeners_.begin(), touchListeners_.end(),
                     [&](const TouchEntry& e) { return e.listener == l; });
}

namespace {
// Draw position of every node below root: a larger number is drawn later, i.e. on top.
std::unordered_map<const Node*, int> drawOrder(Node* root) {
  // Numbers run from 0 in visiting order. A null root gives an empty map, which makes the caller
  // skip every node-bound listener.
  std::unordered_map<const Node*, int> order;
  if (!root) return order;
  int n = 0;
  root->forEachInDrawOrder([&](Node* node) { order[node] = n++; });
  return order;
}
}  // namespace

std::vector<EventDispatcher::TouchEntry> EventDispatcher::orderedTouchEntries(Node* root) const {
  std::vector<TouchEntry> fixedLow, graph, fixedHigh;
  // Numbering the nodes walks the whole tree, so it is done only when at least one listener is
  // bound to a node.
  bool anyGraph = std::any_of(touchListeners_.begin(), touchListeners_.end(),
                              [](const TouchEntry& e) { return e.node != nullptr; });
  auto order = anyGraph ? drawOrder(root) : std::unordered_map<const Node*, int>{};
  for (const TouchEntry& e : touchListeners_) {
    if (!e.listener->enabled) continue;
    if (!e.node) {
      (e.priority < 0 ? fixedLow : fixedHigh).push_back(e);
      continue;
    }
    // The map lookup comes first, so a node outside root's tree is never dereferenced. It also
    // guarantees that order.at in the sort below finds its key.
    if (!order.count(e.node) || !e.node->isRunning() || !e.node->isVisibleInTree()) continue;
    graph.push_back(e);
  }
  auto byPriority = [](const TouchEntry& a, const TouchEntry& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
  };
  std::stable_sort(fixedLow.begin(), fixedLow.end(), byPriority);
  std::stable_sort(fixedHigh.begin(), fixedHigh.end(), byPriority);
  // Topmost first; two listeners on one node: the later one first, as if drawn above.
  std::stable_sort(graph.begin(), graph.end(), [&](const TouchEntry& a, const TouchEntry& b) {
    int da = order.at(a.node), db = order.at(b.node);
    return da != db ? da > db : a.order > b.order;
  });
  std::vector<TouchEntry> all;
  all.reserve(fixedLow.size() + graph.size() + fixedHigh.size());
  all.insert(all.end(), fixedLow.begin(), fixedLow.end());
  all.insert(all.end(), graph.begin(), graph.end());
  all.insert(all.end(), fixedHigh.begin(), fixedHigh.end());
  return all;
}

std::vector<EventDispatcher::TouchTarget> EventDispatcher::touchTargets(Node* root) const {
  std::vector<TouchTarget> targets;
  for (const TouchEntry& e : orderedTouchEntries(root)) {
    if (!e.node) continue;
    // The sort puts entries of one node side by side, so comparing with the last target is enough
    // to drop repeats. The entry kept is the node's latest registered listener, and its swallow
    // flag is the one reported.
    if (!targets.empty() && targets.back().node == e.node) continue;
    targets.push_back({e.node, e.listener->swallowTouches});
  }
  return targets;
}

void EventDispatcher::dispatchTouch(TouchPhase phase, int touchId, Vec2 location, Node* root) {
  if (!enabled_) return;
  if (phase == TouchPhase::Began) {
    // A begin for a finger we still track means we missed its end: close it first.
    if (touches_.count(touchId)) dispatchTouch(TouchPhase::Cancelled, touchId, location, root);
    ActiveTouch active;
    active.touch.id = touchId;
    // All three positions start equal, so getDelta is zero during onTouchBegan.
    active.touch.location = active.touch.previousLocation = active.touch.startLocation = location;
    for (const TouchEntry& e : orderedTouchEntries(root)) {
      // An earlier listener's callback may have removed this one.
      if (!listenerAlive(e.listener) || !e.listener->enabled) continue;
      if (!e.listener->onTouchBegan || !e.listener->onTouchBegan(active.touch)) continue;
      active.claimants.push_back(e.listener);
      // Swallowing counts only after a claim: a swallowing listener that returned false has
      // already been passed by the continue above.
      if (e.listener->swallowTouches) break;
    }
    // A touch nobody claimed is not stored, so its later moves and end find no entry and return
    // early.
    if (!active.claimants.empty()) touches_[touchId] = std::move(active);
    return;
  }
  auto it = touches_.find(touchId);
  if (it == touches_.end()) return;
  it->second.touch.previousLocation = it->second.touch.location;
  it->second.touch.location = location;
  Touch touch = it->second.touch;
  // Copied because a callback may start another dispatch that changes touches_ and invalidates the
  // iterator.
  std::vector<std::shared_ptr<TouchListener>> claimants = it->second.claimants;
  // An ended or cancelled finger leaves the map before its callbacks run, so a handler that calls
  // cancelAllTouches does not cancel the same finger again.
  if (phase != TouchPhase::Moved) touches_.erase(it);
  for (const auto& l : claimants) {
    // Only registration is checked, not the enabled flag: a listener disabled in mid-touch still
    // receives the end of what it claimed.
    if (!listenerAlive(l)) continue;
    switch (phase) {
      case TouchPhase::Moved:
        if (l->onTouchMoved) l->onTouchMoved(touch);
        break;
      case TouchPhase::Ended:
        if (l->onTouchEnded) l->onTouchEnded(touch);
        break;
      case TouchPhase::Cancelled:
        if (l->onTouchCancelled) l->onTouchCancelled(touch);
        break;
      case TouchPhase::Began:
        break;
    }
  }
}

void EventDispatcher::cancelAllTouches() {
  // The ids are gathered first because each cancel erases from touches_, and looked up again below
  // because a callback may already have closed another finger.
  std::vector<int> ids;
  for (const auto& [id, active] : touches_) ids.push_back(id);
  bool was = enabled_;
  // dispatchTouch returns at once while disabled, so the flag is raised for the loop. The null
  // root is fine because only a beginning touch reads it.
  enabled_ = true;
  for (int id : ids) {
    auto it = touches_.find(id);
    if (it != touches_.end())
      dispatchTouch(TouchPhase::Cancelled, id, it->second.touch.location, nullptr);
  }
  enabled_ = was;
}

void EventDispatcher::dispatchKey(bool pressed, int keyCode, Node* root) {
  if (!enabled_) return;
  std::vector<KeyEntry> list;
  for (const KeyEntry& e : keyListeners_) {
    if (!e.listener->enabled) continue;
    // A node must be running and be root or lie below it. Visibility is not tested, so a hidden
    // node still gets keys.
    if (e.node &&
        (!e.node->isRunning() || !root || !(root == e.node || root->isAncestorOf(e.node))))
      continue;
    list.push_back(e);
  }
  // Keys ignore draw position: node-bound listeners sit at 0 among the fixed priorities, earliest
  // registered first. Nothing swallows a key, so each listener in the list gets its turn.
  std::stable_sort(list.begin(), list.end(), [](const KeyEntry& a, const KeyEntry& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
  });
  for (const KeyEntry& e : list) {
    bool alive = std::any_of(keyListeners_.begin(), keyListeners_.end(),
                             [&](const KeyEntry& k) { return k.listener == e.listener; });
    if (!alive) continue;
    // The reference stays valid if the callback removes its own listener, since the copied entry
    // still shares ownership.
    auto& fn = pressed ? e.listener->onKeyPressed : e.listener->onKeyReleased;
    if (fn) fn(keyCode);
  }
}

}  // namespace mb
