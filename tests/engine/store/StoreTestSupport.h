#pragma once
// Helpers for the settings store tests: a private temporary folder and whole-file access.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace mb::testing {

// A fresh folder, removed with everything in it (tests/support/TempFolder.h).
using TempFolder = mbtest::TempFolder;

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

inline ino_t inodeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A string literal with embedded NUL bytes, all of it.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

inline std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// Floats whose text form is easy to get wrong: signed zero, the denormal range, the extremes,
// decimals without an exact binary form and sums that differ from the decimal they suggest.
inline std::vector<float> trickyFloats() {
  float sum = 1.2f;
  for (int i = 0; i < 5; ++i) sum += 0.2f;
  return {0.0f,
          -0.0f,
          std::numeric_limits<float>::denorm_min(),
          -std::numeric_limits<float>::denorm_min(),
          std::nextafter(FLT_MIN, 0.0f),  // largest denormal
          FLT_MIN,
          FLT_MAX,
          -FLT_MAX,
          std::nextafter(FLT_MAX, 0.0f),
          FLT_EPSILON,
          std::nextafter(1.0f, 2.0f),
          std::nextafter(1.0f, 0.0f),
          0.1f,
          1.1f,
          1.2f,
          0.8f,
          1.4f,
          sum,
          1.0f / 3.0f,
          140.0f,
          16777216.0f,
          16777218.0f,
          123456.789f,
          -2.5e-38f,
          std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()};
}

}  // namespace mb::testing
