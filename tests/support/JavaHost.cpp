/*
 * Starts one Java VM in the test process and drives a Java class through JNI static calls, so
 * native code can be tested against real Java strings and exceptions. Each helper takes the
 * environment from mainEnv, looks the class and method up afresh, makes its call, turns a pending
 * exception into a test failure and then drops its local references. The first use of testVm
 * creates the VM and binds the native methods.
 */
#include "tests/support/JavaHost.h"

#include <gtest/gtest.h>

#include "engine/host/JniHostBridge.h"

namespace mbtest {

JavaVM* testVm() {
  // The static's initializer runs once, so a failed start is remembered as null and not tried
  // again.
  static JavaVM* vm = [] {
    std::string classPath = std::string("-Djava.class.path=") + MB_HOST_TEST_CLASSES;
    std::string options[] = {classPath, "-Xcheck:jni", "-Xmx64m", "-XX:+UseSerialGC",
                             "-XX:TieredStopAtLevel=1"};
    std::vector<JavaVMOption> jvmOptions;
    // These entries point into the strings of `options`, which must stay alive and unchanged until
    // JNI_CreateJavaVM returns.
    for (auto& o : options) jvmOptions.push_back({o.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(jvmOptions.size());
    args.options = jvmOptions.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&created, &env, &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
    mb::registerHostNatives(static_cast<JNIEnv*>(env), kJavaHostClass);
    return created;
  }();
  return vm;
}

JNIEnv* mainEnv() {
  void* env = nullptr;
  testVm()->GetEnv(&env, JNI_VERSION_1_6);
  return static_cast<JNIEnv*>(env);
}

// Returns a local reference, which the caller deletes.
jclass hostClass(JNIEnv* env) { return env->FindClass(kJavaHostClass); }

void expectNoJavaException(JNIEnv* env) {
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "unexpected Java exception";
  }
}

namespace {

// JNI hands out modified UTF-8: a character beyond U+FFFF arrives as two three-byte surrogates, so
// U+1F600 takes six bytes here, not four. toUtf16 keeps the exact units.
std::string toUtf8(JNIEnv* env, jstring s) {
  const char* chars = env->GetStringUTFChars(s, nullptr);
  std::string out = chars;
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

std::u16string toUtf16(JNIEnv* env, jstring s) {
  std::u16string text(static_cast<size_t>(env->GetStringLength(s)), u'\0');
  env->GetStringRegion(s, 0, env->GetStringLength(s), reinterpret_cast<jchar*>(text.data()));
  return text;
}

// Calls a static String[]() method of the host class and converts every element.
template <typename Text>
std::vector<Text> callStringArray(const char* method, Text (*convert)(JNIEnv*, jstring)) {
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID id = env->GetStaticMethodID(cls, method, "()[Ljava/lang/String;");
  auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, id));
  expectNoJavaException(env);
  std::vector<Text> out;
  for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    out.push_back(convert(env, s));
    // This thread does not return to Java between calls, so local references would pile up in the
    // VM if not deleted by hand.
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(array);
  env->DeleteLocalRef(cls);
  return out;
}

}  // namespace

std::vector<std::string> takeReceived() { return callStringArray("takeReceived", toUtf8); }

std::vector<std::u16string> takeReceived16() { return callStringArray("takeReceived", toUtf16); }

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

void sendFromJava(const std::u16string& text, int number) {
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  jmethodID id = env->GetStaticMethodID(cls, "sendJniMessage", "(Ljava/lang/String;I)V");
  // The length is passed in UTF-16 units, so embedded zeros and unpaired surrogates reach Java
  // unchanged.
  jstring s =
      env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
  env->CallStaticVoidMethod(cls, id, s, static_cast<jint>(number));
  expectNoJavaException(env);
  env->DeleteLocalRef(s);
  env->DeleteLocalRef(cls);
}

void sendNullFromJava(int number) {
  JNIEnv* env = mainEnv();
  jclass cls = hostClass(env);
  env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "sendNull", "(I)V"),
                            static_cast<jint>(number));
  expectNoJavaException(env);
  env->DeleteLocalRef(cls);
}

}  // namespace mbtest
