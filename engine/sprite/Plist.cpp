/*
 * Turns property list text into a tree of PlistValue nodes and back. parsePlist() runs a Reader
 * once over the text: the Reader moves a single position forward, calls itself for nested dicts
 * and arrays, and gives up at the first failure, whose reason it keeps. writePlist() walks a tree
 * the same way and appends to one string. Reader and writer have to agree on escaping, number
 * format and key order, since a written document is meant to read back equal.
 */
#include "engine/sprite/Plist.h"

#include <charconv>
#include <cmath>

#include "engine/core/Utf8.h"

namespace mb {

// --- values ----------------------------------------------------------------------------------

PlistValue PlistValue::string(std::string text) {
  PlistValue v;
  v.type_ = Type::String;
  v.text_ = std::move(text);
  return v;
}

PlistValue PlistValue::integer(std::int64_t value) {
  PlistValue v;
  v.type_ = Type::Integer;
  v.integer_ = value;
  return v;
}

PlistValue PlistValue::real(double value) {
  PlistValue v;
  v.type_ = Type::Real;
  v.real_ = value;
  return v;
}

PlistValue PlistValue::boolean(bool value) {
  PlistValue v;
  v.type_ = Type::Boolean;
  v.boolean_ = value;
  return v;
}

PlistValue PlistValue::array() {
  PlistValue v;
  // A new value starts out as a dict, so the type has to be set even though there is nothing to
  // store.
  v.type_ = Type::Array;
  return v;
}

PlistValue PlistValue::dict() { return PlistValue(); }

const std::string& PlistValue::asString() const {
  // A static empty string, so that a reference can be returned for the other types too.
  static const std::string kEmpty;
  return type_ == Type::String ? text_ : kEmpty;
}

double PlistValue::asNumber() const {
  // Integers beyond 2^53 may be rounded here, as a double cannot hold them all exactly.
  if (type_ == Type::Integer) return static_cast<double>(integer_);
  if (type_ == Type::Real) return real_;
  return 0;
}

const PlistValue* PlistValue::find(std::string_view key) const {
  if (type_ != Type::Dict) return nullptr;
  // Searches from the back so that the last of several equal keys wins: after insert("a", 1) and
  // insert("a", 2), find("a") gives 2. The pointer leads into items_, so a later insert() may
  // leave it dangling.
  for (size_t i = keys_.size(); i-- > 0;)
    if (keys_[i] == key) return &items_[i];
  return nullptr;
}

void PlistValue::append(PlistValue value) {
  // On a value of another type the call does nothing and the argument is dropped.
  if (type_ == Type::Array) items_.push_back(std::move(value));
}

void PlistValue::insert(std::string key, PlistValue value) {
  if (type_ != Type::Dict) return;
  // Both lists grow together: keys_[i] belongs to items_[i], which find() and keyAt() rely on.
  keys_.push_back(std::move(key));
  items_.push_back(std::move(value));
}

bool PlistValue::operator==(const PlistValue& o) const {
  // The types must match first, so integer 1 and real 1.0 differ although asNumber() gives the
  // same for both.
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::String:
      return text_ == o.text_;
    case Type::Integer:
      return integer_ == o.integer_;
    case Type::Real:
      return real_ == o.real_;
    case Type::Boolean:
      return boolean_ == o.boolean_;
    case Type::Array:
      return items_ == o.items_;
    case Type::Dict:
      // Order counts, and so do shadowed repeats: two dicts with the same pairs in another order
      // are unequal.
      return keys_ == o.keys_ && items_ == o.items_;
  }
  return false;
}

// --- reading ---------------------------------------------------------------------------------

namespace {

// Sheets nest three levels deep; anything far deeper is hostile, and the limit keeps the
// recursive reader's stack small.
constexpr int kMaxDepth = 32;

// `name` is a view into the document text, so a Tag is usable only while that text lives.
struct Tag {
  std::string_view name;
  bool closing = false;      // </name>
  bool selfClosing = false;  // <name/>
};

// A recursive-descent reader meant for one pass. Its bool methods return false on failure, mostly
// by way of fail(), and callers pass that straight up. Methods that succeed leave pos_ just past
// what they read, which is where the next one starts.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  std::optional<PlistValue> document() {
    PlistValue value;
    if (!readDocument(value)) return std::nullopt;
    return value;
  }

  const std::string& error() const { return error_; }

 private:
  bool readDocument(PlistValue& value) {
    if (!skipMisc()) return false;
    Tag root;
    if (!readTag(root)) return false;
    if (root.closing || root.name != "plist") return fail("expected <plist>");
    if (root.selfClosing) return fail("empty plist");
    // The root value counts as depth 1; readDict() and readArray() add one for each level.
    if (!readValue(value, 1)) return false;
    if (!expectClose("plist")) return false;
    if (!skipMisc()) return false;
    // skipMisc() has passed trailing space and comments, so whatever is left is a second root or
    // stray text.
    if (pos_ != s_.size()) return fail("text after </plist>");
    return true;
  }

  bool fail(const std::string& why) {
    if (error_.empty()) {
      size_t line = 1;
      for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
        if (s_[i] == '\n') ++line;
      error_ = "line " + std::to_string(line) + ": " + why;
    }
    return false;
  }

  // At the end of the text substr() gives an empty view and the answer is false. It would throw
  // for a pos_ beyond the size, so each step must keep pos_ within it.
  bool at(std::string_view text) const { return s_.substr(pos_, text.size()) == text; }
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
  }

  // Skips `open` ... `close`, or fails when `close` never comes.
  bool skipPast(std::string_view close, const char* what) {
    size_t end = s_.find(close, pos_);
    // pos_ has not moved yet, so the message names the line where the unclosed part begins.
    if (end == std::string_view::npos) return fail(std::string("unterminated ") + what);
    pos_ = end + close.size();
    return true;
  }

  // White space, comments, the XML declaration and the document type between elements.
  bool skipMisc() {
    for (;;) {
      while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
      if (at("<!--")) {
        if (!skipPast("-->", "comment")) return false;
      } else if (at("<?")) {
        if (!skipPast("?>", "declaration")) return false;
      } else if (at("<!DOCTYPE")) {
        if (!skipDoctype()) return false;
      } else {
        // The end of the text also counts as success here; the caller decides whether it may come
        // now.
        return true;
      }
    }
  }

  bool skipDoctype() {
    // An internal subset in brackets has its own ">" characters. In `<!DOCTYPE plist [<!ELEMENT a
    // ANY>]>` the first ">" comes at depth 1 and is passed over; the second, at depth 0, ends the
    // declaration.
    int brackets = 0;
    for (; pos_ < s_.size(); ++pos_) {
      char c = s_[pos_];
      if (c == '[')
        ++brackets;
      else if (c == ']')
        --brackets;
      else if (c == '>' && brackets <= 0) {
        ++pos_;
        return true;
      }
    }
    return fail("unterminated document type");
  }

  // Reads <name attr="...">, <name/> or </name> at the current position.
  bool readTag(Tag& tag) {
    if (pos_ >= s_.size()) return fail("unexpected end of file");
    if (s_[pos_] != '<') return fail("expected an element");
    ++pos_;
    tag = Tag{};
    if (pos_ < s_.size() && s_[pos_] == '/') {
      tag.closing = true;
      ++pos_;
    }
    if (!readName(tag.name)) return fail("malformed element");
    // Attributes are allowed (the root's version) and skipped.
    for (;;) {
      skipSpaces();
      // This check comes before readTagEnd(), which looks at s_[pos_] without a test of its own.
      if (pos_ >= s_.size()) return fail("unterminated element <" + std::string(tag.name) + ">");
      if (readTagEnd(tag)) return true;
      // A closing tag may have space before its ">" but no attributes. A "/" without ">" after it
      // also ends up here.
      if (tag.closing || !isNameChar(s_[pos_]))
        return fail("malformed element <" + std::string(tag.name) + ">");
      if (!skipAttribute()) return false;
    }
  }

  void skipSpaces() {
    while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
  }

  // A name at the current position; false when there is none.
  bool readName(std::string_view& name) {
    size_t start = pos_;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    name = s_.substr(start, pos_ - start);
    return pos_ != start;
  }

  // Reads the tag's ">" or, on an opening tag, its "/>"; false (reading nothing) otherwise.
  bool readTagEnd(Tag& tag) {
    if (s_[pos_] == '>') {
      ++pos_;
      return true;
    }
    if (s_[pos_] == '/' && !tag.closing && pos_ + 1 < s_.size() && s_[pos_ + 1] == '>') {
      tag.selfClosing = true;
      pos_ += 2;
      return true;
    }
    return false;
  }

  // Skips name="value" (or with single quotes) at the current position.
  bool skipAttribute() {
    std::string_view name;
    // The result can be ignored: readTag() has already seen a name character at this position.
    readName(name);
    skipSpaces();
    if (pos_ >= s_.size() || s_[pos_] != '=') return fail("malformed attribute");
    ++pos_;
    skipSpaces();
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
      return fail("malformed attribute");
    char quote = s_[pos_++];
    // Looks for the same kind of quote that opened the value, so a ">" or the other quote inside
    // it does no harm.
    size_t end = s_.find(quote, pos_);
    if (end == std::string_view::npos) return fail("unterminated attribute");
    pos_ = end + 1;
    return true;
  }

  bool expectClose(std::string_view name) {
    if (!skipMisc()) return false;
    // Stray text gets a message naming the missing tag. At the end of the text this is skipped,
    // and readTag() reports the unexpected end.
    if (pos_ < s_.size() && s_[pos_] != '<') return fail("expected </" + std::string(name) + ">");
    Tag tag;
    if (!readTag(tag)) return false;
    if (!tag.closing || tag.name != name) return fail("expected </" + std::string(name) + ">");
    return true;
  }

  bool readEntity(std::string& out) {
    // pos_ is on the "&". The distance limit leaves at most 11 characters between "&" and ";", so
    // a bare "&" is not paired with a semicolon far down the text. The longest plain form,
    // "&#x10FFFF;", has 8.
    size_t end = s_.find(';', pos_);
    if (end == std::string_view::npos || end - pos_ > 12) return fail("malformed entity");
    std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, c] : kNamed)
      if (name == n) {
        out += c;
        return true;
      }
    if (name.size() >= 2 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      // "&#x41;" leaves the digits "41" in base 16 and "&#65;" leaves "65" in base 10; both give
      // code point 65, "A".
      std::string_view digits = name.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      auto [p, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      // All digits must be used up, and zero, surrogate halves and values above the Unicode range
      // are refused, so appendUtf8() gets a real character.
      bool valid = ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() &&
                   cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
      if (!valid) return fail("malformed character reference");
      appendUtf8(out, cp);
      return true;
    }
    return fail("unknown entity &" + std::string(name) + ";");
  }

  // The character data up to the closing tag `name`, entities and CDATA decoded.
  bool readText(std::string_view name, std::string& out) {
    // Appends to `out` piece by piece. The tests for CDATA and comments must come before the one
    // for a plain "<", which would take either for a malformed tag.
    for (;;) {
      if (pos_ >= s_.size()) return fail("unexpected end of file in <" + std::string(name) + ">");
      char c = s_[pos_];
      if (c == '&') {
        if (!readEntity(out)) return false;
      } else if (at("<![CDATA[")) {
        // Skips the 9 characters of the opening mark. The content is copied as it stands, so
        // "&amp;" inside CDATA stays five characters.
        size_t start = pos_ + 9;
        size_t end = s_.find("]]>", start);
        if (end == std::string_view::npos) return fail("unterminated CDATA");
        out.append(s_.substr(start, end - start));
        pos_ = end + 3;
      } else if (at("<!--")) {
        // A comment leaves no trace in the text: "a<!-- x -->b" reads as "ab".
        if (!skipPast("-->", "comment")) return false;
      } else if (c == '<') {
        Tag tag;
        if (!readTag(tag)) return false;
        // Child elements are not allowed in text, so any tag but the awaited closing one fails.
        if (!tag.closing || tag.name != name) return fail("expected </" + std::string(name) + ">");
        return true;
      } else {
        size_t end = s_.find_first_of("&<", pos_);
        // Without a further mark the rest is taken as text, and the next turn reports the missing
        // closing tag.
        if (end == std::string_view::npos) end = s_.size();
        out.append(s_.substr(pos_, end - pos_));
        pos_ = end;
      }
    }
  }

  // Used for numbers only; strings and keys keep their white space.
  static std::string_view trim(std::string_view t) {
    while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
    return t;
  }

  bool readValue(PlistValue& out, int depth) {
    // Checked before anything is read, so 32 nested values pass and the 33rd fails.
    if (depth > kMaxDepth) return fail("nesting too deep");
    if (!skipMisc()) return false;
    Tag tag;
    if (!readTag(tag)) return false;
    if (tag.closing) return fail("unexpected </" + std::string(tag.name) + ">");
    std::string_view n = tag.name;
    if (n == "dict") return readDict(out, tag, depth);
    if (n == "array") return readArray(out, tag, depth);
    if (n == "true" || n == "false") {
      if (!tag.selfClosing && !expectClose(n)) return false;
      out = PlistValue::boolean(n == "true");
      return true;
    }
    std::string text;
    // A self-closing element leaves the text empty: `<string/>` is an empty string, while
    // `<integer/>` fails as malformed.
    if (!tag.selfClosing && !readText(n, text)) return false;
    if (n == "string") {
      out = PlistValue::string(std::move(text));
      return true;
    }
    if (n == "integer") return readInteger(trim(text), out);
    if (n == "real") return readReal(trim(text), out);
    return fail("unsupported element <" + std::string(n) + ">");
  }

  bool readDict(PlistValue& out, const Tag& tag, int depth) {
    out = PlistValue::dict();
    if (tag.selfClosing) return true;
    for (;;) {
      if (!skipMisc()) return false;
      Tag key;
      if (!readTag(key)) return false;
      // A dict may end only where a key could start. After a key, readValue() refuses the closing
      // tag, so a key without a value is an error.
      if (key.closing) {
        if (key.name != "dict") return fail("expected </dict>");
        return true;
      }
      if (key.name != "key") return fail("expected <key> in <dict>");
      std::string name;
      if (!key.selfClosing && !readText("key", name)) return false;
      PlistValue value;
      if (!readValue(value, depth + 1)) return false;
      out.insert(std::move(name), std::move(value));
    }
  }

  bool readArray(PlistValue& out, const Tag& tag, int depth) {
    out = PlistValue::array();
    if (tag.selfClosing) return true;
    for (;;) {
      if (!skipMisc()) return false;
      // Peeks rather than reads, because readValue() would consume the closing tag and reject it.
      if (at("</")) return expectClose("array");
      PlistValue value;
      if (!readValue(value, depth + 1)) return false;
      out.append(std::move(value));
    }
  }

  bool readInteger(std::string_view t, PlistValue& out) {
    // std::from_chars takes a leading minus but no plus.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range) return fail("integer out of range");
    // Comparing `p` with the end refuses trailing characters: "12px" parses as 12 but stops at
    // "p".
    if (ec != std::errc() || p != t.data() + t.size() || t.empty())
      return fail("malformed integer");
    out = PlistValue::integer(v);
    return true;
  }

  bool readReal(std::string_view t, PlistValue& out) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range) return fail("real out of range");
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return fail("malformed real");
    // std::from_chars also accepts "inf" and "nan", which are stopped here.
    if (!std::isfinite(v)) return fail("real out of range");
    out = PlistValue::real(v);
    return true;
  }

  // Not owned: the text must outlive the Reader and the Tags read from it.
  std::string_view s_;
  size_t pos_ = 0;
  std::string error_;
};

// --- writing ---------------------------------------------------------------------------------

void escape(std::string& out, std::string_view text) {
  // "&" must be escaped too, or text such as "&lt;" would read back as "<". Quotes can stay, since
  // the text goes between tags and not into attributes.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

template <class T>
std::string number(T v) {
  // Without a format, std::to_chars writes the shortest digits that read back as the same double,
  // so 0.1 gives "0.1" and 2.0 gives "2". Both that and a 64-bit integer fit in 64 characters, so
  // the error code needs no check.
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, p);
}

// Each value begins with its own indentation and ends with a newline, so the containers can simply
// put them one after another.
void writeValue(std::string& out, const PlistValue& v, int indent) {
  std::string pad(static_cast<size_t>(indent), '\t');
  out += pad;
  switch (v.type()) {
    case PlistValue::Type::String:
      out += "<string>";
      escape(out, v.asString());
      out += "</string>\n";
      break;
    case PlistValue::Type::Integer:
      out += "<integer>" + number(v.asInteger()) + "</integer>\n";
      break;
    case PlistValue::Type::Real:
      out += "<real>" + number(v.asNumber()) + "</real>\n";
      break;
    case PlistValue::Type::Boolean:
      out += v.asBool() ? "<true/>\n" : "<false/>\n";
      break;
    case PlistValue::Type::Array:
      out += "<array>\n";
      for (size_t i = 0; i < v.size(); ++i) writeValue(out, v.at(i), indent + 1);
      out += pad + "</array>\n";
      break;
    case PlistValue::Type::Dict:
      out += "<dict>\n";
      // Goes by position and not through find(), so repeated keys are written too and the order is
      // kept.
      for (size_t i = 0; i < v.size(); ++i) {
        out += pad + "\t<key>";
        escape(out, v.keyAt(i));
        out += "</key>\n";
        writeValue(out, v.at(i), indent + 1);
      }
      out += pad + "</dict>\n";
      break;
  }
}

}  // namespace

std::optional<PlistValue> parsePlist(std::string_view xml, std::string* error) {
  Reader reader(xml);
  auto value = reader.document();
  // `error` is left untouched on success.
  if (!value && error) *error = reader.error();
  return value;
}

std::string writePlist(const PlistValue& root) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  writeValue(out, root, 0);
  out += "</plist>\n";
  return out;
}

}  // namespace mb
