#pragma once
// The game's end of the host channel. Events go out through the engine's host bridge as
// calls of the host class's static deliverMessage(String, int); messages the host sends back
// reach deliverMessage here on the main thread (the engine queues them from the host's thread)
// and go to messageReceiver, which the game leaves empty, so they are dropped.
#include "engine/core/Ref.h"

// Whoever wants the messages that come from the host.
class HostMessageReceiver {
 public:
  virtual ~HostMessageReceiver() = default;
  virtual void receiveMessage(const char* text, int number) = 0;
};

class ToolJni : public mb::Ref {
 public:
  // The host side's fixed names; they must match the host's own code.
  static constexpr const char* kHostClass = "com/brivok/tool/jni/ToolJni";
  static constexpr const char* kHostMethod = "revMessage";

  // The one instance, created on first use. Creating it takes over the engine's queue of
  // host messages, so the start-up code should call it once before the first frame.
  static ToolJni* init();
  // Lets go of the host message queue and of `made`, an instance init() made (null: none).
  static void forget(ToolJni* made);

  // Sends one event to the host; without a host (or without its class) it goes nowhere.
  void sendMessage(const char* text, int number);
  // Hands one message from the host to messageReceiver, or drops it when none is set.
  void deliverMessage(const char* text, int number);

  HostMessageReceiver* messageReceiver = nullptr;

 private:
  ToolJni() = default;
  ~ToolJni() override = default;
};
