#pragma once
// The clock behind the game's calls to time(): the real wall clock by default, or pinned to
// a start second that then advances with game time (60 frames = 1 s), so that runs which
// reseed from the clock are reproducible.
#include <cstdint>
#include <ctime>

namespace mb {

class GameClock {
 public:
  static GameClock& shared();
  // Pins the clock at `startSeconds`; from then on it advances only through advanceFrame().
  void pin(std::int64_t startSeconds);
  void unpin();
  bool pinned() const { return pinned_; }
  // Whole seconds, as the C library's time() gives them.
  std::time_t now() const;
  // One fixed frame of game time has passed.
  void advanceFrame() { ++frames_; }
  std::int64_t frames() const { return frames_; }

 private:
  bool pinned_ = false;
  std::int64_t start_ = 0;
  std::int64_t frames_ = 0;
};

// The game's time(): whole seconds from GameClock.
inline std::time_t gameTime() { return GameClock::shared().now(); }

}  // namespace mb
