// Counts the frames a windowed program shows under Xvfb, whatever it draws with: loaded with
// LD_PRELOAD, it counts the program's images put on its X windows (XShmPutImage and
// XPutImage, through which Mesa's software rasterizer and SDL's software surfaces show each
// frame) into a counter of 8 bytes in the file named by MB_PRESENT_COUNT, kept in shared
// memory so that it is current however the program ends. bench_peers.sh reads it to give
// programs that cannot be told how many frames to run their CPU per frame.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t>* counter() {
  static std::atomic<std::uint64_t>* shared = []() -> std::atomic<std::uint64_t>* {
    const char* path = std::getenv("MB_PRESENT_COUNT");
    if (!path || !*path) return nullptr;
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0) return nullptr;
    void* at = MAP_FAILED;
    if (ftruncate(fd, sizeof(std::uint64_t)) == 0)
      at = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint64_t>*>(at);
  }();
  return shared;
}

void count() {
  if (auto* c = counter()) c->fetch_add(1, std::memory_order_relaxed);
}

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The X11 and XShm signatures, with the X types as opaque pointers and integers of their size.
extern "C" int XShmPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX,
                            int srcY, int dstX, int dstY, unsigned width, unsigned height,
                            int sendEvent) {
  using Fn =
      int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned, int);
  static const Fn real = next<Fn>("XShmPutImage");
  count();
  return real ? real(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, sendEvent)
              : 0;
}

extern "C" int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX,
                         int srcY, int dstX, int dstY, unsigned width, unsigned height) {
  using Fn = int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned);
  static const Fn real = next<Fn>("XPutImage");
  count();
  return real ? real(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height) : 0;
}
