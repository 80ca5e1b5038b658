// The one bounded, kind-checked reader every file read of the game goes through: real files,
// folders, pipes, devices, links and permissions on a real disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/AsOtherUser.h"

namespace fs = std::filesystem;
using mb::FileKind;
using mb::FileReadStatus;

namespace {

// Runs the real file reader against paths built in a scratch folder on disk, and compares status,
// bytes and reason with what each path should give. SetUp makes the folder, the write and fifo
// helpers fill it and hand back full paths, and TearDown deletes it with all it holds. The path
// table goes through readWithin, so a read that hangs on a pipe becomes a test failure and not a
// stuck run. The later tests cover size caps, permissions and logging, and call the reader
// directly.
class ReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder. Ids
    // get reused, so leftovers under the same name are cleared first.
    dir = fs::temp_directory_path() / ("mb_read_file_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Mode 0755 whatever the umask: another user must be able to pass through the folder, so that
    // a denial comes from the file's own mode.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
  std::string fifo(const std::string& name) {
    std::string path = (dir / name).string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
  }
  // A read that would block on a pipe must come back, so each read runs against a clock.
  static mb::FileRead readWithin(const std::string& path, FileKind kind) {
    // The async policy forces a separate thread. A deferred task would not start until get(), and
    // wait_for would never report it ready.
    auto done = std::async(std::launch::async, [path, kind] { return mb::readFile(path, kind); });
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "reading " << path << " blocked";
      // Unblock the reader so the test can end: open the pipe's other side and close it.
      int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      // With no reader waiting, a non-blocking open for writing fails and gives -1, so there is
      // nothing to close. Otherwise the close gives the reader its end of file.
      if (fd >= 0) ::close(fd);
    }
    // Waits without a limit, so the unblocking above has to come first.
    return done.get();
  }
  fs::path dir;
};

TEST_F(ReadFileTest, EachKindOfPathEndsAsReadMissingOrRefusedWithoutBlocking) {
  const std::string file = write("plain.txt", "hello\n");
  const std::string empty = write("empty.txt", "");
  fs::create_directories(dir / "folder");
  const std::string pipe = fifo("pipe");
  fs::create_symlink(dir / "plain.txt", dir / "to-plain");
  fs::create_symlink(dir / "pipe", dir / "to-pipe");
  fs::create_symlink(dir / "folder", dir / "to-folder");
  // This device never reaches an end of file, so it has to be turned away by its kind.
  fs::create_symlink("/dev/zero", dir / "to-device");
  fs::create_symlink(dir / "nothing", dir / "dangling");
  // A link may be made before its target exists, which lets the two point at each other.
  fs::create_symlink(dir / "loop-b", dir / "loop-a");
  fs::create_symlink(dir / "loop-a", dir / "loop-b");

  struct Case {
    std::string path;
    FileReadStatus status;
    // The exact content for a Read case, otherwise a fragment to be found in the reason.
    const char* bytesOrReason;
  };
  const Case cases[] = {
      {file, FileReadStatus::Read, "hello\n"},
      {empty, FileReadStatus::Read, ""},
      {(dir / "to-plain").string(), FileReadStatus::Read, "hello\n"},
      {(dir / "missing").string(), FileReadStatus::Missing, "No such file"},
      {(dir / "dangling").string(), FileReadStatus::Missing, "No such file"},
      {(dir / "loop-a").string(), FileReadStatus::Missing, "symbolic links"},
      {(dir / "plain.txt/below").string(), FileReadStatus::Missing, "Not a directory"},
      {(dir / "folder").string(), FileReadStatus::Refused, "not a regular file"},
      {(dir / "to-folder").string(), FileReadStatus::Refused, "not a regular file"},
      {pipe, FileReadStatus::Refused, "not a regular file"},
      {(dir / "to-pipe").string(), FileReadStatus::Refused, "not a regular file"},
      {(dir / "to-device").string(), FileReadStatus::Refused, "not a regular file"},
      {"/dev/null", FileReadStatus::Refused, "not a regular file"},
      {"", FileReadStatus::Missing, "no path"},
  };
  for (const Case& c : cases) {
    mb::FileRead r = readWithin(c.path, FileKind::Layout);
    EXPECT_EQ(r.status, c.status) << c.path << ": " << r.reason;
    if (c.status == FileReadStatus::Read) {
      EXPECT_EQ(r.bytes, c.bytesOrReason) << c.path;
    } else {
      EXPECT_NE(r.reason.find(c.bytesOrReason), std::string::npos) << c.path << ": " << r.reason;
      EXPECT_TRUE(r.bytes.empty());
    }
    // The check without reading agrees with the read.
    EXPECT_EQ(mb::checkFile(c.path, FileKind::Layout).status, c.status) << c.path;
  }
}

TEST_F(ReadFileTest, EachKindHasItsOwnCapAndAFileOneByteOverIsRefused) {
  // Controls files are small; the same bytes are a fine layout.
  const std::size_t cap = mb::maxFileBytes(FileKind::Controls);
  // The last step of the size comparison needs this gap: cap + 1 bytes must still fit a layout.
  EXPECT_LT(cap, mb::maxFileBytes(FileKind::Layout));
  const std::string atCap = write("at-cap.conf", std::string(cap, 'x'));
  const std::string over = write("over.conf", std::string(cap + 1, 'x'));
  EXPECT_TRUE(mb::readFile(atCap, FileKind::Controls).ok());
  mb::FileRead refused = mb::readFile(over, FileKind::Controls);
  EXPECT_EQ(refused.status, FileReadStatus::Refused);
  EXPECT_NE(refused.reason.find("larger than " + std::to_string(cap) + " bytes"), std::string::npos)
      << refused.reason;
  EXPECT_TRUE(mb::readFile(over, FileKind::Layout).ok());
  // A sparse file claims a huge size without using the disk: refused before a byte is read.
  const std::string huge = (dir / "huge.png").string();
  { std::ofstream(huge, std::ios::binary) << "x"; }
  // Grows the one-byte file to 8 GiB. The shift is done in uintmax_t because 8 << 30 does not fit
  // a 32-bit int.
  fs::resize_file(huge, std::uintmax_t{8} << 30);
  EXPECT_EQ(mb::readFile(huge, FileKind::Picture).status, FileReadStatus::Refused);
  // Every kind listed must allow at least 64 << 10 = 65536 bytes.
  for (FileKind kind : {FileKind::Settings, FileKind::Controls, FileKind::Script,
                        FileKind::Manifest, FileKind::Layout, FileKind::Animation, FileKind::Sheet,
                        FileKind::Picture, FileKind::Sound, FileKind::Music, FileKind::Font})
    EXPECT_GE(mb::maxFileBytes(kind), std::size_t{64} << 10) << mb::fileKindName(kind);
}

TEST_F(ReadFileTest, AFileThisUserMayNotReadIsDeniedNotMissing) {
  const std::string secret = write("secret.txt", "mine");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  // The codes 1, 2 and 3 tell which check failed under the other user: status, reason or the check
  // without reading.
  const int status = mbtest::runAsOtherUser([&] {
    mb::FileRead r = mb::readFile(secret, FileKind::Settings);
    if (r.status != FileReadStatus::Denied) return 1;
    if (r.reason.find("Permission denied") == std::string::npos) return 2;
    if (mb::checkFile(secret, FileKind::Settings).status != FileReadStatus::Denied) return 3;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(ReadFileTest, TheLoggedReadWritesOneLinePerRefusalAndNoneForAMissingFile) {
  fs::create_directories(dir / "folder");
  const std::string pipe = fifo("pipe");
  mb::LogCapture log;
  EXPECT_FALSE(mb::readFileLogged((dir / "missing").string(), FileKind::Sheet));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(mb::readFileLogged((dir / "folder").string(), FileKind::Sheet));
  EXPECT_FALSE(mb::readFileLogged(pipe, FileKind::Sound));
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("sheet file \"" + (dir / "folder").string() +
                                "\" refused: not a regular file"),
            std::string::npos)
      << log.lines()[0];
  EXPECT_NE(log.lines()[1].find(pipe), std::string::npos);
}

}  // namespace
