// The one rule every output of the program follows, on real files, pipes and device nodes:
// what is replaced, what is written into, what is refused, and that nothing waits for ever.
#include "engine/platform/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using mb::OutputStatus;

namespace {

// Reads the raw bytes of the file. A path that cannot be opened gives an empty string, not an
// error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Uses lstat, so a symbolic link reports itself and not its target. 0 means nothing stands at the
// path.
mode_t typeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class OutputFileTest : public ::testing::Test {
 protected:
  mbtest::TempFolder folder;
};

TEST_F(OutputFileTest, WhatStandsAtThePathDecidesHowItIsWritten) {
  fs::create_directories(folder.file("folder"));
  std::ofstream(folder.file("old")) << "old bytes, longer than the new ones";
  ASSERT_EQ(::mkfifo(folder.file("unread").c_str(), 0600), 0);
  // On Linux, character device 1, 3 is the null device. Making a node takes privileges an ordinary
  // user lacks, so a failure here drops that row from the loop below instead of failing the test.
  const bool root = ::mknod(folder.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", folder.file("socket").c_str());
  // Binding alone puts the socket node in the folder; nobody has to listen on it.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const struct {
    const char* name;
    OutputStatus status;
    mode_t typeAfter;
    const char* says;
  } cases[] = {
      {"new", OutputStatus::Written, S_IFREG, ""},
      {"old", OutputStatus::Written, S_IFREG, ""},
      {"folder", OutputStatus::Refused, S_IFDIR, "a folder, not a file"},
      {"socket", OutputStatus::Refused, S_IFSOCK, "a socket, not a file"},
      // A pipe no one reads is refused at once rather than waited on.
      {"unread", OutputStatus::Refused, S_IFIFO, "a pipe no one reads"},
      {"null", OutputStatus::Written, S_IFCHR, ""},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "null" && !root) continue;
    // The payload is shorter than what "old" holds, so bytes written over it without truncation
    // would leave a tail and fail the comparison below.
    mb::OutputResult r = mb::writeOutput(folder.file(c.name), "new");
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.reason;
    // An empty `says` is found at position 0 of any reason, so those rows put no demand on the
    // text.
    EXPECT_NE(r.reason.find(c.says), std::string::npos) << c.name << ": " << r.reason;
    // For "null" this shows the device was written into: a file renamed over it would turn S_IFCHR
    // into S_IFREG.
    EXPECT_EQ(typeOf(folder.file(c.name)), c.typeAfter) << c.name;
    EXPECT_FALSE(fs::exists(folder.file(std::string(c.name) + ".tmp"))) << c.name;
    // Only regular files are read back. Opening the pipe for reading would block, as it has no
    // writer.
    if (c.typeAfter == S_IFREG) {
      EXPECT_EQ(slurp(folder.file(c.name)), "new") << c.name;
    }
  }
  ::close(sock);
}

TEST_F(OutputFileTest, APipeOrLinkAtTheTemporaryNameTakesNoBytes) {
  // "out.tmp" is the name the bytes for "out" pass through. The target itself is free, so the
  // result is Failed and not Refused, and the pipe must still be there afterwards.
  ASSERT_EQ(::mkfifo(folder.file("out.tmp").c_str(), 0600), 0);
  mb::OutputResult r = mb::writeOutput(folder.file("out"), "bytes");
  EXPECT_EQ(r.status, OutputStatus::Failed) << r.reason;
  EXPECT_FALSE(fs::exists(folder.file("out")));
  EXPECT_EQ(typeOf(folder.file("out.tmp")), S_IFIFO);

  std::ofstream(folder.file("victim")) << "keep";
  // An open that followed this link would truncate or overwrite "victim", so its old content is
  // the proof.
  fs::create_symlink(folder.file("victim"), folder.file("other.tmp"));
  r = mb::writeOutput(folder.file("other"), "bytes");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(slurp(folder.file("victim")), "keep");
}

TEST_F(OutputFileTest, AStreamTruncatesAFileOnlyOnceItIsKnownToBeOne) {
  std::ofstream(folder.file("rec")) << "an old recording, longer";
  mb::OutputResult r;
  std::FILE* f = mb::openOutputStream(folder.file("rec"), r);
  ASSERT_NE(f, nullptr) << r.reason;
  std::fputs("new", f);
  // Closing flushes the buffered "new", so it has to come before the file is read back.
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(slurp(folder.file("rec")), "new");
  fs::create_directories(folder.file("dir"));
  EXPECT_EQ(mb::openOutputStream(folder.file("dir"), r), nullptr);
  EXPECT_EQ(r.status, OutputStatus::Refused);
  ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
  // A plain blocking open for writing would hang here until a reader came.
  EXPECT_EQ(mb::openOutputStream(folder.file("pipe"), r), nullptr);
  EXPECT_EQ(r.status, OutputStatus::Refused) << r.reason;
}

TEST_F(OutputFileTest, TheSaveIsKnownUnderEveryName) {
  fs::create_directories(folder.file("data/sub"));
  const std::string save = folder.file("data/settings.txt");
  std::ofstream(save) << "save";
  fs::create_symlink(save, folder.file("link"));
  fs::create_symlink(folder.file("data"), folder.file("datalink"));
  // A hard link has its own path and resolves to nothing else, so comparing resolved paths cannot
  // match it to the save; only the file's identity can.
  fs::create_hard_link(save, folder.file("hard"));
  // Names built from the save's own name, such as .lock, .tmp or .damaged.4, count as kept even
  // though none of those files exists here. The same file name in another folder does not.
  const struct {
    std::string path;
    bool kept;
  } cases[] = {
      {save, true},
      {folder.file("data/../data/settings.txt"), true},
      {folder.file("data/sub/../settings.txt.lock"), true},
      {folder.file("datalink/settings.txt.damaged.4"), true},
      {folder.file("datalink/settings.txt.tmp"), true},
      {folder.file("link"), true},
      {folder.file("hard"), true},
      {folder.file("data/other.json"), false},
      {folder.file("data/sub/settings.txt"), false},
      {folder.file("settings.txt"), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(mb::namesKeptFile(c.path, {save}), c.kept) << c.path;
}

}  // namespace
