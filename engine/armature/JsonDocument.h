#pragma once
// A compact read-only JSON tree for the animation loader. Animation files are large (tens of
// thousands of key frames for a full set) and must parse within the loading screen's budget;
// a general-purpose JSON library spends most of that time allocating one heap object per
// value. This tree keeps every value in one array, and strings without escapes as views into
// the source text, which must therefore outlive the document.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

class JsonDocument;

// A value inside a document (or nothing, for a missing key). Cheap to copy.
class JsonValue {
 public:
  enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };

  JsonValue() = default;
  explicit operator bool() const { return doc_ != nullptr; }

  Type type() const;
  bool isNull() const { return *this && type() == Type::Null; }
  bool isBool() const { return *this && type() == Type::Bool; }
  bool isNumber() const { return *this && type() == Type::Number; }
  // A number written without fraction or exponent.
  bool isInteger() const;
  bool isString() const { return *this && type() == Type::String; }
  bool isArray() const { return *this && type() == Type::Array; }
  bool isObject() const { return *this && type() == Type::Object; }

  bool boolean() const;
  double number() const;
  std::string_view string() const;

  // Object member by key (the first, if the key is written twice); empty when absent.
  JsonValue operator[](std::string_view key) const;
  // Number of elements or members.
  std::uint32_t size() const;

  // Iterates the elements of an array or the members of an object.
  class Iterator {
   public:
    JsonValue operator*() const { return {doc_, index_}; }
    Iterator& operator++();
    bool operator!=(const Iterator& o) const { return index_ != o.index_; }
    // The member's key, when iterating an object.
    std::string_view key() const;

   private:
    friend class JsonValue;
    Iterator(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    const JsonDocument* doc_;
    std::uint32_t index_;
  };
  Iterator begin() const;
  Iterator end() const;

 private:
  friend class JsonDocument;
  JsonValue(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
  const JsonDocument* doc_ = nullptr;
  std::uint32_t index_ = 0;
};

class JsonDocument {
 public:
  // Parses standard JSON (RFC 8259) nested at most kMaxDepth deep. On failure returns false
  // and sets `error` to the reason with its line and column.
  bool parse(std::string_view text, std::string& error);
  JsonValue root() const { return nodes_.empty() ? JsonValue() : JsonValue(this, 0); }

  static constexpr int kMaxDepth = 128;

 private:
  friend class JsonValue;
  static constexpr std::uint32_t kNone = ~0u;
  struct Node {
    JsonValue::Type type = JsonValue::Type::Null;
    bool integer = false;
    bool flag = false;            // the Bool value
    std::uint32_t next = kNone;   // next sibling
    std::uint32_t first = kNone;  // first child
    std::uint32_t count = 0;      // children
    std::string_view key;         // when a member of an object
    std::string_view text;        // the String value
    double number = 0;
  };
  class Parser;

  std::vector<Node> nodes_;
  std::deque<std::string> unescaped_;  // strings that had escapes; deque keeps views valid
};

}  // namespace mb
