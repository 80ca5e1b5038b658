// The engine's host bridge inside a real JVM: calls out to the host class's static method,
// and messages the host sends back through the exported native entry.
#include <dlfcn.h>
#include <jni.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/host/JniHostBridge.h"
#include "tests/support/JavaHost.h"

namespace {

using namespace mbtest;
constexpr const char* kHostClass = kJavaHostClass;

// The thread id is kept so a test can prove on which thread the handler ran, not just what it was
// given.
struct Received {
  std::string text;
  int number;
  std::thread::id thread;
};

class JniBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testVm(), nullptr) << "the JVM did not start";
    // The check above leaves SetUp when the VM is missing, so the bridge is not built around a
    // null VM.
    mb::HostBridge::install(std::make_unique<mb::JniHostBridge>(testVm()));
    // The host class keeps its refusal and its received list inside the JVM, which outlives a
    // single test. Both are cleared here, or a message left by an earlier test would turn up in
    // the next comparison.
    refuse(nullptr);
    takeReceived();
  }
  // The bridge lets go of the VM while the test is there to see it.
  void TearDown() override { mb::HostBridge::install(nullptr); }
  mb::HostBridge& bridge() { return *mb::HostBridge::current(); }
  // What the inbox hands the main thread from now on.
  void recordInbox() {
    // The handler runs on whichever thread calls drain(), which in these tests is the main thread,
    // so the vector needs no lock even while a Java thread is sending.
    mb::HostInbox::shared().setHandler([this](const std::string& text, int number) {
      received.push_back({text, number, std::this_thread::get_id()});
    });
  }
  std::vector<Received> received;
};

// An unmangled name carries no parameter types, so a changed signature would still be found by the
// JVM and then be called with the wrong arguments. This turns such a mismatch into a compile
// error.
static_assert(std::is_same_v<decltype(&Java_com_brivok_tool_jni_ToolJni_sendJniMessage),
                             void (*)(JNIEnv*, jobject, jstring, jint)>,
              "the native entry must have the C type the JVM calls it with");

TEST_F(JniBridgeTest, NativeEntryIsExportedUnderItsJavaName) {
  // An unmangled, exported name is what System.loadLibrary's lookup needs on the phone.
  EXPECT_NE(dlsym(RTLD_DEFAULT, "Java_com_brivok_tool_jni_ToolJni_sendJniMessage"), nullptr);
}

TEST_F(JniBridgeTest, CallsArriveInJavaInOrder) {
  // The host stores a message as its text, a bar and its number, so "Exit" with 8 comes back as
  // "Exit|8".
  EXPECT_TRUE(bridge().callStatic(kHostClass, "revMessage", "Enter MainMenu", 0));
  EXPECT_TRUE(bridge().callStatic(kHostClass, "revMessage", "Exit", 8));
  EXPECT_EQ(takeReceived(), (std::vector<std::string>{"Enter MainMenu|0", "Exit|8"}));
}

TEST_F(JniBridgeTest, TextCrossesAsUtf8BothWays) {
  struct Case {
    std::string sent;
    std::u16string arrives;
  };
  // Broken input costs one U+FFFD per byte: the two bytes of the cut sequence give two, the three
  // bytes of the encoded surrogate give three. The literal is split before "bung" because b is a
  // hex digit and would otherwise be read as part of the \x9C escape.
  const Case cases[] = {
      {"Enter Map", u"Enter Map|3"},
      {"\xC3\x9C"
       "bung \xE2\x98\x83 \xF0\x9D\x84\x9E",
       u"\u00DCbung \u2603 \U0001D11E|3"},
      // Bytes that are not UTF-8 arrive as U+FFFD instead of upsetting the VM.
      {"bad \xFF end", u"bad \uFFFD end|3"},
      {"cut \xE2\x98", u"cut \uFFFD\uFFFD|3"},
      {"\xED\xA0\x80 surrogate", u"\uFFFD\uFFFD\uFFFD surrogate|3"},
      {"", u"|3"},
  };
  for (const auto& c : cases) {
    // Malformed text still counts as delivered: it is repaired on the way, not refused.
    EXPECT_TRUE(bridge().callStatic(kHostClass, "revMessage", c.sent, 3));
    EXPECT_EQ(takeReceived16(), std::vector<std::u16string>{c.arrives}) << c.sent;
  }

  recordInbox();
  sendFromJava(u"\u00DCbung \u2603 \U0001D11E", 12);
  // Half a surrogate pair has no UTF-8 form, so it must come out as U+FFFD, the bytes EF BF BD.
  sendFromJava(u"lone \xD800 half", 13);
  mb::HostInbox::shared().drain();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].text,
            "\xC3\x9C"
            "bung \xE2\x98\x83 \xF0\x9D\x84\x9E");
  EXPECT_EQ(received[0].number, 12);
  EXPECT_EQ(received[1].text, "lone \xEF\xBF\xBD half");
}

TEST_F(JniBridgeTest, ExceptionInRevMessageIsClearedAndLogged) {
  // From here the host throws when it is handed exactly this text; other texts still go through.
  refuse("Pause");
  mb::LogCapture log;
  EXPECT_FALSE(bridge().callStatic(kHostClass, "revMessage", "Pause", 5));
  // Hardly any JNI call is allowed while an exception is pending, so the bridge has to clear it
  // before it returns.
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  EXPECT_EQ(log.count("threw java.lang.IllegalStateException: host refused Pause"), 1u);
  // The game goes on and the next call is delivered.
  EXPECT_TRUE(bridge().callStatic(kHostClass, "revMessage", "Resume", 6));
  // The refused message is in the list too: the host notes it before throwing, so a false result
  // does not mean that Java never saw the call.
  EXPECT_EQ(takeReceived(), (std::vector<std::string>{"Pause|5", "Resume|6"}));
}

TEST_F(JniBridgeTest, MissingClassOrMethodIsSilentlyNotDelivered) {
  mb::LogCapture log;
  // A failed class or method lookup in JNI also raises a Java exception, so each false result is
  // followed by a check that none was left pending.
  EXPECT_FALSE(bridge().callStatic("com/brivok/tool/jni/NoSuchHost", "revMessage", "Exit", 8));
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  EXPECT_FALSE(bridge().callStatic(kHostClass, "noSuchMethod", "Exit", 8));
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  // A method of that name but another shape is not the one asked for.
  EXPECT_FALSE(bridge().callStatic(kHostClass, "takeReceived", "Exit", 8));
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  // A host that lacks the method is treated as normal, unlike one that throws, which is logged.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(takeReceived().empty());
}

TEST_F(JniBridgeTest, ThreadNotAttachedIsAttachedForTheCallOnly) {
  bool delivered = false;
  // Starts as the opposite of the expected answer, so the check cannot pass by default.
  jint afterwards = JNI_OK;
  std::thread worker([&] {
    delivered = bridge().callStatic(kHostClass, "revMessage", "Enter Game", 4);
    void* env = nullptr;
    // Attachment belongs to a thread, so the question has to be asked on the worker itself, after
    // the call and before the thread ends.
    afterwards = testVm()->GetEnv(&env, JNI_VERSION_1_6);
  });
  worker.join();
  EXPECT_TRUE(delivered);
  EXPECT_EQ(afterwards, JNI_EDETACHED);
  EXPECT_EQ(takeReceived(), (std::vector<std::string>{"Enter Game|4"}));
}

TEST_F(JniBridgeTest, MessagesFromAJavaThreadReachTheMainThreadInOrder) {
  recordInbox();
  constexpr int kCount = 500;

  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID start =
      env->GetStaticMethodID(cls, "sendFromThread", "(Ljava/lang/String;I)Ljava/lang/Thread;");
  jstring prefix = env->NewStringUTF("hello");
  // Java returns its Thread object at once, while the messages are still being sent, so that the
  // test can drain alongside it and join it later.
  jobject sender = env->CallStaticObjectMethod(cls, start, prefix, kCount);
  expectNoJavaException(env);
  ASSERT_NE(sender, nullptr);

  // The frame loop's drain, racing with the sender.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The deadline turns a lost message into a failed count below instead of a hang.
  while (received.size() < kCount && std::chrono::steady_clock::now() < deadline) {
    mb::HostInbox::shared().drain();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  jclass threadClass = env->FindClass("java/lang/Thread");
  env->CallVoidMethod(sender, env->GetMethodID(threadClass, "join", "()V"));
  expectNoJavaException(env);
  // The main thread does not return into Java, so nothing frees its local references unless it is
  // done by hand.
  env->DeleteLocalRef(threadClass);
  env->DeleteLocalRef(sender);
  env->DeleteLocalRef(prefix);
  env->DeleteLocalRef(cls);

  ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    // Text and number both carry the index, so a swapped, lost or doubled message shows up, as
    // does a text paired with the wrong number.
    EXPECT_EQ(received[i].text, "hello " + std::to_string(i));
    EXPECT_EQ(received[i].number, i);
    EXPECT_EQ(received[i].thread, std::this_thread::get_id());
  }
}

TEST_F(JniBridgeTest, NullTextIsDroppedAndWithoutHandlerMessagesAreTakenAndDropped) {
  sendNullFromJava(9);
  EXPECT_EQ(mb::HostInbox::shared().pending(), 0u);

  // The send runs on this same thread, so the pending count is exact as soon as it returns.
  sendFromJava(u"ping", 1);
  EXPECT_EQ(mb::HostInbox::shared().pending(), 1u);
  EXPECT_EQ(mb::HostInbox::shared().drain(), 1u);  // no handler: taken and dropped
  EXPECT_EQ(mb::HostInbox::shared().pending(), 0u);
}

}  // namespace
