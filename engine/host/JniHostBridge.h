#pragma once
// The host bridge inside a Java virtual machine (the phone's activity, or a test that starts
// its own JVM). Built only where the JNI headers are available (MB_HAVE_JNI).
#ifdef MB_HAVE_JNI
#include <jni.h>

#include "engine/host/HostBridge.h"

namespace mb {

class JniHostBridge : public HostBridge {
 public:
  explicit JniHostBridge(JavaVM* vm) : vm_(vm) {}

  // Meant for the main thread, which the host has normally attached to its VM already; a
  // thread that is not attached is attached for the call and detached again afterwards.
  // A missing class or method is not an error: the call is not delivered and the pending
  // lookup exception is cleared. An exception thrown by the host method is cleared and
  // written to the log, and the call answers false.
  bool callStatic(const std::string& className, const std::string& method, const std::string& text,
                  int number) override;
  JavaVM* vm() const { return vm_; }

 private:
  JavaVM* vm_;
};

// Binds the native method sendJniMessage(String, int) of `className` to the exported entry
// below. A JVM finds the entry by its name only in libraries it loaded itself
// (System.loadLibrary); a program that creates the JVM and carries the game inside must
// bind it this way. Returns false when the class or the method is missing.
bool registerHostNatives(JNIEnv* env, const char* className);

}  // namespace mb

// The host's sendJniMessage(String text, int number). May run on any host thread at any
// time: it only copies the text (null is dropped) into HostInbox, which the main thread
// drains at the start of its next frame.
extern "C" JNIEXPORT void JNICALL Java_com_brivok_tool_jni_ToolJni_sendJniMessage(JNIEnv* env,
                                                                                  jobject host,
                                                                                  jstring text,
                                                                                  jint number);

#endif  // MB_HAVE_JNI
