#include "engine/sprite/ContainerParts.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/Threads.h"
#include "engine/sprite/Picture.h"

namespace mb {

namespace {

constexpr std::size_t kWindow = 32768;  // deflate's largest distance back
// Pixel bytes between resume points: a region read inflates at most this much before its
// first row. Each point costs a deflated window (the map sheet's 57 of them 60 KB in all).
constexpr std::uint64_t kSpacing = std::uint64_t{1} << 20;
// Pixel bytes inflated per step of a region read: a few rows of the widest sheet.
constexpr std::size_t kStep = std::size_t{64} << 10;

std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Inflate's input and output sizes are 32-bit; the payload and the steps stay far below.
uInt sizeOf(std::size_t n) { return static_cast<uInt>(std::min<std::size_t>(n, 1u << 30)); }

// A resume point's window is kept deflated: the sheets' pixels are mostly runs that pack a
// 32 KiB window into a few hundred bytes, and it is inflated only when a region starts there.
std::vector<std::uint8_t> packWindow(const std::uint8_t* window) {
  uLongf size = compressBound(kWindow);
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, window, kWindow, 1) != Z_OK) return {};
  packed.resize(size);
  packed.shrink_to_fit();
  return packed;
}

bool unpackWindow(const std::vector<std::uint8_t>& packed, std::uint8_t* window) {
  uLongf size = kWindow;
  return uncompress(window, &size, packed.data(), sizeOf(packed.size())) == Z_OK && size == kWindow;
}

}  // namespace

std::shared_ptr<ContainerParts> ContainerParts::open(std::span<const std::uint8_t> bytes,
                                                     const TextureKey* key, std::string* error) {
  auto header = readTextureContainer(bytes, false, key, error);
  if (!header) return nullptr;
  auto parts = std::make_shared<ContainerParts>();
  parts->width_ = header->width;
  parts->height_ = header->height;
  parts->crc_ = readU32(bytes.data() + 20);
  parts->payload_.assign(bytes.begin() + kTextureContainerHeaderSize, bytes.end());
  if (bytes[6] & 1) {  // the enciphered flag; readTextureContainer made sure of the key
    applyTextureKeystream(*key, parts->payload_.data(), parts->payload_.size());
    parts->key_ = *key;
  }
  parts->payloadSize_ = parts->payload_.size();
  parts->payloadCrc_ =
      static_cast<std::uint32_t>(crc32(0L, parts->payload_.data(), sizeOf(parts->payload_.size())));
  return parts;
}

bool ContainerParts::havePayload() const {
  if (!payload_.empty()) return true;
  if (!reread_) return false;
  std::vector<std::uint8_t> bytes = reread_();
  auto header = readTextureContainer(bytes, false, key_ ? &*key_ : nullptr);
  if (!header || header->width != width_ || header->height != height_ ||
      bytes.size() - kTextureContainerHeaderSize != payloadSize_)
    return false;
  std::vector<std::uint8_t> payload(bytes.begin() + kTextureContainerHeaderSize, bytes.end());
  if (bytes[6] & 1) applyTextureKeystream(*key_, payload.data(), payload.size());
  // The resume points belong to the payload they were found in.
  if (crc32(0L, payload.data(), sizeOf(payload.size())) != payloadCrc_) return false;
  payload_ = std::move(payload);
  return true;
}

void ContainerParts::dropPayload() const {
  // The pass reads the payload unlocked: it must be over.
  if (!reread_ || !passDone_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(payloadLock_);
  std::vector<std::uint8_t>().swap(payload_);
}

ContainerParts::Index ContainerParts::build() const {
  Index index;
  z_stream s{};
  if (inflateInit2(&s, 15) != Z_OK) return index;
  std::vector<std::uint8_t> window(kWindow), ordered(kWindow);
  s.next_in = const_cast<Bytef*>(payload_.data());
  s.avail_in = sizeOf(payload_.size());
  std::uint64_t in = 0, out = 0, last = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  int rc = Z_OK;
  for (;;) {
    if (s.avail_out == 0) {
      s.next_out = window.data();
      s.avail_out = kWindow;
    }
    Bytef* const from = s.next_out;
    const uInt roomBefore = s.avail_out, inBefore = s.avail_in;
    // Stops at every block boundary, where inflating can later resume.
    rc = inflate(&s, Z_BLOCK);
    const uInt produced = roomBefore - s.avail_out;
    crc = crc32(crc, from, produced);
    out += produced;
    in += inBefore - s.avail_in;
    if (rc == Z_STREAM_END || rc != Z_OK) break;
    const bool atBoundary = (s.data_type & 128) && !(s.data_type & 64);
    if (atBoundary && (index.points.empty() || out - last >= kSpacing)) {
      ResumePoint p;
      p.out = out;
      p.in = in;
      p.bits = s.data_type & 7;
      // The window holds the newest bytes before its free space and the older ones after it.
      const std::size_t newest = kWindow - std::min<std::size_t>(s.avail_out, kWindow);
      std::memcpy(ordered.data(), window.data() + newest, kWindow - newest);
      std::memcpy(ordered.data() + (kWindow - newest), window.data(), newest);
      p.window = packWindow(ordered.data());
      if (p.window.empty()) {
        rc = Z_MEM_ERROR;
        break;
      }
      index.points.push_back(std::move(p));
      last = out;
    }
  }
  inflateEnd(&s);
  index.ok = rc == Z_STREAM_END && s.avail_in == 0 &&
             out == std::uint64_t(width_) * std::uint64_t(height_) * 4 && crc == crc_ &&
             !index.points.empty();
  if (!index.ok) index.points.clear();
  return index;
}

const ContainerParts::Index& ContainerParts::indexed() const {
  std::call_once(started_, [this] {
    index_ = std::async(std::launch::deferred, [this] { return build(); }).share();
  });
  const Index& index = index_.get();
  passDone_.store(true, std::memory_order_release);
  return index;
}

bool ContainerParts::index() const { return indexed().ok; }

void ContainerParts::indexAhead() const {
  if (!kThreadsAvailable) return;
  std::call_once(started_, [this] {
    index_ = std::async(std::launch::async, [this] { return build(); }).share();
  });
}

std::vector<std::uint8_t> ContainerParts::region(int x, int y, int w, int h) const {
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > width_ - w || y > height_ - h) return {};
  const Index& index = indexed();
  if (!index.ok) return {};
  const std::uint64_t stride = std::uint64_t(width_) * 4;
  const std::uint64_t begin = std::uint64_t(y) * stride + std::uint64_t(x) * 4;
  const std::uint64_t end = std::uint64_t(y + h - 1) * stride + std::uint64_t(x + w) * 4;
  // The last resume point at or before the region's first byte.
  auto after = std::upper_bound(index.points.begin(), index.points.end(), begin,
                                [](std::uint64_t at, const ResumePoint& p) { return at < p.out; });
  const ResumePoint& from = *(after - 1);

  std::lock_guard<std::mutex> hold(payloadLock_);
  if (!havePayload()) return {};
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return {};
  if (from.bits) inflatePrime(&s, from.bits, payload_[from.in - 1] >> (8 - from.bits));
  if (from.out > 0) {
    std::vector<std::uint8_t> window(kWindow);
    if (!unpackWindow(from.window, window.data())) {
      inflateEnd(&s);
      return {};
    }
    inflateSetDictionary(&s, window.data(), sizeOf(window.size()));
  }
  s.next_in = const_cast<Bytef*>(payload_.data() + from.in);
  s.avail_in = sizeOf(payload_.size() - from.in);

  std::vector<std::uint8_t> result(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::vector<std::uint8_t> step(kStep);
  const std::uint64_t rowBytes = std::uint64_t(w) * 4;
  std::uint64_t at = from.out;
  bool ok = true;
  while (at < end) {
    s.next_out = step.data();
    s.avail_out = sizeOf(step.size());
    const int rc = inflate(&s, Z_NO_FLUSH);
    const std::uint64_t produced = step.size() - s.avail_out;
    // Copies what of the step falls inside the region, row by row.
    const std::uint64_t stepEnd = at + produced;
    if (stepEnd > begin) {
      const std::uint64_t firstRow = std::max<std::uint64_t>(y, at / stride);
      const std::uint64_t lastRow = std::min<std::uint64_t>(y + h - 1, (stepEnd - 1) / stride);
      for (std::uint64_t row = firstRow; row <= lastRow; ++row) {
        const std::uint64_t rowFrom = row * stride + std::uint64_t(x) * 4;
        const std::uint64_t a = std::max(rowFrom, at), b = std::min(rowFrom + rowBytes, stepEnd);
        if (a >= b) continue;
        std::memcpy(result.data() + (row - y) * rowBytes + (a - rowFrom), step.data() + (a - at),
                    b - a);
      }
    }
    at = stepEnd;
    if (at >= end) break;
    if (rc != Z_OK || produced == 0) {
      ok = false;
      break;
    }
  }
  inflateEnd(&s);
  if (!ok) return {};
  return result;
}

std::size_t ContainerParts::heldBytes() const {
  const Index& index = indexed();
  std::lock_guard<std::mutex> hold(payloadLock_);
  std::size_t bytes = payload_.size();
  for (const ResumePoint& p : index.points) bytes += p.window.size() + sizeof p;
  return bytes;
}

}  // namespace mb
