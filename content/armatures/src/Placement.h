#pragma once
// Where a figure goes inside its animation file.
//
// The game places an armature inside its character node at a point that depends on the
// content size, with a scale of its own, and gives the node a square physics body (side: the
// content height) and a hurt box (a share of the content size), both centred on the node.
// From those rules this solves the transform of the figure's root bone so that
//   - the figure's feet touch the bottom of the body (they rest on the floor when it does),
//   - the figure is centred on the hurt box and its head reaches the top of the hurt box,
//   - it is shown at the same scale on both axes, facing the way the file must face,
// and the box whose size is the content size (centred on the figure, bottom at its feet).
#include <nlohmann/json.hpp>

namespace mb::content::armatures {

struct Placement {
  double rootX = 0, rootY = 0, rootScaleX = 1, rootScaleY = 1;
  double resolution = 1;  // picture pixels per design unit
  bool hasBounds = false;
  double boundsX = 0, boundsY = 0, boundsW = 0, boundsH = 0;  // file space
};

// `figure`: {"content": [w, h], "at": [px, py], "k": k, "scale": [ax, ay], "hurt": f,
// "facing": 1 or -1, "height": design height}. The armature sits at (px w k, py h k) in the
// node with scale (ax, ay); the hurt box is f (w, h). Null `figure` (effects): `res` pixels
// per unit, root at the origin, no bounds.
Placement solvePlacement(const nlohmann::json& figure, double res);

}  // namespace mb::content::armatures
