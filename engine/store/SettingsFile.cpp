#include "engine/store/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/platform/PersistentStorage.h"

namespace mb::settings {

namespace {

std::string describe(const char* step, int err) {
  return std::string(step) + ": " + std::strerror(err);
}

std::string folderOf(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Closes on every path out of a function.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result: close can be where a delayed write error shows.
  int release() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view data, std::string& error) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = describe("write", errno);
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool syncFolder(const std::string& folder, std::string& error) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    error = describe("open folder", errno);
    return false;
  }
  // Some file systems cannot flush a folder and say so with EINVAL; the rename stands.
  if (::fsync(dir.get()) != 0 && errno != EINVAL) {
    error = describe("flush folder", errno);
    return false;
  }
  return true;
}

// rename() that fails instead of replacing an existing target.
bool renameNoReplace(const std::string& from, const std::string& to, int& err) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
#else
  err = ENOSYS;  // a C library without the call (the browser build's)
#endif
  if (err != EINVAL && err != ENOSYS) return false;
  // The file system lacks the flag: check, then rename (only this process writes here).
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    err = EEXIST;
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
}

}  // namespace

ReadStatus readWholeFile(const std::string& path, std::string& text, std::string& error) {
  // O_NONBLOCK: a pipe left at the path must not hang the game at start-up.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    error = describe("open", errno);
    return ReadStatus::Failed;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    error = describe("stat", errno);
    return ReadStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return ReadStatus::Failed;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
    error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    return ReadStatus::Failed;
  }
  text.clear();
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = describe("read", errno);
      return ReadStatus::Failed;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxFileBytes) {
      error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
      return ReadStatus::Failed;
    }
  }
  return ReadStatus::Read;
}

bool replaceFileAtomically(const std::string& path, std::string_view content,
                           std::string& error) {
  const std::string temp = path + ".tmp";
  // A temporary file left by a crash is simply overwritten.
  FileDescriptor fd(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0) {
    error = describe("create temporary file", errno);
    return false;
  }
  bool ok = writeAll(fd.get(), content, error);
  if (ok && ::fsync(fd.get()) != 0) {
    error = describe("flush", errno);
    ok = false;
  }
  if (fd.release() != 0 && ok) {
    error = describe("close", errno);
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = describe("rename", errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Without this the rename itself may be lost in a power cut, bringing back the old file.
  if (!syncFolder(folderOf(path), error)) return false;
  flushToPersistentStorage();
  return true;
}

bool setAside(const std::string& path, std::string& newPath, std::string& error) {
  const std::string base = path + ".damaged";
  for (int n = 0; n < 1000; ++n) {
    newPath = n == 0 ? base : base + "." + std::to_string(n);
    int err = 0;
    if (renameNoReplace(path, newPath, err)) {
      std::string ignored;
      syncFolder(folderOf(path), ignored);
      return true;
    }
    if (err != EEXIST && err != ENOTEMPTY) {
      error = describe("rename", err);
      return false;
    }
  }
  error = "too many damaged files already set aside";
  return false;
}

bool ensureParentFolder(const std::string& path, std::string& error) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) {
    error = "create folder: " + ec.message();
    return false;
  }
  if (!std::filesystem::is_directory(parent, ec)) {
    error = "create folder: " + parent.string() + " is not a folder";
    return false;
  }
  return true;
}

bool parentFolderWritable(const std::string& path) {
  return ::access(folderOf(path).c_str(), W_OK | X_OK) == 0;
}

}  // namespace mb::settings
