#pragma once
// The host of the desktop program, which has no Java side: each call becomes one log line
// "[host] TEXT NUMBER" and is recorded, in order, for the state dump.
#include <string>
#include <vector>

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

  bool callStatic(const std::string& className, const std::string& method,
                  const std::string& text, int number) override;
  nlohmann::json dump() const override;
  const std::vector<Call>& calls() const { return calls_; }

 private:
  std::vector<Call> calls_;
};

}  // namespace mb
