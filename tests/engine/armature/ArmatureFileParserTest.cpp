// The animation file format: what a valid file turns into, and that every kind of bad file
// is refused with its reason, both by the parser and by the loader (one log line naming the
// file, no armature).
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "ArmatureTestSupport.h"
#include "engine/armature/ArmatureFileParser.h"

namespace mb {
namespace {

using testing::ArmatureTest;
using testing::kFixtureRoot;

// EXPECT is used because this helper returns a value, and gtest's ASSERT macros compile only in
// functions returning void. A failed read is therefore recorded with its path, and the caller
// carries on with empty text.
std::string readFixture(const std::string& path) {
  auto text = FileUtils::shared().readText(kFixtureRoot + "/" + path, FileKind::Animation);
  EXPECT_TRUE(text.has_value()) << path;
  return text.value_or("");
}

TEST(ArmatureFileParser, ReadsTheKnight) {
  std::string error;
  // The second argument is the folder the file's own picture paths are relative to. It comes back
  // as a prefix, which is how the texture becomes "knight/body.png" below.
  auto file = parseArmatureFile(readFixture("knight/knight.ExportJson"), "knight/", error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->textures, std::vector<std::string>{"knight/body.png"});
  // The size checks that stop the test come before the indexing that depends on them; a plain
  // EXPECT here would let the next line read past the end of an empty list.
  ASSERT_EQ(file->armatures.size(), 1u);
  const ArmatureData& a = *file->armatures[0];
  EXPECT_EQ(a.name, "knight");
  ASSERT_EQ(a.bones.size(), 4u);
  // Bones are referred to by their index in the file's bone list, and -1 stands for "none" in a
  // name lookup and in a bone's parent alike.
  EXPECT_EQ(a.boneIndex("hand"), 3);
  EXPECT_EQ(a.boneIndex("nobody"), -1);
  EXPECT_EQ(a.bones[0].parent, -1);
  EXPECT_EQ(a.bones[3].parent, a.boneIndex("arm"));
  EXPECT_EQ(a.bones[2].rest.rotation, 90);
  EXPECT_EQ(a.bones[0].restDisplay, -1);  // no pictures
  ASSERT_EQ(a.bones[3].displays.size(), 2u);
  EXPECT_EQ(a.bones[3].displays[1].source, DisplayData::Source::Picture);
  EXPECT_EQ(a.bones[3].displays[1].name, "knight/sword_broken.png");
  // Comparing floats exactly is fine here, since 0 and 0.5 have exact binary forms.
  EXPECT_EQ(a.bones[3].displays[1].anchor.y, 0);
  EXPECT_EQ(a.bones[3].displays[1].anchor.x, 0.5f);
  // z: root keeps its place (0), then body 1, hand 2, arm 3.
  EXPECT_EQ(a.drawOrder, (std::vector<int>{0, 1, 3, 2}));
  ASSERT_EQ(a.movements.size(), 2u);
  const MovementData& slash = a.movements[a.movementIndex("slash")];
  EXPECT_EQ(slash.duration, 12);
  EXPECT_FALSE(slash.loop);
  EXPECT_EQ(slash.blend, 6);
  // One track per bone, four for four, so a track is found by its bone's index. A bone the
  // movement leaves alone, like the body here, still has its slot, with no keys in it.
  ASSERT_EQ(slash.tracks.size(), 4u);
  EXPECT_TRUE(slash.tracks[a.boneIndex("body")].keys.empty());
  const auto& hand = slash.tracks[a.boneIndex("hand")].keys;
  ASSERT_EQ(hand.size(), 2u);
  EXPECT_EQ(hand[0].display, 0);  // a key without "display" shows the bone's rest display
  EXPECT_EQ(hand[1].display, 1);
  EXPECT_EQ(hand[1].opacity, 128);
  EXPECT_EQ(slash.tracks[a.boneIndex("arm")].keys[0].tween, Tween::EaseOut);
  ASSERT_EQ(slash.events.size(), 1u);
  EXPECT_EQ(slash.events[0].name, "hit");
  EXPECT_EQ(slash.events[0].frame, 6);
  // The event's bone is a name in the file but an index once parsed, so it has to match the lookup
  // by name.
  EXPECT_EQ(slash.events[0].bone, a.boneIndex("hand"));
}

// The bones are listed child first on purpose: "tip" needs "mid", which needs "base", and both
// come later in the file. A parser that resolved parents in a single forward pass would fail on
// it.
TEST(ArmatureFileParser, OrdersParentsBeforeChildrenWhateverTheFileOrder) {
  std::string error;
  auto file = parseArmatureFile(R"({"armatures": [{"name": "a", "bones": [
      {"name": "tip", "parent": "mid"}, {"name": "mid", "parent": "base"}, {"name": "base"},
      {"name": "other", "parent": null}, {"name": "also", "parent": ""}]}]})",
                                "", error);
  ASSERT_NE(file, nullptr) << error;
  const ArmatureData& a = *file->armatures[0];
  // Inverts parentsFirst, so that position[b] tells when bone b has its turn. An order of {2, 1,
  // 0, 3, 4}, for example, gives base 0, mid 1 and tip 2, which passes.
  std::vector<int> position(a.bones.size());
  for (size_t i = 0; i < a.parentsFirst.size(); ++i)
    position[a.parentsFirst[i]] = static_cast<int>(i);
  for (size_t b = 0; b < a.bones.size(); ++b) {
    // Roots have parent -1, which must not be used as an index into position.
    if (a.bones[b].parent >= 0) {
      EXPECT_LT(position[a.bones[b].parent], position[b]) << a.bones[b].name;
    }
  }
  // The bones themselves keep the file's order, so 3 is "other" and 4 is "also". A null parent and
  // an empty one both make a root, just as leaving the field out does.
  EXPECT_EQ(a.bones[3].parent, -1);
  EXPECT_EQ(a.bones[4].parent, -1);
}

// Two events share frame 7, so this also fixes how ties are settled: events on the same frame stay
// in file order, and "late" comes before "late2".
TEST(ArmatureFileParser, SortsEventsByFrame) {
  std::string error;
  auto file = parseArmatureFile(R"({"armatures": [{"name": "a", "bones": [{"name": "b"}],
      "movements": [{"name": "m", "duration": 10, "events": [
        {"frame": 7, "bone": "b", "name": "late"}, {"frame": 2, "bone": "b", "name": "early"},
        {"frame": 7, "bone": "b", "name": "late2"}]}]}]})",
                                "", error);
  ASSERT_NE(file, nullptr) << error;
  std::vector<std::string> names;
  for (const auto& e : file->armatures[0]->movements[0].events) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"early", "late", "late2"}));
}

// A minimal valid file with one part replaced by `armature`.
std::string withArmature(const std::string& armature) {
  // The text is pasted between the list's brackets unchecked, so the cases can put faulty JSON
  // values there.
  return R"({"version": 1, "armatures": [)" + armature + "]}";
}
// Bone "b" has exactly one display, so 0 is its only picture index and a key asking for display 1
// is out of range. The argument may hold several movements separated by commas, as the
// duplicate-movement case does.
std::string withMovement(const std::string& movement) {
  return withArmature(R"({"name": "a", "bones": [{"name": "b", "displays": [{"frame": "f.png"}]}],
                          "movements": [)" +
                      movement + "]}");
}

// One refused file. The label only identifies the case in failure messages, and the text is a
// std::string because many cases are put together by the helpers above.
struct BadFile {
  const char* label;
  std::string text;
  const char* reason;  // part of the reported reason
};

// Built on the first call and shared by the parser test and the loader test, so a case added here
// is checked through both routes.
const std::vector<BadFile>& badFiles() {
  // Some cases also fix the order of the checks. The unknown version and the absolute texture both
  // come with an empty armature list, yet must be reported for the version and the path, so those
  // are checked before the list is found empty. The frame limits differ too: with duration 5 a key
  // may sit on frame 5, the end, but an event only on 0 to 4. A bone without displays accepts only
  // -1, hence the range "-1..-1".
  static const std::vector<BadFile> cases = {
      {"bad JSON", R"({"armatures": [)", "bad JSON"},
      {"not an object", "[1, 2]", "the file is not an object"},
      {"no armatures", R"({"textures": []})", "missing \"armatures\""},
      {"armatures not a list", R"({"armatures": {}})", "\"armatures\" is not a list"},
      {"empty armature list", R"({"armatures": []})", "no armatures"},
      {"unknown version", R"({"version": 2, "armatures": []})", "\"version\" is 2"},
      {"armature without name", withArmature(R"({"bones": [{"name": "b"}]})"), "missing \"name\""},
      {"name not a string", withArmature(R"({"name": 5, "bones": [{"name": "b"}]})"),
       "\"name\" is not a string"},
      {"no bones", withArmature(R"({"name": "a", "bones": []})"), "no bones"},
      {"bones missing", withArmature(R"({"name": "a"})"), "missing \"bones\""},
      {"position not a number",
       withArmature(R"({"name": "a", "bones": [{"name": "b", "x": "3"}]})"),
       "\"x\" is not a number"},
      {"huge number", withArmature(R"({"name": "a", "bones": [{"name": "b", "y": 1e300}]})"),
       "out of range"},
      {"duplicate bone", withArmature(R"({"name": "a", "bones": [{"name": "b"}, {"name": "b"}]})"),
       "used twice"},
      {"unknown parent",
       withArmature(R"({"name": "a", "bones": [{"name": "b", "parent": "ghost"}]})"),
       "unknown parent \"ghost\""},
      {"own parent", withArmature(R"({"name": "a", "bones": [{"name": "b", "parent": "b"}]})"),
       "cycle"},
      {"cyclic parents",
       withArmature(R"({"name": "a", "bones": [{"name": "r"}, {"name": "x", "parent": "z"},
                    {"name": "y", "parent": "x"}, {"name": "z", "parent": "y"}]})"),
       "cycle"},
      {"display with both", withArmature(R"({"name": "a", "bones": [{"name": "b",
                    "displays": [{"frame": "f", "picture": "p.png"}]}]})"),
       "exactly one"},
      {"picture outside the folder", withArmature(R"({"name": "a", "bones": [{"name": "b",
                    "displays": [{"picture": "../../secret.png"}]}]})"),
       "leaves the file's folder"},
      {"absolute texture", R"({"textures": ["/etc/x.png"], "armatures": []})",
       "leaves the file's folder"},
      {"rest display out of range",
       withArmature(R"({"name": "a", "bones": [{"name": "b", "display": 0}]})"),
       "\"display\" is 0, outside -1..-1"},
      {"movement without duration", withMovement(R"({"name": "m"})"), "missing \"duration\""},
      {"negative duration", withMovement(R"({"name": "m", "duration": -5})"), "\"duration\" is -5"},
      {"zero duration", withMovement(R"({"name": "m", "duration": 0})"), "\"duration\" is 0"},
      {"fractional duration", withMovement(R"({"name": "m", "duration": 2.5})"),
       "not a whole number"},
      {"negative blend", withMovement(R"({"name": "m", "duration": 5, "blend": -1})"),
       "\"blend\" is -1"},
      {"loop not a bool", withMovement(R"({"name": "m", "duration": 5, "loop": 1})"),
       "not true or false"},
      {"duplicate movement",
       withMovement(R"({"name": "m", "duration": 5}, {"name": "m", "duration": 6})"), "used twice"},
      {"track of unknown bone",
       withMovement(R"({"name": "m", "duration": 5, "tracks": [{"bone": "q", "frames": []}]})"),
       "no such bone"},
      {"two tracks for a bone", withMovement(R"({"name": "m", "duration": 5, "tracks": [
                    {"bone": "b", "frames": []}, {"bone": "b", "frames": []}]})"),
       "two tracks"},
      {"key after the end", withMovement(R"({"name": "m", "duration": 5, "tracks": [
                    {"bone": "b", "frames": [{"frame": 6}]}]})"),
       "\"frame\" is 6, outside 0..5"},
      {"keys out of order", withMovement(R"({"name": "m", "duration": 5, "tracks": [
                    {"bone": "b", "frames": [{"frame": 3}, {"frame": 3}]}]})"),
       "does not come after"},
      {"key without frame", withMovement(R"({"name": "m", "duration": 5, "tracks": [
                    {"bone": "b", "frames": [{"x": 3}]}]})"),
       "missing \"frame\""},
      {"unknown tween", withMovement(R"({"name": "m", "duration": 5, "tracks": [
                    {"bone": "b", "frames": [{"frame": 0, "tween": "bouncy"}]}]})"),
       "unknown tween \"bouncy\""},
      {"key display out of range", withMovement(R"({"name": "m", "duration": 5, "tracks": [
                    {"bone": "b", "frames": [{"frame": 0, "display": 1}]}]})"),
       "\"display\" is 1"},
      {"opacity out of range", withMovement(R"({"name": "m", "duration": 5, "tracks": [
                    {"bone": "b", "frames": [{"frame": 0, "opacity": 300}]}]})"),
       "\"opacity\" is 300"},
      {"event on the end frame", withMovement(R"({"name": "m", "duration": 5, "events": [
                    {"frame": 5, "bone": "b", "name": "e"}]})"),
       "\"frame\" is 5, outside 0..4"},
      {"event on unknown bone", withMovement(R"({"name": "m", "duration": 5, "events": [
                    {"frame": 1, "bone": "q", "name": "e"}]})"),
       "no such bone \"q\""},
      {"event without name", withMovement(R"({"name": "m", "duration": 5, "events": [
                    {"frame": 1, "bone": "b"}]})"),
       "missing \"name\""},
  };
  return cases;
}

TEST(ArmatureFileParser, RefusesBadFilesWithTheReason) {
  for (const BadFile& c : badFiles()) {
    // Declared inside the loop so that a reason left by the previous case cannot satisfy this one.
    std::string error;
    EXPECT_EQ(parseArmatureFile(c.text, "dir/", error), nullptr) << c.label;
    // Only a fragment has to match, which leaves room for the location the parser puts in the
    // message.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
  }
}

// The reason alone would not help in a file with many movements. The message must also give the
// path down to the fault, from armature to movement to track, using the names in the file.
TEST(ArmatureFileParser, SaysWhereInTheFileTheFaultIs) {
  std::string error;
  parseArmatureFile(withMovement(R"({"name": "walk", "duration": 5, "tracks": [
                    {"bone": "b", "frames": [{"frame": 0, "opacity": -1}]}]})"),
                    "", error);
  EXPECT_NE(error.find("armature \"a\", movement \"walk\", track of \"b\""), std::string::npos)
      << error;
}

using ArmatureFileLoading = ArmatureTest;

// Each bad file, written to disk and loaded: no armature, and exactly one log line that names
// the file and the reason.
TEST_F(ArmatureFileLoading, BadFilesYieldNothingAndOneLogLine) {
  // The process id keeps test processes running at the same time from writing into each other's
  // folder.
  auto dir =
      std::filesystem::temp_directory_path() / ("armature-bad-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int n = 0;
  for (const BadFile& c : badFiles()) {
    // A fresh name per case keeps the cases apart, as the manager tracks loaded files by path and
    // the log line is searched for this very path.
    std::string path = (dir / ("case" + std::to_string(n++) + ".ExportJson")).string();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the loader reads it.
    std::ofstream(path) << c.text;
    // One capture per case, so the count of exactly one line below covers this load alone.
    LogCapture capture;
    EXPECT_FALSE(ArmatureDataManager::shared().addArmatureFileInfo(path)) << c.label;
    ASSERT_EQ(capture.lines().size(), 1u) << c.label;
    EXPECT_NE(capture.lines()[0].find(path), std::string::npos) << capture.lines()[0];
    EXPECT_NE(capture.lines()[0].find(c.reason), std::string::npos) << capture.lines()[0];
    // A refused file must not be remembered as loaded, or a later request for it would look
    // already satisfied.
    EXPECT_FALSE(ArmatureDataManager::shared().isFileLoaded(path));
  }
  // None of them left an armature behind ("a" is the name most of them use).
  EXPECT_EQ(ArmatureDataManager::shared().getArmatureData("a"), nullptr);
  std::filesystem::remove_all(dir);
}

// Here the failure comes before any parsing, yet it is reported the same way: false, and a single
// line starting from the path as it was requested.
TEST_F(ArmatureFileLoading, AMissingFileIsOneLogLine) {
  LogCapture capture;
  EXPECT_FALSE(ArmatureDataManager::shared().addArmatureFileInfo("nowhere/none.ExportJson"));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("nowhere/none.ExportJson: cannot be read"), std::string::npos)
      << capture.lines()[0];
}

// Asking for a name no loaded file provides gives null rather than an empty node, so callers have
// to check the result of create.
TEST_F(ArmatureFileLoading, AnUnknownArmatureIsNullAndOneLogLine) {
  LogCapture capture;
  EXPECT_EQ(Armature::create("dragon"), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("\"dragon\""), std::string::npos);
}

}  // namespace
}  // namespace mb
