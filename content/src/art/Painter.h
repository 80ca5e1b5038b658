#pragma once
// Draws shape tables with cairo. A shape is one JSON object naming its kind by key:
//   rect [x y w h] (+ "r" corner radius), circle [cx cy r], ellipse [cx cy rx ry],
//   poly [x y ...] (closed), curve [x y ...] (closed smooth; "open": true for a stroke),
//   line [x y ...], limb [x y ...] with "w" (a thick outlined stroke: arms, legs, blades),
//   arc [cx cy r from to] (degrees), moon [cx cy r cut] (a crescent), star [cx cy ro ri n],
//   ridge base-y with "waves" [[cycles amp phase] ...] (a skyline filled to "to" or the
//   bottom, periodic over the picture width), text "..." with "at", "size", "font",
//   "bold", "align", use "symbol" (another table), scatter "symbol" with "count", "x", "y",
//   "scale", "seed" (deterministic copies).
// Every shape may carry "at" [x y], "rot" degrees, "scale" s or [sx sy], "flip" (mirror in
// x), "alpha", and paint: "fill" and "stroke" (a colour "#rrggbb[aa]", a palette name
// "$name", "none", or a gradient {"lin": [x0 y0 x1 y1] | "rad": [cx cy r0 r1], "stops":
// [[offset colour] ...]}) with "lw" the outline width. Symbols give defaults for stroke and
// lw and palette entries of their own; a "use" may override palette entries.
#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb::content {

class Painter {
 public:
  // `symbols`: name -> {"stroke", "lw", "palette", "shapes"}; `palette`: global names.
  Painter(const nlohmann::json& symbols, const nlohmann::json& palette)
      : symbols_(symbols), palette_(palette) {}

  // Draws `shapes` on `cr` for a picture `width` wide. `palette` (may be null) overrides
  // the global palette for this picture.
  void draw(cairo_t* cr, const nlohmann::json& shapes, double width, double height,
            const nlohmann::json* palette) const;

  bool hasSymbol(const std::string& name) const { return symbols_.contains(name); }

 private:
  struct Context {
    std::vector<const nlohmann::json*> palettes;  // searched from the back
    nlohmann::json strokeJson;
    double lw = 2.0;
    double width = 0, height = 0;
    int depth = 0;
  };

  void drawList(cairo_t* cr, const nlohmann::json& shapes, Context& ctx) const;
  void drawShape(cairo_t* cr, const nlohmann::json& shape, Context& ctx) const;
  void drawSymbol(cairo_t* cr, const std::string& name, const nlohmann::json* overrides,
                  Context& ctx) const;
  bool buildPath(cairo_t* cr, const nlohmann::json& shape,
                 const Context& ctx) const;  // false: not a path
  const nlohmann::json& resolve(const nlohmann::json& value, const Context& ctx) const;
  bool setPaint(cairo_t* cr, const nlohmann::json& paint,
                const Context& ctx) const;  // false: "none"
  void paintPath(cairo_t* cr, const nlohmann::json& shape, const Context& ctx) const;
  void drawText(cairo_t* cr, const nlohmann::json& shape, const Context& ctx) const;

  const nlohmann::json& symbols_;
  const nlohmann::json& palette_;
};

// Cairo's text settings used everywhere: grey anti-aliasing without hinting, so text looks
// the same at any position and in every run.
void setTextStyle(cairo_t* cr, const std::string& family, bool bold, bool italic, double size);

// Parses "#rrggbb" or "#rrggbbaa"; throws std::runtime_error on anything else.
struct Rgba {
  double r, g, b, a;
};
Rgba parseColor(const std::string& text);

}  // namespace mb::content
