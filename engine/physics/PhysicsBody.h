#pragma once
// A rigid body simulated by Chipmunk. Bodies do not rotate unless asked to, and a body that
// is attached to a node follows that node's position and size (see PhysicsWorld::attach).
//
// Filtering: two shapes collide when each one's category bits meet the other's collision
// bits; a pair reaches the world's contact-begin callback when either shape's category bits
// meet the other's contact-test bits. By default every shape is in every category and
// collides with everything, and no shape asks for contact callbacks.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsShape.h"

struct cpBody;
struct cpVect;

namespace mb {

class Node;
class PhysicsWorld;

class PhysicsBody : public Ref {
 public:
  // A dynamic body with one solid box centred `offset` away from the body's position.
  static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = {},
                                const Vec2& offset = {});
  // A non-dynamic body with one edge box: four walls whose inner faces lie on the rectangle
  // of `size` centred `offset` away from the body's position. The walls are `border` thick
  // but never thinner than a fast body can cross in one step; they grow outward, so the
  // inside keeps its full size.
  static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = {},
                                    float border = 1.0f, const Vec2& offset = {});

  // --- shapes ---------------------------------------------------------------------------
  const std::vector<std::unique_ptr<PhysicsShape>>& getShapes() const { return shapes_; }
  PhysicsShape* getShape(size_t index) const;
  PhysicsShape* getFirstShape() const { return getShape(0); }

  // --- kind of motion ---------------------------------------------------------------------
  // A dynamic body is moved by gravity, forces and collisions; a non-dynamic one only by its
  // node or its own velocity, and it pushes dynamic bodies without being pushed.
  bool isDynamic() const { return dynamic_; }
  void setDynamic(bool dynamic);
  bool isGravityEnabled() const { return gravityEnabled_; }
  void setGravityEnable(bool enable) { gravityEnabled_ = enable; }
  bool isRotationEnabled() const { return rotationEnabled_; }
  void setRotationEnable(bool enable);
  // Density times area over all shapes at their present scale.
  float getMass() const;

  // --- state ------------------------------------------------------------------------------
  Vec2 getPosition() const;
  // Moves the body at once; an attached body is moved by its node instead.
  void setPosition(const Vec2& position);
  // Degrees, clockwise positive as for nodes; stays 0 unless rotation is enabled.
  float getRotation() const;
  Vec2 getVelocity() const;
  // Non-finite values are refused with a log line: Chipmunk would abort on them.
  void setVelocity(const Vec2& velocity);

  // Forces add up and act in every step until resetForces().
  void applyForce(const Vec2& force);
  void resetForces();
  Vec2 getAppliedForce() const {
    return {static_cast<float>(forceX_), static_cast<float>(forceY_)};
  }

  // --- filtering (applies to every shape of the body) -------------------------------------
  PhysicsBitmask getCategoryBitmask() const { return category_; }
  void setCategoryBitmask(PhysicsBitmask bits);
  PhysicsBitmask getCollisionBitmask() const { return collision_; }
  void setCollisionBitmask(PhysicsBitmask bits);
  PhysicsBitmask getContactTestBitmask() const { return contactTest_; }
  void setContactTestBitmask(PhysicsBitmask bits);

  // --- membership ----------------------------------------------------------------------
  // The node the body follows, or null.
  Node* getNode() const { return node_; }
  PhysicsWorld* getWorld() const { return world_; }

 protected:
  ~PhysicsBody() override;

 private:
  friend class PhysicsShape;
  friend class PhysicsWorld;

  PhysicsBody();
  PhysicsShape* addShape(PhysicsShape::Kind kind, const Size& size, const PhysicsMaterial& material,
                         float border, const Vec2& offset);
  // Resizes every shape to the scale of the node, keeping the mass in step.
  void setShapeScale(Vec2 scale);
  // Recomputes mass and moment from the shapes; only dynamic bodies carry them in Chipmunk.
  void refreshMass();
  // Chipmunk's velocity step for this body: world gravity when enabled plus the kept force.
  static void integrateVelocity(cpBody* body, cpVect gravity, double damping, double dt);

  cpBody* body_ = nullptr;
  std::vector<std::unique_ptr<PhysicsShape>> shapes_;
  bool dynamic_ = true;
  bool gravityEnabled_ = true;
  bool rotationEnabled_ = false;
  double forceX_ = 0, forceY_ = 0;
  PhysicsBitmask category_ = kAllPhysicsBits;
  PhysicsBitmask collision_ = kAllPhysicsBits;
  PhysicsBitmask contactTest_ = 0;
  Node* node_ = nullptr;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace mb
