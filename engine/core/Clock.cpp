/*
 * Answers from the wall clock until pinned, then from the start second plus whole seconds of
 * frames: pin(100) gives 101 after 119.
 */
#include "engine/core/Clock.h"
#include "engine/services/Services.h"

namespace mb {

GameClock& GameClock::shared() { return Services::current().clock(); }

void GameClock::pin(std::int64_t startSeconds) {
  pinned_ = true;
  start_ = startSeconds;
  frames_ = 0;
}

void GameClock::unpin() { pinned_ = false; }

std::time_t GameClock::now() const {
  if (!pinned_) return std::time(nullptr);
  return static_cast<std::time_t>(start_ + frames_ / 60);
}

}  // namespace mb
