/*
 * Converts between the property list of a sprite sheet and SheetData. parseSheetData() parses the
 * XML and passes the tree to readSheetData(), which reads the metadata first, because the texture
 * size found there decides whether frames are checked against the texture's bounds. FrameReader
 * looks up and checks the keys of each frame, and BraceReader decodes the numbers held in strings.
 * The first failure ends the read with a reason and no sheet. sheetToPlist() goes the other way
 * and builds the tree from the same keys and notation.
 */
#include "engine/sprite/SheetData.h"

#include <charconv>
#include <cmath>

namespace mb {

namespace {

// No texture is anywhere near this wide; larger figures are corrupt and would overflow the
// arithmetic that places quads.
constexpr float kMaxCoordinate = 1 << 20;
// The only descriptor layout there is so far.
constexpr std::int64_t kFormat = 2;

// Reads the brace notation of points, sizes and rectangles: "{1,2}" and "{{1,2},{3,4}}".
class BraceReader {
 public:
  explicit BraceReader(std::string_view s) : s_(s) {}

  // The tests run left to right and stop at the first mismatch, so a may already be overwritten
  // when the result is false.
  bool pair(float& a, float& b) {
    return expect('{') && number(a) && expect(',') && number(b) && expect('}');
  }
  bool rect(Rect& r) {
    return expect('{') && pair(r.origin.x, r.origin.y) && expect(',') &&
           pair(r.size.width, r.size.height) && expect('}');
  }
  // Lets callers refuse text after the last brace, as in "{1,2}x", which pair() and rect() alone
  // would accept.
  bool atEnd() {
    skipSpace();
    return pos_ == s_.size();
  }

 private:
  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool expect(char c) {
    skipSpace();
    if (pos_ >= s_.size() || s_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool number(float& v) {
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == '+') ++pos_;
    auto [p, ec] = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), v);
    // ec comes first because v is not set when nothing could be parsed. The finite test is needed
    // for "nan", which compares false with any limit and would slip past the last check. The limit
    // is 1048576 in either direction.
    if (ec != std::errc() || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
    pos_ = static_cast<size_t>(p - s_.data());
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// Methods return false once a reason is stored. The error pointer may be null, and then the reason
// is dropped but the result is the same.
class FrameReader {
 public:
  explicit FrameReader(std::string* error) : error_(error) {}

  bool fail(const std::string& why) {
    if (error_) *error_ = why;
    return false;
  }

  // A string value of `dict` at `key`; `required` makes a missing key a failure.
  const std::string* stringAt(const PlistValue& dict, const char* key, const std::string& where,
                              bool required, bool& ok) {
    // Null has two meanings, told apart by ok: an optional key that is absent leaves ok alone, a
    // failure clears it. ok is never set to true here, so callers must start with it true. The
    // pointer returned leads into dict and is good only while dict lives.
    const PlistValue* v = dict.find(key);
    if (!v) {
      if (required) ok = fail(where + ": missing \"" + key + "\"");
      return nullptr;
    }
    if (!v->is(PlistValue::Type::String)) {
      ok = fail(where + ": \"" + key + "\" is not a string");
      return nullptr;
    }
    return &v->asString();
  }

  bool readRect(const PlistValue& dict, const char* key, const std::string& where, Rect& out) {
    bool ok = true;
    const std::string* text = stringAt(dict, key, where, true, ok);
    // The key is required here, so null can only mean a failure that has already been reported,
    // and ok needs no look.
    if (!text) return false;
    BraceReader r(*text);
    if (!r.rect(out) || !r.atEnd()) return fail(where + ": malformed \"" + key + "\"");
    return true;
  }

  // Optional pairs keep `out` when absent.
  bool readPair(const PlistValue& dict, const char* key, const std::string& where, float& a,
                float& b) {
    bool ok = true;
    const std::string* text = stringAt(dict, key, where, false, ok);
    // ok is still true when the key is absent, which counts as success with a and b unchanged, and
    // false when the value is not a string.
    if (!text) return ok;
    BraceReader r(*text);
    if (!r.pair(a, b) || !r.atEnd()) return fail(where + ": malformed \"" + key + "\"");
    return true;
  }

  bool readFrame(const std::string& name, const PlistValue& dict, SheetFrame& frame) {
    std::string where = "frame \"" + name + "\"";
    if (!dict.is(PlistValue::Type::Dict)) return fail(where + ": not a dict");
    frame.name = name;
    if (!readRect(dict, "frame", where, frame.rect)) return false;
    if (frame.rect.origin.x < 0 || frame.rect.origin.y < 0 || frame.rect.size.width < 0 ||
        frame.rect.size.height < 0)
      return fail(where + ": negative rectangle");
    if (const PlistValue* rotated = dict.find("rotated")) {
      if (!rotated->is(PlistValue::Type::Boolean))
        return fail(where + ": \"rotated\" is not a bool");
      frame.rotated = rotated->asBool();
    }
    // Unlike the rectangle and the sizes, the offset may be negative, so no sign check follows.
    if (!readPair(dict, "offset", where, frame.offset.x, frame.offset.y)) return false;
    // Set before the optional read, so a frame without "sourceSize" counts as untrimmed and takes
    // the size of its own rectangle.
    frame.sourceSize = frame.rect.size;
    if (!readPair(dict, "sourceSize", where, frame.sourceSize.width, frame.sourceSize.height))
      return false;
    if (frame.sourceSize.width < 0 || frame.sourceSize.height < 0)
      return fail(where + ": negative \"sourceSize\"");
    return true;
  }

 private:
  std::string* error_;
};

void appendNumber(std::string& out, float v) {
  char buf[32];
  // The shortest text that reads back as the same float, well within 32 characters, so ec needs no
  // check.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  out.append(buf, p);
}

std::string pairText(float a, float b) {
  std::string s = "{";
  appendNumber(s, a);
  s += ",";
  appendNumber(s, b);
  return s + "}";
}

std::string rectText(const Rect& r) {
  return "{" + pairText(r.origin.x, r.origin.y) + "," + pairText(r.size.width, r.size.height) + "}";
}

}  // namespace

// The origin stays and only the sides swap: a rotated frame {{5,6},{30,40}} covers
// {{5,6},{40,30}}.
Rect storedRect(const SheetFrame& frame) {
  if (!frame.rotated) return frame.rect;
  return {frame.rect.origin, {frame.rect.size.height, frame.rect.size.width}};
}

std::optional<SheetData> readSheetData(const PlistValue& root, std::string* error) {
  FrameReader reader(error);
  auto failed = [&](const std::string& why) -> std::optional<SheetData> {
    reader.fail(why);
    return std::nullopt;
  };
  SheetData sheet;
  if (!root.is(PlistValue::Type::Dict)) return failed("the root is not a dict");

  if (const PlistValue* meta = root.find("metadata")) {
    if (!meta->is(PlistValue::Type::Dict)) return failed("\"metadata\" is not a dict");
    // stringAt() returns null for an absent name as well as a mistyped one, so ok is tested after
    // the call to stop only on the latter.
    bool ok = true;
    if (const std::string* name = reader.stringAt(*meta, "textureFileName", "metadata", false, ok))
      sheet.textureFileName = *name;
    if (!ok) return std::nullopt;
    if (!reader.readPair(*meta, "size", "metadata", sheet.textureSize.width,
                         sheet.textureSize.height))
      return std::nullopt;
    if (sheet.textureSize.width < 0 || sheet.textureSize.height < 0)
      return failed("metadata: negative \"size\"");
    if (const PlistValue* format = meta->find("format")) {
      // The type is tested as well as the value, so a real or a string holding 2 is refused. A
      // descriptor without "format" is accepted.
      if (!format->is(PlistValue::Type::Integer) || format->asInteger() != kFormat)
        return failed("metadata: unsupported \"format\"");
    }
  }

  const PlistValue* frames = root.find("frames");
  if (!frames) return failed("missing \"frames\"");
  if (!frames->is(PlistValue::Type::Dict)) return failed("\"frames\" is not a dict");
  // Without a stated size both sides are 0, and checking against that would reject any frame that
  // has an area.
  bool checkBounds = sheet.textureSize.width > 0 && sheet.textureSize.height > 0;
  sheet.frames.reserve(frames->size());
  // Frames are taken by index, so a repeated frame name gives two entries here, where find() would
  // give just the last.
  for (size_t i = 0; i < frames->size(); ++i) {
    SheetFrame frame;
    if (!reader.readFrame(frames->keyAt(i), frames->at(i), frame)) return std::nullopt;
    // The bounds check must use the stored shape. In a 64 x 32 texture, a rotated frame of 20 x 50
    // at the origin covers 50 x 20 and fits, though upright it would be too tall. Reaching the
    // edge exactly is allowed.
    Rect stored = storedRect(frame);
    if (checkBounds &&
        (stored.maxX() > sheet.textureSize.width || stored.maxY() > sheet.textureSize.height))
      return failed("frame \"" + frame.name + "\" lies outside the texture");
    sheet.frames.push_back(std::move(frame));
  }
  return sheet;
}

std::optional<SheetData> parseSheetData(std::string_view xml, std::string* error) {
  // Both stages report through the same error pointer; the second runs only if the first
  // succeeded, so they can't overwrite each other.
  auto root = parsePlist(xml, error);
  if (!root) return std::nullopt;
  return readSheetData(*root, error);
}

PlistValue sheetToPlist(const SheetData& sheet) {
  PlistValue frames = PlistValue::dict();
  for (const SheetFrame& f : sheet.frames) {
    PlistValue d = PlistValue::dict();
    d.insert("frame", PlistValue::string(rectText(f.rect)));
    d.insert("offset", PlistValue::string(pairText(f.offset.x, f.offset.y)));
    d.insert("rotated", PlistValue::boolean(f.rotated));
    // The trimmed rectangle within the untrimmed picture, top-left origin. Readers derive
    // it from the offset; it is written for tools that show sheets.
    Rect colorRect{(f.sourceSize.width - f.rect.size.width) / 2 + f.offset.x,
                   (f.sourceSize.height - f.rect.size.height) / 2 - f.offset.y, f.rect.size.width,
                   f.rect.size.height};
    // Half the trimmed-off size is the margin of a centred picture, and the offset shifts it; y is
    // subtracted because offsets point up and this rectangle counts down. With source 100 x 80,
    // picture 60 x 40 and offset (5,10), the origin is x = 20 + 5 = 25, y = 20 - 10 = 10.
    d.insert("sourceColorRect", PlistValue::string(rectText(colorRect)));
    d.insert("sourceSize", PlistValue::string(pairText(f.sourceSize.width, f.sourceSize.height)));
    frames.insert(f.name, std::move(d));
  }
  PlistValue meta = PlistValue::dict();
  // Writes the same constant that readSheetData() demands, so the two can't drift apart.
  meta.insert("format", PlistValue::integer(kFormat));
  // An unknown size is written as {0,0}, which reads back as 0 x 0 and again turns the bounds
  // check off.
  meta.insert("size",
              PlistValue::string(pairText(sheet.textureSize.width, sheet.textureSize.height)));
  meta.insert("textureFileName", PlistValue::string(sheet.textureFileName));
  PlistValue root = PlistValue::dict();
  root.insert("frames", std::move(frames));
  root.insert("metadata", std::move(meta));
  return root;
}

}  // namespace mb
