/*
 * Checks the plist reader and writer through parsePlist and writePlist, on documents held in
 * memory. Good documents are read into a tree of PlistValue and looked up by key or index, or
 * written out and read back for comparison. Malformed ones run through a table of cases, each of
 * which must fail with a given reason after a line number. The last tests probe nesting depth, the
 * reported line, and documents cut short at each length.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/sprite/Plist.h"

namespace mb {
namespace {

using Type = PlistValue::Type;

TEST(Plist, ReadsEveryValueKind) {
  const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <!-- a comment between entries -->
  <key>name</key>   <string>Tom &amp; &lt;Jerry&gt; &#65;&#x42;</string>
  <key>count</key>  <integer> -42 </integer>
  <key>ratio</key>  <real>2.5e-1</real>
  <key>on</key>     <true/>
  <key>off</key>    <false></false>
  <key>empty</key>  <string/>
  <key>raw</key>    <string><![CDATA[a<b>&c]]></string>
  <key>list</key>   <array><integer>1</integer><string>two</string><array/></array>
  <key>nested</key> <dict><key>k</key><real>3</real></dict>
</dict>
</plist>
)";
  std::string error;
  auto root = parsePlist(xml, &error);
  ASSERT_TRUE(root) << error;
  ASSERT_TRUE(root->is(Type::Dict));
  // Nine keys: the XML comment adds no entry, and the two keyed values inside "nested" and "list"
  // stay in their own containers.
  EXPECT_EQ(root->size(), 9u);
  EXPECT_EQ(root->keyAt(0), "name");
  // Named and numeric references are both decoded: decimal 65 is A and hexadecimal 42 is B.
  EXPECT_EQ(root->find("name")->asString(), "Tom & <Jerry> AB");
  // The spaces around -42 in the element are ignored.
  EXPECT_EQ(root->find("count")->asInteger(), -42);
  EXPECT_DOUBLE_EQ(root->find("ratio")->asNumber(), 0.25);
  EXPECT_TRUE(root->find("on")->asBool());
  // The type is checked as well as the value, so an open and close pair counts as a boolean just
  // like the self-closed form.
  EXPECT_TRUE(root->find("off")->is(Type::Boolean));
  EXPECT_FALSE(root->find("off")->asBool());
  EXPECT_EQ(root->find("empty")->asString(), "");
  // Inside CDATA the markup characters are plain text, so nothing is decoded or taken for a tag.
  EXPECT_EQ(root->find("raw")->asString(), "a<b>&c");
  const PlistValue* list = root->find("list");
  ASSERT_TRUE(list && list->is(Type::Array));
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(list->at(0).asInteger(), 1);
  EXPECT_EQ(list->at(1).asString(), "two");
  EXPECT_TRUE(list->at(2).is(Type::Array));
  EXPECT_DOUBLE_EQ(root->find("nested")->find("k")->asNumber(), 3.0);
  EXPECT_EQ(root->find("missing"), nullptr);
}

TEST(Plist, RepeatedKeyTheLastOneCounts) {
  auto root = parsePlist(
      "<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict></"
      "plist>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->find("a")->asInteger(), 2);
}

TEST(Plist, WrittenDocumentReadsBackEqual) {
  PlistValue inner = PlistValue::array();
  // Values that are easily lost in text: 0.1 has no exact binary form, so enough digits must be
  // written to get the same double back, and the magnitude of INT64_MIN does not fit in a positive
  // int64.
  inner.append(PlistValue::real(0.1));
  inner.append(PlistValue::real(-1e300));
  inner.append(PlistValue::integer(INT64_MIN));
  inner.append(PlistValue::boolean(true));
  PlistValue root = PlistValue::dict();
  // Keys need escaping as much as values do, and the line break must survive the trip.
  root.insert("text <&> \"quoted\"", PlistValue::string("line\nbreak & <tag>"));
  root.insert("values", inner);
  root.insert("empty", PlistValue::dict());
  std::string error;
  auto back = parsePlist(writePlist(root), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, root);
}

// The xml is an owned string because the nesting case builds its text at run time; the other
// members point to literals.
struct BadCase {
  const char* name;
  std::string xml;
  const char* reason;  // part of the error message
};

// Arrays inside one another, depth levels deep and otherwise empty: nested(2) puts one empty array
// inside another.
std::string nested(int depth) {
  std::string s = "<plist>";
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s + "</plist>";
}

class PlistRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(PlistRejects, WithAReasonAndALine) {
  std::string error;
  EXPECT_FALSE(parsePlist(GetParam().xml, &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  // rfind from position 0 matches only at the start, so the message must begin with the line.
  EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
}

// The reasons tell near neighbours apart: 12x is malformed, while a run of 23 nines is well formed
// but too large for the integer type. The code point D800 is a surrogate, not a character, so its
// reference is refused. The lambda turns each name into the test's suffix, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Malformed, PlistRejects,
    ::testing::Values(
        BadCase{"Empty", "", "unexpected end of file"},
        BadCase{"NoPlistRoot", "<dict></dict>", "expected <plist>"},
        BadCase{"EmptyPlist", "<plist/>", "empty plist"},
        BadCase{"Mismatched", "<plist><string>a</plist>", "expected </string>"},
        BadCase{"UnclosedDict", "<plist><dict><key>a</key><true/>", "unexpected end of file"},
        BadCase{"KeyWithoutValue", "<plist><dict><key>a</key></dict></plist>",
                "unexpected </dict>"},
        BadCase{"ValueWithoutKey", "<plist><dict><string>x</string></dict></plist>",
                "expected <key>"},
        BadCase{"LetterInInteger", "<plist><integer>12x</integer></plist>", "malformed integer"},
        BadCase{"EmptyInteger", "<plist><integer></integer></plist>", "malformed integer"},
        BadCase{"HugeInteger", "<plist><integer>99999999999999999999999</integer></plist>",
                "integer out of range"},
        BadCase{"HugeReal", "<plist><real>1e999</real></plist>", "real out of range"},
        BadCase{"NotANumber", "<plist><real>nan</real></plist>", "real out of range"},
        BadCase{"DeepNesting", nested(200), "nesting too deep"},
        BadCase{"UnsupportedElement", "<plist><data>AAAA</data></plist>",
                "unsupported element <data>"},
        BadCase{"UnknownEntity", "<plist><string>&nbsp;</string></plist>", "unknown entity"},
        BadCase{"BadCharacterReference", "<plist><string>&#xD800;</string></plist>",
                "malformed character reference"},
        BadCase{"ElementInString", "<plist><string>a<b/></string></plist>", "expected </string>"},
        BadCase{"TrailingText", "<plist><true/></plist>junk", "text after </plist>"},
        BadCase{"UnterminatedComment", "<plist><!-- never closed", "unterminated comment"},
        BadCase{"UnterminatedCdata", "<plist><string><![CDATA[x</string></plist>",
                "unterminated CDATA"},
        BadCase{"BrokenAttribute", "<plist version=1.0><true/></plist>", "malformed attribute"},
        BadCase{"TrueWithContent", "<plist><true>yes</true></plist>", "expected </true>"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the 200 levels refused above, this places the limit somewhere above 31 arrays.
TEST(Plist, NestingJustInsideTheLimitIsRead) { EXPECT_TRUE(parsePlist(nested(31))); }

TEST(Plist, ErrorNamesTheLine) {
  std::string error;
  EXPECT_FALSE(
      parsePlist("<plist>\n<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>\n</plist>", &error));
  EXPECT_EQ(error.rfind("line 4:", 0), 0u) << error;
}

TEST(Plist, EveryTruncationOfAGoodDocumentFailsCleanly) {
  PlistValue root = PlistValue::dict();
  PlistValue frames = PlistValue::dict();
  PlistValue frame = PlistValue::dict();
  frame.insert("frame", PlistValue::string("{{0,0},{4,4}}"));
  frame.insert("rotated", PlistValue::boolean(false));
  frames.insert("a.png", frame);
  root.insert("frames", frames);
  root.insert("n", PlistValue::integer(7));
  std::string doc = writePlist(root);
  ASSERT_TRUE(parsePlist(doc));
  // Only trailing white space may be cut and still read.
  size_t lastTag = doc.rfind('>') + 1;
  // Runs from the empty prefix to the one lacking just the final bracket; at lastTag itself the
  // document would be complete and would parse.
  for (size_t n = 0; n < lastTag; ++n) {
    std::string error;
    EXPECT_FALSE(parsePlist(doc.substr(0, n), &error)) << "prefix of " << n;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace mb
