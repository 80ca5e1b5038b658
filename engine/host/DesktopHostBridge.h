#pragma once
// The host of the desktop program, which has no Java side: each call becomes one log line
// "[host] TEXT NUMBER" and is recorded, in order, for the state dump. Only the latest calls
// are kept, so hours of play (a few calls per battle) do not grow the heap.
#include <cstddef>
#include <deque>
#include <string>

#include "engine/host/HostBridge.h"

namespace mb {

class DesktopHostBridge : public HostBridge {
 public:
  struct Call {
    std::string className;
    std::string method;
    std::string text;
    int number;
  };

  static constexpr std::size_t kKept = 256;

  bool callStatic(const std::string& className, const std::string& method, const std::string& text,
                  int number) override;
  nlohmann::json dump() const override;
  // The latest kKept calls, oldest first.
  const std::deque<Call>& calls() const { return calls_; }
  // Every call since the start, kept or not.
  std::size_t totalCalls() const { return total_; }

 private:
  std::deque<Call> calls_;
  std::size_t total_ = 0;
};

}  // namespace mb
