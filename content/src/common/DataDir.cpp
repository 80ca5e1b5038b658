/*
 * Reads content files below one root folder, and writes generated files and the make rules that
 * name their inputs. Each successful readText adds the file's path to read_, and readJson goes
 * through readText, so both kinds of read are recorded. The set has to be complete before it is
 * passed to writeDepFile, because a file read afterwards would not appear in the rule.
 */
#include "content/src/common/DataDir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mb::content {

bool DataDir::exists(const std::string& relative) const {
  return std::filesystem::exists(root_ / relative);
}

std::string DataDir::readText(const std::string& relative) const {
  const auto path = root_ / relative;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Recorded once the file has opened, so a failed read leaves no entry. The set holds a file read
  // twice by the same path once.
  read_.insert(std::filesystem::absolute(path));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

nlohmann::json DataDir::readJson(const std::string& relative) const {
  const std::string text = readText(relative);
  try {
    return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::exception& e) {
    // The parser's own message does not say which file it was reading, so the relative path goes
    // in front.
    throw std::runtime_error(relative + ": " + e.what());
  }
}

std::vector<std::string> readPathList(const std::string& text) {
  std::vector<std::string> paths;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline removes just the newline, so a list saved with CRLF endings would otherwise keep a
    // '\r' on its paths.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    paths.push_back(line);
  }
  return paths;
}

void writeFile(const std::filesystem::path& root, const std::string& relative, const void* data,
               std::size_t size) {
  const auto path = root / relative;
  std::filesystem::create_directories(path.parent_path());
  // Write beside the target and rename, so an interrupted build never leaves half a file.
  const auto temp = path.string() + ".part";
  {
    // The inner block closes the stream before the rename below moves the file into place.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + temp);
  }
  std::filesystem::rename(temp, path);
}

namespace {
std::string escapeDep(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}
}  // namespace

void writeDepFile(const std::filesystem::path& depFile, const std::filesystem::path& target,
                  const std::set<std::filesystem::path>& deps) {
  std::string text = escapeDep(target.string()) + ":";
  for (const auto& d : deps) text += " \\\n  " + escapeDep(d.string());
  text += "\n";
  std::filesystem::create_directories(depFile.parent_path());
  std::ofstream out(depFile, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + depFile.string());
  out << text;
}

}  // namespace mb::content
