// The generator itself: the same bytes on every run (and the same as the build made), and a
// clear failure for a file it has no recipe for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty vector, not an error, so two missing files would
// compare equal.
std::vector<char> bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the generator through the shell and returns its status, where 0 means success. `args` is
// pasted in unquoted, so it can hold several file names separated by spaces, or a redirection.
int generate(const fs::path& out, const std::string& args) {
  std::ostringstream cmd;
  cmd << MB_GEN_ARMATURES << " --data " << MB_ARMATURE_DATA << " --out " << out.string() << " "
      << args;
  return std::system(cmd.str().c_str());
}

TEST(ArmatureGenerator, WritesTheSameBytesEveryRun) {
  const fs::path a = fs::temp_directory_path() / "mb_armatures_a",
                 b = fs::temp_directory_path() / "mb_armatures_b";
  // Leftovers of an earlier run would otherwise be compared as if this run had written them.
  fs::remove_all(a);
  fs::remove_all(b);
  const std::vector<std::string> files = {"hero/hero.ExportJson", "enemy/zhizhu/zhizhu.ExportJson",
                                          "enemy/BOSS3/BOSS3.ExportJson",
                                          "effect/swordLight/swordLight.ExportJson"};
  std::string args;
  for (const auto& f : files) args += " " + f;
  ASSERT_EQ(generate(a, args), 0);
  ASSERT_EQ(generate(b, args), 0);
  for (const auto& f : files) {
    const fs::path folder = fs::path(f).parent_path();
    const std::string stem = fs::path(f).stem().string();
    // One requested file stands for three outputs: "hero/hero.ExportJson" gives hero.ExportJson,
    // hero.plist and hero.pvr.ccz in folder "hero".
    for (const std::string& name : {stem + ".ExportJson", stem + ".plist", stem + ".pvr.ccz"}) {
      const auto first = bytesOf(a / folder / name);
      // Checked before the comparisons, which would pass if the file were missing on both sides.
      ASSERT_FALSE(first.empty()) << name;
      EXPECT_EQ(first, bytesOf(b / folder / name)) << name << " differs between runs";
      EXPECT_EQ(first, bytesOf(fs::path(MB_BINARY_DIR) / "content" / folder / name))
          << name << " differs from the build's";
    }
  }
  fs::remove_all(a);
  fs::remove_all(b);
}

TEST(ArmatureGenerator, FailsOnAFileWithoutARecipe) {
  const fs::path out = fs::temp_directory_path() / "mb_armatures_none";
  EXPECT_NE(generate(out, "enemy/nobody/nobody.ExportJson 2>/dev/null"), 0);
  // The folder is a known one here, so only the file's stem can make the generator refuse.
  EXPECT_NE(generate(out, "hero/notTheStem.ExportJson 2>/dev/null"), 0);
  EXPECT_FALSE(fs::exists(out / "enemy/nobody/nobody.ExportJson"));
  fs::remove_all(out);
}

}  // namespace
