#include "engine/store/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "engine/platform/FileUtils.h"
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
  FileRead file = readFile(path, FileKind::Settings);
  switch (file.status) {
    case FileReadStatus::Read:
      text = std::move(file.bytes);
      return ReadStatus::Read;
    case FileReadStatus::Missing:
      // A dangling link holds no progress either; the first write replaces the link.
      return ReadStatus::Missing;
    case FileReadStatus::Denied:
      error = file.reason;
      return ReadStatus::Denied;
    case FileReadStatus::Refused:
      break;
  }
  error = file.reason;
  return ReadStatus::Failed;
}

namespace {

// The locks this process holds, by lock file. A lock keeps other processes out; stores of one
// process (a test reading back what another wrote) share it.
struct HeldLock {
  int fd;
  int users;
  pid_t owner;
};
std::mutex heldLocksMutex;
std::map<std::string, HeldLock> heldLocks;

}  // namespace

namespace {

// Takes the lock on `fd` (this process's lock of the same file, `key`, is shared). Consumes
// `fd`: it is kept while locked and closed otherwise.
int lockDescriptor(int fd, const std::string& key, bool& heldElsewhere, std::string& error) {
  if (auto it = heldLocks.find(key); it != heldLocks.end()) {
    if (it->second.owner == ::getpid()) {
      ::close(fd);
      ++it->second.users;
      return it->second.fd;
    }
    // Inherited through fork: the parent holds this lock, not this process. Closing the copy
    // leaves the parent's lock in place.
    ::close(it->second.fd);
    heldLocks.erase(it);
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    heldElsewhere = errno == EWOULDBLOCK;
    error = describe("lock", errno);
    ::close(fd);
    return -1;
  }
  heldLocks.emplace(key, HeldLock{fd, 1, ::getpid()});
  return fd;
}

}  // namespace

int lockExclusive(const std::string& lockPath, bool& heldElsewhere, std::string& error) {
  heldElsewhere = false;
  std::lock_guard guard(heldLocksMutex);
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    error = describe("open lock file", errno);
    return -1;
  }
  return lockDescriptor(fd, "file " + lockPath, heldElsewhere, error);
}

int lockFolderOf(const std::string& path, bool& heldElsewhere, std::string& error) {
  heldElsewhere = false;
  std::lock_guard guard(heldLocksMutex);
  const std::string folder = folderOf(path);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = describe(("open the folder " + folder).c_str(), errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = describe(("stat the folder " + folder).c_str(), errno);
    ::close(fd);
    return -1;
  }
  // By identity: two paths to one folder (a link, "..") are one lock.
  const std::string key = "folder " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return lockDescriptor(fd, key, heldElsewhere, error);
}

void unlock(int fd) {
  if (fd < 0) return;
  std::lock_guard guard(heldLocksMutex);
  for (auto it = heldLocks.begin(); it != heldLocks.end(); ++it) {
    if (it->second.fd != fd) continue;
    // Closing the descriptor releases the lock; a crash releases it the same way.
    if (--it->second.users == 0) {
      ::close(fd);
      heldLocks.erase(it);
    }
    return;
  }
}

bool replaceFileAtomically(const std::string& path, std::string_view content, std::string& error) {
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
