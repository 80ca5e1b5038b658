// Files written whole or not at all: the save-beside-and-rename that sheets, the state dump
// and the bot's report go through.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {

class WriteFileReplacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("mb_file_utils_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

TEST_F(WriteFileReplacingTest, WritesAndReplacesWholeLeavingNoTemporaryFile) {
  const std::string path = (dir / "f.txt").string();
  ASSERT_TRUE(mb::writeFileReplacing(path, "first version, longer than the second"));
  EXPECT_EQ(read(path), "first version, longer than the second");
  ASSERT_TRUE(mb::writeFileReplacing(path, std::string("bytes\0with a nul", 16)));
  EXPECT_EQ(read(path), std::string("bytes\0with a nul", 16));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  ASSERT_TRUE(mb::writeFileReplacing(path, "", ".part"));
  EXPECT_EQ(read(path), "");
  EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(WriteFileReplacingTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  // Nowhere to write the temporary file.
  EXPECT_FALSE(mb::writeFileReplacing((dir / "missing" / "f.txt").string(), "x"));
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // The temporary file is written, but the rename cannot replace a folder.
  fs::create_directories(dir / "target");
  fs::create_directories(dir / "target" / "inside");
  EXPECT_FALSE(mb::writeFileReplacing((dir / "target").string(), "x"));
  EXPECT_TRUE(fs::is_directory(dir / "target" / "inside"));
  EXPECT_FALSE(fs::exists(dir / "target.tmp"));
}

}  // namespace
