#include "engine/physics/PhysicsShape.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsBody.h"

namespace mb {

namespace {

// The four corners, counter-clockwise from the bottom left, of a rectangle of half extents
// (hx, hy) around c.
void corners(cpVect c, double hx, double hy, cpVect out[4]) {
  out[0] = cpv(c.x - hx, c.y - hy);
  out[1] = cpv(c.x + hx, c.y - hy);
  out[2] = cpv(c.x + hx, c.y + hy);
  out[3] = cpv(c.x - hx, c.y + hy);
}

// Sizes are extents: a negative one counts as positive, a non-finite one as none.
float extent(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }

// A body that gets past the middle of a wall within one step is pushed out on the far side.
// Walls only one point thick let a small body falling from the battle's jump height through
// the floor, so edge-box walls are at least this thick; they grow outward, the inside keeps
// its size and only bodies outside the box notice.
constexpr double kLeastWallThickness = 64.0;

}  // namespace

PhysicsShape::PhysicsShape(PhysicsBody* body, Kind kind, const Size& size,
                           const PhysicsMaterial& material, float border, const Vec2& offset)
    : body_(body),
      kind_(kind),
      size_(extent(size.width), extent(size.height)),
      material_(material),
      border_(extent(border)),
      offset_(offset) {
  if (!std::isfinite(offset_.x) || !std::isfinite(offset_.y)) offset_ = {};
  placePieces(true);
  for (cpShape* piece : pieces_) {
    cpShapeSetUserData(piece, this);
    cpShapeSetFriction(piece, material_.friction);
    cpShapeSetElasticity(piece, material_.restitution);
  }
  applyFilter();
}

PhysicsShape::~PhysicsShape() {
  for (cpShape* piece : pieces_) cpShapeFree(piece);
}

// Builds (or refits) the Chipmunk pieces at the present scale. An edge box is four segments
// whose radius is half the wall thickness, pushed outward by that radius so their inner faces
// lie on the nominal rectangle.
void PhysicsShape::placePieces(bool create) {
  cpVect centre = cpv(offset_.x * scale_.x, offset_.y * scale_.y);
  double hx = size_.width * scale_.x / 2.0;
  double hy = size_.height * scale_.y / 2.0;
  cpVect c[4];
  if (kind_ == Kind::Box) {
    corners(centre, hx, hy, c);
    if (create) {
      pieces_.push_back(cpPolyShapeNewRaw(body_->body_, 4, c, 0.0));
    } else {
      cpPolyShapeSetVertsRaw(pieces_[0], 4, c);
    }
    return;
  }
  double thickness = std::max<double>(border_ * std::min(scale_.x, scale_.y), kLeastWallThickness);
  double radius = thickness / 2.0;
  corners(centre, hx + radius, hy + radius, c);
  for (int i = 0; i < 4; ++i) {
    cpVect a = c[i], b = c[(i + 1) % 4];
    if (create) {
      pieces_.push_back(cpSegmentShapeNew(body_->body_, a, b, radius));
    } else {
      cpSegmentShapeSetEndpoints(pieces_[i], a, b);
      cpSegmentShapeSetRadius(pieces_[i], radius);
    }
  }
}

void PhysicsShape::setScale(Vec2 scale) {
  if (scale == scale_) return;
  scale_ = scale;
  placePieces(false);
}

float PhysicsShape::getArea() const {
  if (kind_ == Kind::Box) {
    return size_.width * scale_.x * size_.height * scale_.y;
  }
  double area = 0;
  for (cpShape* piece : pieces_) {
    area += cpAreaForSegment(cpSegmentShapeGetA(piece), cpSegmentShapeGetB(piece),
                             cpSegmentShapeGetRadius(piece));
  }
  return static_cast<float>(area);
}

double PhysicsShape::momentFor(double mass) const {
  if (kind_ == Kind::Box) {
    cpVect c[4];
    corners(cpv(offset_.x * scale_.x, offset_.y * scale_.y), size_.width * scale_.x / 2.0,
            size_.height * scale_.y / 2.0, c);
    return cpMomentForPoly(mass, 4, c, cpvzero, 0.0);
  }
  // The walls share the mass by their length.
  double total = 0;
  for (cpShape* piece : pieces_) {
    total += cpvdist(cpSegmentShapeGetA(piece), cpSegmentShapeGetB(piece));
  }
  if (total <= 0) return 0;
  double moment = 0;
  for (cpShape* piece : pieces_) {
    cpVect a = cpSegmentShapeGetA(piece), b = cpSegmentShapeGetB(piece);
    double share = mass * cpvdist(a, b) / total;
    moment += cpMomentForSegment(share, a, b, cpSegmentShapeGetRadius(piece));
  }
  return moment;
}

void PhysicsShape::setFriction(float friction) {
  material_.friction = friction;
  for (cpShape* piece : pieces_) cpShapeSetFriction(piece, friction);
}

void PhysicsShape::setRestitution(float restitution) {
  material_.restitution = restitution;
  for (cpShape* piece : pieces_) cpShapeSetElasticity(piece, restitution);
}

void PhysicsShape::setDensity(float density) {
  material_.density = density;
  body_->refreshMass();
}

void PhysicsShape::setCategoryBitmask(PhysicsBitmask bits) {
  category_ = bits;
  applyFilter();
}

void PhysicsShape::setCollisionBitmask(PhysicsBitmask bits) {
  collision_ = bits;
  applyFilter();
}

// Chipmunk's filter rule is the collision rule of this engine: categories against masks, both
// ways round.
void PhysicsShape::applyFilter() {
  cpShapeFilter filter = cpShapeFilterNew(CP_NO_GROUP, category_, collision_);
  for (cpShape* piece : pieces_) cpShapeSetFilter(piece, filter);
}

}  // namespace mb
