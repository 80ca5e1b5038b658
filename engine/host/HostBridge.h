#pragma once
// The game's channel to the program that hosts it (on a phone, the Java activity).
// Outgoing: calls of a static host method that takes a string and an int. Incoming: messages
// the host may post from any of its own threads at any time; they wait in HostInbox until
// the main thread drains it at the start of a frame, so game code only ever sees them on the
// main thread and never races with the frame.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace mb {

class HostBridge {
 public:
  // The one method shape the game calls on its host: (String, int) returning nothing.
  static constexpr const char* kStringIntSignature = "(Ljava/lang/String;I)V";

  virtual ~HostBridge() = default;
  // Calls the static method `method` (shape above) of the host class `className`, given
  // slash-separated ("com/example/Tool"), with `text` (UTF-8) and `number`. Returns false
  // when the class or method is missing or the host method failed; the game goes on either
  // way.
  virtual bool callStatic(const std::string& className, const std::string& method,
                          const std::string& text, int number) = 0;
  // The calls this bridge recorded, oldest first, as [[text, number], ...] for the state
  // dump; bridges that keep no record give an empty list.
  virtual nlohmann::json dump() const { return nlohmann::json::array(); }

  // The bridge in use, or null while none is installed (calls then go nowhere).
  static HostBridge* current();
  // Main thread. Replaces (and destroys) the bridge in use; null uninstalls it.
  static void install(std::unique_ptr<HostBridge> bridge);
};

// The installed bridge's record for the state dump (empty without a bridge).
nlohmann::json dumpHostEvents();

// Messages from the host, waiting for the main thread.
class HostInbox {
 public:
  // A host that floods the game cannot make the queue grow without bound; what does not
  // fit is dropped and counted.
  static constexpr std::size_t kCapacity = 1024;
  using Handler = std::function<void(const std::string& text, int number)>;

  static HostInbox& shared();

  // Any thread. Queues one message; false when the queue was full and it was dropped.
  bool post(std::string text, int number);
  // Main thread, at the start of a frame: hands every queued message, oldest first, to the
  // handler (without one they are dropped). Messages posted meanwhile, by other threads or
  // by the handler itself, wait for the next drain. Returns how many were taken.
  std::size_t drain();
  // Main thread. Who gets the drained messages; an empty function drops them.
  void setHandler(Handler handler);
  std::size_t pending() const;
  // Forgets the queue, the drop count and the handler (tests).
  void reset();

 private:
  struct Message {
    std::string text;
    int number;
  };
  mutable std::mutex mutex_;
  std::deque<Message> queue_;
  std::size_t dropped_ = 0;
  Handler handler_;  // main thread only, never touched under the lock
};

}  // namespace mb
