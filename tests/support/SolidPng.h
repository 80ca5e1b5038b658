#pragma once
// Writes a real PNG file of one colour at any size, a row at a time: a 16384 x 16384 picture
// (1 GiB decoded) takes about a megabyte on disk and a few of memory to make, so a test can
// hand the game a picture far larger than it may hold decoded without holding it itself.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mbtest {

namespace solid_png_detail {

inline void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// One chunk: length, type, data, CRC of type and data.
inline void writeChunk(std::ofstream& file, const char (&type)[5],
                       const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk;
  putU32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  putU32(chunk, static_cast<std::uint32_t>(crc));
  file.write(reinterpret_cast<const char*>(chunk.data()),
             static_cast<std::streamsize>(chunk.size()));
}

}  // namespace solid_png_detail

// True when the whole file was written.
inline bool writeSolidPng(const std::filesystem::path& path, int width, int height,
                          std::array<std::uint8_t, 4> rgba) {
  using namespace solid_png_detail;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file.write(reinterpret_cast<const char*>(signature), sizeof signature);
  std::vector<std::uint8_t> header;
  putU32(header, static_cast<std::uint32_t>(width));
  putU32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  writeChunk(file, "IHDR", header);

  // Each row: filter byte 0, then the colour width times.
  std::vector<std::uint8_t> row(1 + static_cast<size_t>(width) * 4);
  for (size_t i = 1; i < row.size(); ++i) row[i] = rgba[(i - 1) % 4];
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::vector<std::uint8_t> out(1 << 20);
  for (int y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    int status = Z_OK;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      const size_t made = out.size() - z.avail_out;
      if (made > 0)
        writeChunk(file, "IDAT", std::vector<std::uint8_t>(out.begin(), out.begin() + made));
    } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
  }
  deflateEnd(&z);
  writeChunk(file, "IEND", {});
  return static_cast<bool>(file);
}

}  // namespace mbtest
