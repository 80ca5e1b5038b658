#pragma once
// What the contact-begin callback is told about a pair of shapes that start to touch.
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"

namespace mb {

class Node;

class PhysicsContact {
 public:
  PhysicsContact(PhysicsShape* a, PhysicsShape* b) : a_(a), b_(b) {}
  PhysicsShape* getShapeA() const { return a_; }
  PhysicsShape* getShapeB() const { return b_; }
  PhysicsBody* getBodyA() const { return a_->getBody(); }
  PhysicsBody* getBodyB() const { return b_->getBody(); }
  // The nodes the bodies follow; null for a body without one.
  Node* getNodeA() const { return a_->getBody()->getNode(); }
  Node* getNodeB() const { return b_->getBody()->getNode(); }

 private:
  PhysicsShape* a_;
  PhysicsShape* b_;
};

}  // namespace mb
