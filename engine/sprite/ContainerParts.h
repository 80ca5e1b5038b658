#pragma once
// A texture container read in parts. The map sheet holds five map sets in one picture of
// almost 60 MB decoded, of which a battle shows one set; decoding it whole only to copy a few
// regions out would make that picture the largest thing the program ever holds. Instead the
// compressed payload (under a megabyte) is kept, deciphered, and one pass over it checks its
// checksum and notes where inflating can resume (the inflate state at a block boundary and
// the 32 KiB of pixels before it, kept deflated). A rectangle is then read by inflating only
// from the resume point before its first row to the end of its last, a few rows at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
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

  // Where the container's bytes can be read again (its file). With it, dropPayload() lets the
  // payload go between reads of regions; the next read takes it from the file again and
  // reads nothing if the file no longer holds the same payload.
  using Reread = std::function<std::vector<std::uint8_t>()>;
  void setReread(Reread reread) { reread_ = std::move(reread); }
  // Frees the payload once the pass over it is done, when it can be read again.
  void dropPayload() const;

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

  // The payload, read again when it was dropped; false when it cannot be had.
  bool havePayload() const;

  int width_ = 0;
  int height_ = 0;
  std::uint32_t crc_ = 0;
  std::optional<TextureKey> key_;
  Reread reread_;
  std::uint32_t payloadCrc_ = 0;  // of the deciphered payload, to know it again
  std::size_t payloadSize_ = 0;
  mutable std::mutex payloadLock_;  // region reads and dropPayload() may come from any thread
  mutable std::vector<std::uint8_t> payload_;  // the zlib stream, deciphered; empty once dropped
  mutable std::atomic<bool> passDone_{false};  // the pass is over: the payload may be dropped
  mutable std::once_flag started_;
  mutable std::shared_future<Index> index_;
};

}  // namespace mb
