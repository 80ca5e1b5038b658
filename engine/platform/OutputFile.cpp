#include "engine/platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace mb {

namespace {

OutputResult refused(std::string reason) { return {OutputStatus::Refused, std::move(reason)}; }

OutputResult failed(const char* step, int err) {
  return {OutputStatus::Failed, std::string(step) + ": " + std::strerror(err)};
}

// What an output finds at its path.
enum class Target { Replaceable, Direct, Forbidden };

// What kind of thing a mode names, for the line that refuses it.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

Target targetOf(mode_t mode) {
  if (S_ISREG(mode)) return Target::Replaceable;
  if (S_ISCHR(mode) || S_ISFIFO(mode)) return Target::Direct;
  return Target::Forbidden;
}

OutputResult classify(const std::string& path, Target& target) {
  if (path.empty()) return refused("no path given");
  struct stat st {};
  // Followed: a link to /dev/null is written like /dev/null, a dangling link is replaced.
  if (::stat(path.c_str(), &st) != 0) {
    target = Target::Replaceable;
    return {};
  }
  target = targetOf(st.st_mode);
  if (target == Target::Forbidden) return refused(std::string(kindOf(st.st_mode)) + ", not a file");
  return {};
}

bool writeAll(int fd, std::string_view data, OutputResult& result) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      result = failed("write", errno);
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Opens a device or a pipe as it is. Without O_NONBLOCK the open of a pipe no one reads would
// wait for ever; once open, writes block as usual so that a slow reader gets every byte.
int openDirect(const std::string& path, OutputResult& result) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result = errno == ENXIO ? refused("a pipe no one reads") : failed("open", errno);
    return -1;
  }
  struct stat st {};
  // What was opened, not what the path named a moment before, decides.
  if (::fstat(fd, &st) != 0 || targetOf(st.st_mode) != Target::Direct) {
    ::close(fd);
    result = refused("the path changed while it was opened");
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Opens a regular file (made when missing) for writing from its start.
int openRegular(const std::string& path, OutputResult& result) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    result = failed("open", errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result = refused("the path changed while it was opened");
    return -1;
  }
  // Truncated only now that it is known to be a regular file.
  if (::ftruncate(fd, 0) != 0) {
    result = failed("truncate", errno);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

OutputResult writeAndClose(int fd, std::string_view bytes) {
  OutputResult result;
  const bool wrote = writeAll(fd, bytes, result);
  // close() can be where a delayed write error (a full network disk) shows.
  if (::close(fd) != 0 && wrote) result = failed("close", errno);
  return result;
}

OutputResult replaceRegular(const std::string& path, std::string_view bytes,
                            const char* tempSuffix) {
  const std::string temp = path + tempSuffix;
  // O_NOFOLLOW and the check after opening keep a link or a pipe at the temporary name from
  // taking the bytes; a temporary file left by a crash is simply reused.
  int fd =
      ::open(temp.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return failed("create temporary file", errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refused(temp + " is not a regular file");
  }
  OutputResult result = writeAndClose(fd, bytes);
  if (result.ok() && ::rename(temp.c_str(), path.c_str()) != 0) result = failed("rename", errno);
  if (!result.ok()) ::unlink(temp.c_str());
  return result;
}

// The file a replacing write renames over. A link to a regular file is followed to it, so the
// link stays a link: "/dev/stdout" with standard output sent to a file replaces that file,
// never the link in /dev. A dangling link is replaced by the file.
bool replacedPath(const std::string& path, std::string& where, OutputResult& result) {
  struct stat st {};
  where = path;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) != 0)
    return true;
  std::error_code ec;
  where = std::filesystem::canonical(path, ec).string();
  if (ec) result = {OutputStatus::Failed, "follow the link: " + ec.message()};
  return !ec;
}

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

bool identityOf(const std::filesystem::path& path, Identity& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  out = {st.st_dev, st.st_ino};
  return true;
}

// The folder an output's name sits in, as written: "" stands for the working folder.
std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Whether `folder`/`name` is the kept file or a sibling named after it.
bool besideKept(const std::filesystem::path& folder, const std::string& name,
                const std::filesystem::path& kept) {
  Identity outFolder, keptFolder;
  if (!identityOf(folder, outFolder) || !identityOf(folderOf(kept), keptFolder)) return false;
  return outFolder == keptFolder && name.rfind(kept.filename().string(), 0) == 0;
}

// Whether `output` is the same file as `kept` or any sibling named after it (a hard link).
bool sameAsKeptFamily(const std::filesystem::path& output, const std::filesystem::path& kept) {
  Identity out;
  if (!identityOf(output, out)) return false;
  std::error_code ec;
  const std::string prefix = kept.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(folderOf(kept), ec)) {
    Identity sibling;
    if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
        identityOf(entry.path(), sibling) && sibling == out)
      return true;
  }
  return false;
}

}  // namespace

OutputResult checkOutput(const std::string& path) {
  Target target = Target::Replaceable;
  return classify(path, target);
}

OutputResult writeOutput(const std::string& path, std::string_view bytes, const char* tempSuffix) {
  Target target = Target::Replaceable;
  OutputResult result = classify(path, target);
  if (!result.ok()) return result;
  if (target == Target::Replaceable) {
    std::string where;
    if (!replacedPath(path, where, result)) return result;
    return replaceRegular(where, bytes, tempSuffix);
  }
  int fd = openDirect(path, result);
  if (fd < 0) return result;
  return writeAndClose(fd, bytes);
}

std::FILE* openOutputStream(const std::string& path, OutputResult& result) {
  Target target = Target::Replaceable;
  result = classify(path, target);
  if (!result.ok()) return nullptr;
  const int fd =
      target == Target::Replaceable ? openRegular(path, result) : openDirect(path, result);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    result = failed("open", errno);
    ::close(fd);
  }
  return file;
}

bool namesKeptFile(const std::string& output, const std::vector<std::string>& kept) {
  if (output.empty()) return false;
  const std::filesystem::path out(output);
  std::error_code ec;
  // Links on the way resolved: where the bytes would really land.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(out, ec);
  for (const std::string& k : kept) {
    const std::filesystem::path keptPath(k);
    if (sameAsKeptFamily(out, keptPath)) return true;
    if (besideKept(folderOf(out), out.filename().string(), keptPath)) return true;
    if (!ec && besideKept(folderOf(resolved), resolved.filename().string(), keptPath)) return true;
  }
  return false;
}

}  // namespace mb
