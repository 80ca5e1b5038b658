// The game's host events through the desktop host, and messages coming back from the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/host/DesktopHostBridge.h"
#include "engine/host/HostBridge.h"
#include "game/app/HostEvents.h"
#include "game/app/ToolJni.h"

namespace {

class HostBridgeTest : public ::testing::Test {
 protected:
  // On the test's own services: an empty inbox and no ToolJni yet.
  void SetUp() override {
    auto desktop = std::make_unique<mb::DesktopHostBridge>();
    // The raw pointer is taken before the move, because the unique_ptr is empty once install()
    // owns the bridge. It only observes, so a test that installs another host must not use
    // desktop_ afterwards.
    desktop_ = desktop.get();
    mb::HostBridge::install(std::move(desktop));
  }
  mb::DesktopHostBridge* desktop_ = nullptr;
};

// The text is copied into a string, so a recorded message does not depend on how long the sender's
// pointer stays valid.
struct Received {
  std::string text;
  int number;
};

class RecordingReceiver : public HostMessageReceiver {
 public:
  void receiveMessage(const char* text, int number) override { got.push_back({text, number}); }
  std::vector<Received> got;
};

TEST_F(HostBridgeTest, EventTableHoldsTheHostsTextsAndNumbers) {
  // Texts and numbers are written out here instead of being read from kHostEvents, so an
  // accidental change to the table fails this test.
  const std::pair<HostEvent, std::pair<const char*, int>> expected[] = {
      {HostEvent::EnterMainMenu, {"Enter MainMenu", 0}},
      {HostEvent::EnterStatus, {"Enter Status", 1}},
      {HostEvent::EnterSkill, {"Enter Skill", 2}},
      {HostEvent::EnterMap, {"Enter Map", 3}},
      {HostEvent::EnterGame, {"Enter Game", 4}},
      {HostEvent::Pause, {"Pause", 5}},
      {HostEvent::Resume, {"Resume", 6}},
      {HostEvent::GameOver, {"Game Over", 7}},
      {HostEvent::Exit, {"Exit", 8}},
  };
  for (const auto& [event, info] : expected) {
    EXPECT_STREQ(hostEventInfo(event).text, info.first);
    EXPECT_EQ(hostEventInfo(event).number, info.second);
  }
}

TEST_F(HostBridgeTest, DesktopHostLogsAndRecordsEveryEventInOrder) {
  mb::LogCapture log;
  nlohmann::json expected = nlohmann::json::array();
  for (const auto& info : kHostEvents) {
    sendHostEvent(info.event);
    expected.push_back({info.text, info.number});
  }
  // One line per event is asserted first, since front(), back() and index 7 would be invalid on a
  // shorter log.
  ASSERT_EQ(log.lines().size(), kHostEvents.size());
  EXPECT_EQ(log.lines().front(), "[host] Enter MainMenu 0");
  EXPECT_EQ(log.lines()[7], "[host] Game Over 7");
  EXPECT_EQ(log.lines().back(), "[host] Exit 8");
  EXPECT_EQ(mb::dumpHostEvents(), expected);
  for (const auto& call : desktop_->calls()) {
    EXPECT_EQ(call.className, "com/brivok/tool/jni/ToolJni");
    EXPECT_EQ(call.method, "revMessage");
  }
}

TEST_F(HostBridgeTest, DesktopHostKeepsOnlyTheLatestEventsForLongRuns) {
  // A long autoplay run sends a few events per battle; the record must not grow with it.
  const size_t sent = mb::DesktopHostBridge::kKept * 3 + 7;
  mb::LogCapture log;
  // Each call carries its own index as its number, so the numbers left in the record show which
  // calls were kept.
  for (size_t i = 0; i < sent; ++i)
    mb::HostBridge::current()->callStatic("C", "m", "event", static_cast<int>(i));
  EXPECT_EQ(log.lines().size(), sent);
  EXPECT_EQ(desktop_->totalCalls(), sent);
  ASSERT_EQ(desktop_->calls().size(), mb::DesktopHostBridge::kKept);
  // With kKept = K, the calls are numbered 0 to 3K+6. The oldest one kept is therefore 2K+7 and
  // the newest 3K+6.
  EXPECT_EQ(desktop_->calls().front().number,
            static_cast<int>(sent - mb::DesktopHostBridge::kKept));
  EXPECT_EQ(desktop_->calls().back().number, static_cast<int>(sent - 1));
  nlohmann::json dumped = mb::dumpHostEvents();
  ASSERT_EQ(dumped.size(), mb::DesktopHostBridge::kKept);
  EXPECT_EQ(dumped.back(), nlohmann::json({"event", static_cast<int>(sent - 1)}));
}

TEST_F(HostBridgeTest, WithoutAHostEventsGoNowhereAndNothingBreaks) {
  mb::HostBridge::install(nullptr);
  mb::LogCapture log;
  sendHostEvent(HostEvent::EnterGame);
  // Even a null text must pass through quietly when no host is installed.
  ToolJni::init()->sendMessage(nullptr, 3);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(mb::dumpHostEvents(), nlohmann::json::array());
}

TEST_F(HostBridgeTest, HostMessagesReachTheReceiverOnTheMainThreadAtTheDrain) {
  RecordingReceiver receiver;
  // The receiver is a local held by raw pointer, so it has to outlive the drain below.
  ToolJni::init()->messageReceiver = &receiver;
  std::thread host([] {
    mb::HostInbox::shared().post("hello", 1);
    mb::HostInbox::shared().post("again", 2);
  });
  // Joining first makes sure both messages are already posted. The empty receiver then proves that
  // post() only queues, and the order of the two is certain.
  host.join();
  EXPECT_TRUE(receiver.got.empty()) << "nothing may arrive before the main thread drains";
  mb::HostInbox::shared().drain();
  ASSERT_EQ(receiver.got.size(), 2u);
  EXPECT_EQ(receiver.got[0].text, "hello");
  EXPECT_EQ(receiver.got[1].number, 2);
}

TEST_F(HostBridgeTest, HostMessageWithoutReceiverIsDropped) {
  ToolJni* bridge = ToolJni::init();
  EXPECT_EQ(bridge->messageReceiver, nullptr);
  mb::LogCapture log;
  mb::HostInbox::shared().post("ignored", 5);
  // drain() counts the messages it takes from the inbox, whether or not a receiver gets them.
  EXPECT_EQ(mb::HostInbox::shared().drain(), 1u);
  // This goes straight to the bridge without the inbox, so the missing receiver is checked on both
  // paths.
  bridge->deliverMessage("direct", 6);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(ToolJni::init(), bridge);
}

}  // namespace
