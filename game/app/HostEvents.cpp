/*
 * Turns an event into its fixed text and number and sends them through ToolJni. The enum value is
 * the index into kHostEvents, so a compile-time check insists that row i holds event i.
 */
#include "game/app/HostEvents.h"

#include <cstddef>

#include "game/app/ToolJni.h"

namespace {
constexpr bool listedInEnumOrder() {
  for (std::size_t i = 0; i < kHostEvents.size(); ++i)
    if (static_cast<std::size_t>(kHostEvents[i].event) != i) return false;
  return true;
}
static_assert(listedInEnumOrder(), "kHostEvents must follow the order of HostEvent");
}  // namespace

const HostEventInfo& hostEventInfo(HostEvent event) {
  // The table is listed in the enum's order.
  return kHostEvents[static_cast<std::size_t>(event)];
}

void sendHostEvent(HostEvent event) {
  const HostEventInfo& info = hostEventInfo(event);
  ToolJni::init()->sendMessage(info.text, info.number);
}
