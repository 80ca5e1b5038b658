#pragma once
// The physics world of a scene: a Chipmunk space stepped by hand with a fixed time step.
//
// Bodies either stand alone (addBody) or follow a node (attach). Before each step an attached
// body takes its node's position in world space and the size the node's absolute scale gives
// it (mirroring does not flip shapes); after the step the node is put where its body went,
// converted back into its parent's space.
//
// The world holds a reference to every body and every attached node. An attachment ends by
// itself once its node has left the running scene, or when the world holds the last
// reference to the node; the body then leaves the world too.
//
// Inside a step Chipmunk's space is locked: bodies added, removed or changed in kind from a
// contact callback take effect right after the step. A body on its way out, or one whose
// node has left the running scene, gets no further contacts in that step.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"

struct cpSpace;
struct cpArbiter;

namespace mb {

class Node;

// Returns whether the two shapes collide; false lets them pass through each other until they
// have come apart again.
using ContactBeginCallback = std::function<bool(PhysicsContact&)>;

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec2 getGravity() const;
  void setGravity(const Vec2& gravity);

  // Whether the scene should step this world each frame; a game that steps it with its own
  // fixed step switches this off. step() itself works either way.
  bool isAutoStep() const { return autoStep_; }
  void setAutoStep(bool autoStep) { autoStep_ = autoStep; }

  // Advances the simulation by `dt` seconds.
  void step(float dt);
  bool isStepping() const { return stepping_; }

  // A body may be in one world at a time; adding it again does nothing.
  void addBody(PhysicsBody* body);
  // Takes the body out of the world, ending its attachment.
  void removeBody(PhysicsBody* body);
  // Adds the body (when it is not in yet) and makes it follow the node.
  void attach(PhysicsBody* body, Node* node);
  // The body that follows `node`, or null.
  PhysicsBody* bodyOf(const Node* node) const;
  bool contains(const PhysicsBody* body) const;
  size_t bodyCount() const;

  void setContactBeginCallback(ContactBeginCallback callback);

 private:
  struct Member;

  Member* find(const PhysicsBody* body);
  const Member* find(const PhysicsBody* body) const;
  void enterSpace(Member& member);
  void leaveSpace(Member& member);
  void forget(PhysicsBody* body);
  // Work that needs the space unlocked: now, or right after the running step.
  void whenUnlocked(std::function<void()> work);
  void runDeferred();
  // Node <-> body hand-over around a step; false when the attachment has ended.
  bool attachmentHolds(Member& member) const;
  void pullFromNode(Member& member);
  void pushToNode(Member& member);
  void dropEndedAttachments();
  bool takesContacts(const PhysicsBody* body) const;
  // Chipmunk's begin handler (its cpBool is an unsigned char).
  static unsigned char beginContact(cpArbiter* arbiter, cpSpace* space, void* world);

  friend class PhysicsBody;

  cpSpace* space_;
  std::vector<std::unique_ptr<Member>> members_;
  std::vector<std::function<void()>> deferred_;
  std::shared_ptr<ContactBeginCallback> onBegin_;
  bool stepping_ = false;
  bool autoStep_ = true;
};

}  // namespace mb
