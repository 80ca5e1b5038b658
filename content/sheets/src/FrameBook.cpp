/*
 * Draws named pictures from JSON descriptions. The constructor loads symbols, palette and
 * templates once, and the const methods then share them, while frame tables are read again on each
 * call. For a drawn frame, shapesOf gathers one flat shape list with its sizes worked out,
 * expandRoads turns road entries into plain shapes, and draw paints the result through cairo into
 * an Image. Map frames and "art" entries skip that path and come from the art book. The button
 * looks are made by filtering finished pixels.
 */
#include "content/sheets/src/FrameBook.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "content/src/art/CairoImage.h"
#include "content/src/art/Painter.h"

namespace mb::content::sheets {
namespace {

using nlohmann::json;

// A tiny expression reader for sizes that follow the frame: "=W-8", "=(H-10)/2".
class Expression {
 public:
  // `text` comes without its leading "=". Parsing goes from sum to product to atom, and atom goes
  // back to sum for parentheses, which gives * and / their precedence.
  Expression(const std::string& text, double w, double h) : s_(text), w_(w), h_(h) {}
  // Good for one call per object, since the reading position is not set back.
  double value() {
    const double v = sum();
    skip();
    // Text left over after a complete sum, as in "W 8" or "W)", is an error rather than ignored.
    if (i_ != s_.size()) throw std::runtime_error("bad size expression '=" + s_ + "'");
    return v;
  }

 private:
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  // Works from left to right: "W-8-2" with W = 100 is 90, not 94.
  double sum() {
    double v = product();
    for (skip(); i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-'); skip()) {
      const char op = s_[i_++];
      const double r = product();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
  // Division is on doubles, so "(H-15)/2" with H = 50 gives 17.5.
  double product() {
    double v = atom();
    for (skip(); i_ < s_.size() && (s_[i_] == '*' || s_[i_] == '/'); skip()) {
      const char op = s_[i_++];
      const double r = atom();
      v = op == '*' ? v * r : v / r;
    }
    return v;
  }
  double atom() {
    skip();
    if (i_ >= s_.size()) throw std::runtime_error("bad size expression '=" + s_ + "'");
    const char c = s_[i_];
    if (c == '(') {
      ++i_;
      const double v = sum();
      skip();
      if (i_ >= s_.size() || s_[i_] != ')')
        throw std::runtime_error("bad size expression '=" + s_ + "'");
      ++i_;
      return v;
    }
    if (c == '-') {
      ++i_;
      // The minus takes just the next atom, so "-W/2" is (-W)/2.
      return -atom();
    }
    if (c == 'W' || c == 'H') {
      ++i_;
      return c == 'W' ? w_ : h_;
    }
    std::size_t used = 0;
    // stod reads the longest number it can and reports its length: from "8)/2" it takes one
    // character and leaves the bracket to the caller. It throws when no number starts here.
    const double v = std::stod(s_.substr(i_), &used);
    i_ += used;
    return v;
  }

  std::string s_;
  double w_, h_;
  std::size_t i_ = 0;
};

// Merges the top level only; on a shared key the value from `above` replaces the other whole.
json mergedObjects(const json& below, const json& above) {
  json out = below;
  for (const auto& [k, v] : above.items()) out[k] = v;
  return out;
}

}  // namespace

// Rebuilds the value with each "=" string turned into a number, at any depth; for width 100,
// ["=W-8", 4] becomes [92, 4]. Other strings, such as colours, stay as they are, and object keys
// are not evaluated.
json resolveSizes(const json& value, double width, double height) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (!s.empty() && s[0] == '=') return Expression(s.substr(1), width, height).value();
    return value;
  }
  if (value.is_array()) {
    json out = json::array();
    for (const auto& v : value) out.push_back(resolveSizes(v, width, height));
    return out;
  }
  if (value.is_object()) {
    json out = json::object();
    for (const auto& [k, v] : value.items()) out[k] = resolveSizes(v, width, height);
    return out;
  }
  return value;
}

Image pressedLook(const Image& normal) {
  // Held down: the face sinks into shade, a little bluer, so it reads as pushed in.
  Image out = normal;
  // Steps over whole RGBA pixels. Alpha is left alone, so the outline of the button stays the
  // same; a pixel of 200, 200, 200 becomes 140, 148, 180.
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    out.rgba[i] = static_cast<std::uint8_t>(out.rgba[i] * 0.70);
    out.rgba[i + 1] = static_cast<std::uint8_t>(out.rgba[i + 1] * 0.74);
    out.rgba[i + 2] = static_cast<std::uint8_t>(std::min(255.0, out.rgba[i + 2] * 0.86 + 8));
  }
  return out;
}

Image disabledLook(const Image& normal) {
  // Not available: grey, darker and a little see-through, whatever the colours were.
  Image out = normal;
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    // Must be worked out before the lines below overwrite the channels it reads.
    const double grey = 0.30 * out.rgba[i] + 0.59 * out.rgba[i + 1] + 0.11 * out.rgba[i + 2];
    // The added 18 lifts black off zero: black gives 18, white 255 * 0.55 + 18, rounded to 158.
    const auto g = static_cast<std::uint8_t>(std::lround(grey * 0.55 + 18));
    out.rgba[i] = out.rgba[i + 1] = g;
    out.rgba[i + 2] = static_cast<std::uint8_t>(std::min(255, g + 6));
    // Scales the alpha already there, so clear pixels stay clear and an opaque one drops to 216.
    out.rgba[i + 3] = static_cast<std::uint8_t>(out.rgba[i + 3] * 0.85);
  }
  return out;
}

// Both data folders are kept as references and read again later, so they must outlive the book.
FrameBook::FrameBook(const DataDir& sheetData, const DataDir& artData)
    : sheetData_(sheetData), artData_(artData), art_(artData) {
  // The art's symbols first (figures and scenery), then ours; a name may come once only.
  symbols_ = json::object();
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(artData.root() / "art/symbols"))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // A directory is listed in no fixed order; sorting makes the order of reading, and so the clash
  // reported first, repeatable.
  std::sort(files.begin(), files.end());
  json ours = sheetData.readJson("symbols.json");
  templates_ = ours.value("templates", json::object());
  // Taken out before the merge below, which would otherwise record "templates" as a symbol.
  ours.erase("templates");
  std::vector<json> parts;
  for (const auto& f : files)
    parts.push_back(artData.readJson("art/symbols/" + f.filename().string()));
  parts.push_back(ours);
  for (const json& part : parts)
    for (const auto& [name, sym] : part.items()) {
      if (symbols_.contains(name))
        throw std::runtime_error("symbol '" + name + "' is defined twice");
      symbols_[name] = sym;
    }
  // The interface palette is laid on top, so its colour wins where both have the same name.
  palette_ = mergedObjects(artData.readJson("art/palettes.json").at("global"),
                           sheetData.readJson("palette.json"));
}

// Lists the shapes of the base first, then the template, then the frame's own. Just shapes are
// inherited; the size and palette of a base are not read.
json FrameBook::shapesOf(const json& desc, const json& frames, double w, double h,
                         int depth) const {
  // Counts from 0 at the frame itself, so a chain of eight bases is accepted. A circle would
  // otherwise recurse without end.
  if (depth > 8) throw std::runtime_error("frames are based on each other in a circle");
  json shapes = json::array();
  if (desc.contains("base")) {
    const std::string base = desc.at("base").get<std::string>();
    if (!frames.contains(base)) throw std::runtime_error("no frame '" + base + "' to base on");
    // The base is resolved with the size of the frame being drawn, so its "=W" shapes stretch to
    // fit each frame that uses it.
    for (const auto& s : shapesOf(frames.at(base), frames, w, h, depth + 1)) shapes.push_back(s);
  }
  if (desc.contains("template")) {
    const std::string name = desc.at("template").get<std::string>();
    if (!templates_.contains(name)) throw std::runtime_error("no template '" + name + "'");
    for (const auto& s : resolveSizes(templates_.at(name), w, h)) shapes.push_back(s);
  }
  for (const auto& s : resolveSizes(desc.value("shapes", json::array()), w, h)) shapes.push_back(s);
  return shapes;
}

json FrameBook::expandRoads(const json& shapes, int width, int height) const {
  // {"road": FILE, "width", "glow", "fill", "stroke"}: the tollgate road of the map screen,
  // through the points its layout places the tollgates at (y up there, y down here), over a
  // soft glow in the colour of the battle map each stretch of road is fought on.
  json out = json::array();
  for (const auto& shape : shapes) {
    if (!shape.contains("road")) {
      out.push_back(shape);
      continue;
    }
    const json path = sheetData_.readJson(shape.at("road").get<std::string>());
    // Points are used unscaled as pixels, so a frame of another size would put the road in the
    // wrong place.
    if (path.at("mapSize") != json::array({width, height}))
      throw std::runtime_error("the road's map size " + path.at("mapSize").dump() +
                               " is not the frame's");
    const json& points = path.at("points");
    const json themes = artData_.readJson("art/palettes.json").at("themes");
    const double glow = shape.value("glow", 50.0), lw = shape.value("width", 12.0);
    // A region is [first, last, theme]; both ends count, and the theme number is turned into text
    // to find its entry.
    for (const auto& region : path.at("regions")) {
      const std::string colour =
          themes.at(std::to_string(region.at(2).get<int>())).at("accent").get<std::string>();
      for (int n = region.at(0).get<int>(); n <= region.at(1).get<int>(); ++n) {
        // Tollgates count from 1, the list from 0.
        const json& p = points.at(static_cast<std::size_t>(n - 1));
        // Turns the y axis over: in a frame 480 high, y = 100 becomes 380.
        const double x = p.at(0).get<double>(), y = height - p.at(1).get<double>();
        out.push_back(
            {{"circle", {x, y, glow}},
             {"stroke", "none"},
             {"fill",
              {{"rad", {x, y, 0, glow}}, {"stops", {{0, colour + "38"}, {1, colour + "00"}}}}}});
      }
    }
    // A curve takes one flat list, x0, y0, x1, y1 and so on, instead of pairs.
    json line = json::array();
    for (const auto& p : points) {
      line.push_back(p.at(0).get<double>());
      line.push_back(height - p.at(1).get<double>());
    }
    // The wider stroke goes in first and the narrower one follows on the same line. With the
    // default width 12 it is 17 wide, which leaves a border of 2.5 on each side.
    out.push_back({{"curve", line},
                   {"open", true},
                   {"stroke", shape.value("stroke", json("#000000"))},
                   {"lw", lw + 5}});
    out.push_back({{"curve", line},
                   {"open", true},
                   {"stroke", shape.value("fill", json("#ffffff"))},
                   {"lw", lw}});
  }
  return out;
}

// An "art" entry returns at once: its size and shapes, if present, are not used. `name` serves
// only for error messages.
Image FrameBook::draw(const json& desc, const std::string& name, const json& table) const {
  if (desc.contains("art")) return art_.render(desc.at("art").get<std::string>());
  const int w = desc.at("size").at(0).get<int>(), h = desc.at("size").at(1).get<int>();
  if (w <= 0 || h <= 0) throw std::runtime_error(name + ": a frame needs a positive size");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  // The cairo objects are plain pointers, so a throw while drawing has to be caught to free them;
  // the error then goes on with the frame's name in front.
  try {
    const json palette = desc.value("palette", json::object());
    Painter painter(symbols_, palette_);
    // Roads are expanded after bases and templates are gathered, so a road entry from either works
    // too.
    painter.draw(cr, expandRoads(shapesOf(desc, table, w, h, 0), w, h), w, h, &palette);
    // Cairo reports no error by exception; a context keeps its failed state, so one test after the
    // drawing is enough to notice an earlier failure.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("cairo: ") + cairo_status_to_string(cairo_status(cr)));
  } catch (const std::exception& e) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    throw std::runtime_error(name + ": " + e.what());
  }
  // The pixels have to be read before the surface is destroyed.
  Image image = mb::content::imageFromSurface(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return image;
}

std::vector<NamedImage> FrameBook::normalFrames() const {
  const json frames = sheetData_.readJson("normal.json").at("frames");
  std::vector<NamedImage> out;
  for (const auto& [name, desc] : frames.items()) {
    // It stays in the table passed to draw, where "base" can still find it.
    if (desc.value("abstract", false)) continue;  // only a base for other frames
    if (desc.value("looks", false)) {
      // Drawn once, then filtered twice. Such a key has no ".png", as the suffixes add it; they
      // are the ones LayoutCompiler appends to a button's "frames". Other keys are used as the
      // full name.
      const Image normal = draw(desc, name, frames);
      out.push_back({name + "_n.png", normal});
      out.push_back({name + "_p.png", pressedLook(normal)});
      out.push_back({name + "_d.png", disabledLook(normal)});
    } else {
      out.push_back({name, draw(desc, name, frames)});
    }
  }
  return out;
}

std::vector<NamedImage> FrameBook::mapFrames() const {
  const json map = sheetData_.readJson("map.json");
  std::vector<NamedImage> out;
  // The result keeps this order. "map/" is added for the art lookup but is not part of the frame's
  // name.
  for (const auto& name : map.at("packOrder")) {
    const std::string frame = name.get<std::string>();
    out.push_back({frame, art_.render("map/" + frame)});
  }
  return out;
}

std::vector<std::string> FrameBook::pictureNames() const {
  std::vector<std::string> names;
  for (const auto& [name, desc] : sheetData_.readJson("pictures.json").at("pictures").items())
    names.push_back(name);
  return names;
}

Image FrameBook::picture(const std::string& path) const {
  // The same table serves for "base", so a picture can be based on another picture but not on a
  // frame of normal.json.
  const json pictures = sheetData_.readJson("pictures.json").at("pictures");
  if (!pictures.contains(path)) throw std::runtime_error("no picture recipe for " + path);
  return draw(pictures.at(path), path, pictures);
}

}  // namespace mb::content::sheets
