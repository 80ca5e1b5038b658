/*
 * Compiles a screen description in one recursive walk over its JSON. compileLayout checks the
 * outer keys and hands the root to Compiler::widget, which translates one widget and passes its
 * children back to itself, directly or through expandRepeat for templates. Names met so far are
 * shared by the whole walk, so one Compiler must serve exactly one screen. Each step lengthens the
 * "where" text, and the first mistake ends the walk with an exception that starts with that text.
 */
#include "content/layouts/src/LayoutCompiler.h"

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace mb::content::layouts {
namespace {

using nlohmann::json;

// Description kind key -> the engine's widget type.
const std::map<std::string, std::string> kKinds = {{"panel", "Panel"},     {"button", "Button"},
                                                   {"image", "ImageView"}, {"digits", "LabelAtlas"},
                                                   {"bar", "LoadingBar"},  {"label", "Text"}};

// Keys every widget may carry, with the engine field each one becomes.
const std::map<std::string, std::string> kCommon = {
    {"at", "position"},  {"anchor", "anchor"},      {"size", "size"},       {"scale", "scale"},
    {"rot", "rotation"}, {"visible", "visible"},    {"opacity", "opacity"}, {"z", "zOrder"},
    {"tag", "tag"},      {"touch", "touchEnabled"}, {"enabled", "enabled"}, {"comment", "comment"}};

// Keys of each kind besides the common ones and "children".
const std::map<std::string, std::set<std::string>> kKindKeys = {
    {"panel", {"color", "frame", "file"}},
    {"button", {"style", "frames", "title", "titleSize", "titleColor", "bright", "zoom"}},
    {"image", {"frame", "file"}},
    {"digits", {"font", "text"}},
    {"bar", {"frame", "file", "percent", "direction"}},
    {"label", {"text", "size", "color", "font"}}};

// A rectangle kept while an "apart" repeat is expanded; x0 and y0 are the low edges, x1 and y1 the
// high ones.
struct Box {
  std::string name;
  double x0, y0, x1, y1;
};

class Compiler {
 public:
  Compiler(const json& styles, const IncludeLoader& include) : styles_(styles), include_(include) {}

  json widget(const json& in, const std::string& where);

 private:
  void children(const json& list, json& out, const std::string& where);
  void expandRepeat(const json& entry, json& out, const std::string& where);
  json picture(const json& in, const std::string& where) const;
  json color(const json& value, const std::string& where) const;
  const json& style(const char* table, const std::string& name, const std::string& where) const;
  json points(const json& desc, const std::string& where) const;

  [[noreturn]] static void fail(const std::string& where, const std::string& why) {
    throw std::runtime_error(where + ": " + why);
  }

  // Both are references, so the styles and the loader must outlive the compiler.
  const json& styles_;
  const IncludeLoader& include_;
  // Non-empty names across all nesting levels and repeats of the screen.
  std::set<std::string> names_;
};

// Replaces "{n}" in every string of a template; a tag written "{n}" becomes the number.
json substitute(const json& value, int n, const std::string& key = "") {
  if (value.is_string()) {
    std::string s = value.get<std::string>();
    // The search goes on from the place just replaced. Digits can't form a new "{n}", so it ends:
    // with n = 12, "a{n}_{n}" becomes "a12_12".
    for (std::size_t at = s.find("{n}"); at != std::string::npos; at = s.find("{n}", at))
      s.replace(at, 3, std::to_string(n));
    // Applies to any string under "tag": "10{n}" with n = 5 gives the number 105. Text that
    // doesn't start with a number makes stoi throw.
    if (key == "tag") return std::stoi(s);
    return s;
  }
  if (value.is_array()) {
    json out = json::array();
    for (const auto& v : value) out.push_back(substitute(v, n));
    return out;
  }
  if (value.is_object()) {
    json out = json::object();
    // The key goes down with its value so that "tag" can be recognised; keys themselves are not
    // substituted.
    for (const auto& [k, v] : value.items()) out[k] = substitute(v, n, k);
    return out;
  }
  return value;
}

// Goes through all kinds instead of stopping at the first match, so a widget with two kind keys is
// refused rather than read as one of them.
std::string kindOf(const json& in, const std::string& where) {
  std::string found;
  for (const auto& [key, type] : kKinds) {
    if (!in.contains(key)) continue;
    if (!found.empty())
      throw std::runtime_error(where + ": both \"" + found + "\" and \"" + key + "\"");
    found = key;
  }
  if (found.empty())
    throw std::runtime_error(where + ": no widget kind (panel, button, image, digits, bar, label)");
  return found;
}

// The result refers into styles_ and is not a copy.
const json& Compiler::style(const char* table, const std::string& name,
                            const std::string& where) const {
  if (!styles_.contains(table) || !styles_.at(table).contains(name))
    fail(where, std::string("no ") + table + " style \"" + name + "\"");
  return styles_.at(table).at(name);
}

// An array passes through as it is. A name is looked up once, and what the table holds is returned
// without following further names.
json Compiler::color(const json& value, const std::string& where) const {
  if (value.is_array()) return value;
  if (value.is_string()) return style("colors", value.get<std::string>(), where);
  fail(where, "a colour is [r, g, b(, a)] or a colour name");
}

// Gives null when neither key is present; callers test for that and leave the field out.
json Compiler::picture(const json& in, const std::string& where) const {
  if (in.contains("frame") && in.contains("file")) fail(where, "both \"frame\" and \"file\"");
  if (in.contains("frame")) return {{"name", in.at("frame")}, {"sheet", true}};
  if (in.contains("file")) return {{"name", in.at("file")}};
  return nullptr;
}

json Compiler::points(const json& desc, const std::string& where) const {
  if (desc.is_string()) {
    const std::string name = desc.get<std::string>();
    if (name.empty() || name[0] != '@') fail(where, "\"points\" is a list or \"@file\"");
    json data = include_(name.substr(1));
    // A loaded file may be the bare list or an object with a "points" member, so the table can sit
    // beside other data.
    return data.is_object() ? data.at("points") : data;
  }
  if (!desc.is_array()) fail(where, "\"points\" is a list or \"@file\"");
  return desc;
}

// Makes one widget per number of an inclusive range and appends each to `out`. The order of steps
// matters: substitute the number, place the copy, apply its overrides, test for overlaps, then
// compile, so the test sees the final place and size.
void Compiler::expandRepeat(const json& entry, json& out, const std::string& where) {
  for (const auto& [key, value] : entry.items())
    if (key != "repeat" && key != "grid" && key != "points" && key != "widget" &&
        key != "overrides" && key != "apart" && key != "comment")
      fail(where, "unknown key \"" + key + "\" in a repeat");
  const json& range = entry.at("repeat");
  // Both ends count: [3, 5] makes the widgets 3, 4 and 5.
  const int first = range.at(0).get<int>(), last = range.at(1).get<int>();
  if (last < first) fail(where, "an empty repeat");
  json table = entry.contains("points") ? points(entry.at("points"), where) : json();
  // Equal counts guarantee that table.at(i) below finds a place for each widget and that no place
  // is left over.
  if (!table.is_null() && static_cast<int>(table.size()) != last - first + 1)
    fail(where, "the points table has " + std::to_string(table.size()) + " entries for " +
                    std::to_string(last - first + 1) + " widgets");
  std::vector<Box> boxes;
  for (int n = first; n <= last; ++n) {
    json w = substitute(entry.at("widget"), n);
    // Places count from 0 whatever the first number is, while names, tags and overrides use n.
    const int i = n - first;
    if (!table.is_null()) {
      // A table wins over a grid, and either replaces an "at" in the template.
      w["at"] = table.at(i);
    } else if (entry.contains("grid")) {
      const json& g = entry.at("grid");
      // Without "columns" the grid is a single row.
      const int columns = g.value("columns", last - first + 1);
      // Fills row by row. With origin [100, 200], step [50, -60] and 4 columns, i = 5 is column 1
      // of row 1, so the place is [150, 140].
      const double x =
          g.at("origin").at(0).get<double>() + (i % columns) * g.at("step").at(0).get<double>();
      const double y =
          g.at("origin").at(1).get<double>() + (i / columns) * g.at("step").at(1).get<double>();
      w["at"] = {x, y};
    }
    // One copy may differ from the template (a boss tollgate, a caption), placed or not.
    const std::string key = std::to_string(n);
    // Overrides are keyed by the number n, not by the place in the range: for [3, 5] the first
    // copy is "3".
    if (entry.contains("overrides") && entry.at("overrides").contains(key)) {
      const json changes = substitute(entry.at("overrides").at(key), n);
      // Each key replaces the whole value; nothing is merged, so overriding "children" must give
      // the full list.
      for (const auto& [k, v] : changes.items()) w[k] = v;
    }
    if (entry.value("apart", false)) {
      // Widgets that the player taps one by one must not share a point of the screen.
      if (!w.contains("size") || !w.contains("at"))
        fail(where, "an \"apart\" repeat needs \"size\" and a place");
      const double x = w.at("at").at(0).get<double>(), y = w.at("at").at(1).get<double>();
      const double hw = w.at("size").at(0).get<double>() / 2,
                   hh = w.at("size").at(1).get<double>() / 2;
      // Takes "at" as the middle: [100, 50] with size [40, 20] covers x 80 to 120 and y 40 to 60.
      Box box{w.value(kindOf(w, where), std::string()), x - hw, y - hh, x + hw, y + hh};
      // The comparisons are strict, so boxes that only touch at an edge pass. Just the copies of
      // this repeat are compared with each other.
      for (const Box& b : boxes)
        if (box.x0 < b.x1 && b.x0 < box.x1 && box.y0 < b.y1 && b.y0 < box.y1)
          fail(where, "\"" + box.name + "\" overlaps \"" + b.name + "\"");
      boxes.push_back(box);
    }
    // The finished copy takes the same path as a widget written by hand, so a wrong key in the
    // template or an override, or a name lacking "{n}", is caught there.
    out.push_back(widget(w, where + " > " + key));
  }
}

// `out` is the parent's "children" field. Repeated widgets go into the same flat list at the place
// of their entry, so sibling order follows the description.
void Compiler::children(const json& list, json& out, const std::string& where) {
  if (!list.is_array()) fail(where, "\"children\" must be a list");
  out = json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string here = where + " > children[" + std::to_string(i) + "]";
    if (list[i].contains("repeat"))
      expandRepeat(list[i], out, here);
    else
      out.push_back(widget(list[i], here));
  }
}

// Checks one widget, copies the common fields, adds those of its kind and then compiles its
// children. The value under the kind key is the widget's name, which may be empty but must be a
// string.
json Compiler::widget(const json& in, const std::string& whereAbove) {
  if (!in.is_object()) fail(whereAbove, "a widget must be an object");
  const std::string kind = kindOf(in, whereAbove);
  const std::string name = in.at(kind).get<std::string>();
  const std::string where = whereAbove + " (" + kind + " \"" + name + "\")";
  const auto& own = kKindKeys.at(kind);
  for (const auto& [key, value] : in.items())
    if (key != kind && key != "children" && !kCommon.count(key) && !own.count(key))
      fail(where, "unknown key \"" + key + "\"");
  // Lookups take the first widget of a name, so a second one could never be found.
  if (!name.empty() && !names_.insert(name).second)
    fail(where, "the name \"" + name + "\" is used twice");

  json out = {{"type", kKinds.at(kind)}};
  if (!name.empty()) out["name"] = name;
  // Values are copied without a look at their type. This has to come before the branches below,
  // because a label takes back its "size".
  for (const auto& [key, field] : kCommon)
    if (in.contains(key)) out[field] = in.at(key);

  if (kind == "panel") {
    if (in.contains("color")) out["backgroundColor"] = color(in.at("color"), where);
    if (json p = picture(in, where); !p.is_null()) out["backgroundPicture"] = p;
  } else if (kind == "image" || kind == "bar") {
    if (json p = picture(in, where); !p.is_null()) out["picture"] = p;
    if (kind == "bar") {
      if (in.contains("percent")) out["percent"] = in.at("percent");
      if (in.contains("direction")) out["direction"] = in.at("direction");
    }
  } else if (kind == "button") {
    // Without a style the look is an empty object, so the lookups below fall through: the button's
    // own key first, then the style's, then the default.
    json look = in.contains("style") ? style("buttons", in.at("style").get<std::string>(), where)
                                     : json::object();
    const std::string frames = in.value("frames", look.value("frames", std::string()));
    if (frames.empty()) fail(where, "a button needs \"style\" or \"frames\"");
    // Every button has its three looks as frames of the sheet: _n, _p and _d.
    out["normal"] = {{"name", frames + "_n.png"}, {"sheet", true}};
    out["pressed"] = {{"name", frames + "_p.png"}, {"sheet", true}};
    out["disabled"] = {{"name", frames + "_d.png"}, {"sheet", true}};
    if (in.contains("title")) {
      out["title"] = in.at("title");
      out["titleFontSize"] = in.value("titleSize", look.value("titleSize", 20.0));
      // The default is a name too, so "moon" must be in the "colors" table when neither button nor
      // style gives a colour.
      out["titleColor"] =
          color(in.value("titleColor", look.value("titleColor", json("moon"))), where);
      if (look.contains("font")) out["titleFont"] = look.at("font");
    }
    if (in.contains("bright")) out["bright"] = in.at("bright");
    // With no zoom in the button or its style, the field is left out.
    if (in.contains("zoom") || look.contains("zoom"))
      out["zoomOnPress"] = in.value("zoom", look.value("zoom", 1.0));
  } else if (kind == "digits") {
    // A style is needed even when "font" is missing, as "white" is then looked up. Its "atlas" and
    // "cell" are required; "start" is optional.
    const json& font = style("digits", in.value("font", std::string("white")), where);
    out["atlas"] = {{"name", font.at("atlas")}};
    out["cellSize"] = font.at("cell");
    out["startChar"] = font.value("start", std::string("0"));
    out["text"] = in.value("text", std::string("0"));
  } else {
    out["text"] = in.value("text", std::string());
    // The common loop has already copied "size" as a widget size, so it is removed before the
    // number goes to its own field.
    if (in.contains("size")) {
      // A Text measures itself; "size" here is the font size.
      out.erase("size");
      out["fontSize"] = in.at("size");
    }
    if (in.contains("color")) out["color"] = color(in.at("color"), where);
    if (in.contains("font"))
      out["font"] = in.at("font");
    else if (styles_.contains("textFont"))
      out["font"] = styles_.at("textFont");
  }
  // Runs after this widget's name is recorded, so a child can't reuse it.
  if (in.contains("children")) children(in.at("children"), out["children"], where);
  return out;
}

}  // namespace

// The compiler is local, so different screens may use the same names. "file" is accepted here but
// not copied into the document; layoutOutputPath reads it.
json compileLayout(const json& screen, const json& styles, const IncludeLoader& include) {
  for (const auto& [key, value] : screen.items())
    if (key != "file" && key != "designSize" && key != "root" && key != "comment")
      throw std::runtime_error("unknown key \"" + key + "\" in a screen description");
  Compiler compiler(styles, include);
  json doc = {{"format", "moonblade-layout"},
              {"version", 1},
              {"designSize", screen.value("designSize", json::array({800, 480}))},
              {"root", compiler.widget(screen.at("root"), "root")}};
  if (screen.contains("comment")) doc["comment"] = screen.at("comment");
  return doc;
}

// For the stem "MainMenu_1" the one accepted value is "MainMenu_1/MainMenu_1.ExportJson". A
// description copied under a new name with its old "file" therefore fails instead of overwriting
// the other layout.
std::string layoutOutputPath(const json& screen, const std::string& descriptionStem) {
  const std::string file = screen.at("file").get<std::string>();
  if (file != descriptionStem + "/" + descriptionStem + ".ExportJson")
    throw std::runtime_error("\"" + file + "\" must be \"" + descriptionStem + "/" +
                             descriptionStem + ".ExportJson\" for " + descriptionStem + ".json");
  return file;
}

}  // namespace mb::content::layouts
