/*
 * Feeds JSON text to JsonDocument::parse, which answers with a bool and an error string, and then
 * reads the result through the document's root. Texts that should parse go through parseOk, and
 * their values are compared by kind, content, number and key order. Texts that should fail are
 * passed to parse directly, and the message is searched for a reason or a position. The document
 * stays in scope while its values are read.
 */
#include "engine/armature/JsonDocument.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

namespace mb {
namespace {

// Strings without escapes are views into the text: it must outlive the document.
JsonValue parseOk(JsonDocument& doc, const std::string& text) {
  // A function that returns a value cannot use ASSERT_TRUE, so a failed parse is recorded here and
  // the caller still gets a root.
  std::string error;
  EXPECT_TRUE(doc.parse(text, error)) << text << " -> " << error;
  return doc.root();
}

TEST(ArmatureJson, ReadsEveryKindOfValue) {
  JsonDocument doc;
  std::string text = R"( {"n": null, "t": true, "f": false, "i": -12, "d": 0.5, "e": 1.5e3,
                          "s": "hi", "a": [1, [2], {}], "o": {"k": "v"}} )";
  JsonValue root = parseOk(doc, text);
  ASSERT_TRUE(root.isObject());
  EXPECT_EQ(root.size(), 9u);
  EXPECT_TRUE(root["n"].isNull());
  EXPECT_TRUE(root["t"].boolean());
  EXPECT_TRUE(root["f"].isBool());
  EXPECT_FALSE(root["f"].boolean());
  EXPECT_TRUE(root["i"].isInteger());
  EXPECT_EQ(root["i"].number(), -12);
  EXPECT_FALSE(root["d"].isInteger());
  EXPECT_EQ(root["d"].number(), 0.5);
  // 1.5e3 equals 1500, yet it does not count as an integer: the spelling decides, not the value.
  EXPECT_FALSE(root["e"].isInteger());
  EXPECT_EQ(root["e"].number(), 1500);
  EXPECT_EQ(root["s"].string(), "hi");
  ASSERT_TRUE(root["a"].isArray());
  EXPECT_EQ(root["a"].size(), 3u);
  EXPECT_EQ(root["o"]["k"].string(), "v");
  EXPECT_FALSE(root["missing"]);
  EXPECT_FALSE(root["s"]["k"]);  // a member of a non-object is absent
  // Iteration follows the order of the text; the keys are not sorted.
  std::vector<std::string> keys;
  for (auto it = root.begin(); it != root.end(); ++it) keys.emplace_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"n", "t", "f", "i", "d", "e", "s", "a", "o"}));
}

TEST(ArmatureJson, DecodesEscapes) {
  JsonDocument doc;
  // The raw string hands the backslashes to the parser undecoded. The surrogate pair d83d, de00
  // joins into U+1F600, which is four bytes in UTF-8.
  std::string text = R"(["a\"b\\c\/d\n\t", "\u00e9\u4e2d", "\ud83d\ude00", "plain"])";
  JsonValue root = parseOk(doc, text);
  std::vector<std::string> got;
  for (JsonValue v : root) got.emplace_back(v.string());
  EXPECT_EQ(got[0], "a\"b\\c/d\n\t");
  EXPECT_EQ(got[1], "\xc3\xa9\xe4\xb8\xad");
  EXPECT_EQ(got[2], "\xf0\x9f\x98\x80");
  EXPECT_EQ(got[3], "plain");
}

// The quick path for short decimals must give the very double the full conversion gives.
TEST(ArmatureJson, NumbersMatchTheFullConversion) {
  // The fixed seed repeats the same numbers on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_int_distribution<long long> digits(-99999999999999LL, 99999999999999LL);
  std::uniform_int_distribution<int> point(0, 14);
  for (int i = 0; i < 5000; ++i) {
    std::string s = std::to_string(digits(rng));
    size_t start = s[0] == '-' ? 1 : 0;
    int p = point(rng);
    // With "-12345" and p = 2 the point goes in at index 4, giving "-123.45". At least one digit
    // must stay before the point, or the text would not be JSON.
    if (p > 0 && static_cast<size_t>(p) < s.size() - start) s.insert(s.size() - p, ".");
    double expected = 0;
    std::from_chars(s.data(), s.data() + s.size(), expected);
    JsonDocument doc;
    std::string text = "[" + s + "]";
    JsonValue root = parseOk(doc, text);
    ASSERT_EQ((*root.begin()).number(), expected) << s;
  }
}

TEST(ArmatureJson, RefusesWhatIsNotJson) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // Each reason is a fragment of the message. In "[01]" the number ends after the 0, so the parser
  // misses a comma before the 1.
  const Case cases[] = {
      {"", "unexpected end"},
      {"{", "expected a key"},
      {"[1,]", "expected a value"},
      {"[1 2]", "expected ','"},
      {R"({"a" 1})", "expected ':'"},
      {"[01]", "expected ','"},
      {"[1.]", "digit after '.'"},
      {"[1e]", "exponent"},
      {"[-]", "expected a value"},
      {"[+1]", "expected a value"},
      {"[nul]", "unknown word"},
      {"[\"abc]", "unterminated"},
      {"[\"a\x01\"]", "control character"},
      {R"(["\x"])", "bad escape"},
      {R"(["\u12"])", "\\u escape"},
      {R"(["\ud800"])", "lone high surrogate"},
      {R"(["\udc00"])", "lone low surrogate"},
      {"[1e999]", "out of range"},
      {"[1] 2", "text after the end"},
      {std::string(200, '['), "nested too deeply"},
  };
  for (const Case& c : cases) {
    // A fresh document per case, so the absent root below cannot be a leftover of another text.
    JsonDocument doc;
    std::string error;
    EXPECT_FALSE(doc.parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    EXPECT_FALSE(doc.root());
  }
}

TEST(ArmatureJson, ErrorsSayWhere) {
  JsonDocument doc;
  std::string error;
  // Columns count from 1: in the third line the 2 stands at column 7, where the colon was
  // expected. rfind from position 0 tests for a prefix.
  ASSERT_FALSE(doc.parse("{\n  \"a\": 1,\n  \"b\" 2\n}", error));
  EXPECT_EQ(error.rfind("line 3, column 7", 0), 0u) << error;
}

}  // namespace
}  // namespace mb
