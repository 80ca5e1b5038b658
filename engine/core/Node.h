#pragma once
// The scene graph node: a transform, children ordered by z-order (ties in insertion order),
// and the timers, actions and input listeners attached to it, which live and die with it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/NodeContext.h"
#include "engine/core/Ref.h"

namespace mb {

class Action;
class Renderer;
class Scheduler;
class EventDispatcher;
using TimerCallback = std::function<void(float dt)>;

class Node : public Ref {
 public:
  static constexpr int kNoTag = -1;
  static Node* create() { return makeAutoreleased<Node>(); }
  Node();
  ~Node() override;
  virtual bool init() { return true; }

  // --- tree ---------------------------------------------------------------------------
  void addChild(Node* child);
  void addChild(Node* child, int zOrder);
  void addChild(Node* child, int zOrder, int tag);
  void addChild(Node* child, int zOrder, const std::string& name);
  // Removes this node from its parent; with cleanup its actions, timers and listeners stop.
  void removeFromParent(bool cleanup = true);
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Depth-first search below this node (this node itself excluded).
  Node* findDescendant(const std::string& name) const;
  const std::vector<Node*>& getChildren() const { return children_; }
  Node* getParent() const { return parent_; }
  bool isAncestorOf(const Node* other) const;

  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  int getLocalZOrder() const { return zOrder_; }
  void setLocalZOrder(int z);
  // The class name of the object, as tools and the state dump show it ("MainMenu").
  std::string className() const;

  // --- transform ------------------------------------------------------------------------
  const Vec2& getPosition() const { return position_; }
  void setPosition(const Vec2& p) { position_ = p; }
  void setPosition(float x, float y) { position_ = {x, y}; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { position_.x = x; }
  void setPositionY(float y) { position_.y = y; }
  const Vec2& getAnchorPoint() const { return anchor_; }
  void setAnchorPoint(const Vec2& a) { anchor_ = a; }
  const Size& getContentSize() const { return contentSize_; }
  virtual void setContentSize(const Size& s) { contentSize_ = s; }
  // Uniform scale sets both axes; a negative scale mirrors.
  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  float getScale() const { return scaleX_; }
  void setScaleX(float s) { scaleX_ = s; }
  void setScaleY(float s) { scaleY_ = s; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise positive (as on screen with y up: +90 turns +x toward -y).
  void setRotation(float degrees) { rotation_ = degrees; }
  float getRotation() const { return rotation_; }

  // Local to parent: translate(position) * rotate * scale * translate(-anchor * size).
  Transform nodeToParentTransform() const;
  Transform nodeToWorldTransform() const;
  Transform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  Vec2 convertToWorldSpace(const Vec2& local) const { return nodeToWorldTransform().apply(local); }
  Vec2 convertToNodeSpace(const Vec2& world) const { return worldToNodeTransform().apply(world); }
  // The content rectangle in the parent's space, scale and rotation included.
  Rect getBoundingBox() const;
  // The content rectangle in world space.
  Rect getWorldBoundingBox() const;
  // The product of the scales of this node and its ancestors.
  Vec2 absoluteScale() const;

  // --- appearance -----------------------------------------------------------------------
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  // Visible with every ancestor visible.
  bool isVisibleInTree() const;
  // 0..255; children inherit it (a child is drawn with parent opacity * its own / 255).
  std::uint8_t getOpacity() const { return opacity_; }
  void setOpacity(std::uint8_t o) { opacity_ = o; }
  float displayedOpacity() const;  // 0..1, ancestors included

  // --- running scene ----------------------------------------------------------------------
  // The scheduler and dispatcher this node's timers, actions and listeners are in. A node
  // starts in the newest open context (the director opens its own when it is made and closes
  // it when it goes; a node still holding a closed one acts as a node without one): most nodes
  // schedule in their init, before they have a parent, and those timers must sit in the scheduler
  // they will run from, in the order they were asked for. Until the node enters the running scene
  // they wait there without counting.
  const NodeContext& context() const { return context_; }
  static void openContext(const NodeContext& context);
  static void closeContext(const NodeContext& context);
  static const NodeContext& contextForNewNodes();
  // Takes the context of the scene this node is entering (the director gives a scene its own
  // when it is run, pushed or replaced; a parent hands its own down as its children enter).
  // What the node registered elsewhere moves over, in order. The node keeps it when it leaves:
  // its paused timers stay where they are until it is cleaned up or enters another context.
  void enterContext(const NodeContext& context);
  bool isRunning() const { return running_; }
  virtual void onEnter();
  virtual void onExit();
  // Stops this node's and its descendants' actions, timers and listeners.
  virtual void cleanup();

  // --- timers (run only while the node is in the running scene) ----------------------------
  // Every frame, after the actions, in the order scheduled.
  void scheduleEveryFrame(const std::string& key, TimerCallback callback);
  // Every `interval` seconds (rounded to whole frames); after `delay`, `repeat` extra times
  // (kRepeatForever for always).
  static constexpr unsigned kRepeatForever = ~0u;
  void schedule(const std::string& key, float interval, TimerCallback callback,
                unsigned repeat = kRepeatForever, float delay = 0.0f);
  void scheduleOnce(const std::string& key, float delay, TimerCallback callback);
  void unschedule(const std::string& key);
  void unscheduleAll();
  bool isScheduled(const std::string& key) const;

  // --- actions ----------------------------------------------------------------------------
  Action* runAction(Action* action);
  void stopAction(Action* action);
  void stopAllActions();
  int numberOfRunningActions() const;

  // --- drawing ----------------------------------------------------------------------------
  // Draws this node and its children: children with negative z first, then itself, then
  // the rest, each in z-order with ties in insertion order.
  virtual void visit(Renderer& renderer, const Transform& parentWorld, float parentOpacity);
  // Draws this node's own content with its world transform.
  virtual void draw(Renderer& /*renderer*/, const Transform& /*world*/, float /*opacity*/) {}
  // Calls fn on this node and every descendant in drawing order.
  void forEachInDrawOrder(const std::function<void(Node*)>& fn);
  // Draw layers, to draw many like items by kind (all their pictures, then all their labels)
  // so that the renderer can join each kind into one batch; the tree and its order stay as
  // they are. A node that draws by layer holds what its descendants draw in a layer: the
  // quads of a run of them, up to the next quad in no layer, go lowest layer first, in tree
  // order within a layer (LayeredRenderer). A node's layer holds its own quads and those of
  // descendants that set none; 0, the default, is no layer. Only for items that do not
  // overlap, or the picture changes.
  void setDrawLayer(int layer) { drawLayer_ = layer; }
  int getDrawLayer() const { return drawLayer_; }
  void setDrawsByLayer(bool byLayer) { drawsByLayer_ = byLayer; }
  bool drawsByLayer() const { return drawsByLayer_; }

 private:
  void insertChild(Node* child, int zOrder);
  void visitInOrder(Renderer& renderer, const Transform& world, float opacity);
  void detachChild(Node* child, bool cleanup);
  void sortChildren();
  // Where this node schedules; null (after one log line) for a node made before any
  // context was installed.
  Scheduler* scheduler() const;
  bool contextIsOpen() const;
  Scheduler* liveScheduler() const;
  EventDispatcher* liveDispatcher() const;

  NodeContext context_;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  int tag_ = kNoTag;
  std::string name_;
  int zOrder_ = 0;
  // Ties in z-order keep the order children arrived in: each child's number from its parent's
  // count of arrivals.
  unsigned long arrival_ = 0;
  unsigned long childArrivals_ = 0;
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  bool visible_ = true;
  std::uint8_t opacity_ = 255;
  int drawLayer_ = 0;
  bool drawsByLayer_ = false;
  bool running_ = false;
};

}  // namespace mb
