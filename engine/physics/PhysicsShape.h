#pragma once
// One collision shape of a body: a solid box or the four walls of an edge box. An edge box is
// one shape even though Chipmunk sees four segments, so "the first shape" of a ground body
// is the whole ground and its friction applies to floor, walls and ceiling alike.
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

struct cpShape;

namespace mb {

class PhysicsBody;

// Which category bits a shape has and which it answers to (see PhysicsBody).
using PhysicsBitmask = std::uint32_t;
constexpr PhysicsBitmask kAllPhysicsBits = 0xFFFFFFFFu;

// Density is mass per square point; restitution and friction combine by multiplication
// between the two shapes of a contact.
struct PhysicsMaterial {
  float density = 0.1f;
  float restitution = 0.5f;
  float friction = 0.5f;
  constexpr PhysicsMaterial() = default;
  constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
      : density(density_), restitution(restitution_), friction(friction_) {}
};

class PhysicsShape {
 public:
  enum class Kind { Box, EdgeBox };

  PhysicsShape(const PhysicsShape&) = delete;
  PhysicsShape& operator=(const PhysicsShape&) = delete;
  ~PhysicsShape();

  Kind kind() const { return kind_; }
  PhysicsBody* getBody() const { return body_; }

  float getFriction() const { return material_.friction; }
  void setFriction(float friction);
  float getRestitution() const { return material_.restitution; }
  void setRestitution(float restitution);
  float getDensity() const { return material_.density; }
  // Changes the body's mass with it.
  void setDensity(float density);
  const PhysicsMaterial& getMaterial() const { return material_; }

  // The size and offset the shape was made with, before any node scale.
  const Size& getSize() const { return size_; }
  const Vec2& getOffset() const { return offset_; }
  float getBorder() const { return border_; }
  // The scale now applied to the shape (always positive).
  Vec2 getScale() const { return scale_; }
  // The area the shape covers at its present scale (the band of the walls for an edge box).
  float getArea() const;

  PhysicsBitmask getCategoryBitmask() const { return category_; }
  void setCategoryBitmask(PhysicsBitmask bits);
  PhysicsBitmask getCollisionBitmask() const { return collision_; }
  void setCollisionBitmask(PhysicsBitmask bits);
  PhysicsBitmask getContactTestBitmask() const { return contactTest_; }
  void setContactTestBitmask(PhysicsBitmask bits) { contactTest_ = bits; }

 private:
  friend class PhysicsBody;
  friend class PhysicsWorld;

  PhysicsShape(PhysicsBody* body, Kind kind, const Size& size, const PhysicsMaterial& material,
               float border, const Vec2& offset);
  // Refits the Chipmunk pieces to a new scale; only between steps.
  void setScale(Vec2 scale);
  // The moment of inertia about the body's centre for the given mass.
  double momentFor(double mass) const;
  void applyFilter();
  void placePieces(bool create);
  const std::vector<cpShape*>& pieces() const { return pieces_; }

  PhysicsBody* body_;
  Kind kind_;
  Size size_;
  PhysicsMaterial material_;
  float border_;
  Vec2 offset_;
  Vec2 scale_{1, 1};
  PhysicsBitmask category_ = kAllPhysicsBits;
  PhysicsBitmask collision_ = kAllPhysicsBits;
  PhysicsBitmask contactTest_ = 0;
  std::vector<cpShape*> pieces_;
};

}  // namespace mb
