#pragma once
// Property lists in their XML form: the descriptor format of sprite sheets. Only the subset
// sheets use is read and written: dict, key, array, string, integer, real, true, false.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

class PlistValue {
 public:
  enum class Type { String, Integer, Real, Boolean, Array, Dict };

  PlistValue() = default;  // an empty dict
  static PlistValue string(std::string text);
  static PlistValue integer(std::int64_t value);
  static PlistValue real(double value);
  static PlistValue boolean(bool value);
  static PlistValue array();
  static PlistValue dict();

  Type type() const { return type_; }
  bool is(Type t) const { return type_ == t; }
  bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

  // Each accessor answers for its own type only; other types give the empty value.
  const std::string& asString() const;
  std::int64_t asInteger() const { return type_ == Type::Integer ? integer_ : 0; }
  double asNumber() const;  // integer or real
  bool asBool() const { return type_ == Type::Boolean && boolean_; }

  // Arrays and dicts: the values in file order.
  size_t size() const { return items_.size(); }
  const PlistValue& at(size_t i) const { return items_[i]; }
  // Dicts: the key of the i-th value.
  const std::string& keyAt(size_t i) const { return keys_[i]; }
  // The value of `key` in a dict (the last one when a key repeats), or null.
  const PlistValue* find(std::string_view key) const;

  void append(PlistValue value);                   // arrays
  void insert(std::string key, PlistValue value);  // dicts; appends, a repeated key shadows

  bool operator==(const PlistValue& o) const;

 private:
  Type type_ = Type::Dict;
  std::string text_;
  std::int64_t integer_ = 0;
  double real_ = 0;
  bool boolean_ = false;
  std::vector<std::string> keys_;
  std::vector<PlistValue> items_;
};

// Parses a whole document. On failure returns nothing and, when `error` is given, a one-line
// reason with the line number ("line 7: expected </string>").
std::optional<PlistValue> parsePlist(std::string_view xml, std::string* error = nullptr);

// The document for `root`, which parsePlist() reads back equal.
std::string writePlist(const PlistValue& root);

}  // namespace mb
