#ifdef MB_HAVE_JNI
#include "engine/host/JniHostBridge.h"

#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/Services.h"

namespace mb {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Java strings are UTF-16. Converting ourselves (rather than through the VM's "modified
// UTF-8") gives standard UTF-8 on our side and never hands the VM bytes it could reject.
std::u16string utf8ToUtf16(const std::string& in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    // Continuation bytes that follow the lead byte; -1 for a byte that cannot start one.
    const int extra = b0 < 0x80           ? 0
                      : (b0 >> 5) == 0x6  ? 1
                      : (b0 >> 4) == 0xE  ? 2
                      : (b0 >> 3) == 0x1E ? 3
                                          : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= in.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? b0 : (b0 & (0x3F >> extra));
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (!valid || cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// A lone surrogate becomes U+FFFD.
std::string javaToUtf8(JNIEnv* env, jstring text) {
  const jsize length = env->GetStringLength(text);
  std::u16string units(static_cast<size_t>(length), u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  if (env->ExceptionCheck()) return {};  // left pending for the Java caller
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    appendUtf8(out, cp);
  }
  return out;
}

// The JNI environment of the calling thread, attached for the length of one call when the
// thread was not attached before.
class ThreadEnv {
 public:
  explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
    void* env = nullptr;
    const jint rc = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_OK) {
      env_ = static_cast<JNIEnv*>(env);
    } else if (rc == JNI_EDETACHED && vm_->AttachCurrentThread(&env, nullptr) == JNI_OK) {
      env_ = static_cast<JNIEnv*>(env);
      attached_ = true;
    }
  }
  ~ThreadEnv() {
    if (attached_) vm_->DetachCurrentThread();
  }
  ThreadEnv(const ThreadEnv&) = delete;
  ThreadEnv& operator=(const ThreadEnv&) = delete;
  JNIEnv* get() const { return env_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

// Clears the pending exception and says what it was ("java.lang.IllegalStateException: ...").
std::string takeException(JNIEnv* env) {
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  if (!thrown) return {};
  std::string what = "an exception that cannot describe itself";
  jclass objectClass = env->FindClass("java/lang/Object");
  jmethodID toString =
      objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
  if (toString) {
    auto description = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (!env->ExceptionCheck() && description) what = javaToUtf8(env, description);
    if (description) env->DeleteLocalRef(description);
  }
  env->ExceptionClear();
  if (objectClass) env->DeleteLocalRef(objectClass);
  env->DeleteLocalRef(thrown);
  return what;
}

}  // namespace

bool JniHostBridge::callStatic(const std::string& className, const std::string& method,
                               const std::string& text, int number) {
  ThreadEnv scope(vm_);
  JNIEnv* env = scope.get();
  if (!env) return false;
  // No JNI call is allowed with an exception pending; one left behind by earlier code on
  // this thread is reported rather than silently eaten.
  if (env->ExceptionCheck())
    log("[host] pending Java exception cleared: %s", takeException(env).c_str());

  jclass hostClass = env->FindClass(className.c_str());
  if (!hostClass) {
    env->ExceptionClear();  // no host class: the event is simply not delivered
    return false;
  }
  jmethodID target = env->GetStaticMethodID(hostClass, method.c_str(), kStringIntSignature);
  if (!target) {
    env->ExceptionClear();
    env->DeleteLocalRef(hostClass);
    return false;
  }
  const std::u16string units = utf8ToUtf16(text);
  jstring javaText = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                    static_cast<jsize>(units.size()));
  bool delivered = false;
  if (!javaText) {
    log("[host] %s.%s not called: %s", className.c_str(), method.c_str(),
        takeException(env).c_str());
  } else {
    env->CallStaticVoidMethod(hostClass, target, javaText, static_cast<jint>(number));
    if (env->ExceptionCheck()) {
      log("[host] %s.%s(\"%s\", %d) threw %s", className.c_str(), method.c_str(), text.c_str(),
          number, takeException(env).c_str());
    } else {
      delivered = true;
    }
    env->DeleteLocalRef(javaText);
  }
  env->DeleteLocalRef(hostClass);
  return delivered;
}

bool registerHostNatives(JNIEnv* env, const char* className) {
  jclass hostClass = env->FindClass(className);
  if (!hostClass) {
    env->ExceptionClear();
    return false;
  }
  JNINativeMethod entry{const_cast<char*>("sendJniMessage"),
                        const_cast<char*>(HostBridge::kStringIntSignature),
                        reinterpret_cast<void*>(&Java_com_brivok_tool_jni_ToolJni_sendJniMessage)};
  const jint rc = env->RegisterNatives(hostClass, &entry, 1);
  if (rc != JNI_OK) env->ExceptionClear();
  env->DeleteLocalRef(hostClass);
  return rc == JNI_OK;
}

}  // namespace mb

extern "C" JNIEXPORT void JNICALL Java_com_brivok_tool_jni_ToolJni_sendJniMessage(JNIEnv* env,
                                                                                  jobject /*host*/,
                                                                                  jstring text,
                                                                                  jint number) {
  if (!env || !text) return;
  // A message that comes once the game's services are gone (the run is ending) has no one to
  // go to: it is dropped, as a full queue's would be.
  if (!mb::Services::installed()) return;
  // Nothing may unwind into the VM.
  try {
    std::string utf8 = mb::javaToUtf8(env, text);
    if (env->ExceptionCheck()) return;  // the Java caller sees the exception
    mb::HostInbox::shared().post(std::move(utf8), static_cast<int>(number));
  } catch (...) {
  }
}

#endif  // MB_HAVE_JNI
