/*
 * Feeds hand-written plist text to parseSheetData and compares the resulting SheetData, or the
 * error text, with what is expected. A good descriptor is checked field by field, and another is
 * built in memory, written through sheetToPlist and writePlist, and read back. Bad ones come from
 * two tables: one varies the inside of a single frame or the metadata, the other breaks the outer
 * structure. A rejected descriptor gives an empty result and a reason in the caller's error
 * string, of which the tables match just a part.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/sprite/SheetData.h"

namespace mb {
namespace {

// A descriptor as a sheet tool writes it: spaces in the brace strings, a rotated frame, a
// trimmed one, and keys in no particular order.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>dartsShow.png</key>
    <dict>
      <key>frame</key><string>{{2,4},{30,20}}</string>
      <key>offset</key><string>{1,-2}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{3,5},{30,20}}</string>
      <key>sourceSize</key><string>{34,26}</string>
    </dict>
    <key>swordFly.png</key>
    <dict>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{ 60 , 10 }</string>
      <key>frame</key><string>{ {40, 2}, {60, 10} }</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>size</key><string>{64,64}</string>
    <key>textureFileName</key><string>normal.pvr.ccz</string>
  </dict>
</dict>
</plist>
)";

TEST(SheetData, ReadsFramesRectanglesRotationAndOffsets) {
  std::string error;
  auto sheet = parseSheetData(kSheet, &error);
  ASSERT_TRUE(sheet) << error;
  EXPECT_EQ(sheet->textureFileName, "normal.pvr.ccz");
  EXPECT_EQ(sheet->textureSize, Size(64, 64));
  // An assertion that stops the test, since frames[0] and frames[1] are read below.
  ASSERT_EQ(sheet->frames.size(), 2u);

  const SheetFrame& darts = sheet->frames[0];
  EXPECT_EQ(darts.name, "dartsShow.png");
  EXPECT_EQ(darts.rect, Rect(2, 4, 30, 20));
  EXPECT_FALSE(darts.rotated);
  EXPECT_EQ(darts.offset, Vec2(1, -2));
  EXPECT_EQ(darts.sourceSize, Size(34, 26));

  const SheetFrame& sword = sheet->frames[1];
  EXPECT_EQ(sword.name, "swordFly.png");
  EXPECT_TRUE(sword.rotated);
  // rect keeps the upright size even for a rotated frame; storedRect swaps width and height to
  // give the area taken in the texture. Stored, the sword ends at x 40 + 10 = 50 and y 2 + 60 =
  // 62, inside 64 x 64, while its upright width would reach x 100. Bounds must therefore be
  // checked on the stored form.
  EXPECT_EQ(sword.rect, Rect(40, 2, 60, 10));
  EXPECT_EQ(storedRect(sword), Rect(40, 2, 10, 60));
  // swordFly.png has no offset key, so the offset falls back to zero.
  EXPECT_EQ(sword.offset, Vec2(0, 0));
}

// There is no metadata dict at all here. The texture size then reads as 0 x 0, and the 5 x 7 frame
// is still accepted, so a missing size must not be used as a bound. A missing sourceSize takes the
// size of the frame rectangle.
TEST(SheetData, OptionalKeysTakeTheirDefaults) {
  auto sheet = parseSheetData(
      "<plist><dict><key>frames</key><dict><key>a</key><dict>"
      "<key>frame</key><string>{{0,0},{5,7}}</string></dict></dict></dict></plist>");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->textureFileName, "");
  EXPECT_EQ(sheet->textureSize, Size(0, 0));
  ASSERT_EQ(sheet->frames.size(), 1u);
  EXPECT_FALSE(sheet->frames[0].rotated);
  EXPECT_EQ(sheet->frames[0].offset, Vec2(0, 0));
  EXPECT_EQ(sheet->frames[0].sourceSize, Size(5, 7));
}

// The offsets 0.5 and -1.25 are exact in binary floating point, so the whole sheet can be compared
// with plain equality after the trip through text.
TEST(SheetData, WrittenDescriptorReadsBackEqual) {
  SheetData sheet{"map.pvr.ccz", {512, 256}, {}};
  sheet.frames.push_back({"map1_1.png", {0, 0, 400, 240}, false, {0.5f, -1.25f}, {401, 243}});
  sheet.frames.push_back({"map1_2.png", {400, 0, 100, 30}, true, {0, 0}, {100, 30}});
  // Quotes, angle brackets and an ampersand have a meaning in XML, so this name survives only if
  // the writer escapes them and the reader turns them back.
  sheet.frames.push_back({"with \"odd\" <name> & more", {0, 240, 3, 3}, false, {}, {3, 3}});
  std::string error;
  auto back = parseSheetData(writePlist(sheetToPlist(sheet)), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, sheet);
}

// One descriptor that must be refused. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct BadSheet {
  const char* name;
  std::string frameBody;  // the inside of the one frame's dict
  // A part of the expected error text, not the whole of it.
  const char* reason;
  // The default gives a 64 x 64 texture for the bounds checks. A case that passes its own metadata
  // replaces this, and so has no valid size.
  std::string meta = "<key>size</key><string>{64,64}</string>";
};

// Both parts are pasted in unescaped, so they must be well-formed key and value pairs for the
// refusal to come from the sheet rules and not from the XML.
std::string sheetWith(const BadSheet& c) {
  return "<plist><dict><key>frames</key><dict><key>f.png</key><dict>" + c.frameBody +
         "</dict></dict><key>metadata</key><dict>" + c.meta + "</dict></dict></plist>";
}

class SheetDataRejects : public ::testing::TestWithParam<BadSheet> {};

TEST_P(SheetDataRejects, WithAReason) {
  std::string error;
  EXPECT_FALSE(parseSheetData(sheetWith(GetParam()), &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// A valid frame rectangle for cases whose fault lies in another key; without it they would stop at
// the missing "frame".
const std::string kFrame = "<key>frame</key><string>{{0,0},{8,8}}</string>";

// OutsideTexture ends at x 60 + 8 = 68, past 64. RotatedOutsideTexture would fit upright, ending
// at y 60 + 2 = 62, but stored turned it is 2 x 8 and ends at y 68. A format given as the string
// "2" is refused like an unknown number: the type counts as well as the value.
INSTANTIATE_TEST_SUITE_P(
    Malformed, SheetDataRejects,
    ::testing::Values(
        BadSheet{"MissingFrameRect", "<key>offset</key><string>{0,0}</string>",
                 "missing \"frame\""},
        BadSheet{"FrameNotAString", "<key>frame</key><integer>3</integer>",
                 "\"frame\" is not a string"},
        BadSheet{"ShortRect", "<key>frame</key><string>{{0,0},{8}}</string>",
                 "malformed \"frame\""},
        BadSheet{"RectWithJunk", "<key>frame</key><string>{{0,0},{8,8}}x</string>",
                 "malformed \"frame\""},
        BadSheet{"HugeCoordinate", "<key>frame</key><string>{{1e30,0},{8,8}}</string>",
                 "malformed \"frame\""},
        BadSheet{"InfiniteCoordinate", "<key>frame</key><string>{{inf,0},{8,8}}</string>",
                 "malformed \"frame\""},
        BadSheet{"NegativeRect", "<key>frame</key><string>{{-1,0},{8,8}}</string>",
                 "negative rectangle"},
        BadSheet{"RotatedNotABool", kFrame + "<key>rotated</key><string>yes</string>",
                 "\"rotated\" is not a bool"},
        BadSheet{"BadOffset", kFrame + "<key>offset</key><string>{1}</string>",
                 "malformed \"offset\""},
        BadSheet{"BadSourceSize", kFrame + "<key>sourceSize</key><real>3</real>",
                 "\"sourceSize\" is not a string"},
        BadSheet{"NegativeSourceSize", kFrame + "<key>sourceSize</key><string>{-3,3}</string>",
                 "negative \"sourceSize\""},
        BadSheet{"OutsideTexture", "<key>frame</key><string>{{60,0},{8,8}}</string>",
                 "lies outside the texture"},
        BadSheet{"RotatedOutsideTexture",
                 "<key>frame</key><string>{{0,60},{8,2}}</string><key>rotated</key><true/>",
                 "lies outside the texture"},
        BadSheet{"UnknownFormat", kFrame, "unsupported \"format\"",
                 "<key>format</key><integer>3</integer>"},
        BadSheet{"FormatNotAnInteger", kFrame, "unsupported \"format\"",
                 "<key>format</key><string>2</string>"},
        BadSheet{"TextureNameNotAString", kFrame, "\"textureFileName\" is not a string",
                 "<key>textureFileName</key><true/>"},
        BadSheet{"BadTextureSize", kFrame, "malformed \"size\"",
                 "<key>size</key><string>64x64</string>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults in the outer structure, which sheetWith cannot express. The last case has a valid, empty
// frames dict, so that the metadata is what gets refused.
TEST(SheetData, RejectsADescriptorWithoutFrames) {
  struct Case {
    std::string xml;
    const char* reason;
  } cases[] = {
      {"<plist><dict/></plist>", "missing \"frames\""},
      {"<plist><array/></plist>", "the root is not a dict"},
      {"<plist><dict><key>frames</key><array/></dict></plist>", "\"frames\" is not a dict"},
      {"<plist><dict><key>frames</key><dict><key>a</key><true/></dict></dict></plist>",
       "not a dict"},
      {"<plist><dict><key>frames</key><dict/><key>metadata</key><string/></dict></plist>",
       "\"metadata\" is not a dict"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The XML is printed on failure because the cases have no names of their own.
    EXPECT_FALSE(parseSheetData(c.xml, &error)) << c.xml;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace mb
