/*
 * Runs a Chipmunk space and keeps its bodies in step with the nodes they are attached to. Each
 * step drops ended attachments, copies node changes into the bodies, simulates, runs the work put
 * off meanwhile, drops attachments again and writes the results back to the nodes. While Chipmunk
 * steps, its lists must not change, so additions and removals asked for by callbacks go through
 * whenUnlocked and wait in deferred_. A Member record per body holds the references and the last
 * synced position and rotation, which tell a move by game code from one by the simulation.
 */
#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace mb {

namespace {

// A node scaled to 0 would give shapes without extent, which Chipmunk cannot collide; the
// body keeps this much of its size instead.
constexpr float kLeastScale = 1e-3f;
// NaN is unequal to everything, itself included, so a synced value of NaN makes the next pull take
// the node's finite value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A node's position is given in its parent's space; without a parent it already counts as a world
// position.
Vec2 parentToWorld(const Node* node, Vec2 local) {
  const Node* parent = node->getParent();
  return parent ? parent->convertToWorldSpace(local) : local;
}

Vec2 worldToParent(const Node* node, Vec2 world) {
  const Node* parent = node->getParent();
  return parent ? parent->convertToNodeSpace(world) : world;
}

}  // namespace

// The references behind these raw pointers are counted by hand: addBody and attach take them,
// forget and the world's destructor give them back.
struct PhysicsWorld::Member {
  PhysicsBody* body;     // retained
  Node* node = nullptr;  // retained while attached
  // Stays false between an addBody during a step and the end of that step.
  bool inSpace = false;
  bool leaving = false;  // removal waits for the end of the running step
  bool nodeWasRunning = false;
  // Where the node was last put (or found), to tell when game code has moved it since.
  Vec2 syncedWorld{kNaN, kNaN};
  float syncedRotation = kNaN;
};

namespace {

// Debian builds Chipmunk in debug mode: the first space of a process prints a two-line banner
// on standard output, which is no business of the player's terminal. That first space is made
// with standard output pointed at /dev/null for the moment.
cpSpace* newSpaceWithoutBanner() {
  static bool bannerPassed = false;
  if (bannerPassed) return cpSpaceNew();
  bannerPassed = true;
  // Empties the buffer first, or text printed earlier could end up in /dev/null.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && sink >= 0) dup2(sink, STDOUT_FILENO);
  cpSpace* space = cpSpaceNew();
  // The banner may still sit in the buffer, so it is flushed before standard output is restored.
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  if (sink >= 0) close(sink);
  return space;
}

}  // namespace

PhysicsWorld::PhysicsWorld() : space_(newSpaceWithoutBanner()) {
  cpSpaceSetUserData(space_, this);
  // The default handler covers every pair of collision types that has no handler of its own, so
  // all shapes report to beginContact.
  cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space_);
  handler->beginFunc = &PhysicsWorld::beginContact;
  handler->userData = this;
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& member : members_) {
    // A body must be out of the space before its release, which may free it. The back pointers are
    // cleared because others may hold the body longer than the world lives.
    leaveSpace(*member);
    member->body->world_ = nullptr;
    member->body->node_ = nullptr;
    if (member->node) member->node->release();
    member->body->release();
  }
  members_.clear();
  deferred_.clear();
  cpSpaceFree(space_);
}

Vec2 PhysicsWorld::getGravity() const {
  cpVect g = cpSpaceGetGravity(space_);
  return {static_cast<float>(g.x), static_cast<float>(g.y)};
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
  if (!finite(gravity)) {
    log("PhysicsWorld::setGravity: refused a non-finite gravity");
    return;
  }
  cpSpaceSetGravity(space_, cpv(gravity.x, gravity.y));
}

// --- membership ---------------------------------------------------------------------------

PhysicsWorld::Member* PhysicsWorld::find(const PhysicsBody* body) {
  // Also finds members that are leaving, so callers check that flag themselves.
  for (auto& member : members_) {
    if (member->body == body) return member.get();
  }
  return nullptr;
}

const PhysicsWorld::Member* PhysicsWorld::find(const PhysicsBody* body) const {
  return const_cast<PhysicsWorld*>(this)->find(body);
}

bool PhysicsWorld::contains(const PhysicsBody* body) const {
  const Member* member = find(body);
  return member && !member->leaving;
}

size_t PhysicsWorld::bodyCount() const {
  return static_cast<size_t>(
      std::count_if(members_.begin(), members_.end(), [](const auto& m) { return !m->leaving; }));
}

PhysicsBody* PhysicsWorld::bodyOf(const Node* node) const {
  if (!node) return nullptr;
  for (const auto& member : members_) {
    if (member->node == node && !member->leaving) return member->body;
  }
  return nullptr;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
  if (!body || body->world_ == this) return;
  if (body->world_) {
    log("PhysicsWorld::addBody: the body already belongs to another world");
    return;
  }
  body->retain();
  // Set at once, even during a step, so getWorld and contains already count the body while its
  // entry into the space waits.
  body->world_ = this;
  auto member = std::make_unique<Member>();
  member->body = body;
  members_.push_back(std::move(member));
  RefPtr<PhysicsBody> keep(body);
  whenUnlocked([this, keep] {
    // Looked up again because the body may have been removed between the request and the end of
    // the step; keep holds it alive until then.
    Member* m = find(keep.get());
    if (m && !m->leaving) enterSpace(*m);
  });
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
  Member* member = find(body);
  if (!member || member->leaving) return;
  if (!stepping_) {
    forget(body);
    return;
  }
  // From here on contains, bodyCount, bodyOf and takesContacts treat the body as gone, though
  // Chipmunk still holds it until the step ends.
  member->leaving = true;
  RefPtr<PhysicsBody> keep(body);
  whenUnlocked([this, keep] { forget(keep.get()); });
}

void PhysicsWorld::attach(PhysicsBody* body, Node* node) {
  if (!body || !node) return;
  if (body->world_ && body->world_ != this) {
    log("PhysicsWorld::attach: the body already belongs to another world");
    return;
  }
  // Does nothing if the body is already in this world, so attach serves for adding as well as for
  // changing the node.
  addBody(body);
  Member* member = find(body);
  if (!member || member->leaving || member->node == node) return;
  node->retain();
  if (member->node) member->node->release();
  member->node = node;
  member->nodeWasRunning = node->isRunning();
  member->syncedWorld = {kNaN, kNaN};
  member->syncedRotation = kNaN;
  body->node_ = node;
  // Resizing shapes must wait while a step runs; otherwise the body starts where its node is.
  if (!stepping_) pullFromNode(*member);
}

void PhysicsWorld::enterSpace(Member& member) {
  if (member.inSpace) return;
  // Chipmunk wants a body in the space before its shapes.
  cpSpaceAddBody(space_, member.body->body_);
  for (const auto& shape : member.body->shapes_) {
    for (cpShape* piece : shape->pieces()) cpSpaceAddShape(space_, piece);
  }
  member.inSpace = true;
}

void PhysicsWorld::leaveSpace(Member& member) {
  // A body removed in the same step it was added never entered the space, and there is nothing to
  // undo.
  if (!member.inSpace) return;
  for (const auto& shape : member.body->shapes_) {
    for (cpShape* piece : shape->pieces()) cpSpaceRemoveShape(space_, piece);
  }
  cpSpaceRemoveBody(space_, member.body->body_);
  member.inSpace = false;
}

void PhysicsWorld::forget(PhysicsBody* body) {
  auto it = std::find_if(members_.begin(), members_.end(),
                         [body](const auto& m) { return m->body == body; });
  if (it == members_.end()) return;
  // Taken out of the list before anything is released, since a release can run destructors, which
  // should find the list already without this member.
  std::unique_ptr<Member> member = std::move(*it);
  members_.erase(it);
  leaveSpace(*member);
  body->world_ = nullptr;
  body->node_ = nullptr;
  if (member->node) member->node->release();
  body->release();
}

void PhysicsWorld::whenUnlocked(std::function<void()> work) {
  if (stepping_) {
    deferred_.push_back(std::move(work));
  } else {
    work();
  }
}

void PhysicsWorld::runDeferred() {
  while (!deferred_.empty()) {
    // The batch is swapped out so that work queueing more work cannot change the vector being
    // walked; the loop then picks up the additions. Work runs in the order it was asked for.
    std::vector<std::function<void()>> batch;
    batch.swap(deferred_);
    for (auto& work : batch) work();
  }
}

// --- attachments ---------------------------------------------------------------------------

bool PhysicsWorld::attachmentHolds(Member& member) const {
  if (!member.node) return true;
  if (member.node->isRunning()) {
    member.nodeWasRunning = true;
    return true;
  }
  // Once it has run, a node that stops running has been taken out of the scene; one that
  // never ran is dropped when nobody but the world keeps it.
  return !member.nodeWasRunning && member.node->referenceCount() > 1;
}

void PhysicsWorld::dropEndedAttachments() {
  // Collected first because forget erases from members_, which would upset the loop above it.
  std::vector<PhysicsBody*> ended;
  for (auto& member : members_) {
    if (!member->leaving && !attachmentHolds(*member)) ended.push_back(member->body);
  }
  for (PhysicsBody* body : ended) forget(body);
}

void PhysicsWorld::pullFromNode(Member& member) {
  Node* node = member.node;
  PhysicsBody* body = member.body;
  Vec2 world = parentToWorld(node, node->getPosition());
  if (!finite(world)) {
    log("PhysicsWorld: a node with a body has a non-finite position; the body stays put");
  } else if (!(world == member.syncedWorld)) {
    // Reached only when the node's world position differs from the last synced one, whether the
    // node or a parent moved. Otherwise the body keeps its own double-precision position instead
    // of a copy rounded to float.
    body->setPosition(world);
    member.syncedWorld = world;
  }
  Vec2 scale = node->absoluteScale();
  if (std::isfinite(scale.x) && std::isfinite(scale.y)) {
    // Mirroring does not matter to the shapes, so the sign is dropped: a scale of (-2, 0) becomes
    // (2, 0.001).
    body->setShapeScale(
        {std::max(std::fabs(scale.x), kLeastScale), std::max(std::fabs(scale.y), kLeastScale)});
  }
  if (body->rotationEnabled_ && node->getRotation() != member.syncedRotation &&
      std::isfinite(node->getRotation())) {
    // Clockwise degrees become counter-clockwise radians: 90 turns into -pi/2.
    cpBodySetAngle(body->body_, -degreesToRadians(node->getRotation()));
    member.syncedRotation = node->getRotation();
  }
}

void PhysicsWorld::pushToNode(Member& member) {
  Node* node = member.node;
  PhysicsBody* body = member.body;
  Vec2 local = worldToParent(node, body->getPosition());
  node->setPosition(local);
  // Converted back from the local position rather than taken from the body, because the trip
  // through the parent can round. The next pull does the same conversion and must get an equal
  // value, or it would take the node as moved.
  member.syncedWorld = parentToWorld(node, local);
  if (body->rotationEnabled_) {
    node->setRotation(body->getRotation());
    member.syncedRotation = node->getRotation();
  }
}

// --- stepping -------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
  if (stepping_) {
    log("PhysicsWorld::step: called from inside a step; ignored");
    return;
  }
  // The negated test also turns away NaN.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  dropEndedAttachments();
  for (auto& member : members_) {
    if (member->node) pullFromNode(*member);
  }
  stepping_ = true;
  cpSpaceStep(space_, dt);
  // Cleared before the deferred work runs, so that calls made by that work act at once instead of
  // queueing again.
  stepping_ = false;
  runDeferred();
  // Contact callbacks may have taken nodes out of the scene during the step; their attachments end
  // here, before positions are written back.
  dropEndedAttachments();
  for (auto& member : members_) {
    if (member->node) pushToNode(*member);
  }
}

void PhysicsWorld::setContactBeginCallback(ContactBeginCallback callback) {
  // Shared so that a callback replacing itself keeps running to its end.
  onBegin_ = callback ? std::make_shared<ContactBeginCallback>(std::move(callback)) : nullptr;
}

bool PhysicsWorld::takesContacts(const PhysicsBody* body) const {
  const Member* member = find(body);
  if (!member || member->leaving) return false;
  // A node taken out of the scene earlier in the same step makes no more contacts, although its
  // body stays in the space until the step is over.
  return !(member->node && member->nodeWasRunning && !member->node->isRunning());
}

unsigned char PhysicsWorld::beginContact(cpArbiter* arbiter, cpSpace* /*space*/, void* data) {
  auto* world = static_cast<PhysicsWorld*>(data);
  CP_ARBITER_GET_SHAPES(arbiter, a, b);
  auto* shapeA = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
  auto* shapeB = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
  if (!shapeA || !shapeB) return cpTrue;
  if (!world->takesContacts(shapeA->getBody()) || !world->takesContacts(shapeB->getBody())) {
    // Chipmunk then ignores the pair until the two shapes separate.
    return cpFalse;
  }
  // One side asking is enough: category 2 against contact-test bits 6 gives 2, which is not zero.
  bool asked = (shapeA->getCategoryBitmask() & shapeB->getContactTestBitmask()) != 0 ||
               (shapeB->getCategoryBitmask() & shapeA->getContactTestBitmask()) != 0;
  // Pairs nobody asked about collide as usual, without a callback.
  if (!asked || !world->onBegin_) return cpTrue;
  std::shared_ptr<ContactBeginCallback> callback = world->onBegin_;
  PhysicsContact contact(shapeA, shapeB);
  // The callback's answer decides whether the pair collides or passes through.
  return (*callback)(contact) ? cpTrue : cpFalse;
}

}  // namespace mb
