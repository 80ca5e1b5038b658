#include "engine/ui/Widget.h"

#include "engine/input/EventDispatcher.h"

namespace mb {

Widget::~Widget() {
  // The listener's functions point at this widget: make sure the dispatcher drops it even
  // when the widget goes without an exit.
  if (listener_) {
    listener_->enabled = false;
    if (EventDispatcher* dispatcher = context().dispatcher)
      dispatcher->removeTouchListener(listener_);
  }
}

void Widget::setTouchEnabled(bool enabled) {
  if (touchEnabled_ == enabled) return;
  touchEnabled_ = enabled;
  if (!isRunning()) return;
  if (enabled) {
    registerListener();
  } else {
    unregisterListener();
  }
}

void Widget::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) setHighlighted(false);
}

bool Widget::hitTest(Vec2 world) const {
  // Test in the widget's own space: that is its true rectangle, whatever its rotation.
  Transform toWorld = nodeToWorldTransform();
  if (toWorld.a * toWorld.d - toWorld.b * toWorld.c == 0) return false;  // scaled to nothing
  Vec2 local = toWorld.inverse().apply(world);
  const Size& size = getContentSize();
  return local.x >= 0 && local.x <= size.width && local.y >= 0 && local.y <= size.height;
}

void Widget::onEnter() {
  Node::onEnter();
  if (touchEnabled_) registerListener();
}

void Widget::onExit() {
  unregisterListener();
  holding_ = false;
  setHighlighted(false);
  Node::onExit();
}

void Widget::cleanup() {
  // Node::cleanup drops every listener of this node from the dispatcher; forget ours so a
  // later enter registers a fresh one.
  unregisterListener();
  Node::cleanup();
}

void Widget::registerListener() {
  unregisterListener();
  auto listener = TouchListener::create();
  listener->swallowTouches = true;
  listener->onTouchBegan = [this](const Touch& t) { return touchBegan(t); };
  listener->onTouchMoved = [this](const Touch& t) { touchMoved(t); };
  listener->onTouchEnded = [this](const Touch& t) { touchEnded(t); };
  listener->onTouchCancelled = [this](const Touch&) { touchCancelled(); };
  listener_ = listener;
  // Registered on entering, so this is the running scene's dispatcher.
  if (EventDispatcher* dispatcher = context().dispatcher)
    dispatcher->addTouchListener(listener, this);
}

void Widget::unregisterListener() {
  if (!listener_) return;
  listener_->enabled = false;
  if (EventDispatcher* dispatcher = context().dispatcher)
    dispatcher->removeTouchListener(listener_);
  listener_.reset();
}

bool Widget::touchBegan(const Touch& touch) {
  if (!touchEnabled_ || !enabled_ || !isRunning() || !isVisibleInTree()) return false;
  // One finger at a time: the widget follows the finger that pressed it.
  if (holding_ || !hitTest(touch.location)) return false;
  holding_ = true;
  setHighlighted(true);
  fire(TouchEventType::Began);
  return true;
}

void Widget::touchMoved(const Touch& touch) {
  if (!holding_) return;
  setHighlighted(enabled_ && hitTest(touch.location));
  fire(TouchEventType::Moved);
}

void Widget::touchEnded(const Touch& touch) {
  if (!holding_) return;
  holding_ = false;
  setHighlighted(false);
  bool click = enabled_ && touchEnabled_ && isVisibleInTree() && hitTest(touch.location);
  // A callback may remove this widget from the tree (closing an overlay): keep it alive until
  // both callbacks have run.
  retain();
  if (click) {
    fire(TouchEventType::Ended);
    if (ClickCallback callback = clickCallback_) callback(this);
  } else {
    fire(TouchEventType::Canceled);
  }
  release();
}

void Widget::touchCancelled() {
  if (!holding_) return;
  holding_ = false;
  setHighlighted(false);
  retain();
  fire(TouchEventType::Canceled);
  release();
}

void Widget::fire(TouchEventType type) {
  // Copied: the callback may replace itself. Held: it may remove this widget.
  if (TouchEventCallback callback = touchCallback_) {
    retain();
    callback(this, type);
    release();
  }
}

void Widget::setHighlighted(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  onHighlightChanged();
}

}  // namespace mb
