#include "content/armatures/src/Placement.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mb::content::armatures {

namespace {
// The battle draws every character at 0.7; pictures need no more pixels than that shows.
constexpr double kBattleScale = 0.7;
}  // namespace

Placement solvePlacement(const nlohmann::json& figure, double res) {
  Placement p;
  if (figure.is_null()) {
    p.resolution = res;
    p.rootScaleX = p.rootScaleY = 1.0 / res;
    return p;
  }
  const double w = figure.at("content").at(0), h = figure.at("content").at(1);
  const double k = figure.value("k", 1.0);
  const double px = figure.at("at").at(0).get<double>() * w * k;
  const double py = figure.at("at").at(1).get<double>() * h * k;
  const double ax = figure.at("scale").at(0), ay = figure.at("scale").at(1);
  const double hurt = figure.value("hurt", 1.0);
  const double facing = figure.value("facing", 1.0);
  const double design = figure.value("height", 130.0);
  if (w <= 0 || h <= 0 || ax == 0 || ay == 0 || design <= 0)
    throw std::runtime_error("bad figure placement " + figure.dump());

  // In the node: body from -h/2 to h/2, hurt box from -hurt h/2 to hurt h/2.
  const double shown =
      hurt * h / 2 + h / 2;               // feet on the body's bottom, head at the hurt box's top
  const double perUnit = shown / design;  // node units per design unit
  p.resolution = std::max(res, std::ceil(kBattleScale * perUnit * 4.0) / 4.0);
  const double sign = facing < 0 ? -1.0 : 1.0;
  p.rootScaleX = sign * perUnit / (p.resolution * std::fabs(ax));
  p.rootScaleY = perUnit / (p.resolution * std::fabs(ay));
  // Node point (0, -h/2) is the feet; the armature maps file point s to (px, py) + a s.
  p.rootX = (0 - px) / ax;
  p.rootY = (-h / 2 - py) / ay;
  p.hasBounds = true;
  p.boundsW = w;
  p.boundsH = h;
  p.boundsX = p.rootX - w / 2;
  p.boundsY = ay > 0 ? p.rootY : p.rootY - h;
  return p;
}

}  // namespace mb::content::armatures
