/*
 * Wraps one Chipmunk body together with the shapes it owns, and translates between the engine's
 * floats and clockwise degrees and Chipmunk's doubles and counter-clockwise radians. Mass and
 * moment are derived from the shapes, so changes of scale, density, rotation or kind of motion all
 * end in refreshMass. Forces and the gravity switch are only stored here; they take effect when
 * Chipmunk calls integrateVelocity during a world step.
 */
#include "engine/physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace mb {

namespace {

// Chipmunk refuses to simulate a dynamic body without mass or moment, so shapes without area
// (a zero-sized box, an edge box without border) still give the body a token mass.
constexpr double kLeastMass = 1.0;
constexpr double kLeastMoment = 1.0;

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

PhysicsBody::PhysicsBody() {
  // The infinite moment matches the default of no rotation; the mass is a placeholder until
  // refreshMass runs.
  body_ = cpBodyNew(kLeastMass, INFINITY);
  // integrateVelocity is static and finds its way back to this object through the user data.
  cpBodySetUserData(body_, this);
  cpBodySetVelocityUpdateFunc(body_, &PhysicsBody::integrateVelocity);
}

PhysicsBody::~PhysicsBody() {
  // The Chipmunk shapes point at the body, so they are freed before it.
  shapes_.clear();
  cpBodyFree(body_);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material,
                                    const Vec2& offset) {
  auto* body = new PhysicsBody();
  body->addShape(PhysicsShape::Kind::Box, size, material, 0.0f, offset);
  // addShape leaves the mass alone, so without this call the box would keep the placeholder from
  // the constructor.
  body->refreshMass();
  body->autorelease();
  return body;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material,
                                        float border, const Vec2& offset) {
  auto* body = new PhysicsBody();
  body->addShape(PhysicsShape::Kind::EdgeBox, size, material, border, offset);
  body->setDynamic(false);
  body->autorelease();
  return body;
}

PhysicsShape* PhysicsBody::addShape(PhysicsShape::Kind kind, const Size& size,
                                    const PhysicsMaterial& material, float border,
                                    const Vec2& offset) {
  shapes_.push_back(
      std::unique_ptr<PhysicsShape>(new PhysicsShape(this, kind, size, material, border, offset)));
  return shapes_.back().get();
}

// An index past the end gives null, so getFirstShape is null for a body without shapes.
PhysicsShape* PhysicsBody::getShape(size_t index) const {
  return index < shapes_.size() ? shapes_[index].get() : nullptr;
}

void PhysicsBody::setDynamic(bool dynamic) {
  if (dynamic == dynamic_) return;
  dynamic_ = dynamic;
  // Changing a body's kind moves it between Chipmunk's lists, which a step must not see.
  auto apply = [this] {
    // The lambda reads dynamic_ when it runs, so after several switches within one step the last
    // one wins. Chipmunk resets the mass when a body becomes dynamic, hence the refresh straight
    // after.
    cpBodySetType(body_, dynamic_ ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC);
    refreshMass();
  };
  if (world_) {
    world_->whenUnlocked(apply);
  } else {
    apply();
  }
}

void PhysicsBody::setRotationEnable(bool enable) {
  rotationEnabled_ = enable;
  if (!enable) {
    // The infinite moment set below only stops new spin; the spin and tilt the body already has
    // must be cleared by hand.
    cpBodySetAngularVelocity(body_, 0);
    cpBodySetAngle(body_, 0);
  }
  refreshMass();
}

float PhysicsBody::getMass() const {
  double mass = 0;
  // A 40 by 50 box at scale 1 and density 0.1 weighs 0.1 * 2000 = 200.
  for (const auto& shape : shapes_) mass += shape->getDensity() * shape->getArea();
  return static_cast<float>(mass);
}

void PhysicsBody::refreshMass() {
  // Chipmunk keeps mass only for dynamic bodies (and asserts otherwise); a body made dynamic
  // later gets its mass then.
  if (cpBodyGetType(body_) != CP_BODY_TYPE_DYNAMIC) return;
  double mass = getMass();
  // Written as a negated comparison so that NaN is caught along with zero and negative masses.
  if (!(mass > 0) || !std::isfinite(mass)) mass = kLeastMass;
  cpBodySetMass(body_, mass);
  double moment = INFINITY;
  if (rotationEnabled_) {
    double total = 0;
    for (const auto& shape : shapes_) total += shape->getDensity() * shape->getArea();
    moment = 0;
    for (const auto& shape : shapes_) {
      // Each shape gets the part of the mass that its density times area contributes. When that
      // sum is not positive, the token mass is split evenly: two such shapes get 0.5 each.
      double share = total > 0 ? mass * shape->getDensity() * shape->getArea() / total
                               : mass / static_cast<double>(shapes_.size());
      moment += shape->momentFor(share);
    }
    if (!(moment > 0) || !std::isfinite(moment)) moment = kLeastMoment;
  }
  cpBodySetMoment(body_, moment);
}

void PhysicsBody::setShapeScale(Vec2 scale) {
  bool changed = false;
  for (auto& shape : shapes_) {
    if (shape->getScale() == scale) continue;
    shape->setScale(scale);
    changed = true;
  }
  // The world passes the node's scale before every step, so mass and moment are recomputed only
  // when a shape really changed.
  if (changed) refreshMass();
}

Vec2 PhysicsBody::getPosition() const {
  cpVect p = cpBodyGetPosition(body_);
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

void PhysicsBody::setPosition(const Vec2& position) {
  if (!finite(position)) {
    log("PhysicsBody::setPosition: refused a non-finite position");
    return;
  }
  cpBodySetPosition(body_, cpv(position.x, position.y));
}

float PhysicsBody::getRotation() const {
  // Chipmunk turns counter-clockwise in radians: an angle of pi/2 reads as -90 here.
  return -radiansToDegrees(static_cast<float>(cpBodyGetAngle(body_)));
}

Vec2 PhysicsBody::getVelocity() const {
  cpVect v = cpBodyGetVelocity(body_);
  return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
  if (!finite(velocity)) {
    log("PhysicsBody::setVelocity: refused a non-finite velocity");
    return;
  }
  cpBodySetVelocity(body_, cpv(velocity.x, velocity.y));
}

void PhysicsBody::applyForce(const Vec2& force) {
  if (!finite(force)) {
    log("PhysicsBody::applyForce: refused a non-finite force");
    return;
  }
  // Two calls with (10, 0) and (5, 0) act as one force of (15, 0).
  forceX_ += force.x;
  forceY_ += force.y;
}

void PhysicsBody::resetForces() { forceX_ = forceY_ = 0; }

// Chipmunk clears a body's force after every step, so the kept sum is added here instead, as
// an acceleration on top of the world's gravity (or of none, with gravity switched off).
void PhysicsBody::integrateVelocity(cpBody* body, cpVect gravity, double damping, double dt) {
  auto* self = static_cast<PhysicsBody*>(cpBodyGetUserData(body));
  cpVect acceleration = self->gravityEnabled_ ? gravity : cpvzero;
  if (self->forceX_ != 0 || self->forceY_ != 0) {
    // Force over mass gives the acceleration: 400 on a mass of 200 adds 2 points per second
    // squared.
    double inverseMass = 1.0 / cpBodyGetMass(body);
    acceleration =
        cpvadd(acceleration, cpv(self->forceX_ * inverseMass, self->forceY_ * inverseMass));
  }
  cpBodyUpdateVelocity(body, acceleration, damping, dt);
}

void PhysicsBody::setCategoryBitmask(PhysicsBitmask bits) {
  category_ = bits;
  // Overwrites bits that were set on a single shape before.
  for (auto& shape : shapes_) shape->setCategoryBitmask(bits);
}

void PhysicsBody::setCollisionBitmask(PhysicsBitmask bits) {
  collision_ = bits;
  for (auto& shape : shapes_) shape->setCollisionBitmask(bits);
}

void PhysicsBody::setContactTestBitmask(PhysicsBitmask bits) {
  contactTest_ = bits;
  for (auto& shape : shapes_) shape->setContactTestBitmask(bits);
}

}  // namespace mb
