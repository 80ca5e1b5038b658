/*
 * Turns the text of a layout document into a tree of plain descriptions in two passes: the JSON
 * library parses the whole text, then one Reader walks the result from the root object down,
 * parents before children. For each widget a table row chosen by "type" supplies the extra fields
 * it may carry and the member function that reads them into the KindDesc variant. Results travel
 * through out parameters while success travels as bool, so a false return ends the walk at once.
 * The Reader carries the current place and a running widget count from call to call, so it serves
 * a single document.
 */
#include "engine/ui/detail/LayoutData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace mb::uidetail {

namespace {

using Json = nlohmann::json;

// Fields every widget may carry, whatever its kind.
const std::set<std::string> kCommonFields = {
    "type",    "name",    "tag",    "position",     "anchor",  "size",     "scale",  "rotation",
    "visible", "opacity", "zOrder", "touchEnabled", "enabled", "children", "comment"};

// Reads one widget object at a time, keeping where it is for the error line. Every check
// that fails records its reason and returns false; the first failure ends the reading.
class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}

  bool document(const Json& doc, LayoutData& out);

 private:
  // One row of the kind table. A field counts as known for a widget if it is in this row's set or
  // in kCommonFields, so a new field needs its name here as well as the code that reads it.
  struct Kind {
    const char* type;
    std::set<std::string> fields;
    // Must store its own description in `out`: a KindDesc left alone holds a PanelDesc, the
    // variant's first alternative, whatever the "type" said.
    bool (Reader::*read)(const Json& object, KindDesc& out);
    // Labels measure themselves: a size in the file would be overwritten by the text.
    bool sized = true;
  };
  static const std::vector<Kind>& kinds();

  bool widget(const Json& object, WidgetDesc& out, int depth);
  // The parts of a widget: its kind by "type" (null after a failure), where it stands and
  // how it is turned and scaled, how it shows, and its children.
  const Kind* kindOf(const Json& o);
  bool placement(const Json& o, const Kind& kind, WidgetDesc& out);
  bool scale(const Json& o, Vec2& out);
  bool appearance(const Json& o, WidgetDesc& out);
  bool children(const Json& o, WidgetDesc& out, int depth);
  bool panel(const Json& o, KindDesc& out);
  bool button(const Json& o, KindDesc& out);
  bool image(const Json& o, KindDesc& out);
  bool atlas(const Json& o, KindDesc& out);
  bool bar(const Json& o, KindDesc& out);
  bool text(const Json& o, KindDesc& out);
  bool textFields(const Json& o, TextDesc& out, const char* textKey, const char* fontKey,
                  const char* sizeKey, const char* colorKey);

  // Keeps only the first reason, since it writes just when the target string is empty, and returns
  // false so a check can end with `return fail(...)`. With a place known, a line reads like: root
  // (Panel "main") > children[2] (Button "ok"): "tag" must be a whole number.
  bool fail(const std::string& reason) {
    if (error_ && error_->empty()) *error_ = where_.empty() ? reason : where_ + ": " + reason;
    return false;
  }
  static std::string quoted(const std::string& key) { return "\"" + key + "\""; }

  // Field readers: an absent field leaves `out` as it is; a present one must be right.
  bool string(const Json& o, const char* key, std::string& out);
  bool boolean(const Json& o, const char* key, bool& out);
  bool optionalBoolean(const Json& o, const char* key, std::optional<bool>& out);
  bool number(const Json& o, const char* key, float& out, float min, float max);
  bool integer(const Json& o, const char* key, int& out, long long min, long long max);
  bool pair(const Json& o, const char* key, float& x, float& y, float min, float max);
  bool color(const Json& o, const char* key, Color& out);
  bool picture(const Json& o, const char* key, PictureDesc& out, bool required);

  // Not owned; may be null, and must start out empty or no reason is recorded.
  std::string* error_;
  // Path to the widget being read. Empty while the document's own fields are read, so their
  // reasons carry no prefix.
  std::string where_;
  // Counts over the whole tree, not per level, and is never reset.
  std::size_t widgets_ = 0;
};

// The table is built on the first call and lives as long as the program, which is why kindOf can
// hand out pointers to its rows.
const std::vector<Reader::Kind>& Reader::kinds() {
  static const std::vector<Kind> table = {
      {"Panel", {"backgroundColor", "backgroundPicture"}, &Reader::panel},
      {"Button",
       {"normal", "pressed", "disabled", "bright", "zoomOnPress", "title", "titleFont",
        "titleFontSize", "titleColor"},
       &Reader::button},
      {"ImageView", {"picture"}, &Reader::image},
      {"LabelAtlas", {"atlas", "cellSize", "startChar", "text"}, &Reader::atlas, false},
      {"LoadingBar", {"picture", "direction", "percent"}, &Reader::bar},
      {"Text", {"text", "font", "fontSize", "color"}, &Reader::text, false},
  };
  return table;
}

// The field readers accept an absent field, so each mandatory one is tested for presence
// separately before it is read.
bool Reader::document(const Json& doc, LayoutData& out) {
  if (!doc.is_object()) return fail("the document is not a JSON object");
  for (const auto& [key, value] : doc.items()) {
    if (key != "format" && key != "version" && key != "designSize" && key != "root" &&
        key != "comment")
      return fail("unknown field " + quoted(key));
  }
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || *format != kLayoutFormatName)
    return fail(std::string("\"format\" must be \"") + kLayoutFormatName + "\"");
  int version = 0;
  if (!doc.contains("version")) return fail("missing \"version\"");
  // The range starts at 0 rather than 1, so a version 0 gets the clearer "not supported" line
  // below instead of "out of range".
  if (!integer(doc, "version", version, 0, std::numeric_limits<int>::max())) return false;
  if (version != kLayoutFormatVersion)
    return fail("version " + std::to_string(version) + " is not supported (only " +
                std::to_string(kLayoutFormatVersion) + ")");
  if (!doc.contains("designSize")) return fail("missing \"designSize\"");
  if (!pair(doc, "designSize", out.designSize.width, out.designSize.height, 1, kMaxCoordinate))
    return false;
  auto root = doc.find("root");
  if (root == doc.end()) return fail("missing \"root\"");
  where_ = "root";
  return widget(*root, out.root, 1);
}

// The order matters for the messages: limits first, then the kind, then the name, and only then is
// the place extended with both. A widget with a bad "name" is therefore reported by its path
// alone. The root has depth 1, so level 32 is still read and level 33 fails.
bool Reader::widget(const Json& o, WidgetDesc& out, int depth) {
  if (depth > kMaxLayoutDepth)
    return fail("widgets nested deeper than " + std::to_string(kMaxLayoutDepth) + " levels");
  if (++widgets_ > kMaxLayoutWidgets)
    return fail("more than " + std::to_string(kMaxLayoutWidgets) + " widgets");
  const Kind* kind = kindOf(o);
  if (!kind) return false;
  if (!string(o, "name", out.name)) return false;
  where_ +=
      std::string(" (") + kind->type + (out.name.empty() ? "" : " \"" + out.name + "\"") + ")";
  for (const auto& [key, value] : o.items()) {
    if (!kCommonFields.count(key) && !kind->fields.count(key))
      return fail("unknown field " + quoted(key) + " for " + kind->type);
  }
  // Evaluated left to right and stopped at the first false, so a widget's own faults are reported
  // before those of its children.
  return placement(o, *kind, out) && appearance(o, out) && (this->*kind->read)(o, out.kind) &&
         children(o, out, depth);
}

// Picks a reason in one branch and records it once at the end. The type must match a table row
// exactly, including case.
const Reader::Kind* Reader::kindOf(const Json& o) {
  std::string reason;
  auto type = o.is_object() ? o.find("type") : o.end();
  if (!o.is_object()) {
    reason = "a widget must be a JSON object";
  } else if (type == o.end()) {
    reason = "missing \"type\"";
  } else if (!type->is_string()) {
    reason = "\"type\" must be a string";
  } else {
    for (const Kind& k : kinds())
      if (*type == k.type) return &k;
    reason = "unknown widget type \"" + type->get<std::string>() + "\"";
  }
  fail(reason);
  return nullptr;
}

bool Reader::placement(const Json& o, const Kind& kind, WidgetDesc& out) {
  if (!integer(o, "tag", out.tag, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
    return false;
  if (!pair(o, "position", out.position.x, out.position.y, -kMaxCoordinate, kMaxCoordinate))
    return false;
  // The anchor goes through a local so that `out.anchor` stays empty when the file gives none; an
  // empty optional is what selects the kind's own default. The size below works the same way.
  if (o.contains("anchor")) {
    Vec2 anchor;
    if (!pair(o, "anchor", anchor.x, anchor.y, -kMaxCoordinate, kMaxCoordinate)) return false;
    out.anchor = anchor;
  }
  if (o.contains("size")) {
    // Tested before the value is looked at, so a label fails on any "size", even a well-formed
    // one.
    if (!kind.sized)
      return fail(std::string("a ") + kind.type + " takes its size from its text, not \"size\"");
    Size size;
    if (!pair(o, "size", size.width, size.height, 0, kMaxCoordinate)) return false;
    out.size = size;
  }
  if (!scale(o, out.scale)) return false;
  return number(o, "rotation", out.rotation, -kMaxCoordinate, kMaxCoordinate);
}

// Accepts one number for both axes or an array of two: 2 gives (2, 2) and [2, -1] gives (2, -1).
// Negative factors are allowed; an absent field leaves the default (1, 1).
bool Reader::scale(const Json& o, Vec2& out) {
  auto scale = o.find("scale");
  if (scale == o.end()) return true;
  if (!scale->is_number()) return pair(o, "scale", out.x, out.y, -kMaxCoordinate, kMaxCoordinate);
  if (!number(o, "scale", out.x, -kMaxCoordinate, kMaxCoordinate)) return false;
  out.y = out.x;
  return true;
}

bool Reader::appearance(const Json& o, WidgetDesc& out) {
  if (!boolean(o, "visible", out.visible)) return false;
  // Read into an int because integer() writes one. The 0..255 check comes before the cast, so
  // narrowing to a byte loses nothing.
  int opacity = 255;
  if (!integer(o, "opacity", opacity, 0, 255)) return false;
  out.opacity = static_cast<std::uint8_t>(opacity);
  if (!integer(o, "zOrder", out.zOrder, std::numeric_limits<int>::min(),
               std::numeric_limits<int>::max()))
    return false;
  if (!optionalBoolean(o, "touchEnabled", out.touchEnabled)) return false;
  if (!boolean(o, "enabled", out.enabled)) return false;
  // Checked for its type only; the text is not kept.
  if (auto comment = o.find("comment"); comment != o.end() && !comment->is_string())
    return fail("\"comment\" must be a string");
  return true;
}

bool Reader::children(const Json& o, WidgetDesc& out, int depth) {
  auto children = o.find("children");
  if (children == o.end()) return true;
  if (!children->is_array()) return fail("\"children\" must be an array");
  // widget() appends to where_ for every child, so each path is rebuilt from this saved copy, and
  // the copy is put back after the loop. Without it the second child would appear to sit inside
  // the first.
  std::string here = where_;
  out.children.reserve(children->size());
  for (std::size_t i = 0; i < children->size(); ++i) {
    where_ = here + " > children[" + std::to_string(i) + "]";
    // The child is read in place. The reference to it stays good during the recursion because
    // deeper calls append to the child's own vector, not to this one.
    out.children.emplace_back();
    if (!widget((*children)[i], out.children.back(), depth + 1)) return false;
  }
  where_ = here;
  return true;
}

// As in the other kind readers, a local description starts with the defaults from LayoutData.h and
// is stored in `out` only once all its fields have been read.
bool Reader::panel(const Json& o, KindDesc& out) {
  PanelDesc desc;
  if (!color(o, "backgroundColor", desc.background)) return false;
  if (!picture(o, "backgroundPicture", desc.backgroundPicture, false)) return false;
  out = desc;
  return true;
}

bool Reader::button(const Json& o, KindDesc& out) {
  ButtonDesc desc;
  if (!picture(o, "normal", desc.normal, false) || !picture(o, "pressed", desc.pressed, false) ||
      !picture(o, "disabled", desc.disabled, false))
    return false;
  if (!boolean(o, "bright", desc.bright)) return false;
  // The bounds exclude zero and negative factors; an absent field leaves 1.
  if (!number(o, "zoomOnPress", desc.zoomOnPress, 0.01f, 100.0f)) return false;
  if (!textFields(o, desc.title, "title", "titleFont", "titleFontSize", "titleColor")) return false;
  out = desc;
  return true;
}

bool Reader::image(const Json& o, KindDesc& out) {
  ImageDesc desc;
  if (!picture(o, "picture", desc.picture, false)) return false;
  out = desc;
  return true;
}

bool Reader::atlas(const Json& o, KindDesc& out) {
  AtlasDesc desc;
  if (!picture(o, "atlas", desc.atlas, true)) return false;
  if (!o.contains("cellSize")) return fail("missing \"cellSize\"");
  if (!pair(o, "cellSize", desc.cell.width, desc.cell.height, 0, kMaxCoordinate)) return false;
  // pair() lets 0 through, so [16, 0] is stopped here. The test looks at the stored floats, which
  // also catches a positive number so small that it became 0 on conversion.
  if (desc.cell.width <= 0 || desc.cell.height <= 0) return fail("\"cellSize\" must be positive");
  auto start = o.find("startChar");
  if (start == o.end()) return fail("missing \"startChar\"");
  // The string test must come first, because get_ref throws on another type, and the size test
  // must come before [0]. size() counts bytes, so a character such as é, two bytes in UTF-8, is
  // refused. The cast to unsigned char is needed because a plain char may be signed.
  if (!start->is_string() || start->get_ref<const std::string&>().size() != 1 ||
      static_cast<unsigned char>(start->get_ref<const std::string&>()[0]) > 127)
    return fail("\"startChar\" must be a string of one ASCII character");
  desc.startChar = start->get_ref<const std::string&>()[0];
  if (!string(o, "text", desc.text)) return false;
  out = desc;
  return true;
}

bool Reader::bar(const Json& o, KindDesc& out) {
  BarDesc desc;
  if (!picture(o, "picture", desc.picture, false)) return false;
  // Starting from the default spelling lets an absent field take the same path through the
  // comparisons as a given one.
  std::string direction = "leftToRight";
  if (!string(o, "direction", direction)) return false;
  if (direction == "leftToRight") {
    desc.direction = LoadingBarDirection::LeftToRight;
  } else if (direction == "rightToLeft") {
    desc.direction = LoadingBarDirection::RightToLeft;
  } else {
    return fail("\"direction\" must be \"leftToRight\" or \"rightToLeft\"");
  }
  // Any number is taken: the bar itself keeps it within 0..100.
  if (!number(o, "percent", desc.percent, -kMaxCoordinate, kMaxCoordinate)) return false;
  out = desc;
  return true;
}

bool Reader::text(const Json& o, KindDesc& out) {
  TextDesc desc;
  if (!textFields(o, desc, "text", "font", "fontSize", "color")) return false;
  out = desc;
  return true;
}

// Shared by the Text kind and a button's title, which differ only in their key names, so the font
// size limits of 1 to 512 hold for both.
bool Reader::textFields(const Json& o, TextDesc& out, const char* textKey, const char* fontKey,
                        const char* sizeKey, const char* colorKey) {
  return string(o, textKey, out.text) && string(o, fontKey, out.font) &&
         number(o, sizeKey, out.fontSize, 1, 512) && color(o, colorKey, out.color);
}

bool Reader::string(const Json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_string()) return fail(quoted(key) + " must be a string");
  out = it->get<std::string>();
  return true;
}

bool Reader::boolean(const Json& o, const char* key, bool& out) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_boolean()) return fail(quoted(key) + " must be true or false");
  out = it->get<bool>();
  return true;
}

// Keeps "absent" apart from "false": an absent field leaves the optional empty, while false fills
// it and so overrides the kind's default.
bool Reader::optionalBoolean(const Json& o, const char* key, std::optional<bool>& out) {
  if (!o.contains(key)) return true;
  bool value = false;
  if (!boolean(o, key, value)) return false;
  out = value;
  return true;
}

bool Reader::number(const Json& o, const char* key, float& out, float min, float max) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_number()) return fail(quoted(key) + " must be a number");
  double value = it->get<double>();
  // Compared as double, before narrowing. The float bounds are widened: 0.01f becomes about
  // 0.0099999998, so a 0.01 in the file passes a lower bound of 0.01f. The finite test is separate
  // because both comparisons are false for a NaN.
  if (!std::isfinite(value) || value < min || value > max)
    return fail(quoted(key) + " is out of range");
  out = static_cast<float>(value);
  return true;
}

// Takes a whole number however it is written: 3, 3.0 and 1e3 pass, 3.5 does not. Callers must keep
// `min` and `max` within the range of int, as the final cast relies on it, and `max` at zero or
// above for the unsigned comparison.
bool Reader::integer(const Json& o, const char* key, int& out, long long min, long long max) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  bool whole = it->is_number_integer();
  if (it->is_number_float()) {
    double d = it->get<double>();
    // The limit lies just below 2^53, up to which a double holds every whole number exactly, and
    // it keeps the later cast to long long in range.
    whole = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
  }
  if (!whole) return fail(quoted(key) + " must be a whole number");
  long long value;
  // Must come before the is_number_integer branch, which is also true for unsigned values. The
  // comparison is made unsigned first because 18446744073709551615 would turn into -1 as a long
  // long and then pass as a tag.
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(max)) return fail(quoted(key) + " is out of range");
    value = static_cast<long long>(u);
  } else if (it->is_number_integer()) {
    value = it->get<long long>();
  } else {
    value = static_cast<long long>(it->get<double>());
  }
  if (value < min || value > max) return fail(quoted(key) + " is out of range");
  out = static_cast<int>(value);
  return true;
}

// One range serves both numbers. Both are checked before either is written, so a failure leaves x
// and y untouched.
bool Reader::pair(const Json& o, const char* key, float& x, float& y, float min, float max) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return fail(quoted(key) + " must be an array of two numbers");
  double a = (*it)[0].get<double>(), b = (*it)[1].get<double>();
  if (!std::isfinite(a) || !std::isfinite(b) || a < min || a > max || b < min || b > max)
    return fail(quoted(key) + " is out of range");
  x = static_cast<float>(a);
  y = static_cast<float>(b);
  return true;
}

bool Reader::color(const Json& o, const char* key, Color& out) {
  auto it = o.find(key);
  if (it == o.end()) return true;
  bool ok = it->is_array() && (it->size() == 3 || it->size() == 4);
  // The last entry is the alpha used when only three numbers are given: [10, 20, 30] becomes (10,
  // 20, 30, 255).
  std::uint8_t parts[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; ok && i < it->size(); ++i) {
    const Json& v = (*it)[i];
    // Stricter than integer(): 255.0 is refused because it is stored as a float.
    ok = v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 255;
    if (ok) parts[i] = static_cast<std::uint8_t>(v.get<long long>());
  }
  if (!ok)
    return fail(quoted(key) + " must be [r, g, b] or [r, g, b, a] with whole numbers 0..255");
  out = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

// An optional picture that is absent leaves `out` with an empty name, which means no picture. That
// is why a present one must have a non-empty name. `out` is written only after every check has
// passed.
bool Reader::picture(const Json& o, const char* key, PictureDesc& out, bool required) {
  auto it = o.find(key);
  if (it == o.end()) return required ? fail("missing " + quoted(key)) : true;
  if (!it->is_object())
    return fail(quoted(key) + " must be an object {\"name\": ..., \"sheet\": ...}");
  for (const auto& [field, value] : it->items())
    if (field != "name" && field != "sheet")
      return fail("unknown field " + quoted(field) + " in " + quoted(key));
  auto name = it->find("name");
  if (name == it->end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    return fail(quoted(key) + " needs a non-empty \"name\"");
  bool sheet = false;
  if (auto s = it->find("sheet"); s != it->end()) {
    if (!s->is_boolean()) return fail("\"sheet\" in " + quoted(key) + " must be true or false");
    sheet = s->get<bool>();
  }
  out.name = name->get<std::string>();
  out.source = sheet ? TextureSource::Sheet : TextureSource::File;
  return true;
}

}  // namespace

// `error` may be null and is written only on failure. The size is checked before parsing, so an
// oversized text costs no parsing; exactly 4194304 bytes is still accepted.
std::optional<LayoutData> parseLayoutData(std::string_view text, std::string* error) {
  std::string reason;
  if (text.size() > kMaxLayoutBytes) {
    if (error) *error = "larger than " + std::to_string(kMaxLayoutBytes) + " bytes";
    return std::nullopt;
  }
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    // nlohmann's message starts with its own bracketed id; the rest says where and why.
    std::string what = e.what();
    // Cuts "[json.exception.parse_error.101] parse error at ..." down to "parse error at ...". A
    // message without the bracket is kept whole.
    if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    if (error) *error = "not valid JSON: " + what;
    return std::nullopt;
  }
  LayoutData data;
  // The reader gets the local string, not the caller's: fail() writes only into an empty one, so
  // text already in *error would otherwise suppress the reason.
  Reader reader(&reason);
  // `data` may be partly filled when this fails; it is dropped here and never reaches the caller.
  if (!reader.document(doc, data)) {
    if (error) *error = reason.empty() ? "unreadable" : reason;
    return std::nullopt;
  }
  return data;
}

}  // namespace mb::uidetail
