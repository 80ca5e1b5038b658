#pragma once
// A texture container read in parts. The map sheet holds five map sets in one picture of
// almost 60 MB decoded, of which a battle shows one set; decoding it whole only to copy a few
// regions out would make that picture the largest thing the program ever holds. Instead the
// compressed payload (under a megabyte) is kept, deciphered, and one pass over it checks its
// checksum and notes where inflating can resume (the inflate state at a block boundary and
// the 32 KiB of pixels before it, kept deflated). A rectangle is then read by inflating only
// from the resume point before its first row to the end of its last, a few rows at a time.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/sprite/TextureKey.h"

namespace mb {

class ContainerParts {
 public:
  // Reads the container's header and keeps its payload (deciphered with `key` when it is
  // enciphered); the pass over the payload is made later (index()). Null, with the reason in
  // `error`, when the header is not a container's or the key is missing.
  static std::shared_ptr<ContainerParts> open(std::span<const std::uint8_t> bytes,
                                              const TextureKey* key, std::string* error = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  // Makes the pass over the payload now; false when it does not inflate to the header's size
  // or its checksum differs. Safe to call from several threads: the pass is made once.
  bool index() const;
  // Starts the pass on a worker thread (where the build has threads), so that the first
  // region asked for does not wait for all of it.
  void indexAhead() const;

  // The pixels of the rectangle at (x, y) of w x h pixels, rows top first, w * h * 4 bytes.
  // Empty when the rectangle leaves the picture or the payload is damaged.
  std::vector<std::uint8_t> region(int x, int y, int w, int h) const;
  // All of it, as a plain decode gives it.
  std::vector<std::uint8_t> whole() const { return region(0, 0, width_, height_); }

  // Bytes held: the payload and the resume points (making the pass if it was not made).
  std::size_t heldBytes() const;

  struct ResumePoint {
    std::uint64_t out = 0;  // pixel bytes before it
    std::uint64_t in = 0;   // payload bytes before it (the first of them partly, see `bits`)
    int bits = 0;           // bits of the byte before `in` that still belong to it
    std::vector<std::uint8_t> window;  // the 32 KiB of pixel bytes before it, deflated
  };

  ContainerParts() = default;

 private:
  struct Index {
    bool ok = false;
    std::vector<ResumePoint> points;
  };
  Index build() const;
  const Index& indexed() const;

  int width_ = 0;
  int height_ = 0;
  std::uint32_t crc_ = 0;
  std::vector<std::uint8_t> payload_;  // the zlib stream, deciphered
  mutable std::once_flag started_;
  mutable std::shared_future<Index> index_;
};

}  // namespace mb
