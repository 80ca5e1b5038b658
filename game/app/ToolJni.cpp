#include "game/app/ToolJni.h"

#include <string>

#include "engine/host/HostBridge.h"

ToolJni* ToolJni::instance = nullptr;

ToolJni* ToolJni::init() {
  if (!instance) {
    instance = new ToolJni();
    mb::HostInbox::shared().setHandler([](const std::string& text, int number) {
      ToolJni::init()->revMessage(text.c_str(), number);
    });
  }
  return instance;
}

void ToolJni::resetForTests() {
  mb::HostInbox::shared().setHandler(nullptr);
  if (instance) instance->release();
  instance = nullptr;
}

void ToolJni::sendMessage(const char* text, int number) {
  mb::HostBridge* bridge = mb::HostBridge::current();
  if (!bridge || !text) return;
  bridge->callStatic(kHostClass, kHostMethod, text, number);
}

void ToolJni::revMessage(const char* text, int number) {
  if (messageReceiver) messageReceiver->receiveMessage(text, number);
}
