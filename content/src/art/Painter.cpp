/*
 * Draws JSON shape lists onto a Cairo context. draw() starts a Context with the palettes and the
 * picture size, drawList() walks the shapes in order, so later ones cover earlier ones, and
 * drawShape() sets the transform and passes the shape on as a symbol, group, scatter, text or
 * path. Symbols and groups return to drawList() with a copied Context, so the palettes, stroke or
 * line width they add end with them. Colours are looked up only at the moment of painting, which
 * lets one symbol appear in different colours.
 */
#include "content/src/art/Painter.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace mb::content {
namespace {

using nlohmann::json;
constexpr double kPi = std::numbers::pi;

double num(const json& j, std::size_t i) { return j.at(i).get<double>(); }

// Takes a flat x, y, x, y list of at least two points, so callers can read v[0] to v[3] unchecked.
std::vector<double> numbers(const json& j) {
  if (!j.is_array() || j.size() % 2 != 0 || j.size() < 4)
    throw std::runtime_error("a point list needs pairs: " + j.dump());
  return j.get<std::vector<double>>();
}

// splitmix64: the scatter placements are the same on every run and every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Returns a value in [0, 1): the top 53 bits of z over 2^53, as many bits as a double holds
  // exactly.
  double unit() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 9007199254740992.0;
  }
  // A plain number is returned without a draw from the generator, so changing a fixed value into a
  // [low, high] pair shifts the later random values of that scatter.
  double range(const json& r) {
    if (r.is_number()) return r.get<double>();
    return num(r, 0) + (num(r, 1) - num(r, 0)) * unit();
  }

 private:
  std::uint64_t state_;
};

// Positions on a 1/8 pixel grid (and sizes on a 1/64 grid) keep every coordinate a short
// binary fraction, so a copy moved by whole pixels (the tiling of map layers) is rasterised
// exactly like the original and covers the same pixels.
double snap(double v) { return std::round(v * 8.0) / 8.0; }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is cut to half the shorter side, so a 100 x 20 box with r = 30 gets r = 10 and
  // half-round ends.
  r = std::min({r, w / 2, h / 2});
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// The curve passes through the points themselves: each segment b to c is a Bezier whose handles
// are a sixth of the chord between the neighbours. For open points (0,0), (6,0), (12,6) the first
// segment has a = b, and its handles are (1,0) and (4,-1).
void smoothCurve(cairo_t* cr, const std::vector<double>& v, bool closed) {
  const int n = static_cast<int>(v.size() / 2);
  // The double modulo wraps -1 to n - 1, where % alone would stay negative.
  auto px = [&](int i) { return v[2 * ((i % n + n) % n)]; };
  auto py = [&](int i) { return v[2 * ((i % n + n) % n) + 1]; };
  auto clampIndex = [&](int i) { return closed ? i : std::clamp(i, 0, n - 1); };
  cairo_move_to(cr, px(0), py(0));
  const int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const int a = clampIndex(i - 1), b = i, c = clampIndex(i + 1), d = clampIndex(i + 2);
    cairo_curve_to(cr, px(b) + (px(c) - px(a)) / 6, py(b) + (py(c) - py(a)) / 6,
                   px(c) - (px(d) - px(b)) / 6, py(c) - (py(d) - py(b)) / 6, px(c), py(c));
  }
  if (closed) cairo_close_path(cr);
}

}  // namespace

// Takes #rrggbb or #rrggbbaa and returns channels from 0 to 1; without the last pair alpha is 1.
// #ff800040 gives 1, 0.502, 0 and 0.251.
Rgba parseColor(const std::string& text) {
  if (text.size() != 7 && text.size() != 9) throw std::runtime_error("bad colour '" + text + "'");
  if (text[0] != '#') throw std::runtime_error("bad colour '" + text + "'");
  auto hex = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
      const char c = text[i];
      v = v * 16 + (c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99u);
      if (v > 255) throw std::runtime_error("bad colour '" + text + "'");
    }
    return v / 255.0;
  };
  return {hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0};
}

void setTextStyle(cairo_t* cr, const std::string& family, bool bold, bool italic, double size) {
  cairo_select_font_face(cr, family.c_str(),
                         italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // Without hinting, letter shapes and advances are not rounded to whole pixels. renderGlyphs()
  // measures under this same style, so what it centres is what drawText() draws.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

void Painter::draw(cairo_t* cr, const json& shapes, double width, double height,
                   const json* palette) const {
  Context ctx;
  ctx.palettes.push_back(&palette_);
  // Pushed last and searched first: the picture's palette hides global entries of the same name.
  if (palette) ctx.palettes.push_back(palette);
  ctx.width = width;
  ctx.height = height;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  drawList(cr, shapes, ctx);
}

void Painter::drawList(cairo_t* cr, const json& shapes, Context& ctx) const {
  if (!shapes.is_array()) throw std::runtime_error("a shape list must be an array");
  for (const auto& s : shapes) drawShape(cr, s, ctx);
}

// Follows $name links from the innermost palette outwards, and each hop starts again at the
// innermost. An override that maps a name to itself, such as skin to $skin, therefore never
// reaches the outer entry and runs into the hop limit: nine hops pass, the tenth throws. The
// result may refer to value itself, so value must outlive it.
const json& Painter::resolve(const json& value, const Context& ctx) const {
  const json* v = &value;
  for (int hops = 0; v->is_string() && !v->get_ref<const std::string&>().empty() &&
                     (*v).get_ref<const std::string&>()[0] == '$';
       ++hops) {
    if (hops > 8) throw std::runtime_error("palette names go round in a circle: " + value.dump());
    const std::string key = v->get_ref<const std::string&>().substr(1);
    const json* found = nullptr;
    for (auto it = ctx.palettes.rbegin(); it != ctx.palettes.rend() && !found; ++it)
      if ((*it)->contains(key)) found = &(*it)->at(key);
    if (!found) throw std::runtime_error("no palette entry '" + key + "'");
    v = found;
  }
  return *v;
}

// Returns false for "none" and leaves the source as it was, so callers must then skip the
// painting.
bool Painter::setPaint(cairo_t* cr, const json& paint, const Context& ctx) const {
  const json& p = resolve(paint, ctx);
  if (p.is_string()) {
    if (p == "none") return false;
    const Rgba c = parseColor(p.get<std::string>());
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    return true;
  }
  cairo_pattern_t* pattern = nullptr;
  if (p.contains("lin")) {
    const auto& l = p.at("lin");
    pattern = cairo_pattern_create_linear(num(l, 0), num(l, 1), num(l, 2), num(l, 3));
  } else if (p.contains("rad")) {
    const auto& r = p.at("rad");
    // Six numbers are two full circles; four share one centre: x, y, first radius, second radius.
    pattern = r.size() == 6 ? cairo_pattern_create_radial(num(r, 0), num(r, 1), num(r, 2),
                                                          num(r, 3), num(r, 4), num(r, 5))
                            : cairo_pattern_create_radial(num(r, 0), num(r, 1), num(r, 2),
                                                          num(r, 0), num(r, 1), num(r, 3));
  } else {
    throw std::runtime_error("bad paint " + p.dump());
  }
  for (const auto& stop : p.at("stops")) {
    const Rgba c = parseColor(resolve(stop.at(1), ctx).get<std::string>());
    cairo_pattern_add_color_stop_rgba(pattern, num(stop, 0), c.r, c.g, c.b, c.a);
  }
  // Cairo ties the gradient to the transform in force here, so its coordinates are the shape's
  // own. The context takes its own reference, which allows the destroy below.
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  return true;
}

// Leaves the outline as the current path, or returns false if no known key is present. The first
// key that matches decides, so the order of the tests matters for a shape with two of them.
bool Painter::buildPath(cairo_t* cr, const json& s, const Context& ctx) const {
  cairo_new_path(cr);
  if (s.contains("rect")) {
    const auto& r = s.at("rect");
    roundedRect(cr, num(r, 0), num(r, 1), num(r, 2), num(r, 3), s.value("r", 0.0));
  } else if (s.contains("circle")) {
    const auto& c = s.at("circle");
    cairo_new_sub_path(cr);
    cairo_arc(cr, num(c, 0), num(c, 1), num(c, 2), 0, 2 * kPi);
    cairo_close_path(cr);
  } else if (s.contains("ellipse")) {
    const auto& e = s.at("ellipse");
    cairo_save(cr);
    cairo_translate(cr, num(e, 0), num(e, 1));
    cairo_scale(cr, num(e, 2), num(e, 3));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    // Restored before any painting: the path keeps its stretched form, but the pen keeps an even
    // width.
    cairo_restore(cr);
  } else if (s.contains("poly")) {
    const auto v = numbers(s.at("poly"));
    cairo_move_to(cr, v[0], v[1]);
    for (std::size_t i = 2; i < v.size(); i += 2) cairo_line_to(cr, v[i], v[i + 1]);
    cairo_close_path(cr);
  } else if (s.contains("curve")) {
    smoothCurve(cr, numbers(s.at("curve")), !s.value("open", false));
  } else if (s.contains("line") || s.contains("limb")) {
    const auto v = numbers(s.contains("line") ? s.at("line") : s.at("limb"));
    if (s.value("smooth", false)) {
      smoothCurve(cr, v, false);
    } else {
      cairo_move_to(cr, v[0], v[1]);
      for (std::size_t i = 2; i < v.size(); i += 2) cairo_line_to(cr, v[i], v[i + 1]);
    }
  } else if (s.contains("arc")) {
    const auto& a = s.at("arc");
    cairo_new_sub_path(cr);
    // Angles are in degrees and grow clockwise on screen, since y points down. An end below the
    // start gets a full turn added, so 270 to 90 is the right half.
    cairo_arc(cr, num(a, 0), num(a, 1), num(a, 2), num(a, 3) * kPi / 180, num(a, 4) * kPi / 180);
  } else if (s.contains("moon")) {
    // A crescent: the part of a circle not covered by the same circle moved `cut` radii right.
    const auto& m = s.at("moon");
    const double cx = num(m, 0), cy = num(m, 1), r = num(m, 2),
                 d = std::clamp(num(m, 3), 0.05, 1.95) * r;
    // theta is the angle from the centre to the two crossing points: r = 10 and cut 1 give d = 10
    // and 60 degrees. The first arc runs the long way from 60 to 300, the second comes back along
    // the moved circle from -120 to -240. The clamp on cut keeps the circles crossing.
    const double theta = std::atan2(std::sqrt(r * r - d * d / 4), d / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, theta, 2 * kPi - theta);
    cairo_arc_negative(cr, cx + d, cy, r, theta - kPi, -kPi - theta);
    cairo_close_path(cr);
  } else if (s.contains("star")) {
    const auto& st = s.at("star");
    const double cx = num(st, 0), cy = num(st, 1), ro = num(st, 2), ri = num(st, 3);
    const int n = static_cast<int>(num(st, 4));
    for (int i = 0; i < 2 * n; ++i) {
      // Outer and inner corners alternate, the first pointing up; n = 5 gives ten corners 36
      // degrees apart.
      const double a = -kPi / 2 + i * kPi / n;
      const double r = i % 2 ? ri : ro;
      if (i == 0)
        cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
      else
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
  } else if (s.contains("ridge")) {
    // Whole cycles over the width make the skyline periodic, so tiled layers meet cleanly.
    const double base = s.at("ridge").get<double>();
    const double bottom = s.value("to", ctx.height);
    const auto& waves = s.at("waves");
    const int steps = std::max(8, static_cast<int>(ctx.width / 4));
    for (int i = 0; i <= steps; ++i) {
      const double x = ctx.width * i / steps;
      double y = base;
      for (const auto& w : waves)
        y += num(w, 1) * std::sin(2 * kPi * num(w, 0) * x / ctx.width + num(w, 2) * kPi / 180);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, ctx.width, bottom);
    cairo_line_to(cr, 0, bottom);
    cairo_close_path(cr);
  } else {
    return false;
  }
  return true;
}

void Painter::paintPath(cairo_t* cr, const json& s, const Context& ctx) const {
  const json& stroke = s.contains("stroke")       ? s.at("stroke")
                       : ctx.strokeJson.is_null() ? json("none")
                                                  : ctx.strokeJson;
  const double lw = s.value("lw", ctx.lw);
  // On these shapes a fill is ignored; only the stroke is drawn.
  const bool open =
      s.contains("line") || s.contains("arc") || (s.contains("curve") && s.value("open", false));
  if (s.contains("limb")) {
    const double w = s.value("w", 8.0);
    if (setPaint(cr, stroke, ctx)) {
      // A limb is a thick line with a border: w = 8 and lw = 2 stroke 12 wide first, then 8 on
      // top, leaving 2 visible on each side.
      cairo_set_line_width(cr, w + 2 * lw);
      cairo_stroke_preserve(cr);
    }
    if (setPaint(cr, s.value("fill", json("#808080")), ctx)) {
      cairo_set_line_width(cr, w);
      cairo_stroke_preserve(cr);
    }
  } else {
    if (!open && s.contains("fill") && setPaint(cr, s.at("fill"), ctx)) cairo_fill_preserve(cr);
    if (setPaint(cr, stroke, ctx)) {
      cairo_set_line_width(cr, lw);
      cairo_stroke_preserve(cr);
    }
  }
  cairo_new_path(cr);
}

void Painter::drawText(cairo_t* cr, const json& s, const Context& ctx) const {
  setTextStyle(cr, s.value("font", "DejaVu Sans"), s.value("bold", false), s.value("italic", false),
               s.value("size", 20.0));
  // Greedy word wrap to "wrap" points; lines are "leading" times the size apart.
  std::vector<std::string> lines;
  const std::string text = s.at("text").get<std::string>();
  const double wrap = s.value("wrap", 0.0);
  std::stringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph, '\n')) {
    if (wrap <= 0) {
      lines.push_back(paragraph);
      continue;
    }
    std::stringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      const std::string candidate = line.empty() ? word : line + " " + word;
      cairo_text_extents_t e;
      cairo_text_extents(cr, candidate.c_str(), &e);
      // The first word of a line is taken whatever its width, so a word wider than wrap gets a
      // line of its own.
      if (!line.empty() && e.x_advance > wrap) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    // Also runs for an empty paragraph, so a blank line keeps its height.
    lines.push_back(line);
  }
  const std::string align = s.value("align", "left");
  const double leading = s.value("leading", 1.3) * s.value("size", 20.0);
  const json& stroke = s.contains("stroke") ? s.at("stroke") : json("none");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, lines[i].c_str(), &e);
    // x counts from the shape's origin, which lies on the baseline of the first line.
    const double x = align == "center" ? -e.x_advance / 2 : align == "right" ? -e.x_advance : 0;
    cairo_new_path(cr);
    cairo_move_to(cr, x, i * leading);
    cairo_text_path(cr, lines[i].c_str());
    // Outline first, at twice the width, so the fill keeps the letters' full shape.
    if (setPaint(cr, stroke, ctx)) {
      cairo_set_line_width(cr, 2 * s.value("lw", ctx.lw));
      cairo_stroke_preserve(cr);
    }
    if (setPaint(cr, s.value("fill", json("#ffffff")), ctx)) cairo_fill_preserve(cr);
    cairo_new_path(cr);
  }
}

void Painter::drawSymbol(cairo_t* cr, const std::string& name, const json* overrides,
                         Context& ctx) const {
  if (!symbols_.contains(name)) throw std::runtime_error("no symbol '" + name + "'");
  if (ctx.depth > 16) throw std::runtime_error("symbols nest too deep at '" + name + "'");
  const json& sym = symbols_.at(name);
  Context inner = ctx;
  inner.depth = ctx.depth + 1;
  // The order decides who wins: the symbol's own palette hides the outer ones, and the overrides
  // at the place of use hide both.
  if (sym.contains("palette")) inner.palettes.push_back(&sym.at("palette"));
  if (overrides) inner.palettes.push_back(overrides);
  if (sym.contains("stroke")) inner.strokeJson = sym.at("stroke");
  if (sym.contains("lw")) inner.lw = sym.at("lw").get<double>();
  drawList(cr, sym.at("shapes"), inner);
}

void Painter::drawShape(cairo_t* cr, const json& s, Context& ctx) const {
  cairo_save(cr);
  // Cairo applies the last transform first, so points are flipped, then scaled, rotated and moved.
  // A scatter skips scale and flip here, because it sizes and mirrors each copy itself.
  if (s.contains("at")) cairo_translate(cr, num(s.at("at"), 0), num(s.at("at"), 1));
  if (s.contains("rot")) cairo_rotate(cr, s.at("rot").get<double>() * kPi / 180);
  if (s.contains("scale") && !s.contains("scatter")) {
    const auto& sc = s.at("scale");
    if (sc.is_number())
      cairo_scale(cr, sc.get<double>(), sc.get<double>());
    else
      cairo_scale(cr, num(sc, 0), num(sc, 1));
  }
  if (s.value("flip", false) && !s.contains("scatter")) cairo_scale(cr, -1, 1);
  const double alpha = s.value("alpha", 1.0);
  // Drawn into a group so that fill, outline and overlapping parts fade as one; alpha on each
  // would let them show through each other.
  if (alpha < 1.0) cairo_push_group(cr);

  const json* overrides = s.contains("palette") ? &s.at("palette") : nullptr;
  if (s.contains("use")) {
    drawSymbol(cr, resolve(s.at("use"), ctx).get<std::string>(), overrides, ctx);
  } else if (s.contains("group")) {
    Context inner = ctx;
    if (overrides) inner.palettes.push_back(overrides);
    drawList(cr, s.at("group"), inner);
  } else if (s.contains("scatter")) {
    const std::string name = resolve(s.at("scatter"), ctx).get<std::string>();
    // Seeded anew on each call, so the three passes of a tiled layer scatter to the same places.
    Random random(s.value("seed", 1u));
    const int count = s.value("count", 1);
    for (int i = 0; i < count; ++i) {
      // Snapping turns 10.3 into round(82.4) / 8 = 10.25.
      const double x = snap(random.range(s.value("x", json::array({0, ctx.width}))));
      const double y = snap(random.range(s.value("y", json::array({0, ctx.height}))));
      const double size = std::round(random.range(s.value("sizes", json(1.0))) * 64.0) / 64.0;
      // unit() is called only when flip is set, so adding flip to a recipe also changes where the
      // copies after the first land.
      const bool mirror = s.value("flip", false) && random.unit() < 0.5;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, mirror ? -size : size, size);
      drawSymbol(cr, name, overrides, ctx);
      cairo_restore(cr);
    }
  } else if (s.contains("text")) {
    drawText(cr, s, ctx);
  } else if (buildPath(cr, s, ctx)) {
    paintPath(cr, s, ctx);
  } else {
    throw std::runtime_error("unknown shape " + s.dump());
  }

  if (alpha < 1.0) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

}  // namespace mb::content
