#include "engine/store/SettingsFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace mb::settings {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isPlainKeyByte(unsigned char c) { return c >= '!' && c <= '~' && c != '%'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The kinds as they are spelled in the file, indexed like SettingsStore::Value.
constexpr std::array<std::string_view, 3> kKindNames = {"int", "float", "bool"};
static_assert(std::variant_size_v<SettingsStore::Value> == kKindNames.size());

std::string formatValue(const SettingsStore::Value& value) {
  if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&value)) return formatFloat(*f);
  return std::get<bool>(value) ? "true" : "false";
}

std::optional<SettingsStore::Value> parseValue(size_t kind, std::string_view text) {
  switch (kind) {
    case 0: {
      int v = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec == std::errc() && end == text.data() + text.size()) return v;
      // An editor or another tool may write a whole number as a decimal ("200.0"); any
      // decimal is kept as the float it is, and the store converts it or says why not.
      if (auto f = parseFloat(text)) {
        if (std::isfinite(*f) && *f == std::trunc(*f) && *f >= -2147483648.0f && *f < 2147483648.0f)
          return static_cast<int>(*f);
        return *f;
      }
      return std::nullopt;
    }
    case 1:
      if (auto f = parseFloat(text)) return *f;
      return std::nullopt;
    default:
      if (text == "true") return true;
      if (text == "false") return false;
      return std::nullopt;
  }
}

// Splits at runs of spaces and tabs (hand-edited files may align columns, or leave spaces at
// the ends of lines).
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool isBlankOrComment(std::string_view line) {
  auto f = fields(line);
  return f.empty() || f.front().front() == '#';
}

std::string atLine(size_t number, const char* what) {
  return "line " + std::to_string(number) + ": " + what;
}

}  // namespace

std::string encodeKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  for (char ch : key) {
    auto c = static_cast<unsigned char>(ch);
    if (isPlainKeyByte(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> decodeKey(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (isPlainKeyByte(c)) {
      out += static_cast<char>(c);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::string formatFloat(float value) {
  // to_chars without a precision yields the shortest text that from_chars maps back to the
  // same float, independent of the C locale.
  std::array<char, 64> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  (void)ec;  // 64 bytes hold any float
  return std::string(buf.data(), end);
}

std::optional<float> parseFloat(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float v = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string formatValues(const Values& values) {
  std::string out;
  out += kMagic;
  out += ' ';
  out += std::to_string(kVersion);
  out += '\n';
  for (const auto& [key, value] : values) {
    out += kKindNames[value.index()];
    out += ' ';
    out += encodeKey(key);
    out += ' ';
    out += formatValue(value);
    out += '\n';
  }
  out += kEndLine;
  out += '\n';
  return out;
}

Parsed parseValues(std::string_view text) {
  Parsed result;
  auto fail = [&result](std::string why) {
    result.values.clear();
    result.error = std::move(why);
    return result;
  };
  // A leading byte-order mark is how some editors save plain text.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) return fail("empty file");

  size_t lineNumber = 0;
  bool sawHeader = false;
  bool sawEnd = false;
  size_t pos = 0;
  while (pos < text.size()) {
    // Lines end in "\n", "\r\n" or a lone "\r", as different editors save them.
    size_t nl = text.find_first_of("\r\n", pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (nl != std::string_view::npos && text[nl] == '\r' && pos < text.size() && text[pos] == '\n')
      ++pos;
    ++lineNumber;

    if (!sawHeader) {
      auto f = fields(line);
      if (f.size() != 2 || f[0] != kMagic) return fail("line 1: not a settings file");
      int version = 0;
      auto [end, ec] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), version);
      if (ec != std::errc() || end != f[1].data() + f[1].size()) return fail("line 1: bad version");
      if (version != kVersion)
        return fail("line 1: unsupported version " + std::to_string(version));
      sawHeader = true;
      continue;
    }
    if (isBlankOrComment(line)) continue;
    if (sawEnd) return fail(atLine(lineNumber, "text after the end line"));

    auto f = fields(line);
    if (f.size() == 1 && f[0] == kEndLine) {
      sawEnd = true;
      continue;
    }
    if (f.size() != 3) return fail(atLine(lineNumber, "expected a kind, a key and a value"));
    size_t kind = 0;
    while (kind < kKindNames.size() && kKindNames[kind] != f[0]) ++kind;
    if (kind == kKindNames.size()) return fail(atLine(lineNumber, "unknown kind"));
    auto key = decodeKey(f[1]);
    if (!key) return fail(atLine(lineNumber, "bad key"));
    auto value = parseValue(kind, f[2]);
    if (!value) {
      std::string what = "bad " + std::string(kKindNames[kind]) + " value";
      return fail(atLine(lineNumber, what.c_str()));
    }
    if (!result.values.emplace(std::move(*key), *value).second)
      return fail(atLine(lineNumber, "key appears twice"));
  }
  // Without the end line a file cut short at a line boundary would look sound.
  if (!sawEnd) return fail("no end line (file cut short)");
  return result;
}

}  // namespace mb::settings
