#include "engine/platform/FileUtils.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace mb {

FileUtils& FileUtils::shared() {
  static FileUtils files;
  return files;
}

void FileUtils::setContentRoot(const std::string& dir) { root_ = dir.empty() ? "." : dir; }

std::string FileUtils::fullPath(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  if (root_.empty() || root_.back() == '/') return root_ + path;
  return root_ + "/" + path;
}

bool FileUtils::exists(const std::string& path) const {
  struct stat st {};
  return ::stat(fullPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::uint8_t>> FileUtils::readBytes(const std::string& path) const {
  std::ifstream in(fullPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

std::optional<std::string> FileUtils::readText(const std::string& path) const {
  auto bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace mb
