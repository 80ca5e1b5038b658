#pragma once
// A real Java virtual machine for the host bridge's tests, with the stand-in host class
// (tests/engine/host/java) on its class path. One JVM per process, ever: made on first use
// and never destroyed. The helpers call the stand-in's static methods from this thread.
#include <jni.h>

#include <string>
#include <vector>

namespace mbtest {

// The host class's slash-separated name, as the game and the stand-in both spell it.
inline constexpr const char* kJavaHostClass = "com/brivok/tool/jni/ToolJni";

// The JVM (null when it did not start), with the native sendJniMessage bound.
JavaVM* testVm();
// This thread's environment; the main thread is attached when the JVM is made.
JNIEnv* mainEnv();
jclass hostClass(JNIEnv* env);
// Fails the running test if a Java exception is pending (and clears it).
void expectNoJavaException(JNIEnv* env);

// What deliverMessage received since the last call, as "text|number", oldest first.
std::vector<std::string> takeReceived();
// The same in UTF-16, exactly as Java holds it.
std::vector<std::u16string> takeReceived16();
// deliverMessage throws for `text` from now on; null refuses nothing.
void refuse(const char* text);
// Calls the host class's native sendJniMessage from Java code on this thread.
void sendFromJava(const std::u16string& text, int number);
// Calls the stand-in's static sendNull(number): sendJniMessage(null, number) from Java.
void sendNullFromJava(int number);

}  // namespace mbtest
