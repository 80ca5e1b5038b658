// The game's host events and host messages inside a real JVM: every event reaches the host
// class's deliverMessage, and what the host sends back reaches the game's receiver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "engine/host/JniHostBridge.h"
#include "game/app/HostEvents.h"
#include "game/app/ToolJni.h"
#include "tests/support/JavaHost.h"

namespace {

using namespace mbtest;

class RecordingReceiver : public HostMessageReceiver {
 public:
  void receiveMessage(const char* text, int number) override {
    messages.push_back(std::string(text) + "|" + std::to_string(number));
  }
  std::vector<std::string> messages;
};

class JniHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testVm(), nullptr) << "the JVM did not start";
    mb::HostBridge::install(std::make_unique<mb::JniHostBridge>(testVm()));
    refuse(nullptr);
    takeReceived();
  }
  // The bridge lets go of the VM while the test is there to see it.
  void TearDown() override { mb::HostBridge::install(nullptr); }
};

TEST_F(JniHostTest, EveryGameEventArrivesInJavaInOrder) {
  std::vector<std::string> expected;
  for (const auto& info : kHostEvents) {
    sendHostEvent(info.event);
    expected.push_back(std::string(info.text) + "|" + std::to_string(info.number));
  }
  EXPECT_EQ(takeReceived(), expected);
  EXPECT_EQ(expected.front(), "Enter MainMenu|0");
  EXPECT_EQ(expected.back(), "Exit|8");
}

TEST_F(JniHostTest, WinningAndLosingBothSendGameOverSeven) {
  sendHostEvent(HostEvent::GameOver);
  sendHostEvent(HostEvent::GameOver);
  EXPECT_EQ(takeReceived(), (std::vector<std::string>{"Game Over|7", "Game Over|7"}));
}

TEST_F(JniHostTest, MessagesFromJavaReachTheReceiverAtTheNextDrain) {
  RecordingReceiver receiver;
  ToolJni::init()->messageReceiver = &receiver;
  sendFromJava(u"\u00DCbung", 12);
  sendFromJava(u"ping", 13);
  EXPECT_TRUE(receiver.messages.empty());
  mb::HostInbox::shared().drain();
  EXPECT_EQ(receiver.messages, (std::vector<std::string>{"\xC3\x9C"
                                                         "bung|12",
                                                         "ping|13"}));
}

TEST_F(JniHostTest, HostMessagesWithoutReceiverOrWithNullTextAreDropped) {
  ToolJni::init();
  sendNullFromJava(9);
  EXPECT_EQ(mb::HostInbox::shared().pending(), 0u);

  sendFromJava(u"ping", 1);
  EXPECT_EQ(mb::HostInbox::shared().pending(), 1u);
  EXPECT_EQ(mb::HostInbox::shared().drain(), 1u);  // no receiver: taken and dropped
  EXPECT_EQ(mb::HostInbox::shared().pending(), 0u);
}

}  // namespace
