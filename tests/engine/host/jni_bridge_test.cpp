// The host bridge against a real JVM started inside this test program, with the stand-in host
// class compiled from java/ at build time.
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
#include "game/app/HostEvents.h"
#include "game/app/ToolJni.h"

namespace {

// Slashes instead of dots, as FindClass expects. The exported native entry spells the same path
// with underscores, so the two have to change together.
constexpr const char* kHostClass = "com/brivok/tool/jni/ToolJni";

// One JVM per process, ever: made on first use and never destroyed.
JavaVM* testVm() {
  // The initialiser of a static local runs once, even if several threads arrive together. A failed
  // start is remembered as null, and SetUp then fails each test with a clear message.
  static JavaVM* vm = [] {
    std::string classPath = std::string("-Djava.class.path=") + MB_HOST_TEST_CLASSES;
    // With -Xcheck:jni the VM itself verifies JNI calls, so misuse by the bridge or by these
    // helpers is reported instead of passing unnoticed.
    std::string options[] = {classPath, "-Xcheck:jni", "-Xmx64m", "-XX:+UseSerialGC",
                             "-XX:TieredStopAtLevel=1"};
    std::vector<JavaVMOption> jvmOptions;
    // Each option holds a bare pointer into its string, so the options array has to stay alive and
    // unchanged until JNI_CreateJavaVM has returned.
    for (auto& o : options) jvmOptions.push_back({o.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(jvmOptions.size());
    args.options = jvmOptions.data();
    // A misspelt or unsupported option makes the start fail instead of being skipped quietly.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&created, &env, &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
    if (!mb::registerHostNatives(static_cast<JNIEnv*>(env), kHostClass)) return created;
    return created;
  }();
  return vm;
}

// A JNIEnv is valid on one thread only, so it is asked for anew each time instead of being stored.
// On a thread that is not attached the result is null, so the helpers built on this must run on
// the thread that started the VM.
JNIEnv* mainEnv() {
  void* env = nullptr;
  testVm()->GetEnv(&env, JNI_VERSION_1_6);
  return static_cast<JNIEnv*>(env);
}

// JNI hands out modified UTF-8 here, in which a character beyond U+FFFF takes six bytes instead of
// four. That does for plain ASCII texts; tests with other characters read the UTF-16 form through
// takeReceived16(). The copy has to be made before the buffer is released.
std::string toUtf8(JNIEnv* env, jstring s) {
  const char* chars = env->GetStringUTFChars(s, nullptr);
  std::string out = chars;
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

// Returns a new local reference on each call, which the caller has to delete.
jclass hostClass(JNIEnv* env) { return env->FindClass(kHostClass); }

// Every helper checks after its Java call, as JNI asks; an exception here is a test failure.
void expectNoJavaException(JNIEnv* env) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "unexpected Java exception";
  }
}

// Works for static host methods that take nothing and return a String array; the signature is
// fixed in the lookup. The result is copied into C++ strings, so no Java reference outlives the
// call.
std::vector<std::string> callStringArray(const char* method) {
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID id = env->GetStaticMethodID(cls, method, "()[Ljava/lang/String;");
  auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, id));
  expectNoJavaException(env);
  std::vector<std::string> out;
  for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    out.push_back(toUtf8(env, s));
    // Each element fetched adds a local reference, and without this a long list would pile them up
    // until the array had been read.
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(array);
  env->DeleteLocalRef(cls);
  return out;
}

std::vector<std::string> takeReceived() { return callStringArray("takeReceived"); }

// The same in UTF-16, exactly as Java holds it.
std::vector<std::u16string> takeReceived16() {
  // Goes through the same Java method as takeReceived(), so either one empties the list and a
  // message can be read by just one of them.
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID id = env->GetStaticMethodID(cls, "takeReceived", "()[Ljava/lang/String;");
  auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, id));
  expectNoJavaException(env);
  std::vector<std::u16string> out;
  for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    // The length counts UTF-16 units, not characters: U+1D11E takes two. Copying the units
    // unconverted lets a test see exactly what the bridge produced.
    std::u16string text(static_cast<size_t>(env->GetStringLength(s)), u'\0');
    env->GetStringRegion(s, 0, env->GetStringLength(s), reinterpret_cast<jchar*>(text.data()));
    out.push_back(text);
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(array);
  env->DeleteLocalRef(cls);
  return out;
}

// A null text is passed on as a Java null, which SetUp uses to lift the refusal set by an earlier
// test.
void refuse(const char* text) {
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID id = env->GetStaticMethodID(cls, "refuse", "(Ljava/lang/String;)V");
  jstring s = text ? env->NewStringUTF(text) : nullptr;
  env->CallStaticVoidMethod(cls, id, s);
  expectNoJavaException(env);
  if (s) env->DeleteLocalRef(s);
  env->DeleteLocalRef(cls);
}

// Calls the host class's native sendJniMessage from Java code on this thread.
void sendFromJava(const std::u16string& text, int number) {
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID id = env->GetStaticMethodID(cls, "sendJniMessage", "(Ljava/lang/String;I)V");
  // The length is passed explicitly and the units are taken as they are, so even half a surrogate
  // pair gets into the Java string, which NewStringUTF could not be relied on to do.
  jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()),
                             static_cast<jsize>(text.size()));
  // The arguments travel through a variadic call, where nothing converts them to the Java
  // parameter type, so the number has to be a jint already.
  env->CallStaticVoidMethod(cls, id, s, static_cast<jint>(number));
  expectNoJavaException(env);
  env->DeleteLocalRef(s);
  env->DeleteLocalRef(cls);
}

struct Received {
  std::string text;
  int number;
  std::thread::id thread;
};

// Stands in for the game's receiver. It copies each text into a string of its own, so the list
// stays valid whatever becomes of the pointer after the call, and notes the thread that delivered
// it.
class RecordingReceiver : public HostMessageReceiver {
 public:
  void receiveMessage(const char* text, int number) override {
    messages.push_back({text, number, std::this_thread::get_id()});
  }
  std::vector<Received> messages;
};

// The bridge, the inbox, ToolJni and the Java host all keep state beyond a single test. SetUp
// therefore brings all four to a known start, and TearDown takes the bridge away before resetting
// the native side.
class JniBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testVm(), nullptr) << "the JVM did not start";
    mb::HostBridge::install(std::make_unique<mb::JniHostBridge>(testVm()));
    mb::HostInbox::shared().reset();
    ToolJni::resetForTests();
    refuse(nullptr);
    takeReceived();
  }
  void TearDown() override {
    mb::HostBridge::install(nullptr);
    // A test's receiver is a local of its body and no longer exists here, so a message delivered
    // to it now would reach a dead object.
    ToolJni::resetForTests();
    mb::HostInbox::shared().reset();
  }
  mb::HostBridge& bridge() { return *mb::HostBridge::current(); }
};

// The name alone does not tell the JVM what the function takes, so the parameter types are pinned
// at compile time: the environment, the object, the text and the number.
static_assert(std::is_same_v<decltype(&Java_com_brivok_tool_jni_ToolJni_sendJniMessage),
                             void (*)(JNIEnv*, jobject, jstring, jint)>,
              "the native entry must have the C type the JVM calls it with");

TEST_F(JniBridgeTest, NativeEntryIsExportedUnderItsJavaName) {
  // An unmangled, exported name is what System.loadLibrary's lookup needs on the phone.
  EXPECT_NE(dlsym(RTLD_DEFAULT, "Java_com_brivok_tool_jni_ToolJni_sendJniMessage"), nullptr);
}

TEST_F(JniBridgeTest, EveryGameEventArrivesInJavaInOrder) {
  std::vector<std::string> expected;
  // Walks the event table itself, so an event added there is covered without touching this test.
  for (const auto& info : kHostEvents) {
    sendHostEvent(info.event);
    expected.push_back(std::string(info.text) + "|" + std::to_string(info.number));
  }
  EXPECT_EQ(takeReceived(), expected);
  // The expected list comes from the same table as the messages and would follow a wrong edit.
  // These two literals pin its ends to what the host must see.
  EXPECT_EQ(expected.front(), "Enter MainMenu|0");
  EXPECT_EQ(expected.back(), "Exit|8");
}

TEST_F(JniBridgeTest, WinningAndLosingBothSendGameOverSeven) {
  // Sending the same event twice must give two messages; a repeat is not folded into the first.
  sendHostEvent(HostEvent::GameOver);
  sendHostEvent(HostEvent::GameOver);
  EXPECT_EQ(takeReceived(), (std::vector<std::string>{"Game Over|7", "Game Over|7"}));
}

TEST_F(JniBridgeTest, TextCrossesAsUtf8BothWays) {
  struct Case {
    std::string sent;
    std::u16string arrives;
  };
  // Covers ASCII, two-, three- and four-byte characters, three kinds of broken input and the empty
  // text. Each bad byte becomes its own U+FFFD, and an empty text still arrives, as "|3".
  const Case cases[] = {
      {"Enter Map", u"Enter Map|3"},
      {"\xC3\x9C" "bung \xE2\x98\x83 \xF0\x9D\x84\x9E", u"\u00DCbung \u2603 \U0001D11E|3"},
      // Bytes that are not UTF-8 arrive as U+FFFD instead of upsetting the VM.
      {"bad \xFF end", u"bad \uFFFD end|3"},
      {"cut \xE2\x98", u"cut \uFFFD\uFFFD|3"},
      {"\xED\xA0\x80 surrogate", u"\uFFFD\uFFFD\uFFFD surrogate|3"},
      {"", u"|3"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(bridge().callStatic(kHostClass, "revMessage", c.sent, 3));
    EXPECT_EQ(takeReceived16(), std::vector<std::u16string>{c.arrives}) << c.sent;
  }

  ToolJni::init();
  RecordingReceiver receiver;
  // The receiver is held as a plain pointer, so it has to live until the last drain of the test.
  ToolJni::init()->messageReceiver = &receiver;
  sendFromJava(u"\u00DCbung \u2603 \U0001D11E", 12);
  sendFromJava(u"lone \xD800 half", 13);
  // Nothing reaches the receiver before this: the two sends above have just queued their messages.
  mb::HostInbox::shared().drain();
  ASSERT_EQ(receiver.messages.size(), 2u);
  EXPECT_EQ(receiver.messages[0].text, "\xC3\x9C" "bung \xE2\x98\x83 \xF0\x9D\x84\x9E");
  EXPECT_EQ(receiver.messages[0].number, 12);
  EXPECT_EQ(receiver.messages[1].text, "lone \xEF\xBF\xBD half");
}

TEST_F(JniBridgeTest, ExceptionInRevMessageIsClearedAndLogged) {
  refuse("Pause");
  // The capture has to exist before the failing call, or the line it is meant to count would be
  // missed.
  mb::LogCapture log;
  EXPECT_FALSE(bridge().callStatic(kHostClass, "revMessage", "Pause", 5));
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  EXPECT_EQ(log.count("threw java.lang.IllegalStateException: host refused Pause"), 1u);
  // The game goes on and the next event is delivered.
  sendHostEvent(HostEvent::Resume);
  // "Pause|5" is listed although its call returned false, because the host records a message
  // before it throws.
  EXPECT_EQ(takeReceived(), (std::vector<std::string>{"Pause|5", "Resume|6"}));
}

TEST_F(JniBridgeTest, MissingClassOrMethodIsSilentlyNotDelivered) {
  mb::LogCapture log;
  EXPECT_FALSE(bridge().callStatic("com/brivok/tool/jni/NoSuchHost", "revMessage", "Exit", 8));
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  // The class exists this time, so it is the method lookup that fails; its exception must be
  // cleared just like that of a missing class.
  EXPECT_FALSE(bridge().callStatic(kHostClass, "noSuchMethod", "Exit", 8));
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  // A method of that name but another shape is not the one asked for.
  EXPECT_FALSE(bridge().callStatic(kHostClass, "takeReceived", "Exit", 8));
  EXPECT_FALSE(mainEnv()->ExceptionCheck());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(takeReceived().empty());
}

TEST_F(JniBridgeTest, ThreadNotAttachedIsAttachedForTheCallOnly) {
  bool delivered = false;
  jint afterwards = JNI_OK;
  std::thread worker([&] {
    delivered = bridge().callStatic(kHostClass, "revMessage", "Enter Game", 4);
    void* env = nullptr;
    afterwards = testVm()->GetEnv(&env, JNI_VERSION_1_6);
  });
  // Both results are plain variables written by the worker, so they may be read only after the
  // join.
  worker.join();
  EXPECT_TRUE(delivered);
  EXPECT_EQ(afterwards, JNI_EDETACHED);
  EXPECT_EQ(takeReceived(), (std::vector<std::string>{"Enter Game|4"}));
}

TEST_F(JniBridgeTest, MessagesFromAJavaThreadReachTheMainThreadInOrder) {
  RecordingReceiver receiver;
  ToolJni::init()->messageReceiver = &receiver;
  constexpr int kCount = 500;

  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID start = env->GetStaticMethodID(cls, "sendFromThread", "(Ljava/lang/String;I)Ljava/lang/Thread;");
  jstring prefix = env->NewStringUTF("hello");
  jobject sender = env->CallStaticObjectMethod(cls, start, prefix, kCount);
  expectNoJavaException(env);
  ASSERT_NE(sender, nullptr);

  // The frame loop's drain, racing with the sender.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Draining while the sender runs puts adding and taking in competition. The loop stops at 500
  // messages or after 20 seconds, whichever comes first.
  while (receiver.messages.size() < kCount && std::chrono::steady_clock::now() < deadline) {
    mb::HostInbox::shared().drain();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  jclass threadClass = env->FindClass("java/lang/Thread");
  // Waits for the Java thread to finish, so it cannot send into the tests that follow.
  env->CallVoidMethod(sender, env->GetMethodID(threadClass, "join", "()V"));
  expectNoJavaException(env);
  env->DeleteLocalRef(threadClass);
  env->DeleteLocalRef(sender);
  env->DeleteLocalRef(prefix);
  env->DeleteLocalRef(cls);

  ASSERT_EQ(receiver.messages.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    EXPECT_EQ(receiver.messages[i].text, "hello " + std::to_string(i));
    EXPECT_EQ(receiver.messages[i].number, i);
    // The messages were sent on a Java thread, so a matching id proves that the inbox carried them
    // across instead of calling the receiver directly.
    EXPECT_EQ(receiver.messages[i].thread, std::this_thread::get_id());
  }
}

TEST_F(JniBridgeTest, HostMessagesWithoutReceiverOrWithNullTextAreDropped) {
  ToolJni::init();
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  // Java passes a null string to the native entry. It must be turned away before the queue, which
  // is why the pending count stays at zero without a drain.
  env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "sendNull", "(I)V"), 9);
  expectNoJavaException(env);
  env->DeleteLocalRef(cls);
  EXPECT_EQ(mb::HostInbox::shared().pending(), 0u);

  sendFromJava(u"ping", 1);
  EXPECT_EQ(mb::HostInbox::shared().pending(), 1u);
  EXPECT_EQ(mb::HostInbox::shared().drain(), 1u);  // no receiver: taken and dropped
  EXPECT_EQ(mb::HostInbox::shared().pending(), 0u);
}

}  // namespace
