// Generation is repeatable: the generator programs, run twice into fresh folders, write the
// same bytes, and the same bytes as the build's content folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/content/ContentFixture.h"

namespace mb::content::test {
namespace {

std::filesystem::path freshDir(const std::string& name) {
  const auto dir = std::filesystem::path(MB_BINARY_DIR) / "test-tmp" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

int run(const std::string& tool, const std::filesystem::path& out,
        const std::vector<std::string>& paths) {
  // Fontconfig keeps a few caches to the end of a process, which the leak checker of a
  // sanitizer build would report as the generator's; the build runs them the same way.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 \"" + tool + "\" --data \"" +
                        dataDir().string() + "\" --out \"" + out.string() + "\"";
  for (const auto& p : paths) command += " \"" + p + "\"";
  return std::system(command.c_str());
}

TEST(Determinism, TwoRunsWriteTheSameBytes) {
  struct Case {
    const char* tool;
    std::vector<std::string> paths;
  };
  const std::vector<Case> cases = {
      {MB_GEN_SOUNDS, {"music/kan12.mp3", "music/GameWin.mp3"}},
      {MB_GEN_PICTURES,
       {"map/map1_2.png", "StoryShow/StoryShow_010.jpg", "digits/digits_gold.png"}}};
  const auto a = freshDir("determinism-a"), b = freshDir("determinism-b");
  for (const auto& c : cases) {
    ASSERT_EQ(run(c.tool, a, c.paths), 0);
    ASSERT_EQ(run(c.tool, b, c.paths), 0);
    for (const auto& p : c.paths) {
      SCOPED_TRACE(p);
      const auto first = readBytes(a / p);
      ASSERT_FALSE(first.empty());
      EXPECT_EQ(first, readBytes(b / p));
      EXPECT_EQ(first, readBytes(contentDir() / p));
    }
  }
  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
}

TEST(Determinism, ARecipeThatIsMissingFailsTheRun) {
  const auto out = freshDir("missing");
  EXPECT_NE(run(MB_GEN_SOUNDS, out, {"music/noSuchSound.mp3"}), 0);
  EXPECT_NE(run(MB_GEN_PICTURES, out, {"noSuchPicture.png"}), 0);
  EXPECT_NE(run(MB_GEN_PICTURES, out, {"music/kan1.mp3"}), 0);  // not a picture
  EXPECT_FALSE(std::filesystem::exists(out / "music/noSuchSound.mp3"));
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace mb::content::test
