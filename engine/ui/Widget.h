#pragma once
// The base of every layout widget: a node with a name, a tag and the touch rules of the
// screens. A touch-enabled widget claims (and hides from the listeners below it) a touch that
// begins inside it while it is shown and enabled; a click is a claimed touch that also ends
// inside it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/EventDispatcher.h"

namespace mb {

enum class TouchEventType { Began, Moved, Ended, Canceled };

class Widget : public Node {
 public:
  using TouchEventCallback = std::function<void(Widget*, TouchEventType)>;
  using ClickCallback = std::function<void(Widget*)>;

  static Widget* create() { return makeAutoreleased<Widget>(); }
  // Widgets are placed by their centre unless they say otherwise.
  Widget() { setAnchorPoint({0.5f, 0.5f}); }
  ~Widget() override;

  // The widget kind as layout files name it ("Button", "ImageView", ...).
  virtual const char* kind() const { return "Widget"; }

  // --- touch --------------------------------------------------------------------------------
  // A widget that takes no touches lets every touch pass to the listeners below it.
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  // A disabled widget takes no touches; a touch it holds when disabled ends as Canceled.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // Replaces the touch event callback (Began, Moved, Ended, Canceled).
  void addTouchEventListener(TouchEventCallback callback) { touchCallback_ = std::move(callback); }
  // Replaces the click callback: a touch that began inside and ended inside.
  void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }
  // True while a claimed touch is held and currently inside the widget.
  bool isHighlighted() const { return highlighted_; }
  // Shows the widget held (a button's pressed look) without a touch, or lets it go: the
  // desktop's keys tap a button at once and keep it looking pressed while the key is down.
  void showHeld(bool held) { setHighlighted(held && enabled_); }
  // Whether a point in world (design) coordinates lies on the widget's content rectangle.
  bool hitTest(Vec2 world) const;

  // --- layout file --------------------------------------------------------------------------
  // The file this widget tree was read from; set on the root by the layout reader, so
  // lookups can name the file in their messages.
  const std::string& layoutFile() const { return layoutFile_; }
  void setLayoutFile(const std::string& path) { layoutFile_ = path; }

  void onEnter() override;
  void onExit() override;
  void cleanup() override;

 protected:
  // Called whenever the held/inside state changes, so buttons can show their pressed look.
  virtual void onHighlightChanged() {}

 private:
  bool touchBegan(const Touch& touch);
  void touchMoved(const Touch& touch);
  void touchEnded(const Touch& touch);
  void touchCancelled();
  void setHighlighted(bool on);
  void registerListener();
  void unregisterListener();
  void fire(TouchEventType type);

  std::shared_ptr<TouchListener> listener_;
  TouchEventCallback touchCallback_;
  ClickCallback clickCallback_;
  std::string layoutFile_;
  bool touchEnabled_ = false;
  bool enabled_ = true;
  bool holding_ = false;  // a touch that began on this widget is still down
  bool highlighted_ = false;
};

}  // namespace mb
