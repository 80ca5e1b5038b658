#include "engine/host/HostBridge.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace mb {

HostBridge* HostBridge::current() { return Services::current().hostBridge(); }

void HostBridge::install(std::unique_ptr<HostBridge> bridge) {
  Services::current().setHostBridge(std::move(bridge));
}

nlohmann::json dumpHostEvents() {
  HostBridge* bridge = HostBridge::current();
  return bridge ? bridge->dump() : nlohmann::json::array();
}

HostInbox& HostInbox::shared() { return Services::current().hostInbox(); }

bool HostInbox::post(std::string text, int number) {
  // No logging here: the log belongs to the main thread, and this runs on the host's.
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.size() >= kCapacity) {
    ++dropped_;
    return false;
  }
  queue_.push_back({std::move(text), number});
  return true;
}

std::size_t HostInbox::drain() {
  std::deque<Message> batch;
  std::size_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
    std::swap(dropped, dropped_);
  }
  if (dropped > 0) log("[host] %zu messages from the host dropped: the queue was full", dropped);
  // Delivered outside the lock, so a handler may post and the host thread never waits on
  // game code.
  if (handler_) {
    Handler handler = handler_;  // a handler may replace itself
    for (const auto& message : batch) handler(message.text, message.number);
  }
  return batch.size();
}

void HostInbox::setHandler(Handler handler) { handler_ = std::move(handler); }

std::size_t HostInbox::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void HostInbox::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  dropped_ = 0;
  handler_ = nullptr;
}

}  // namespace mb
