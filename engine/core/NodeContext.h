#pragma once
// Where a node's timers, actions and input listeners live: the scheduler that runs them and
// the dispatcher that delivers input to them. The director owns both and hands them down; the
// node tree only holds them, so the nodes never reach up to the director.
namespace mb {

class Scheduler;
class EventDispatcher;

struct NodeContext {
  Scheduler* scheduler = nullptr;
  EventDispatcher* dispatcher = nullptr;
  constexpr bool operator==(const NodeContext&) const = default;
};

}  // namespace mb
