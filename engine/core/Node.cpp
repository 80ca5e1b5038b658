/*
 * Keeps a tree of reference-counted nodes and carries entering, leaving, clean-up, transforms and
 * drawing through it. A parent retains its children, while a child's pointer back is a plain one,
 * cleared when the two part. Timers, actions and listeners sit in the scheduler and dispatcher
 * named by the node's context, and are reached through liveScheduler() and liveDispatcher(), which
 * give null once that context is closed. A child entering a running parent takes over the parent's
 * context before its onEnter(), so what it registered earlier moves along first.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <typeinfo>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/LayeredRenderer.h"
#include "engine/services/Services.h"

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#endif

namespace mb {

namespace {
const NodeContext kNoContext;
}  // namespace

// The contexts whose owners are alive are kept by the services they belong to, newest last;
// new nodes start in the newest of the services in use.
void Node::openContext(const NodeContext& context) {
  Services::current().nodeContexts().push_back(context);
}

void Node::closeContext(const NodeContext& context) {
  Services* services = Services::installed();
  if (!services) return;
  std::vector<NodeContext>& open = services->nodeContexts();
  // Searches from the newest end, so with equal entries the latest one goes: closing A in {A, B,
  // A} leaves {A, B}.
  auto it = std::find(open.rbegin(), open.rend(), context);
  // A reverse iterator's base() is one element further on; stepping once more before base() gives
  // the element that was found.
  if (it != open.rend()) open.erase(std::next(it).base());
}

// The reference may point into the services' vector, so it is good only until a context is opened
// or closed. The constructor copies it at once.
const NodeContext& Node::contextForNewNodes() {
  Services* services = Services::installed();
  if (!services || services->nodeContexts().empty()) return kNoContext;
  return services->nodeContexts().back();
}

Node::Node() : context_(contextForNewNodes()) {}

// A node outliving its context's owner (released after the director went) holds pointers
// into freed memory: it then acts as a node without a context.
bool Node::contextIsOpen() const {
  // The services before the ones in use are alive too (a test may build its own inside its
  // fixture's), and so are their directors.
  for (Services* services = Services::installed(); services; services = services->previous()) {
    // Only pointer values are compared here, so testing a closed context does not touch the
    // objects it names.
    const std::vector<NodeContext>& open = services->nodeContexts();
    if (std::find(open.begin(), open.end(), context_) != open.end()) return true;
  }
  return false;
}

Scheduler* Node::liveScheduler() const {
  return context_.scheduler && contextIsOpen() ? context_.scheduler : nullptr;
}

EventDispatcher* Node::liveDispatcher() const {
  return context_.dispatcher && contextIsOpen() ? context_.dispatcher : nullptr;
}

Node::~Node() {
  // Children get no onExit() or cleanup() here. One that is also retained elsewhere lives on
  // without a parent; one that dies here takes itself out of the scheduler and dispatcher in its
  // own destructor.
  for (Node* child : children_) {
    child->parent_ = nullptr;
    child->release();
  }
  children_.clear();
  // A node dropped without clean-up must not leave the scheduler or the input dispatcher
  // holding a dangling pointer.
  if (Scheduler* s = liveScheduler()) {
    s->unscheduleAll(this);
    s->removeAllActions(this);
  }
  if (EventDispatcher* d = liveDispatcher()) d->removeListenersForNode(this);
}

Scheduler* Node::scheduler() const {
  Scheduler* s = liveScheduler();
  if (!s) log("Node: no scheduler for %s (made without a director)", className().c_str());
  return s;
}

void Node::enterContext(const NodeContext& context) {
  if (context == context_) return;
  // Both moves must come before context_ is overwritten, because liveScheduler() and
  // liveDispatcher() read the old one from it. If either side lacks a scheduler or dispatcher,
  // that move is skipped.
  if (Scheduler* s = liveScheduler(); s && context.scheduler)
    s->moveTarget(this, *context.scheduler);
  if (EventDispatcher* d = liveDispatcher(); d && context.dispatcher)
    d->moveListeners(this, *context.dispatcher);
  context_ = context;
}

// --- tree ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }

void Node::addChild(Node* child, int zOrder) {
  if (!child) return;
  // To move a node, remove it from its old parent first. The caller needs its own reference across
  // that step, since the old parent's release may be the last, and should pass cleanup = false to
  // keep its timers and actions.
  if (child->parent_) {
    log("Node::addChild: the child already has a parent");
    return;
  }
  insertChild(child, zOrder);
}

void Node::addChild(Node* child, int zOrder, int tag) {
  if (!child) return;
  child->tag_ = tag;
  addChild(child, zOrder);
}

void Node::addChild(Node* child, int zOrder, const std::string& name) {
  if (!child) return;
  child->name_ = name;
  addChild(child, zOrder);
}

void Node::insertChild(Node* child, int zOrder) {
  child->retain();
  child->parent_ = this;
  child->zOrder_ = zOrder;
  child->arrival_ = ++childArrivals_;
  children_.push_back(child);
  sortChildren();
  // The child is fully linked and sorted by now, so its onEnter() can use its parent and siblings.
  // The context goes first so that timers started in onEnter() land in the right scheduler. Under
  // a parent that is not running, both steps wait for the parent's own onEnter().
  if (running_) {
    child->enterContext(context_);
    child->onEnter();
  }
}

void Node::sortChildren() {
  // Three children added with z 0, -1 and 0 have arrivals 1, 2 and 3 and end up in the order 2, 1,
  // 3. The drawing loops rely on negative z coming first.
  std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
    if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
    return a->arrival_ < b->arrival_;
  });
}

void Node::setLocalZOrder(int z) {
  // Setting the same z again must not cost the node its place among its equals, so it leaves
  // before a new arrival number is taken.
  if (zOrder_ == z) return;
  zOrder_ = z;
  if (parent_) {
    // A re-ordered node goes behind its new equals, as if it had just arrived.
    arrival_ = ++parent_->childArrivals_;
    parent_->sortChildren();
  }
}

void Node::removeFromParent(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // Leaving comes before clean-up, and parent_ stays set through both, so overrides can still
  // reach the parent.
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // Find it again: onExit or cleanup may have changed the list.
  it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
  child->parent_ = nullptr;
  // This may destroy the child, so it has to be the last use of the pointer.
  child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  // Works from a copy because removeChild() erases from children_.
  std::vector<Node*> list = children_;
  for (Node* child : list) removeChild(child, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  // Children are kept in drawing order, so of several with the same tag the one drawn first is
  // found. Untagged children hold kNoTag and match a search for it.
  for (Node* child : children_)
    if (child->tag_ == tag) return child;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : children_)
    if (child->name_ == name) return child;
  return nullptr;
}

Node* Node::findDescendant(const std::string& name) const {
  for (Node* child : children_) {
    // A child is tested before its own subtree, and that subtree before the next sibling. A deep
    // match under an earlier child therefore wins over a later direct child.
    if (child->name_ == name) return child;
    if (Node* found = child->findDescendant(name)) return found;
  }
  return nullptr;
}

bool Node::isAncestorOf(const Node* other) const {
  // The walk starts at the parent, so a node is not its own ancestor; null gives false.
  for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

std::string Node::className() const {
  // typeid sees the object's dynamic type, so a subclass needs no override. While a base
  // constructor or destructor runs, it gives that base class instead.
  const char* raw = typeid(*this).name();
  std::string name = raw;
#if defined(__GNUG__)
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, which is why the deleter is std::free. If it fails,
  // the raw name is kept.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  if (status == 0 && demangled) name = demangled.get();
#endif
  // Drop namespaces: the dump shows "MainMenu", not "mb::MainMenu".
  auto colon = name.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// --- transform ----------------------------------------------------------------------------

Transform Node::nodeToParentTransform() const {
  // Clockwise degrees: a positive rotation turns +x toward -y.
  float r = -degreesToRadians(rotation_);
  float cs = std::cos(r), sn = std::sin(r);
  Vec2 pivot{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  Transform t;
  t.a = cs * scaleX_;
  t.b = sn * scaleX_;
  t.c = -sn * scaleY_;
  t.d = cs * scaleY_;
  // The offset is chosen so that the anchor point lands exactly on position_. For size 100 x 50,
  // anchor (0.5, 0.5), scale 2, no rotation and position (10, 10), the pivot is (50, 25) and the
  // offset (-90, -40), so the pivot's x becomes 2 * 50 - 90 = 10.
  t.tx = position_.x - (t.a * pivot.x + t.c * pivot.y);
  t.ty = position_.y - (t.b * pivot.x + t.d * pivot.y);
  return t;
}

Transform Node::nodeToWorldTransform() const {
  Transform t = nodeToParentTransform();
  // Each ancestor goes on the left, so it applies after the transforms below it. Nothing is
  // cached: the cost grows with depth.
  for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
  return t;
}

Rect Node::getBoundingBox() const {
  return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::getWorldBoundingBox() const {
  return nodeToWorldTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::absoluteScale() const {
  Vec2 s{scaleX_, scaleY_};
  // Rotation is left out: the x scales are multiplied together and the y scales likewise, even if
  // a node between is turned by 90 degrees. Two mirrored levels cancel out.
  for (const Node* p = parent_; p; p = p->parent_) {
    s.x *= p->scaleX_;
    s.y *= p->scaleY_;
  }
  return s;
}

// --- appearance ---------------------------------------------------------------------------

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

float Node::displayedOpacity() const {
  float o = 1.0f;
  // Opacity 128 inside a parent of 128 gives about 0.25. The visible flag plays no part, so a
  // hidden node can still report 1.
  for (const Node* n = this; n; n = n->parent_) o *= n->opacity_ / 255.0f;
  return o;
}

// --- running scene ------------------------------------------------------------------------

void Node::onEnter() {
  // An override must call this version, which sets running_ and reaches the children. The flag is
  // set first, so a child added while the loop runs enters through insertChild(); the running_
  // test below keeps one that has already entered from entering twice.
  running_ = true;
  std::vector<Node*> list = children_;
  for (Node* child : list) {
    // Held across its own onEnter(), which may remove the child from the tree and drop the
    // parent's reference.
    child->retain();
    if (child->parent_ == this && !child->running_) {
      child->enterContext(context_);
      child->onEnter();
    }
    child->release();
  }
}

void Node::onExit() {
  // Cleared first, so a child added during the exit does not enter. Timers and actions stay
  // registered; taking them away is cleanup()'s work.
  running_ = false;
  std::vector<Node*> list = children_;
  for (Node* child : list) {
    child->retain();
    if (child->parent_ == this && child->running_) child->onExit();
    child->release();
  }
}

void Node::cleanup() {
  // Clean-up runs down the whole subtree but neither detaches children nor changes running_, so
  // the nodes can be used and scheduled again.
  stopAllActions();
  unscheduleAll();
  if (EventDispatcher* d = liveDispatcher()) d->removeListenersForNode(this);
  std::vector<Node*> list = children_;
  for (Node* child : list) child->cleanup();
}

// --- timers -------------------------------------------------------------------------------

void Node::scheduleEveryFrame(const std::string& key, TimerCallback callback) {
  if (Scheduler* s = scheduler()) s->scheduleEveryFrame(this, key, std::move(callback));
}

void Node::schedule(const std::string& key, float interval, TimerCallback callback, unsigned repeat,
                    float delay) {
  if (Scheduler* s = scheduler())
    s->schedule(this, key, interval, std::move(callback), repeat, delay);
}

void Node::scheduleOnce(const std::string& key, float delay, TimerCallback callback) {
  // No extra repeats makes this a single call; the delay is passed both as the interval and as the
  // wait before it.
  if (Scheduler* s = scheduler()) s->schedule(this, key, delay, std::move(callback), 0, delay);
}

// Taking things away needs no log line: a node without a scheduler has nothing there.
void Node::unschedule(const std::string& key) {
  if (Scheduler* s = liveScheduler()) s->unschedule(this, key);
}
void Node::unscheduleAll() {
  if (Scheduler* s = liveScheduler()) s->unscheduleAll(this);
}
bool Node::isScheduled(const std::string& key) const {
  Scheduler* s = liveScheduler();
  return s && s->isScheduled(this, key);
}

// --- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  // The action is returned even when there is no scheduler to take it, so a non-null result does
  // not show that it was started.
  if (Scheduler* s = scheduler()) s->addAction(action, this);
  return action;
}

void Node::stopAction(Action* action) {
  if (Scheduler* s = liveScheduler()) s->removeAction(action);
}
void Node::stopAllActions() {
  if (Scheduler* s = liveScheduler()) s->removeAllActions(this);
}
int Node::numberOfRunningActions() const {
  Scheduler* s = liveScheduler();
  return s ? s->actionCount(this) : 0;
}

// --- drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Transform& parentWorld, float parentOpacity) {
  // A hidden node skips its whole subtree, whereas opacity 0 does not: such nodes are still
  // visited and drawn with opacity 0.
  if (!visible_) return;
  Transform world = parentWorld * nodeToParentTransform();
  float opacity = parentOpacity * (opacity_ / 255.0f);
  if (drawsByLayer_) {
    LayeredRenderer layered(renderer);
    visitInOrder(layered, world, opacity);
    // The quads held back must reach the outer renderer before this node returns, or they would
    // lose their place relative to what is drawn next.
    layered.flush();
  } else {
    visitInOrder(renderer, world, opacity);
  }
}

void Node::visitInOrder(Renderer& renderer, const Transform& world, float opacity) {
  // Layer 0 leaves the surrounding layer in force. Otherwise the value handed back is restored at
  // the end: a child of layer 2 inside a node of layer 1 sets 2, then puts 1 back for its
  // siblings.
  const int outer = drawLayer_ != 0 ? renderer.setDrawLayer(drawLayer_) : 0;
  // Children may be removed by nothing during drawing, but hold them anyway so a draw
  // override that changes the tree cannot pull a node out from under the loop.
  std::vector<Node*> list = children_;
  // Both loops share i. With z values -2, -1, 0 and 3, the first draws two children, the node
  // draws itself, and the second goes on from index 2.
  size_t i = 0;
  for (; i < list.size() && list[i]->zOrder_ < 0; ++i) list[i]->visit(renderer, world, opacity);
  draw(renderer, world, opacity);
  for (; i < list.size(); ++i) list[i]->visit(renderer, world, opacity);
  if (drawLayer_ != 0) renderer.setDrawLayer(outer);
}

void Node::forEachInDrawOrder(const std::function<void(Node*)>& fn) {
  // The split at z 0 must match visitInOrder(). Hidden nodes are included, and draw layers do not
  // affect the order.
  std::vector<Node*> list = children_;
  size_t i = 0;
  for (; i < list.size() && list[i]->zOrder_ < 0; ++i) list[i]->forEachInDrawOrder(fn);
  fn(this);
  for (; i < list.size(); ++i) list[i]->forEachInDrawOrder(fn);
}

}  // namespace mb
