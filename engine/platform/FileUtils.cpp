#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/OutputFile.h"
#include "engine/services/Services.h"

namespace mb {

namespace {

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

struct KindRow {
  FileKind kind;
  const char* name;
  std::size_t maxBytes;
};

// The caps leave room well beyond the largest file the content generators make (a 4096 x
// 4096 sheet, a few minutes of music), and keep a stray disk image or log from being read.
constexpr KindRow kKinds[] = {
    {FileKind::Settings, "settings", 1 * kMiB}, {FileKind::Controls, "controls", 64 * kKiB},
    {FileKind::Script, "script", 16 * kMiB},    {FileKind::Manifest, "manifest", 1 * kMiB},
    {FileKind::Layout, "layout", 4 * kMiB},     {FileKind::Animation, "animation", 16 * kMiB},
    {FileKind::Sheet, "sheet", 4 * kMiB},       {FileKind::Picture, "picture", 96 * kMiB},
    {FileKind::Sound, "sound", 32 * kMiB},      {FileKind::Music, "music", 64 * kMiB},
    {FileKind::Font, "font", 32 * kMiB},
};

const KindRow& rowOf(FileKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row;
  // A kind without a row falls back to the settings row and its 1 MiB cap, so a new FileKind needs
  // a row of its own.
  return kKinds[0];
}

std::string tooLarge(FileKind kind) {
  return "larger than " + std::to_string(maxFileBytes(kind)) + " bytes for a " +
         fileKindName(kind) + " file";
}

FileRead failed(FileReadStatus status, std::string reason) {
  FileRead r;
  r.status = status;
  r.reason = std::move(reason);
  return r;
}

// Sorts an errno from open() into the three failure states. The split matters to readFileLogged(),
// which stays silent about Missing but logs Denied and Refused.
FileRead fromErrno(int err) {
  if (err == ENOENT || err == ENOTDIR || err == ELOOP) {
    // ELOOP: a link that leads round in a circle names no file.
    return failed(FileReadStatus::Missing, std::strerror(err));
  }
  if (err == EACCES || err == EPERM) return failed(FileReadStatus::Denied, std::strerror(err));
  return failed(FileReadStatus::Refused, std::strerror(err));
}

// Owns one descriptor and closes it when the scope ends; a negative value means nothing was
// opened. Copying is deleted because two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens without blocking (a pipe or a device at the path must not hang the game) and then
// checks what was opened, not what the path named a moment before: a link swapped between
// a check and the open cannot slip a pipe past.
FileRead openChecked(const std::string& path, FileKind kind, int& fd, std::size_t& size) {
  // The descriptor goes back through `fd` even when a later check refuses the file, so the caller
  // must take ownership of it before looking at the result.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fromErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return failed(FileReadStatus::Refused, std::string("stat: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return failed(FileReadStatus::Refused, "not a regular file (a folder)");
  if (!S_ISREG(st.st_mode)) return failed(FileReadStatus::Refused, "not a regular file");
  // The cap is inclusive: a settings file of 1048576 bytes passes, one of 1048577 is refused.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxFileBytes(kind))
    return failed(FileReadStatus::Refused, tooLarge(kind));
  size = static_cast<std::size_t>(st.st_size);
  FileRead r;
  r.status = FileReadStatus::Read;
  return r;
}

FileRead readChecked(const std::string& path, FileKind kind) {
  int raw = -1;
  std::size_t size = 0;
  FileRead r = openChecked(path, kind, raw, size);
  // Takes ownership before the status is tested, so a file that was opened and then refused is
  // closed too.
  Descriptor fd(raw);
  if (!r.ok()) return r;
  const std::size_t cap = maxFileBytes(kind);
  // The size is only a hint that saves reallocations; the loop reads until end of file, whatever
  // fstat reported. An empty file ends at the first read and counts as Read with no bytes.
  r.bytes.reserve(size);
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      const int err = errno;
      // A signal interrupted the call before any data arrived, so the read is simply tried again.
      if (err == EINTR) continue;
      // Returns a fresh result, so the part read so far is dropped and never passes for a whole
      // file.
      return failed(FileReadStatus::Refused, std::string("read: ") + std::strerror(err));
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same cap.
    if (r.bytes.size() + static_cast<std::size_t>(n) > cap)
      return failed(FileReadStatus::Refused, tooLarge(kind));
    r.bytes.append(buf, static_cast<std::size_t>(n));
  }
  return r;
}

}  // namespace

std::size_t maxFileBytes(FileKind kind) { return rowOf(kind).maxBytes; }
const char* fileKindName(FileKind kind) { return rowOf(kind).name; }

FileRead readFile(const std::string& path, FileKind kind) {
  if (path.empty()) return failed(FileReadStatus::Missing, "no path");
  try {
    return readChecked(path, kind);
  } catch (const std::exception& e) {
    // Only memory can run out here; the caller sees a file it cannot have.
    return failed(FileReadStatus::Refused, e.what());
  }
}

FileRead checkFile(const std::string& path, FileKind kind) {
  if (path.empty()) return failed(FileReadStatus::Missing, "no path");
  int raw = -1;
  std::size_t size = 0;
  FileRead r = openChecked(path, kind, raw, size);
  // Here only to close the descriptor on return; no byte is read.
  Descriptor fd(raw);
  return r;
}

std::optional<std::string> readFileLogged(const std::string& path, FileKind kind) {
  FileRead r = readFile(path, kind);
  // An empty file gives an empty string, not nullopt, so callers can tell it from a failed read.
  if (r.ok()) return std::move(r.bytes);
  if (r.status != FileReadStatus::Missing)
    log("Files: %s file \"%s\" refused: %s", fileKindName(kind), path.c_str(), r.reason.c_str());
  return std::nullopt;
}

FileUtils& FileUtils::shared() { return Services::current().files(); }

void FileUtils::setContentRoot(const std::string& dir) { root_ = dir.empty() ? "." : dir; }

// With root "data" or "data/", "a.png" becomes "data/a.png" either way. An empty path resolves to
// the root folder, which the readers refuse as a folder.
std::string FileUtils::fullPath(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  if (root_.empty() || root_.back() == '/') return root_ + path;
  return root_ + "/" + path;
}

// Follows links and looks at the file type alone, so a file that exists here can still be refused
// by read() for its size or permissions.
bool FileUtils::exists(const std::string& path) const {
  struct stat st {};
  return ::stat(fullPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileRead FileUtils::read(const std::string& path, FileKind kind) const {
  return readFile(fullPath(path), kind);
}

std::optional<std::vector<std::uint8_t>> FileUtils::readBytes(const std::string& path,
                                                              FileKind kind) const {
  std::optional<std::string> text = readText(path, kind);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

std::optional<std::string> FileUtils::readText(const std::string& path, FileKind kind) const {
  return readFileLogged(fullPath(path), kind);
}

bool writeFileReplacing(const std::string& path, std::string_view bytes, const char* tempSuffix) {
  return writeOutput(path, bytes, tempSuffix).ok();
}

}  // namespace mb
