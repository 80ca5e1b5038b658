/*
 * Turns a content name into a JSON recipe, draws the recipe with Painter on a Cairo canvas, and
 * hands back pixels or an encoded file. A name is tried as a story page, then as a map layer, then
 * as a standalone picture; an unknown one gives a null recipe, which render() and makeFile() turn
 * into an exception. The JSON tables load on first use and stay cached in mutable members without
 * a lock, so one ArtBook belongs to one thread at a time.
 */
#include "content/src/art/ArtBook.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "content/src/art/CairoImage.h"
#include "content/src/art/Painter.h"

namespace mb::content {
namespace {

using nlohmann::json;

// Owns a surface and its context for one drawing. The surface must be declared first, because
// members are built in that order and the context is made from it.
struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  Canvas(int w, int h)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {
    // cairo_create on a failed surface returns a context that carries the error, so this one test
    // covers both calls.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cairo: cannot make a canvas");
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  Image finish() {
    // Cairo errors stick to the context and turn later drawing calls into no-ops, so one test
    // after the drawing catches a failure anywhere in it.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error(std::string("cairo: ") + cairo_status_to_string(cairo_status(cr)));
    return imageFromSurface(surface);
  }
};

}  // namespace

std::string ArtBook::storyPictureName(int page) {
  return "StoryShow/StoryShow_0" + std::to_string(page) + ".jpg";
}

const json& ArtBook::symbols() const {
  if (!symbols_) {
    // Every file of art/symbols/ adds its tables; a name may be defined once only.
    json all = json::object();
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(data_.root() / "art/symbols"))
      if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting makes the reading order the same on every machine.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      const json part = data_.readJson("art/symbols/" + f.filename().string());
      for (const auto& [name, sym] : part.items()) {
        if (all.contains(name)) throw std::runtime_error("symbol '" + name + "' is defined twice");
        all[name] = sym;
      }
    }
    symbols_ = std::move(all);
  }
  return *symbols_;
}

const json& ArtBook::palettes() const {
  if (!palettes_) palettes_ = data_.readJson("art/palettes.json");
  return *palettes_;
}
const json& ArtBook::pictures() const {
  if (!pictures_) pictures_ = data_.readJson("art/pictures.json");
  return *pictures_;
}
const json& ArtBook::story() const {
  if (!story_) story_ = data_.readJson("art/story.json");
  return *story_;
}

json ArtBook::pictureDesc(const std::string& name) const {
  // The page number cannot start with 0, so page - 1 below never wraps; StoryShow_010.jpg is page
  // 10.
  static const std::regex kStory(R"(StoryShow/StoryShow_0([1-9][0-9]*)\.jpg)");
  static const std::regex kMap(R"(map/map([1-9][0-9]*)_([1-5])\.png)");
  std::smatch m;
  if (std::regex_match(name, m, kStory)) {
    const json& s = story();
    const std::size_t page = std::stoul(m[1]);
    if (page > s.at("pages").size()) return nullptr;
    const json& p = s.at("pages").at(page - 1);
    // A page is its own shapes, then the caption band and the caption itself.
    json shapes = p.at("shapes");
    for (const auto& band : s.at("band")) shapes.push_back(band);
    json caption = s.at("caption");
    caption["text"] = p.at("caption");
    shapes.push_back(caption);
    json number = s.at("number");
    number["text"] = std::to_string(page) + " / " + std::to_string(s.at("pages").size());
    shapes.push_back(number);
    return {{"size", s.at("size")}, {"shapes", shapes}, {"quality", s.value("quality", 90)}};
  }
  if (std::regex_match(name, m, kMap)) {
    // A map layer: the theme's palette over the layer's shared table.
    const json& maps = pictures().at("maps");
    const std::string theme = m[1];
    const std::string layer = m[2];
    // An unknown theme means an unknown picture, but a layer missing from the table counts as bad
    // data and throws.
    if (!maps.at("themes").contains(theme)) return nullptr;
    const json& l = maps.at("layers").at(layer);
    return {{"size", l.at("size")},
            {"tile", l.value("tile", false)},
            {"palette", maps.at("themes").at(theme)},
            {"shapes", json::array({json{{"use", l.at("symbol")}}})}};
  }
  const json& p = pictures().at("pictures");
  return p.contains(name) ? p.at(name) : json(nullptr);
}

bool ArtBook::has(const std::string& name) const { return !pictureDesc(name).is_null(); }

Image ArtBook::renderDesc(const json& desc) const {
  // A glyph recipe must branch off first: its size is one number, the font size, not a width and
  // height pair.
  if (desc.contains("glyphs")) return renderGlyphs(desc);
  const int w = desc.at("size").at(0).get<int>(), h = desc.at("size").at(1).get<int>();
  Canvas canvas(w, h);
  const json* palette = nullptr;
  // Declared outside the block because palette points at it until the drawing ends.
  json themePalette;
  if (desc.contains("palette")) {
    const json& p = desc.at("palette");
    themePalette = p.is_string() ? palettes().at("themes").at(p.get<std::string>()) : p;
    palette = &themePalette;
  }
  Painter painter(symbols(), palettes().at("global"));
  if (desc.value("tile", false)) {
    // A layer that repeats sideways: every shape is drawn again one period to each side, and
    // the period is one pixel less than the width, so the first and last columns are equal.
    const int period = w - 1;
    // All three copies of one shape go down before the next shape, so the stacking order holds
    // across the seam. With w = 1300 the copies sit at -1299, 0 and 1299, and column 1299 repeats
    // column 0.
    for (const auto& shape : desc.at("shapes"))
      for (int k = -1; k <= 1; ++k) {
        cairo_save(canvas.cr);
        cairo_translate(canvas.cr, k * period, 0);
        painter.draw(canvas.cr, json::array({shape}), period, h, palette);
        cairo_restore(canvas.cr);
      }
    Image image = canvas.finish();
    // The first and last columns show the same place; rounding in cairo's stroker can still
    // leave them a step apart at a few edges, so the last takes the first's pixels exactly.
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* first = image.pixel(0, y);
      std::copy(first, first + 4,
                image.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * w + w - 1) * 4);
    }
    return image;
  }
  painter.draw(canvas.cr, desc.at("shapes"), w, h, palette);
  return canvas.finish();
}

Image ArtBook::renderGlyphs(const json& desc) const {
  // Equal cells in one row, one glyph centred in each, all on the baseline of the first.
  const std::string glyphs = desc.at("glyphs").get<std::string>();
  const int cw = desc.at("cell").at(0).get<int>(), ch = desc.at("cell").at(1).get<int>();
  // One cell per byte of the string, so the glyphs must be single-byte characters.
  Canvas canvas(cw * static_cast<int>(glyphs.size()), ch);
  json shapes = json::array();
  setTextStyle(canvas.cr, desc.value("font", "DejaVu Sans"), desc.value("bold", true), false,
               desc.at("size").get<double>());
  cairo_text_extents_t first;
  cairo_text_extents(canvas.cr, glyphs.substr(0, 1).c_str(), &first);
  // y_bearing is negative for ink above the baseline: with ch = 40, height 20 and y_bearing -20
  // the baseline is 10 + 20 = 30, and the ink spans 10 to 30.
  const double baseline = (ch - first.height) / 2 - first.y_bearing;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    cairo_text_extents_t e;
    cairo_text_extents(canvas.cr, glyphs.substr(i, 1).c_str(), &e);
    json text = desc.at("style");
    text["text"] = glyphs.substr(i, 1);
    text["size"] = desc.at("size");
    text["font"] = desc.value("font", "DejaVu Sans");
    text["bold"] = desc.value("bold", true);
    // Taking off the left bearing centres the ink, not the advance box: for i = 2, cells 30 wide,
    // ink 16 wide and bearing 2, x is 60 + 7 - 2 = 65 and the ink starts at 67. This counts on
    // left alignment, so the style must not set another.
    text["at"] = {cw * static_cast<double>(i) + (cw - e.width) / 2 - e.x_bearing, baseline};
    shapes.push_back(text);
  }
  Painter painter(symbols(), palettes().at("global"));
  painter.draw(canvas.cr, shapes, cw * static_cast<double>(glyphs.size()), ch, nullptr);
  return canvas.finish();
}

Image ArtBook::render(const std::string& name) const {
  const json desc = pictureDesc(name);
  if (desc.is_null()) throw std::runtime_error("no picture recipe for " + name);
  return renderDesc(desc);
}

std::vector<std::uint8_t> ArtBook::makeFile(const std::string& name) const {
  // Keeps the recipe instead of calling render(), since the JPEG quality is read from it.
  const json desc = pictureDesc(name);
  if (desc.is_null()) throw std::runtime_error("no picture recipe for " + name);
  const Image image = renderDesc(desc);
  const std::string ext = std::filesystem::path(name).extension().string();
  if (ext == ".png") return encodePng(image);
  if (ext == ".jpg") return encodeJpeg(image, desc.value("quality", 90));
  throw std::runtime_error("unknown picture type " + name);
}

}  // namespace mb::content
