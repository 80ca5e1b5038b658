#include "engine/platform/FileUtils.h"

#include <cstdio>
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
  return readFileText(fullPath(path));
}

std::optional<std::string> readFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

bool writeFileReplacing(const std::string& path, std::string_view bytes, const char* tempSuffix) {
  const std::string temp = path + tempSuffix;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace mb
