// A bad file never crashes or hangs the game: one file of every kind the game reads is
// replaced in a copy of the content by garbage, a folder, a pipe or a file far too large,
// and the real program plays a battle long enough for its spawner to give up on missing
// enemies. It must end on its own, in time, with status 0 (the game did without the file) or
// 1 with the reason on standard error, and no sanitizer report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/quality/ChildRun.h"

using namespace quality;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path kContent = fs::path(MB_BINARY_DIR) / "content";

// The content as links to the build's files, so that one of them can be swapped cheaply.
void linkTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory())
      linkTree(entry.path(), target);
    else
      fs::create_symlink(entry.path(), target);
  }
}

enum class Damage { Garbage, Folder, Pipe, TooLarge };

const char* nameOf(Damage d) {
  switch (d) {
    case Damage::Garbage:
      return "garbage";
    case Damage::Folder:
      return "folder";
    case Damage::Pipe:
      return "pipe";
    case Damage::TooLarge:
      return "too large";
  }
  return "?";
}

void damage(const fs::path& original, const fs::path& at, Damage d) {
  fs::remove(at);
  switch (d) {
    case Damage::Garbage: {
      // The file's first half, then bytes no format expects.
      std::ifstream in(original, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      bytes.resize(bytes.size() / 2);
      for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xff);
      std::ofstream(at, std::ios::binary) << bytes;
      break;
    }
    case Damage::Folder:
      fs::create_directories(at / "inside");
      break;
    case Damage::Pipe:
      ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
      break;
    case Damage::TooLarge:
      // Sparse: it claims 4 GiB and takes no room.
      std::ofstream(at, std::ios::binary) << "x";
      fs::resize_file(at, std::uintmax_t{4} << 30);
      break;
  }
}

TEST(BadContentTest, NoDamagedFileOfAnyKindCrashesOrHangsTheGame) {
  if (!fs::exists(kContent / "manifest.json")) GTEST_SKIP() << "no content built";
  const char* files[] = {
      "hero/hero.ExportJson",                        // an animation the game cannot do without
      "enemy/enemy1/enemy1.ExportJson",              // the first tollgate's enemies
      "hero/hero.plist",                             // a sheet
      "hero/hero.pvr.ccz",                           // a texture container
      "normal.plist",                                // the shared sheet
      "heroPortrait1.png",                           // a picture
      "GameScene_1/GameScene_1.ExportJson",          // the battle's layout
      "ControllerScene/ControllerScene.ExportJson",  // the attack and skill buttons
      "MainMenu_1/MainMenu_1.ExportJson",            // a screen's layout
      "manifest.json",                               // the manifest
      "music/GameBg1.mp3",                           // music
      "music/MainBg.MP3",
  };
  TempDir dir;
  const fs::path content = dir / "content";
  linkTree(kContent, content);
  for (const char* file : files) {
    ASSERT_TRUE(fs::exists(kContent / file)) << file;
    for (Damage d : {Damage::Garbage, Damage::Folder, Damage::Pipe, Damage::TooLarge}) {
      SCOPED_TRACE(std::string(file) + " as " + nameOf(d));
      damage(kContent / file, content / file, d);
      const fs::path err = dir / "err.txt";
      ChildResult r = runProgram({"--headless", "--content", content.string(), "--data-dir",
                                  (dir / "data").string(), "--tollgate", "1", "--frames", "800"},
                                 err, 60s);
      const std::vector<std::string> lines = readLines(err);
      ASSERT_FALSE(r.timedOut) << "hung";
      ASSERT_EQ(r.signal, 0) << "crashed: " << readText(err).substr(0, 3000);
      EXPECT_TRUE(sanitizerReports(lines).empty()) << readText(err).substr(0, 3000);
      EXPECT_TRUE(r.exitStatus == 0 || r.exitStatus == 1) << r.exitStatus;
      // Without these there is no battle a player could play: the run must stop and say so.
      const bool indispensable = std::string(file) == "hero/hero.ExportJson" ||
                                 std::string(file) == "GameScene_1/GameScene_1.ExportJson" ||
                                 std::string(file) == "ControllerScene/ControllerScene.ExportJson";
      if (indispensable) {
        EXPECT_EQ(r.exitStatus, 1) << "played on without " << file;
      }
      if (r.exitStatus == 1) {
        const std::string text = readText(err);
        EXPECT_TRUE(text.find("the game cannot go on") != std::string::npos ||
                    text.find("holds no game content") != std::string::npos)
            << text.substr(0, 3000);
      }
      fs::remove_all(content / file);
      fs::create_symlink(kContent / file, content / file);
    }
  }
}

}  // namespace
