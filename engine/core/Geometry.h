/*
 * Does the value arithmetic behind node placement. A Transform maps a Vec2 from a local space to
 * an outer one, a product of transforms chains such mappings, and inverse() leads back. A Rect
 * sent through a Transform becomes the upright box around its image, so a rotated one may not come
 * back unchanged through the inverse. Nothing here holds shared state.
 */
#pragma once
// Points, sizes, rectangles and 2D affine transforms in design coordinates (origin at the
// bottom left, y up, 800 x 480 visible).
#include <algorithm>
#include <cmath>

namespace mb {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(Vec2 o) const { return (*this - o).length(); }
};

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr float minX() const { return origin.x; }
  constexpr float maxX() const { return origin.x + size.width; }
  constexpr float minY() const { return origin.y; }
  constexpr float maxY() const { return origin.y + size.height; }
  constexpr float midX() const { return origin.x + size.width / 2; }
  constexpr float midY() const { return origin.y + size.height / 2; }
  constexpr Vec2 center() const { return {midX(), midY()}; }
  // All four edges count as inside: a 10 x 10 rectangle at the origin contains (10, 10).
  constexpr bool containsPoint(Vec2 p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
  // Rectangles that merely touch along an edge or at a corner also intersect, since the
  // comparisons are strict.
  constexpr bool intersectsRect(const Rect& r) const {
    return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
  }
  constexpr bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr Transform identity() { return {}; }
  static constexpr Transform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * o: apply o first, then this.
  constexpr Transform operator*(const Transform& o) const {
    // The last two entries send o's translation through this transform's linear part before adding
    // its own. Example: translation(5, 0) times a scale of 2 takes x = 1 to 7, not 12.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Transform inverse() const {
    float det = a * d - b * c;
    // A zero determinant, as from a zero scale, has no inverse; the identity is returned instead
    // of dividing by zero.
    if (det == 0) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is undone after the inverted linear part: scale 2 with tx = 10 inverts to scale
    // 0.5 with tx = -5, so 14 goes back to 2.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // The axis-aligned box around the transformed rectangle.
  Rect applyToRect(const Rect& r) const {
    // All four corners are needed, because rotation or mirroring can make any of them the extreme
    // one. A 10 x 4 rectangle turned by 90 degrees gives a 4 x 10 box.
    Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                 apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
      x0 = std::min(x0, q.x);
      x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y);
      y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float degreesToRadians(float deg) { return deg * kPi / 180.0f; }
constexpr float radiansToDegrees(float rad) { return rad * 180.0f / kPi; }

}  // namespace mb
