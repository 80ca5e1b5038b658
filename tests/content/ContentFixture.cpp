/*
 * Reads a whole file as raw bytes; a file that cannot be opened gives an empty vector.
 */
#include "tests/content/ContentFixture.h"

#include <fstream>
#include <iterator>

namespace mb::content::test {

std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace mb::content::test
