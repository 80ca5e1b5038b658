/*
 * Answers host calls by logging and recording them: nothing is forwarded, and each call reports
 * success.
 */
#include "engine/host/DesktopHostBridge.h"

#include "engine/core/Log.h"

namespace mb {

bool DesktopHostBridge::callStatic(const std::string& className, const std::string& method,
                                   const std::string& text, int number) {
  logDebug("[host] %s %d", text.c_str(), number);
  calls_.push_back({className, method, text, number});
  // The oldest call is dropped beyond kKept, while total_ still counts it.
  if (calls_.size() > kKept) calls_.pop_front();
  ++total_;
  return true;
}

nlohmann::json DesktopHostBridge::dump() const {
  nlohmann::json events = nlohmann::json::array();
  for (const auto& call : calls_) events.push_back({call.text, call.number});
  return events;
}

}  // namespace mb
