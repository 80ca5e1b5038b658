// The text form of the settings file: float and key encodings, and what counts as damaged.
#include "engine/store/SettingsFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/engine/store/StoreTestSupport.h"

namespace mb::settings {
namespace {

using mb::testing::bitsOf;

// Bit patterns are compared instead of values because 0.0f == -0.0f is true in C++, so a sign lost
// from zero would slip through a plain comparison.
TEST(SettingsFormat, TrickyFloatsReadBackBitExact) {
  for (float f : mb::testing::trickyFloats()) {
    std::string text = formatFloat(f);
    auto back = parseFloat(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(bitsOf(*back), bitsOf(f)) << text;
  }
}

TEST(SettingsFormat, EveryKindOfBitPatternReadsBackExact) {
  // A seeded sweep over the whole 32-bit space, plus every exponent's edges.
  std::mt19937 rng(0x5eed);
  std::vector<std::uint32_t> patterns;
  for (int i = 0; i < 100000; ++i) patterns.push_back(static_cast<std::uint32_t>(rng()));
  // The exponent sits in bits 23 to 30. With e = 0 the patterns are zeros and denormals; with e =
  // 255 mantissa 0 is infinity and the other three are NaNs. The loops add 256 x 2 x 4 = 2048
  // patterns to the random ones.
  for (std::uint32_t e = 0; e < 256; ++e)
    for (std::uint32_t sign : {0u, 0x80000000u})
      for (std::uint32_t mantissa : {0u, 1u, 0x400000u, 0x7fffffu})
        patterns.push_back(sign | (e << 23) | mantissa);

  for (std::uint32_t bits : patterns) {
    float f = std::bit_cast<float>(bits);
    std::string text = formatFloat(f);
    auto back = parseFloat(text);
    // The assertion has to stop the test here, since the lines below dereference the optional.
    ASSERT_TRUE(back.has_value()) << text;
    if (std::isnan(f)) {
      // NaN payloads are not kept; a NaN stays a NaN of the same sign.
      EXPECT_TRUE(std::isnan(*back)) << text;
      EXPECT_EQ(std::signbit(*back), std::signbit(f)) << text;
    } else {
      // A mismatch ends the test at once, so a broad fault prints one failure and not one for each
      // of the 100000-odd patterns.
      ASSERT_EQ(bitsOf(*back), bits) << text;
    }
  }
}

TEST(SettingsFormat, FloatsAreWrittenAsReadableDecimals) {
  // The text needs only enough digits to name the float again. 0.1f is really about 0.10000000149,
  // yet "0.1" reads back to it, and the smallest denormal, about 1.4e-45, is already named by
  // "1e-45".
  const std::pair<float, const char*> cases[] = {
      {0.1f, "0.1"},   {1.2f, "1.2"},    {140.0f, "140"},
      {-0.0f, "-0"},   {0.0f, "0"},      {std::numeric_limits<float>::infinity(), "inf"},
      {-2.5f, "-2.5"}, {1e-45f, "1e-45"}};
  for (auto [f, text] : cases) EXPECT_EQ(formatFloat(f), text);
  // NaN never equals itself, so it is checked through isnan after a round trip; its exact text is
  // not fixed here.
  EXPECT_TRUE(std::isnan(*parseFloat(formatFloat(std::numeric_limits<float>::quiet_NaN()))));
}

TEST(SettingsFormat, FloatTextMustBeAWholeNumberInRange) {
  // The number must fill the whole text: blanks at either end, trailing letters, a leading plus, a
  // decimal comma and hex are refused. "1e50" is well formed but lies beyond FLT_MAX, about
  // 3.4e38, and is refused rather than turned into infinity.
  for (const char* bad : {"", " 1", "1 ", "1.5x", "+1", "1,5", "abc", "0x1p3", "1e50", "--1"})
    EXPECT_FALSE(parseFloat(bad).has_value()) << '"' << bad << '"';
  EXPECT_EQ(parseFloat("1.25"), 1.25f);
  EXPECT_EQ(parseFloat("-3e2"), -300.0f);
}

TEST(SettingsFormat, AnyKeyEncodesToOneSafeToken) {
  std::string allBytes;
  // The loop starts at 1 because the zero byte has its own key below, built with bytes() so that
  // the literal is not cut at the NUL.
  for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
  // "%41" looks like an encoded "A" and must still come back as "%41", so the percent sign itself
  // has to be escaped.
  const std::string keys[] = {"heroHp",
                              "TiaoXiaKanSkillDamege",
                              "two words",
                              "line\nbreak",
                              "tab\there",
                              "100%",
                              "%41",
                              "#not-a-comment",
                              "end",
                              "\303\274ber",  // "über": octal escapes end after three digits
                              mb::testing::bytes("nul\0in"),
                              allBytes};
  for (const std::string& key : keys) {
    std::string encoded = encodeKey(key);
    for (char c : encoded) {
      // Plain char may be signed, which would make bytes from 0x80 up negative; the cast keeps the
      // range check right and lets the message print the byte as 0 to 255.
      auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u >= '!' && u <= '~') << "byte " << int(u) << " in " << encoded;
    }
    auto decoded = decodeKey(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_EQ(*decoded, key);
  }
  EXPECT_EQ(encodeKey("two words"), "two%20words");
  EXPECT_EQ(encodeKey("heroHp"), "heroHp");
}

TEST(SettingsFormat, MalformedKeysAreRefused) {
  // An escape needs two hex digits after the percent sign, so "%", "%4" and "x%" are too short and
  // "a%G1" has a wrong digit. Raw blanks, control bytes and high bytes are refused as well, and an
  // empty key has no encoded form.
  for (const char* bad : {"", "%", "%4", "a%G1", "a b", "\x01", "\xff", "x%"})
    EXPECT_FALSE(decodeKey(bad).has_value()) << '"' << bad << '"';
  // Hex digits are read in either case: 2a and 2A are both 42, the asterisk.
  EXPECT_EQ(decodeKey("%2a%2A"), "**");
}

TEST(SettingsFormat, WritesTheDocumentedLayout) {
  // The C++ type of each value picks the kind word in the file: 200 is written as int, 1.2f as
  // float and true as bool.
  Values values{
      {"heroHp", 200}, {"skill1SkillDamage", 1.2f}, {"comboLock6", true}, {"odd key", -7}};
  // Lines come out in key order, not in the order given above, so equal sets of values give equal
  // text.
  EXPECT_EQ(formatValues(values),
            "moonblade-settings 1\n"
            "bool comboLock6 true\n"
            "int heroHp 200\n"
            "int odd%20key -7\n"
            "float skill1SkillDamage 1.2\n"
            "end\n");
  // Even an empty set has its end line; without it the text would be taken for a file that was cut
  // short.
  EXPECT_EQ(formatValues({}), "moonblade-settings 1\nend\n");
}

TEST(SettingsFormat, WrittenFilesParseBackToTheSameValues) {
  // The two int limits test the edges of the number range. The key "end" is the same word as the
  // closing line, and "new\nline" would split its line if it were not escaped.
  Values values{{"min", std::numeric_limits<int>::min()},
                {"max", std::numeric_limits<int>::max()},
                {"yes", true},
                {"no", false},
                {"new\nline", 1},
                {"end", 2}};
  int n = 0;
  for (float f : mb::testing::trickyFloats()) values["f" + std::to_string(n++)] = f;

  Parsed parsed = parseValues(formatValues(values));
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.values.size(), values.size());
  for (const auto& [key, value] : values) {
    ASSERT_EQ(parsed.values.count(key), 1u) << key;
    const auto& got = parsed.values.at(key);
    // The index says which kind the variant holds. It must match before std::get<float> below,
    // which throws when another kind is held.
    ASSERT_EQ(got.index(), value.index()) << key;
    if (const float* f = std::get_if<float>(&value))
      EXPECT_EQ(bitsOf(std::get<float>(got)), bitsOf(*f)) << key;
    else
      EXPECT_EQ(got, value) << key;
  }
}

TEST(SettingsFormat, HandEditedFilesWithCommentsAndSpacingAreRead) {
  // Blank lines, comments, indentation and runs of spaces or tabs are skipped, and comments may
  // even follow the end line, where a further setting would be a fault.
  Parsed parsed = parseValues(
      "moonblade-settings 1\r\n"
      "# my tweaks\n"
      "\n"
      "int    heroAtk\t12\r\n"
      "  float skill3SkillDamage 0.9\n"
      "end\n"
      "\n# trailing note\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(std::get<int>(parsed.values.at("heroAtk")), 12);
  EXPECT_EQ(std::get<float>(parsed.values.at("skill3SkillDamage")), 0.9f);
}

TEST(SettingsFormat, FilesAsEditorsSaveThemRead) {
  const std::string lines[] = {"moonblade-settings 1", "int heroHp 200", "bool comboLock6 false",
                               "end"};
  const struct {
    const char* name;
    std::string prefix;
    std::string lineEnd;
  } cases[] = {
      {"LF", "", "\n"},
      {"CRLF", "", "\r\n"},
      {"lone CR", "", "\r"},
      {"byte-order mark", "\xEF\xBB\xBF", "\n"},
      {"byte-order mark and CRLF", "\xEF\xBB\xBF", "\r\n"},
      {"trailing spaces and tabs", "", " \t  \n"},
      {"trailing spaces and CRLF", "", "   \r\n"},
  };
  for (const auto& c : cases) {
    std::string text = c.prefix;
    for (const std::string& line : lines) text += line + c.lineEnd;
    Parsed parsed = parseValues(text);
    // With a failed parse the map is empty and at() below would throw, so the test stops here with
    // the parser's reason.
    ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error;
    EXPECT_EQ(std::get<int>(parsed.values.at("heroHp")), 200) << c.name;
    EXPECT_FALSE(std::get<bool>(parsed.values.at("comboLock6"))) << c.name;
  }
  // Without a final line end, and with mixed endings, the lines still count one by one.
  Parsed mixed = parseValues("moonblade-settings 1\r\nint a 1\rint b 2\nend");
  ASSERT_TRUE(mixed.ok()) << mixed.error;
  EXPECT_EQ(std::get<int>(mixed.values.at("b")), 2);
  EXPECT_EQ(parseValues("moonblade-settings 1\r\nint a x\r\nend\r\n").error,
            "line 2: bad int value");
}

TEST(SettingsFormat, AnIntWrittenAsADecimalIsKeptNotFatal) {
  const std::string head = "moonblade-settings 1\n";
  Parsed parsed =
      parseValues(head + "int whole 200.0\nint exp 2e2\nint half 1.5\nint huge 99999999999\nend\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // A whole number becomes the int it names; anything else stays the decimal it is, for the
  // store to convert or report.
  EXPECT_EQ(std::get<int>(parsed.values.at("whole")), 200);
  EXPECT_EQ(std::get<int>(parsed.values.at("exp")), 200);
  EXPECT_EQ(std::get<float>(parsed.values.at("half")), 1.5f);
  // 99999999999 is above the int limit of 2147483647, so it stays a float. Both sides round to the
  // same nearest float, 99999997952.
  EXPECT_EQ(std::get<float>(parsed.values.at("huge")), 99999999999.0f);
}

TEST(SettingsFormat, AnyFaultyLineMakesTheWholeFileUnsound) {
  const std::string head = "moonblade-settings 1\nint heroHp 200\n";
  const struct {
    // A std::string keeps its length, so the cases with NUL bytes reach the parser whole.
    std::string text;
    const char* reason;
  } cases[] = {
      {"", "empty file"},
      {"hello world\nthis is not it\n", "line 1: not a settings file"},
      {"moonblade-settings\nend\n", "line 1: not a settings file"},
      {"moonblade-settings one\nend\n", "line 1: bad version"},
      {"moonblade-settings 2\nend\n", "line 1: unsupported version 2"},
      {head, "no end line"},  // cut at a line boundary
      {head + "int heroBl", "line 3: expected a kind, a key and a value"},  // cut mid-line
      {head + "int heroBlood", "line 3: expected a kind, a key and a value"},
      {head + "int heroBlood 1 2\nend\n", "line 3: expected a kind, a key and a value"},
      {head + "string name hero\nend\n", "line 3: unknown kind"},
      {head + "Int heroAtk 3\nend\n", "line 3: unknown kind"},
      {head + "int heroAtk +3\nend\n", "line 3: bad int value"},
      {head + "bool comboLock6 yes\nend\n", "line 3: bad bool value"},
      {head + "float skill1SkillDamage 1.2.3\nend\n", "line 3: bad float value"},
      {head + "float skill1SkillDamage 1e99\nend\n", "line 3: bad float value"},
      {head + "int bad%zzkey 1\nend\n", "line 3: bad key"},
      {head + "int heroHp 300\nend\n", "line 3: key appears twice"},
      {head + "end\nint heroAtk 3\n", "line 4: text after the end line"},
      {head + mb::testing::bytes("int \x00\x01\xfe\xff 1\nend\n"), "line 3: bad key"},
      {mb::testing::bytes("\x7f"
                          "ELF\x02\x01\x01\x00\x00\n\xff\xfe"),
       "line 1: not a settings file"},
      {head + mb::testing::bytes("\x00\x00 key 1\n") + "end\n", "line 3: unknown kind"},
      {head + mb::testing::bytes("\x00\x00\x00\x00\n") + "end\n", "line 3: expected a kind"},
  };
  for (const auto& c : cases) {
    Parsed parsed = parseValues(c.text);
    EXPECT_FALSE(parsed.ok()) << c.reason;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos)
        << "got \"" << parsed.error << "\", wanted \"" << c.reason << "\"";
    EXPECT_TRUE(parsed.values.empty()) << c.reason;
  }
}

}  // namespace
}  // namespace mb::settings
