// The queue between the host's threads and the main thread, without a JVM.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/host/HostBridge.h"

namespace {

// Keeps the thread the handler ran on along with the message, so a test can prove that delivery
// happens on the draining thread and not on the sender's.
struct Message {
  std::string text;
  int number;
  std::thread::id thread;
};

// The inbox is one shared object, so it is reset on both sides of each test. The reset at the end
// matters as well: the handler captures this fixture and must not outlive it.
class HostInboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inbox().reset();
    inbox().setHandler([this](const std::string& text, int number) {
      received.push_back({text, number, std::this_thread::get_id()});
    });
  }
  void TearDown() override { inbox().reset(); }
  static mb::HostInbox& inbox() { return mb::HostInbox::shared(); }
  std::vector<Message> received;
};

TEST_F(HostInboxTest, SendersRacingTheDrainKeepTheirOrderAndReachOnlyTheDrainingThread) {
  constexpr int kSenders = 4;
  constexpr int kEach = 200;  // 800 in all: below the capacity, so nothing may be dropped
  std::atomic<int> finished{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    // The sender's number is captured by value because the loop variable changes while the threads
    // run; the counter is atomic and shared by reference.
    senders.emplace_back([s, &finished] {
      for (int i = 0; i < kEach; ++i) mb::HostInbox::shared().post("s" + std::to_string(s), i);
      ++finished;
    });
  }
  while (finished < kSenders) inbox().drain();
  for (auto& t : senders) t.join();
  // A sender may post its last messages after the final drain of the loop and then report itself
  // finished. Once all are joined, one more drain collects what is left.
  inbox().drain();

  ASSERT_EQ(received.size(), static_cast<size_t>(kSenders * kEach));
  // The next number due from each sender. Messages of different senders may interleave freely;
  // only the order within one sender is fixed.
  std::vector<int> next(kSenders, 0);
  for (const auto& m : received) {
    EXPECT_EQ(m.thread, std::this_thread::get_id());
    // The text is the letter s and the sender's number, so "s2" gives 2.
    const int s = std::stoi(m.text.substr(1));
    EXPECT_EQ(m.number, next[s]) << "sender " << s << " out of order";
    next[s] = m.number + 1;
  }
}

TEST_F(HostInboxTest, AFullQueueDropsTheExcessAndTheDrainReportsIt) {
  for (size_t i = 0; i < mb::HostInbox::kCapacity; ++i)
    ASSERT_TRUE(inbox().post("m", static_cast<int>(i)));
  EXPECT_FALSE(inbox().post("over", 1));
  EXPECT_FALSE(inbox().post("over", 2));
  mb::LogCapture log;
  EXPECT_EQ(inbox().drain(), mb::HostInbox::kCapacity);
  EXPECT_EQ(log.count("[host] 2 messages from the host dropped"), 1u);
  // The newest messages are the ones turned away: the last delivered is number kCapacity - 1, and
  // neither "over" message got in.
  EXPECT_EQ(received.back().number, static_cast<int>(mb::HostInbox::kCapacity) - 1);
  // Room again after the drain, and the count starts afresh.
  EXPECT_TRUE(inbox().post("after", 7));
  mb::LogCapture quiet;
  EXPECT_EQ(inbox().drain(), 1u);
  EXPECT_EQ(quiet.count("dropped"), 0u);
}

// A drain takes only what was waiting when it began. Otherwise a handler that answers each message
// with another could keep the main thread in a single drain for ever.
TEST_F(HostInboxTest, MessagesPostedWhileDrainingWaitForTheNextFrame) {
  inbox().setHandler([this](const std::string& text, int number) {
    received.push_back({text, number, std::this_thread::get_id()});
    if (number == 1) mb::HostInbox::shared().post("echo", 2);
  });
  inbox().post("first", 1);
  EXPECT_EQ(inbox().drain(), 1u);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(inbox().pending(), 1u);
  EXPECT_EQ(inbox().drain(), 1u);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].text, "echo");
}

// Messages are not saved up for a handler set later: the drain still counts both and empties the
// queue.
TEST_F(HostInboxTest, WithoutHandlerMessagesAreTakenAndDropped) {
  inbox().setHandler(nullptr);
  inbox().post("a", 1);
  inbox().post("b", 2);
  EXPECT_EQ(inbox().drain(), 2u);
  EXPECT_EQ(inbox().pending(), 0u);
  EXPECT_TRUE(received.empty());
}

}  // namespace
