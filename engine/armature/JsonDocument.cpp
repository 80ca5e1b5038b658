/*
 * Turns JSON text into a flat array of nodes and answers lookups on it. Parser descends
 * recursively from value() into container(), string() and number(); a container's node is appended
 * before its children, so the root is node 0, and children hang off their parent through `first`
 * and `next` indices. A JsonValue holds just a document pointer and an index, so parsing again
 * leaves older values and their string views stale. A failure returns false up the whole chain,
 * and parse() then empties the document.
 */
#include "engine/armature/JsonDocument.h"

#include <charconv>

#include "engine/core/Utf8.h"

namespace mb {

// --- values -------------------------------------------------------------------------------

JsonValue::Type JsonValue::type() const { return doc_->nodes_[index_].type; }
bool JsonValue::isInteger() const { return isNumber() && doc_->nodes_[index_].integer; }
bool JsonValue::boolean() const { return isBool() && doc_->nodes_[index_].flag; }
// A missing value or one of another type reads as 0.0: isNumber() is false for an empty value
// before `doc_` is followed. type() has no such check and needs a value that exists.
double JsonValue::number() const { return isNumber() ? doc_->nodes_[index_].number : 0.0; }
std::string_view JsonValue::string() const {
  return isString() ? doc_->nodes_[index_].text : std::string_view();
}

std::uint32_t JsonValue::size() const {
  // Scalars keep the node's default count of 0, so just the empty value needs a test here.
  if (!*this) return 0;
  return doc_->nodes_[index_].count;
}

// Walks the sibling chain in source order, so a lookup costs time in proportion to the members
// before the match. Code that reads most members of a large object does better to iterate.
JsonValue JsonValue::operator[](std::string_view key) const {
  if (!isObject()) return {};
  const auto& nodes = doc_->nodes_;
  for (std::uint32_t i = nodes[index_].first; i != JsonDocument::kNone; i = nodes[i].next)
    if (nodes[i].key == key) return {doc_, i};
  return {};
}

// Must not be called on end(): its index is kNone, which is no node.
JsonValue::Iterator& JsonValue::Iterator::operator++() {
  index_ = doc_->nodes_[index_].next;
  return *this;
}

std::string_view JsonValue::Iterator::key() const { return doc_->nodes_[index_].key; }

// A scalar or empty value starts at kNone, which equals end(), so a range-for over it simply runs
// zero times.
JsonValue::Iterator JsonValue::begin() const {
  bool container = isArray() || isObject();
  return {doc_, container ? doc_->nodes_[index_].first : JsonDocument::kNone};
}

JsonValue::Iterator JsonValue::end() const { return {doc_, JsonDocument::kNone}; }

// --- parsing ------------------------------------------------------------------------------

class JsonDocument::Parser {
 public:
  Parser(JsonDocument& doc, std::string_view text) : doc_(doc), text_(text) {}

  bool run(std::string& error) {
    skipSpace();
    // The comma expression skips trailing space before testing that the text is used up; anything
    // left, as in "1 2", is an error.
    bool ok = value(0) && (skipSpace(), pos_ == text_.size() || fail("text after the end"));
    if (!ok) error = where() + ": " + error_;
    return ok;
  }

 private:
  // Returns false so callers can write `return fail(...)`. The first reason is kept.
  bool fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }

  // Rescans the text up to where parsing stopped, which costs nothing unless a parse fails.
  // Columns count bytes from 1, so a multi-byte character advances the column by more than one.
  std::string where() const {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

  void skipSpace() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
      ++pos_;
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return fail("unknown word");
    pos_ += word.size();
    return true;
  }

  // Hands out an index, not a reference, because appending a later node may move the whole array.
  std::uint32_t addNode(JsonValue::Type type) {
    doc_.nodes_.emplace_back();
    doc_.nodes_.back().type = type;
    return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
  }

  // Parses one value at pos_ into a new node; leading space already skipped.
  bool value(int depth) {
    if (pos_ >= text_.size()) return fail("unexpected end of text");
    char c = text_[pos_];
    switch (c) {
      case '{':
        return container(depth, JsonValue::Type::Object);
      case '[':
        return container(depth, JsonValue::Type::Array);
      case '"': {
        std::uint32_t n = addNode(JsonValue::Type::String);
        std::string_view s;
        if (!string(s)) return false;
        doc_.nodes_[n].text = s;
        return true;
      }
      case 't':
      case 'f': {
        std::uint32_t n = addNode(JsonValue::Type::Bool);
        doc_.nodes_[n].flag = c == 't';
        return literal(c == 't' ? "true" : "false");
      }
      case 'n':
        addNode(JsonValue::Type::Null);
        return literal("null");
      default:
        return number();
    }
  }

  bool container(int depth, JsonValue::Type type) {
    // The root has depth 0, so 128 containers may be nested and the 129th is refused. The limit
    // also bounds the recursion, so hostile or damaged text cannot exhaust the stack.
    if (depth >= kMaxDepth) return fail("nested too deeply");
    bool object = type == JsonValue::Type::Object;
    char close = object ? '}' : ']';
    std::uint32_t self = addNode(type);
    ++pos_;
    skipSpace();
    // An empty container has to be caught before the loop, which insists on a value. That
    // insistence is also what rejects a trailing comma: in "[1,]" the value after the comma is
    // missing.
    if (pos_ < text_.size() && text_[pos_] == close) {
      ++pos_;
      return true;
    }
    std::uint32_t last = kNone;
    std::uint32_t count = 0;
    while (true) {
      std::string_view key;
      if (object) {
        if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a key in quotes");
        if (!string(key)) return false;
        skipSpace();
        if (pos_ >= text_.size() || text_[pos_] != ':') return fail("expected ':'");
        ++pos_;
        skipSpace();
      }
      // The next free index is the child's own, since value() appends the child's node before
      // those of its descendants. With nested children the following sibling is therefore not at
      // child + 1, hence the links.
      auto child = static_cast<std::uint32_t>(doc_.nodes_.size());
      if (!value(depth + 1)) return false;
      // The key is set once the child exists, and `nodes_` is indexed afresh because parsing the
      // child may have moved it.
      doc_.nodes_[child].key = key;
      if (last == kNone) {
        doc_.nodes_[self].first = child;
      } else {
        doc_.nodes_[last].next = child;
      }
      last = child;
      ++count;
      skipSpace();
      if (pos_ >= text_.size()) return fail("unexpected end of text");
      if (text_[pos_] == ',') {
        ++pos_;
        skipSpace();
        continue;
      }
      if (text_[pos_] == close) {
        ++pos_;
        doc_.nodes_[self].count = count;
        return true;
      }
      return fail(object ? "expected ',' or '}'" : "expected ',' or ']'");
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(unsigned& out) {
    // After this check the four reads below stay inside the text.
    if (pos_ + 4 > text_.size()) return fail("short \\u escape");
    out = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hexDigit(text_[pos_++]);
      if (d < 0) return fail("bad \\u escape");
      out = out * 16 + static_cast<unsigned>(d);
    }
    return true;
  }

  // A string at pos_ (on its opening quote); the result views the text or a decoded copy.
  bool string(std::string_view& out) {
    // Steps over the opening quote. If no escape turns up, the result is a view of the source and
    // nothing is copied.
    size_t start = ++pos_;
    while (pos_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        out = text_.substr(start, pos_ - start);
        ++pos_;
        return true;
      }
      // `pos_` still rests on the backslash; escapedString() copies what came before it and
      // carries on from there.
      if (c == '\\') return escapedString(start, out);
      if (c < 0x20) return fail("control character in a string");
      ++pos_;
    }
    return fail("unterminated string");
  }

  bool escapedString(size_t start, std::string_view& out) {
    // The reference stays good while the loop appends to it. The view is taken only at the closing
    // quote, since growing the string could move its characters.
    std::string& s = doc_.unescaped_.emplace_back(text_.substr(start, pos_ - start));
    while (pos_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[pos_++]);
      if (c == '"') {
        out = s;
        return true;
      }
      if (c < 0x20) return fail("control character in a string");
      if (c != '\\') {
        s += static_cast<char>(c);
        continue;
      }
      // A backslash as the very last character falls through to the "unterminated string" error.
      if (pos_ >= text_.size()) break;
      char e = text_[pos_++];
      switch (e) {
        case '"':
          s += '"';
          break;
        case '\\':
          s += '\\';
          break;
        case '/':
          s += '/';
          break;
        case 'b':
          s += '\b';
          break;
        case 'f':
          s += '\f';
          break;
        case 'n':
          s += '\n';
          break;
        case 'r':
          s += '\r';
          break;
        case 't':
          s += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          // A low surrogate may only follow a high one, and the branch below consumes it there, so
          // one met here has no partner.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone low surrogate");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (text_.substr(pos_, 2) != "\\u") return fail("lone high surrogate");
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(s, cp);
          break;
        }
        default:
          return fail("bad escape");
      }
    }
    return fail("unterminated string");
  }

  // Most numbers in animation files are short decimals ("-12.25"). With at most 15 digits
  // the digits form an exact integer and the power of ten is exact, so one division rounds
  // correctly, as the full conversion would.
  static bool quickDecimal(std::string_view s, double& out) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    bool negative = !s.empty() && s[0] == '-';
    std::uint64_t digits = 0;
    int count = 0, fraction = -1;
    for (size_t i = negative ? 1 : 0; i < s.size(); ++i) {
      char c = s[i];
      if (c == '.') {
        fraction = 0;
        continue;
      }
      // An exponent letter or a sixteenth digit gives up and leaves the text to from_chars.
      // Leading zeros count as digits too.
      if (c < '0' || c > '9' || ++count > 15) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (fraction >= 0) ++fraction;
    }
    // "-12.25" arrives here as digits 1225 and fraction 2: 1225 / 100 = 12.25, then negated. The
    // syntax was checked by number(), so a second point cannot occur.
    double v = static_cast<double>(digits);
    if (fraction > 0) v /= kPowers[fraction];
    out = negative ? -v : v;
    return true;
  }

  bool number() {
    size_t start = pos_;
    auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    if (!digit()) return fail("expected a value");
    // A leading zero stands alone: for "01" the number ends after the 0 and the caller then
    // rejects the 1.
    if (text_[pos_] == '0') {
      ++pos_;
    } else {
      while (digit()) ++pos_;
    }
    // Judged by spelling, not by value: "1.0" and "1e3" are not integers.
    bool integer = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      integer = false;
      ++pos_;
      if (!digit()) return fail("expected a digit after '.'");
      while (digit()) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      integer = false;
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digit()) return fail("expected a digit in the exponent");
      while (digit()) ++pos_;
    }
    double value = 0;
    if (!quickDecimal(text_.substr(start, pos_ - start), value)) {
      auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
      // A magnitude beyond a double (or below its smallest step) has no use in an animation.
      if (ec == std::errc::result_out_of_range) return fail("number out of range");
      if (ec != std::errc() || end != text_.data() + pos_) return fail("bad number");
    }
    std::uint32_t n = addNode(JsonValue::Type::Number);
    doc_.nodes_[n].number = value;
    doc_.nodes_[n].integer = integer;
    return true;
  }

  JsonDocument& doc_;
  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
};

bool JsonDocument::parse(std::string_view text, std::string& error) {
  nodes_.clear();
  unescaped_.clear();
  // About one value per eight bytes in animation files; one reserve avoids most regrowth.
  nodes_.reserve(text.size() / 8 + 16);
  Parser parser(*this, text);
  if (parser.run(error)) return true;
  // Drops the half-built tree, so root() gives an empty value after a failure.
  nodes_.clear();
  unescaped_.clear();
  return false;
}

}  // namespace mb
